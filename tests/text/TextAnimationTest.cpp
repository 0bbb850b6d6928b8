// Text animation: range selectors and their mixer, the animated properties,
// the fill and stroke colours, animators and groups, and hostile animator
// descriptions.

#include "core/Json.h"
#include "support/LogRecorder.h"
#include "text/AnimateColor.h"
#include "text/AnimateDocument.h"
#include "text/SelectorMixer.h"
#include "text/SelectorRange.h"
#include "text/TextAnimations.h"
#include "text/TextAnimator.h"
#include "text/TextAnimatorGroup.h"

#include <gtest/gtest.h>

#include <cfloat>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace ZKVideoEngine::Core;

namespace {

// EXPECT rather than ASSERT, because a fatal assertion can only stand in a function returning
// void. A text that fails to parse is therefore printed, and the test goes on with whatever the
// document holds.
rapidjson::Document parse(const std::string& text) {
    rapidjson::Document doc;
    EXPECT_TRUE(Json::parse(text, doc)) << text;
    return doc;
}

// The values are pasted in as raw JSON, so the caller chooses the entry type: numbers, quoted
// strings or arrays. series("0,20") gives {"index":0,"value":[0,20]}, where index is the frame of
// the first entry and each further entry belongs to the next frame.
std::string series(const std::string& values, int index = 0) {
    return "{\"index\":" + std::to_string(index) + ",\"value\":[" + values + "]}";
}

// Reads without preparing a frame first, so the amounts are those a newly built range gives.
std::vector<float> rangeAmounts(const std::string& json, unsigned n) {
    rapidjson::Document doc = parse(json);
    SelectorRange range(doc);
    return range.readValue(n);
}

// The fatal size check leaves this helper before the loop could index past the shorter vector; the
// calling test itself carries on.
void expectAmounts(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5) << "character " << i;
}

} // namespace

TEST(SelectorRange, AmountsOverShapesAndRanges) {
    struct Case {
        const char* name;
        std::string json;
        unsigned n;
        std::vector<float> expected;
    };
    const std::string pct = "\"options\":{\"unit\":1}";
    // Without a unit, positions are percentages of the text, and a character's amount is the
    // covered share of its slot. With 10 characters, 0 to 25 covers 2.5 slots and gives 1, 1, 0.5.
    // With 5 characters a slot is 20 wide, so 12 to 16 covers 4 / 20 = 0.2 of the first. A start
    // above the end is swapped, and an offset of 50 moves 0..20 to 50..70, which is characters 5
    // and 6. Unit 2 counts in characters: 1.5 to 3 takes half of character 1 and all of character
    // 2.
    const Case kCases[] = {
        {"first half", "{\"type\":1,\"start\":" + series("0") + ",\"end\":" + series("50") + "}", 10,
         {1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
        {"quarter", "{\"type\":1,\"start\":" + series("0") + ",\"end\":" + series("25") + "}", 10,
         {1, 1, 0.5f, 0, 0, 0, 0, 0, 0, 0}},
        {"reversed", "{\"type\":1,\"start\":" + series("30") + ",\"end\":" + series("10") + "}", 10,
         {0, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"offset", "{\"type\":1,\"start\":" + series("0") + ",\"end\":" + series("20") + ",\"offset\":" +
                       series("50") + "}", 10,
         {0, 0, 0, 0, 0, 1, 1, 0, 0, 0}},
        {"characters", "{\"type\":1,\"start\":" + series("1.5") + ",\"end\":" + series("3") +
                           ",\"options\":{\"unit\":2}}", 5,
         {0, 0.5f, 1, 0, 0}},
        {"inside one slot", "{\"type\":1,\"start\":" + series("12") + ",\"end\":" + series("16") + "}", 5,
         {0.2f, 0, 0, 0, 0}},
        {"negative amount", "{\"type\":1,\"end\":" + series("40") + ",\"options\":{\"amount\":" + series("-100") +
                                "}}", 5,
         {-1, -1, 0, 0, 0}},
        {"defaults cover all", "{\"type\":1}", 4, {1, 1, 1, 1}},
        {"no characters", "{\"type\":1}", 0, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        expectAmounts(rangeAmounts(c.json, c.n), c.expected);
    }
}

// An amount past the float range used to be converted to float unchecked
// (undefined; infinite amounts in practice): it is the largest float.
TEST(SelectorRange, AmountPastTheFloatRangeStaysFinite) {
    const std::vector<float> amounts = rangeAmounts(R"({"type":1,"options":{"amount":{"value":[1e39]}}})", 3);
    ASSERT_EQ(amounts.size(), 3u);
    // The expected value also fixes the order of the steps: the percentage is limited to FLT_MAX
    // first and divided by 100 afterwards. Dividing first would give 1e37, which fits a float and
    // would fail here.
    for (float a : amounts) EXPECT_EQ(a, FLT_MAX / 100);
}

TEST(SelectorRange, FractionalFramesMixAndSingleEntriesStayPut) {
    // Start, end and amount each have two entries, so at frame 0.5 all three must be mixed: 10 to
    // 50 percent of 10 characters is characters 1 to 4, at 75 / 100.
    rapidjson::Document doc = parse("{\"type\":1,\"start\":" + series("0,20") + ",\"end\":" + series("40,60") +
                                    ",\"options\":{\"amount\":" + series("100,50") + "}}");
    SelectorRange range(doc);
    EXPECT_TRUE(range.animated());
    // Evaluated once before the frame moves, so that changed() below is asked of a range already
    // read and not of a new one.
    range.readValue(10);
    range.prepareForFloatFrame(0.5); // start 10, end 50, amount 75
    EXPECT_TRUE(range.changed());
    expectAmounts(range.readValue(10), {0, 0.75f, 0.75f, 0.75f, 0.75f, 0, 0, 0, 0, 0});

    // One entry per series holds for the whole timeline: moving to frame 7 must not report a
    // change, or still text would be evaluated again for nothing.
    rapidjson::Document still = parse("{\"type\":1,\"start\":" + series("0") + ",\"end\":" + series("50") + "}");
    SelectorRange fixed(still);
    EXPECT_FALSE(fixed.animated());
    fixed.readValue(4);
    fixed.prepareForFrame(7);
    EXPECT_FALSE(fixed.changed());
}

TEST(SelectorRange, ShuffleIsReproducibleFromItsSeed) {
    // Builds a new range on every call, so equal results for equal seeds come from the seed alone
    // and not from generator state left in an object.
    const auto amounts = [](int seed, unsigned n) {
        rapidjson::Document doc = parse("{\"type\":1,\"end\":" + series("30") +
                                        ",\"options\":{\"random\":true,\"random_seed\":" +
                                        series(std::to_string(seed)) + "}}");
        SelectorRange range(doc);
        return range.readValue(n);
    };
    const std::vector<float> plain = rangeAmounts("{\"type\":1,\"end\":" + series("30") + "}", 10);
    const std::vector<float> a = amounts(7, 10);
    EXPECT_EQ(a, amounts(7, 10));
    EXPECT_NE(a, amounts(8, 10));
    EXPECT_NE(a, plain);
    // Sorting both copies removes the order: what remains equal shows that the shuffle only moves
    // amounts and neither loses nor alters any.
    std::vector<float> sortedA = a, sortedPlain = plain;
    std::sort(sortedA.begin(), sortedA.end());
    std::sort(sortedPlain.begin(), sortedPlain.end());
    EXPECT_EQ(sortedA, sortedPlain); // a permutation of the same amounts
    EXPECT_EQ(amounts(7, 1), std::vector<float>{0.3f}); // one character: nothing to shuffle

    // The generator is the standard 32-bit Mersenne Twister: with seed 5489
    // its first output is 3499211612, which a draw from 0..1 masks to 0.
    std::vector<float> two = {1, 2};
    // 3499211612 is even, so its lowest bit is 0 and the pair must keep its order. This ties the
    // shuffle to the generator's exact output, which the seed comparisons above cannot do.
    SelectorRange::shuffle(two, 5489);
    EXPECT_EQ(two, (std::vector<float>{1, 2}));
}

TEST(SelectorMixer, SixMixModes) {
    // A first selector giving 0.7 for character 0 (of 10: 0..7 %), a second
    // giving 0.6 (0..6 %) in each mode.
    struct Case {
        int mode;
        float expected;
    };
    // With a = 0.7 and b = 0.6, mode 1 adds and stops at 1 (the sum is 1.3), mode 2 gives a * (1 -
    // b) = 0.28, mode 3 multiplies, mode 4 takes the smaller, mode 5 the larger and mode 6 the
    // difference. The unlisted mode 9 leaves the first selector's 0.7.
    const Case kCases[] = {{1, 1.f}, {2, 0.7f * 0.4f}, {3, 0.42f}, {4, 0.6f}, {5, 0.7f}, {6, 0.1f}, {9, 0.7f}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.mode);
        rapidjson::Document doc = parse("[{\"type\":1,\"end\":" + series("7") + "},{\"type\":1,\"end\":" +
                                        series("6") + ",\"options\":{\"mode\":" + series(std::to_string(c.mode)) +
                                        "}}, {\"type\":2}, 5]");
        SelectorMixer mixer(doc);
        // The list has four entries, but the object of type 2 and the bare number 5 are passed
        // over without spoiling the two ranges before them.
        EXPECT_EQ(mixer.selectorCount(), 2u);
        const std::vector<float> r = mixer.readValue(10);
        EXPECT_NEAR(r[0], c.expected, 1e-5);
    }
    // A first selector in subtract mode reverses its amounts.
    rapidjson::Document sub = parse("[{\"type\":1,\"end\":" + series("2.5") + ",\"options\":{\"mode\":" +
                                    series("2") + "}}]");
    SelectorMixer first(sub);
    // 2.5 percent of 10 characters is a quarter of the first slot, and the result is 1 - 0.25, as
    // if the selector were subtracted from a full amount.
    EXPECT_NEAR(first.readValue(10)[0], 0.75f, 1e-5);
    // Without selectors every character takes the whole amount.
    rapidjson::Document none = parse("{}");
    SelectorMixer empty(none);
    EXPECT_EQ(empty.readValue(3), (std::vector<float>{1, 1, 1}));
    EXPECT_FALSE(empty.changed());
}

TEST(TextAnimations, SeriesAtIntegerAndFractionalFrames) {
    // The three entries belong to frames 10, 11 and 12. Frame 5 lies before them and takes the
    // first, frame 50 lies after them and takes the last, and 10.5 is halfway between the first
    // two: (5, 10).
    rapidjson::Document pos = parse(series("[0,0],[10,20],[30,40]", 10));
    AnimatePosition position(pos);
    position.prepareForFrame(5);
    EXPECT_EQ(position.readValue(), Vec2(0, 0));
    position.prepareForFrame(11);
    EXPECT_EQ(position.readValue(), Vec2(10, 20));
    position.prepareForFrame(50);
    EXPECT_EQ(position.readValue(), Vec2(30, 40));
    position.prepareForFloatFrame(10.5);
    EXPECT_EQ(position.readValue(), Vec2(5, 10));

    rapidjson::Document sc = parse(series("[100,100],[200,50]"));
    AnimateScale scale(sc);
    // Scale entries are percentages, so [100,100] reads as 1. No frame has been prepared yet: a
    // new animation already holds its first entry.
    EXPECT_EQ(scale.readValue(), Vec2(1, 1));
    scale.prepareForFrame(1);
    EXPECT_EQ(scale.readValue(), Vec2(2, 0.5f));

    // The string in the middle is no usable rotation. Frame 1 gives 90, the number after it, and
    // not 0 or an error.
    rapidjson::Document rot = parse(series("0,\"x\",90"));
    AnimateRotation rotation(rot);
    rotation.prepareForFrame(1);
    EXPECT_EQ(rotation.readValue(), 90.f);

    rapidjson::Document op = parse(series("100,50"));
    AnimateOpacity opacity(op);
    opacity.prepareForFloatFrame(0.25);
    // A quarter of the way from 100 to 50 percent is 87.5, read as 0.875.
    EXPECT_NEAR(opacity.readValue(), 0.875f, 1e-6);

    rapidjson::Document one = parse(series("[3,4]"));
    AnimateAnchor anchor(one);
    // A new animation reports a change although its series has one entry, so its value is taken at
    // least once. After that, a later frame reports none.
    EXPECT_TRUE(anchor.changed());
    EXPECT_EQ(anchor.readValue(), Vec2(3, 4));
    anchor.prepareForFrame(9);
    EXPECT_FALSE(anchor.changed());

    rapidjson::Document skewDoc = parse(series("10,20"));
    rapidjson::Document axisDoc = parse(series("0,90"));
    // The skew and its axis are separate series prepared by one call: x is the skew, halfway from
    // 10 to 20, and y the axis, halfway from 0 to 90. With a null axis series y stays 0.
    AnimateSkew skew(skewDoc, &axisDoc);
    skew.prepareForFloatFrame(0.5);
    EXPECT_EQ(skew.readValue(), Vec2(15, 45));
    AnimateSkew noAxis(skewDoc, nullptr);
    noAxis.prepareForFloatFrame(0.5);
    EXPECT_EQ(noAxis.readValue(), Vec2(15, 0));
}

// Frames at the ends of the 64-bit range used to overflow the distance to
// the series' first frame (undefined, in practice a wrong entry or a crash).
TEST(TextAnimations, FramesAtTheEndsOfTheRangeClamp) {
    // A negative first frame is what makes the largest frame dangerous: max - (-5) does not fit in
    // 64 bits. The entries cover frames -5 to -3, so clamping must give the last entry at one end
    // and the first at the other.
    rapidjson::Document doc = parse(series("[1,1],[2,2],[3,3]", -5));
    AnimatePosition position(doc);
    position.prepareForFrame(std::numeric_limits<long>::max());
    EXPECT_EQ(position.readValue(), Vec2(3, 3));
    position.prepareForFrame(std::numeric_limits<long>::min());
    EXPECT_EQ(position.readValue(), Vec2(1, 1));
    // NaN compares false with every bound, so ordinary clamping would let it through; the rule is
    // that it reads as the first entry.
    position.prepareForFloatFrame(std::nan(""));
    EXPECT_EQ(position.readValue(), Vec2(1, 1));
    position.prepareForFloatFrame(1e300);
    EXPECT_EQ(position.readValue(), Vec2(3, 3));
    // A seed past the int range clamps instead of converting out of range.
    rapidjson::Document seeded = parse("{\"type\":1,\"end\":" + series("50") +
                                       ",\"options\":{\"random\":true,\"random_seed\":" + series("1e30") + "}}");
    SelectorRange range(seeded);
    // Only the count is checked, since any order of the amounts is acceptable for a seed this far
    // out of range.
    EXPECT_EQ(range.readValue(4).size(), 4u);
}

TEST(TextAnimations, TrackingShapesAndDocumentKeys) {
    struct Case {
        int type;
        Vec2 expected;
    };
    // The track type decides where the amount of 40 goes: split evenly between both components,
    // all in x, or all in y. No frame is prepared, so the second entry, 2.5, plays no part.
    for (const Case& c : {Case{1, Vec2(20, 20)}, Case{2, Vec2(40, 0)}, Case{3, Vec2(0, 40)}}) {
        rapidjson::Document doc = parse("{\"track_type\":" + series(std::to_string(c.type)) +
                                        ",\"amount\":" + series("40, 2.5") + "}");
        AnimateTracking tracking(doc);
        EXPECT_EQ(tracking.readValue(), c.expected);
    }

    rapidjson::Document doc = parse(
        R"({"value":[{"index":0,"value":"A"},{"index":30,"value":"B"},{"index":60,"value":"C"}]})");
    AnimateDocument document(doc);
    // Text is held and not mixed: a key counts until the next one. Frame 45 lies between the keys
    // at 30 and 60 and keeps "B", while frames outside the keys take the nearest one.
    for (auto [frame, text] : {std::pair{45L, "B"}, std::pair{90L, "C"}, std::pair{-5L, "A"}}) {
        document.prepareForFrame(frame);
        EXPECT_EQ(document.readValue(), text);
    }
    // Content set by hand overrides the keys and must survive a later frame: 45 would otherwise
    // bring "B" back.
    document.setContent("Z");
    document.prepareForFloatFrame(45);
    EXPECT_EQ(document.readValue(), "Z");

    rapidjson::Document unkeyed = parse(R"({"value":[{"value":"first"},{"value":"second"}]})");
    // Keys without an index have no place in time, so the first one is the text and the document
    // does not count as animated.
    AnimateDocument same(unkeyed);
    EXPECT_FALSE(same.animated());
    EXPECT_EQ(same.readValue(), "first");
}

TEST(AnimateColor, MixesInHueSaturationAndBrightness) {
    struct Case {
        const char* json;
        Color base;
        // How far the base colour is taken towards the animated one: 0 keeps the base and 1
        // replaces it.
        float amount;
        Color expected;
    };
    const Color white(1, 1, 1, 1), red(1, 0, 0, 1);
    // A missing opacity counts as 100 percent, so a base alpha of 0.5 becomes 0.75 at amount 0.5
    // and 1 at amount 1. The alpha digits of "#80FF0000" are ignored, and the unreadable "red"
    // leaves the base's colour channels alone. Hue offsets are degrees that wrap: 400 acts as 40,
    // which puts green at 40 / 60 of full, written as 40 * 4.25 / 255. Grey has no hue of its own,
    // so full saturation turns it red.
    const Case kCases[] = {
        {R"({"color":{"value":["#FF0000"]}})", white, 1, Color(1, 0, 0, 1)},
        {R"({"color":{"value":["#FF0000"]}})", white, 0.5f, Color(1, 0.5f, 0.5f, 1)},
        {R"({"opacity":{"value":[50]}})", Color(0.2f, 0.4f, 0.6f, 0.3f), 1, Color(0.2f, 0.4f, 0.6f, 0.5f)},
        {R"({"brightness":{"value":[-50]}})", red, 1, Color(127.5f / 255, 0, 0, 1)},
        {R"({"hue":{"value":[120]}})", red, 1, Color(0, 1, 0, 1)},
        {R"({"hue":{"value":[-30]}})", red, 1, Color(1, 0, 0.5f, 1)},
        {R"({"hue":{"value":[400]}})", red, 1, Color(1, 40 * 4.25f / 255, 0, 1)},
        {R"({"saturation":{"value":[100]}})", Color(0.5f, 0.5f, 0.5f, 1), 1, Color(127.5f / 255, 0, 0, 1)},
        {R"({"color":{"value":["#80FF0000"]}})", white, 1, Color(1, 0, 0, 1)},
        // The short form reads as the core colour parser reads it: red.
        {R"({"color":{"value":["#F00"]}})", white, 1, Color(1, 0, 0, 1)},
        {R"({"color":{"value":["red"]}})", Color(0.2f, 0.4f, 0.6f, 0.5f), 0.5f, Color(0.2f, 0.4f, 0.6f, 0.75f)},
        {R"({})", Color(0.2f, 0.4f, 0.6f, 0.5f), 1, Color(0.2f, 0.4f, 0.6f, 1)},
        // Offsets past the float range used to become infinities, and at
        // amount 0 no number, converted to a whole number (undefined).
        {R"({"saturation":{"value":[1e39]}})", Color(0.5f, 0.5f, 0.5f, 1), 0, Color(127.5f / 255, 127.5f / 255, 127.5f / 255, 1)},
        {R"({"saturation":{"value":[1e39]}})", Color(0.5f, 0.5f, 0.5f, 1), 1, Color(127.5f / 255, 0, 0, 1)},
        {R"({"brightness":{"value":[-1e39]}})", red, 0, red},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.json);
        rapidjson::Document doc = parse(c.json);
        AnimateFillColor fill(doc);
        const Color r = fill.readValue(c.base, c.amount);
        // Half a step of an 8-bit channel is 0.5 / 255, about 0.00196, so this tolerance just
        // admits a result rounded to whole channel values, such as 128 where 127.5 is expected.
        EXPECT_NEAR(r.r(), c.expected.r(), 2e-3);
        EXPECT_NEAR(r.g(), c.expected.g(), 2e-3);
        EXPECT_NEAR(r.b(), c.expected.b(), 2e-3);
        EXPECT_NEAR(r.a(), c.expected.a(), 2e-3);
    }

    rapidjson::Document doc = parse(R"({"color":{"value":["#00FF00","#0000FF"]}})");
    AnimateStrokeColor stroke(doc);
    // Two keyed colours are mixed channel by channel: halfway from green to blue is (0, 0.5, 0.5).
    // Going by hue would give full cyan, (0, 1, 1).
    stroke.prepareForFloatFrame(0.5);
    const Color mid = stroke.readValue(white, 1);
    EXPECT_NEAR(mid.g(), 0.5f, 1e-3);
    EXPECT_NEAR(mid.b(), 0.5f, 1e-3);
    EXPECT_NEAR(mid.r(), 0, 1e-6);

    uint32_t rgb = 0;
    EXPECT_TRUE(AnimateColor::parseColorEntry("#12345", rgb)); // no core form: the number it spells
    EXPECT_EQ(rgb, 0x012345u);
    // Entries that spell no number are refused through the return value, which is how a caller can
    // tell them from black.
    EXPECT_FALSE(AnimateColor::parseColorEntry("#xyz", rgb));
    EXPECT_FALSE(AnimateColor::parseColorEntry("", rgb));
}

TEST(TextAnimator, AppliesByAmountInTypeOrder) {
    rapidjson::Document doc = parse(R"({
        "position": {"value": [[10, 20]]}, "position": {"value": [[99, 99]]},
        "scale": {"value": [[200, 200]]},
        "opacity": {"value": [0]},
        "selector": [{"type": 1, "start": {"value": [0]}, "end": {"value": [50]}}]})");
    TextAnimator animator(doc);
    EXPECT_TRUE(animator.isValid());
    // The types are bit flags joined into one mask; the repeated "position" adds nothing to it.
    EXPECT_EQ(animator.animationTypes(), BaseAnimation::kPosition | BaseAnimation::kScale | BaseAnimation::kOpacity);
    std::vector<AnimationData> records(4);
    // The 0.5 is the size ratio. It scales distances, so the position is halved, but not the
    // scale, which still reaches 2. The selector covers the first half of four characters, so
    // record 0 takes the whole animation and record 3 keeps its neutral values.
    const TextAnimator::Applied applied = animator.apply(records, 0.5f, Color(), Color());
    EXPECT_TRUE(applied.valueChanged);
    // Position, scale and opacity act on characters already laid out, so no new layout is asked
    // for.
    EXPECT_FALSE(applied.relayout);
    EXPECT_EQ(records[0].position, Vec2(5, 10)); // the first "position" wins, scaled by 0.5
    EXPECT_EQ(records[0].scale, Vec2(2, 2));
    EXPECT_EQ(records[0].opacity, 0.f);
    EXPECT_EQ(records[3].position, Vec2(0, 0));
    EXPECT_EQ(records[3].opacity, 1.f);

    rapidjson::Document half = parse(R"({"scale": {"value": [[200, 200]]},
        "selector": [{"type": 1, "start": {"value": [0]}, "end": {"value": [50]}}]})");
    TextAnimator halfScale(half);
    // The selector works on the number of records: with a single one, 0 to 50 percent covers half
    // its slot and gives the amount 0.5.
    std::vector<AnimationData> one(1);
    halfScale.apply(one, 1, Color(), Color());
    EXPECT_EQ(one[0].scale, Vec2(1.5f, 1.5f)); // amount 0.5 of the way to 2
}

TEST(TextAnimatorGroup, MapsTimeOntoItsFrames) {
    // Entry i has x = i, so the position read back is the frame number itself. There are 61
    // entries for 60 frames, which lets the end of the animation be told apart from frame 59.
    const std::string json = R"({"description":"g","fps":30,"duration":60,"text_property":{"size":100},
        "animator":[{"position":{"value":[)" + [] {
        std::string v;
        for (int i = 0; i <= 60; ++i) v += (i ? "," : "") + std::string("[") + std::to_string(i) + ",0]";
        return v;
    }() + "]}}]}";
    rapidjson::Document doc = parse(json);
    TextAnimatorGroup group(doc);
    ASSERT_TRUE(group.isValid());
    // 60 frames at 30 per second.
    EXPECT_DOUBLE_EQ(group.ownLength(), 2);
    EXPECT_EQ(group.generateAnimationTypes(), BaseAnimation::kPosition);
    EXPECT_FLOAT_EQ(group.sizeRatio(50), 0.5f);
    // Prepares before asking for visibility, since the time decides it. The ratio of 1 leaves x
    // unscaled; an invisible group leaves the record untouched.
    const auto positionAt = [&](double t) {
        group.prepareForTime(t);
        std::vector<AnimationData> r(1);
        if (group.isVisible()) group.animations()[0]->apply(r, 1, Color(), Color());
        return r[0].position.x;
    };
    group.setStartTime(1);
    group.setDuration(10);
    // 2.5 seconds after the start, a 2-second animation is 0.5 seconds into its second round:
    // frame 15. Looping is therefore the default, and with it switched off below the same time
    // stays on frame 60.
    EXPECT_NEAR(positionAt(3.5), 15, 1e-3);
    group.setLoop(false);
    EXPECT_NEAR(positionAt(3.5), 60, 1e-3);
    EXPECT_NEAR(positionAt(1), 0, 1e-3);
    // Called only to set the time. The group runs from 1 for 10 seconds, and its end, 11, is
    // already outside.
    positionAt(11);
    EXPECT_FALSE(group.isVisible());
    group.setSpeed(2);
    // 0.25 seconds after the start at double speed is 0.5 seconds of animation, frame 15 again.
    EXPECT_NEAR(positionAt(1.25), 15, 1e-3);

    // A copy keeps the shared animators alive after the group is gone.
    std::unique_ptr<TextAnimatorGroup> original(new TextAnimatorGroup(doc));
    TextAnimatorGroup copy(*original);
    original.reset();
    copy.prepareForFrame(30);
    std::vector<AnimationData> r(1);
    copy.animations()[0]->apply(r, 1, Color(), Color());
    EXPECT_EQ(r[0].position.x, 30);
}

TEST(TextAnimatorGroup, HostileDescriptions) {
    struct Case {
        const char* json;
        bool valid;
        const char* log; // a piece of the expected log line, or null
    };
    // A group is valid when "animator" is an array with at least one entry, whatever the entries
    // hold. Faulty entries and properties inside it are passed over, so one bad animator does not
    // discard the rest.
    const Case kCases[] = {
        {"[]", false, nullptr},
        {R"({"fps":30})", false, nullptr},
        {R"({"animator":{}})", false, nullptr},
        {R"({"animator":[]})", false, nullptr},
        {R"({"animator":[5]})", true, "not an object"},
        {R"({"animator":[{"position":[1,2],"selector":{}}]})", true, "\"position\" is not an object"},
        {R"({"animator":[{"opacity":{"value":"x","index":"y"},"scale":{"value":[[],["a"],1]}}]})", true, nullptr},
        {R"({"fps":"x","duration":1.5,"text_property":{"size":"big"},"animator":[{"rotate":{"value":[1,2]}}]})",
         true, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.json);
        // Made anew for each case and before the group, so it catches what the constructor logs
        // and no line from an earlier case can satisfy the check.
        zktest::LogRecorder log;
        rapidjson::Document doc = parse(c.json);
        TextAnimatorGroup group(doc);
        EXPECT_EQ(group.isValid(), c.valid);
        if (c.log) { EXPECT_TRUE(log.contains(c.log)); }
        // Zero text size and zero length are guarded: evaluating stays finite.
        group.setDuration(5);
        group.prepareForTime(1.5);
        EXPECT_FLOAT_EQ(group.sizeRatio(40), 1.f);
        for (const auto& animator : group.animations()) {
            std::vector<AnimationData> r(3);
            animator->apply(r, 1, Color(), Color());
            for (const AnimationData& d : r) EXPECT_TRUE(std::isfinite(d.rotation) && std::isfinite(d.scale.x));
        }
    }
    zktest::LogRecorder log;
    rapidjson::Document doc = parse(R"({"animator":[{"rotate":{"value":[1,2]}}]})");
    TextAnimatorGroup group(doc);
    group.setDuration(5);
    group.prepareForTime(1);
    // The second call is what gives the count its meaning: logging on each evaluation would give
    // 2.
    group.prepareForTime(2);
    EXPECT_EQ(log.count("no length"), 1u); // once per group, not per frame
    group.sizeRatio(10);
    EXPECT_TRUE(log.contains("no text size"));
}
