/*
 * Checks how a store of keyframes turns a time in milliseconds into a value, and how a curve drawn
 * as a path serves as easing between two keyframes. The expected figures come from the engine's
 * own curves, from the height of the drawn path, or from fixed numbers worked out by hand. Stores
 * are also edited, copied and passed through JSON text, and must evaluate the same way afterwards.
 * Broken records and unknown easing kinds are fed in too, and have to end in a defined state that
 * can still be evaluated. Each test builds its own stores, so no state passes between tests.
 */
#include "core/Json.h"
#include "core/ProgressInterpolator.h"
#include "edit/ZKJsonWriter.h"
#include "edit/ZKUtilTools.h"
#include "edit/effects/PathValueInterpolator.h"
#include "edit/effects/ZKKeyframeManagerImpl.h"
#include "shape/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace ZKEdit;
namespace Core = ZKVideoEngine::Core;

namespace {

// A drawn ease-in-out curve from (0, 0) to (1, 1).
ZKVESegmentPath easeCurve() {
    ZKVESegmentPath p;
    // With both control points at x 0.5, x keeps rising along the curve, so each x has exactly one
    // height.
    p.moveTo(0, 0);
    p.bezierTo(0.5f, 0, 0.5f, 1, 1, 1);
    return p;
}

// The height the engine path reports at x, over its rise: what a path easing must give.
float curveHeight(const ZKVESegmentPath& curve, float progress) {
    // The conversion hands back a new engine path that the caller has to free.
    std::unique_ptr<Core::Path> path(ZKUtilTools::ConvertZKPathToVePath(curve));
    const Core::Vec2 a = path->getFirstPoint();
    const Core::Vec2 b = path->getLastPoint();
    float y = 0;
    if (!path->getYForX(a.x + progress * (b.x - a.x), &y, 200)) return 0;
    // Heights are measured from the start and divided by the rise: on a curve from height 3 to 8,
    // a height of 5.5 gives 0.5. The curve must therefore end at another height than it starts, as
    // easeCurve does.
    return (y - a.y) / (b.y - a.y);
}

std::string recordOf(const ZKKeyframeManagerImpl& store) {
    rapidjson::StringBuffer buffer;
    ZKJsonWriter w(buffer);
    store.toJson(w);
    return buffer.GetString();
}

// The document dies when this returns, so a store may keep no reference into it; the tests read
// the store only afterwards.
void load(ZKKeyframeManagerImpl& store, const std::string& text) {
    rapidjson::Document doc;
    Core::Json::parse(text, doc);
    store.loadFromJson(doc);
}

} // namespace

// Keyframes 0 ms → 0 and 1000 ms → 10 under every easing; the value before,
// between and after, and the ratio between.
TEST(ZKKeyframeManager, ValueAndRatioOverEveryEasing) {
    // The times fall before, exactly on, just beside and after the two keyframes, since the rules
    // change at those borders.
    const long kTimes[] = {-10, 0, 1, 250, 500, 999, 1000, 2000};
    for (int kind = 0; kind <= 32; ++kind) {
        SCOPED_TRACE(kind);
        ZKKeyframeManagerImpl store(nullptr);
        // Kind 32 is the drawn path and takes the overload with a curve; the others are named by
        // number alone.
        if (kind == 32) {
            store.addKeyframe(0, ZKVEVariant(0.f), easeCurve());
        } else {
            store.addKeyframe(0, ZKVEVariant(0.f), static_cast<ZKVEProgressInterpolatorType>(kind));
        }
        store.addKeyframe(1000, ZKVEVariant(10.f), ZKVE_INTERPOLATOR_LINEAR);
        // For kind 32 this object is never used; the expected value then comes from curveHeight.
        std::unique_ptr<Core::ProgressInterpolator> curve(Core::ProgressInterpolator::create(kind));
        for (long t : kTimes) {
            SCOPED_TRACE(t);
            float eased;
            if (t <= 0) {
                // On a keyframe the value is the keyframe's own, whatever its easing gives for
                // progress 0. The ratio further down is treated differently.
                eased = 0;
            } else if (t >= 1000) {
                eased = 1;
            } else if (kind == 32) {
                eased = curveHeight(easeCurve(), t / 1000.f);
            } else {
                eased = curve->interpolate(t / 1000.f);
            }
            const ZKVEVariant v = store.getValue(t);
            ASSERT_TRUE(v.isFloat());
            EXPECT_NEAR(v.getFloat(), 10 * eased, 1e-4);
            ZKVEVariant from, to;
            const float ratio = store.keyframeInterpolateRatio(t, from, to);
            // Outside the keyframes both ends are the same one and the ratio is 0. Time 1000
            // counts as outside because the last keyframe begins no stretch, while time 0 begins
            // one and belongs to the other branch.
            if (t < 0 || t >= 1000) {
                EXPECT_FLOAT_EQ(ratio, 0);
                EXPECT_TRUE(from == to);
            } else {
                // At time 0 the ratio is what the curve itself gives for 0, which is not assumed
                // to be 0.
                EXPECT_NEAR(ratio, t == 0 ? (kind == 32 ? 0 : curve->interpolate(0)) : eased, 1e-5);
                EXPECT_FLOAT_EQ(from.getFloat(), 0);
                EXPECT_FLOAT_EQ(to.getFloat(), 10);
            }
        }
    }
    // A few fixed points, so the table cannot agree with a wrong curve.
    ZKKeyframeManagerImpl store(nullptr);
    store.addKeyframe(0, ZKVEVariant(0.f), ZKVE_INTERPOLATOR_LINEAR);
    store.addKeyframe(1000, ZKVEVariant(1.f), ZKVE_INTERPOLATOR_LINEAR);
    EXPECT_FLOAT_EQ(store.getValue(500).getFloat(), 0.5f);
    // A stretch takes its easing from the keyframe it begins at, so changing the one at 0 is
    // enough: at 500 ms the progress of 0.5 is squared to 0.25.
    store.setKeyframeInterpolator(0, static_cast<ZKVEProgressInterpolatorType>(2));  // quadratic in
    EXPECT_FLOAT_EQ(store.getValue(500).getFloat(), 0.25f);
    store.setKeyframeInterpolator(0, ZKVE_INTERPOLATOR_HOLD);
    // Hold keeps the starting value up to the last millisecond and jumps on the next keyframe.
    EXPECT_FLOAT_EQ(store.getValue(999).getFloat(), 0);
    EXPECT_FLOAT_EQ(store.getValue(1000).getFloat(), 1);
    EXPECT_NEAR(curveHeight(easeCurve(), 0.5f), 0.5f, 1e-3);  // the drawn curve is symmetric
}

TEST(ZKKeyframeManager, StretchesAndEdits) {
    ZKKeyframeManagerImpl store(nullptr);
    EXPECT_TRUE(store.getValue(0).isNull());
    // Filled with 5 and 6 so that outputs left alone can be told from outputs that were cleared.
    ZKVEVariant from(5), to(6);
    EXPECT_FLOAT_EQ(store.keyframeInterpolateRatio(0, from, to), 0);
    EXPECT_EQ(from.getInt(), 5);  // left unchanged

    store.addKeyframe(0, ZKVEVariant(0.f), ZKVE_INTERPOLATOR_LINEAR);
    EXPECT_FLOAT_EQ(store.getValue(12345).getFloat(), 0);  // one keyframe: its value
    store.addKeyframe(1000, ZKVEVariant(1.f), ZKVE_INTERPOLATOR_LINEAR);
    store.addKeyframe(2000, ZKVEVariant(3.f), ZKVE_INTERPOLATOR_LINEAR);
    EXPECT_FLOAT_EQ(store.getValue(1000).getFloat(), 1);
    // Halfway between 1 at 1000 ms and 3 at 2000 ms.
    EXPECT_FLOAT_EQ(store.getValue(1500).getFloat(), 2);
    EXPECT_FLOAT_EQ(store.keyframeInterpolateRatio(1000, from, to), 0);  // the stretch that begins there
    EXPECT_FLOAT_EQ(from.getFloat(), 1);
    EXPECT_FLOAT_EQ(to.getFloat(), 3);

    // Replacing a keyframe replaces value and easing; the count stays.
    store.addKeyframe(1000, ZKVEVariant(2.f), ZKVE_INTERPOLATOR_HOLD);
    EXPECT_EQ(store.keyframeSize(), 3u);
    // Both parts have to be replaced to get 2 here: the new value with the old linear easing would
    // give 2.5, the old value with hold 1.
    EXPECT_FLOAT_EQ(store.getValue(1500).getFloat(), 2);
    EXPECT_TRUE(store.setKeyframeData(1000, ZKVEVariant(1.f)));
    // Times must match exactly; a miss by one millisecond changes nothing and adds no keyframe.
    EXPECT_FALSE(store.setKeyframeData(1001, ZKVEVariant(1.f)));
    EXPECT_FALSE(store.setKeyframeInterpolator(1000, ZKVE_INTERPOLATOR_PATH));  // needs a path
    // Neither the new value nor the refused path kind may touch the easing already set.
    EXPECT_EQ(store.keyframes().at(1000).type, ZKVE_INTERPOLATOR_HOLD);
    EXPECT_FALSE(store.setKeyframeInterpolator(1001, easeCurve()));
    EXPECT_TRUE(store.setKeyframeInterpolator(1000, easeCurve()));
    EXPECT_EQ(store.keyframes().at(1000).type, ZKVE_INTERPOLATOR_PATH);
    // The moveTo and the bezierTo count as one point each; the two control points are not counted.
    EXPECT_EQ(store.keyframes().at(1000).path.points().size(), 2u);
    EXPECT_TRUE(store.hasKeyframe(2000));
    store.removeKeyframe(2000);
    // Removing a time that holds no keyframe does nothing.
    store.removeKeyframe(2000);
    EXPECT_FALSE(store.hasKeyframe(2000));

    // Colours do not interpolate: null between, the keyframes' values at and beyond the ends.
    ZKKeyframeManagerImpl colours(nullptr);
    colours.addKeyframe(0, ZKVEVariant(ZKVEColor{1, 0, 0, 1}), ZKVE_INTERPOLATOR_LINEAR);
    colours.addKeyframe(100, ZKVEVariant(ZKVEColor{0, 1, 0, 1}), ZKVE_INTERPOLATOR_LINEAR);
    // A caller has to expect null between two keyframes even though the store is not empty.
    EXPECT_TRUE(colours.getValue(50).isNull());
    EXPECT_TRUE(colours.getValue(100).isColor());
    EXPECT_TRUE(colours.getValue(-1).isColor());

    // Vectors of 2 interpolate; a copied store is independent.
    ZKKeyframeManagerImpl moves(nullptr);
    moves.addKeyframe(0, ZKVEVariant(ZKVEVec2{0, 0}), easeCurve());
    moves.addKeyframe(100, ZKVEVariant(ZKVEVec2{10, 20}), ZKVE_INTERPOLATOR_LINEAR);
    ZKKeyframeManagerImpl copy(nullptr, moves);
    // Clearing the source before reading the copy shows that the copy has its own keyframes and
    // its own easing curve.
    moves.clearKeyframes();
    const ZKVEVariant mid = copy.getValue(50);
    ASSERT_TRUE(mid.isVec2());
    EXPECT_NEAR(mid.getVec2().y, 20 * curveHeight(easeCurve(), 0.5f), 1e-4);

    ZKKeyframeManagerImpl order(nullptr);
    order.addKeyframe(200, ZKVEVariant(2.f), ZKVE_INTERPOLATOR_LINEAR);
    order.addKeyframe(100, ZKVEVariant(1.f), ZKVE_INTERPOLATOR_LINEAR);
    // Clearing returns the value of the earliest keyframe, not of the one added first: 1 from 100
    // ms, although 200 ms went in before it. On an empty store the result is null.
    EXPECT_FLOAT_EQ(order.clearKeyframes().getFloat(), 1);
    EXPECT_EQ(order.keyframeSize(), 0u);
    EXPECT_TRUE(order.clearKeyframes().isNull());
}

// Used to crash: a keyframe whose easing kind names no curve had no easing
// object, and evaluating the stretch it begins called through null.
TEST(ZKKeyframeManager, UnknownEasingFallsBackToLinear) {
    // The values lie below, just above and far above the known kinds. The last is a known kind
    // that cannot work through this overload, as no curve comes with it.
    const int kKinds[] = {-1, 33, 99, ZKVE_INTERPOLATOR_PATH};  // 32 without a path too
    for (int kind : kKinds) {
        SCOPED_TRACE(kind);
        ZKKeyframeManagerImpl store(nullptr);
        store.addKeyframe(0, ZKVEVariant(0.f), static_cast<ZKVEProgressInterpolatorType>(kind));
        store.addKeyframe(1000, ZKVEVariant(10.f), ZKVE_INTERPOLATOR_LINEAR);
        EXPECT_FLOAT_EQ(store.getValue(250).getFloat(), 2.5f);
        ZKVEVariant from, to;
        EXPECT_FLOAT_EQ(store.keyframeInterpolateRatio(250, from, to), 0.25f);
        // A copy has to set up the same fallback, since it builds its easing apart from the
        // source.
        ZKKeyframeManagerImpl copy(nullptr, store);
        EXPECT_FLOAT_EQ(copy.getValue(500).getFloat(), 5);
    }
    ZKKeyframeManagerImpl loaded(nullptr);
    // The same fallback has to hold when the kind arrives from a record: halfway from 0 to 4 gives
    // 2.
    load(loaded, R"({"map":[{"time":0,"type":77,"value":"{\"type\":2,\"value\":0}"},
                           {"time":1000,"type":1,"value":"{\"type\":2,\"value\":4}"}]})");
    EXPECT_FLOAT_EQ(loaded.getValue(500).getFloat(), 2);
}

// Used to divide by zero: a drawn curve that ends at the height it starts.
TEST(PathValueInterpolator, HeightRatioAndFlatCurve) {
    Core::Path line;
    line.moveTo(Core::Vec2(0, 0));
    line.lineTo(Core::Vec2(10, 5));
    Core::PathValueInterpolator easing(line);
    float y = 0;
    ASSERT_TRUE(line.getYForX(5, &y, 200));
    // The expected height is read from the path with the same search and not written as 2.5, so
    // any inexactness of the search is on both sides. The 5 is the line's rise.
    EXPECT_FLOAT_EQ(easing.interpolate(0.5f), y / 5);
    EXPECT_FLOAT_EQ(easing.interpolate(0), 0);
    EXPECT_FLOAT_EQ(easing.interpolate(1), 1);
    // Progress 1.5 asks for x 15 on a curve that ends at 10. No height is found there, and the
    // result is 0, not the end value 1.
    EXPECT_FLOAT_EQ(easing.interpolate(1.5f), 0);  // beyond the curve
    Core::PathValueInterpolator copy(easing);
    EXPECT_FLOAT_EQ(copy.interpolate(0.5f), y / 5);

    Core::Path flat;
    flat.moveTo(Core::Vec2(0, 3));
    flat.bezierTo(Core::Vec2(1, 8), Core::Vec2(2, -2), Core::Vec2(3, 3));
    Core::PathValueInterpolator level(flat);
    // Start and end both lie at height 3, so there is no rise to divide by; the progress itself is
    // returned, although the curve swings up and down in between.
    EXPECT_FLOAT_EQ(level.interpolate(0.3f), 0.3f);
    EXPECT_TRUE(std::isfinite(level.interpolate(0.7f)));
}

TEST(ZKKeyframeManager, RecordRoundTripAndBadRecords) {
    ZKKeyframeManagerImpl store(nullptr);
    store.addKeyframe(1000, ZKVEVariant(ZKVEVec2{1, 2}), easeCurve());
    store.addKeyframe(0, ZKVEVariant(0.5f), static_cast<ZKVEProgressInterpolatorType>(7));
    const std::string text = recordOf(store);
    // The record is ordered by time, so the keyframe added second comes first. A value is JSON
    // text inside a string, hence the escaped quotes, and position 0 means that the record must
    // begin with exactly this text.
    EXPECT_EQ(text.find("{\"map\":[{\"time\":0,\"type\":7,\"value\":\"{\\\"type\\\":2,\\\"value\\\":0.5}\"}"), 0u);
    EXPECT_NE(text.find("\"path\":{\"close\":false"), std::string::npos);

    rapidjson::Document doc;
    ASSERT_TRUE(Core::Json::parse(text, doc));
    ZKKeyframeManagerImpl back(nullptr, doc);
    const auto keys = back.keyframes();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys.at(0).type, 7);
    EXPECT_FLOAT_EQ(keys.at(0).value.getFloat(), 0.5f);
    EXPECT_EQ(keys.at(1000).type, ZKVE_INTERPOLATOR_PATH);
    EXPECT_EQ(keys.at(1000).path.points().size(), 2u);
    // Writing the loaded store again must give the identical text, which covers the parts not
    // checked one by one, such as the curve's control points.
    EXPECT_EQ(recordOf(back), text);

    // After the text come the expected count and the time, type and null state of the earliest
    // keyframe. With a count of 0 the last three are not looked at.
    struct Case { const char* text; size_t count; long firstTime; int firstType; bool nullValue; };
    // A field of the wrong kind falls back to its default: the time "5" becomes 0, as does one too
    // large for a signed 64-bit integer, and the type 1e9 becomes 1. A path kind is dropped when
    // its path is missing or is an array, but kept when the path is an object with unusable
    // points.
    const Case kCases[] = {
        {"null", 0, 0, 0, true},
        {R"({"map":{}})", 0, 0, 0, true},
        {R"({"map":[{"type":32,"value":"{\"type\":2,\"value\":1}"}]})", 0, 0, 0, true},  // a path kind without path
        {R"({"map":[{"type":32,"path":[]}]})", 0, 0, 0, true},
        {R"({"map":[{"value":"{\"type\":2,\"value\":1}"}]})", 1, 0, 1, false},  // no time: 0, no type: Linear
        {R"({"map":[{"time":"5","type":1e9,"value":3}]})", 1, 0, 1, true},
        {R"({"map":[{"time":9999999999999999999,"type":4}]})", 1, 0, 4, true},
        {R"({"map":[5,null,{"time":7}]})", 2, 0, 1, true},  // both bad elements land at 0 ms
        {R"({"map":[{"time":7,"type":2},{"time":7,"type":3}]})", 1, 7, 3, true},  // a later element replaces
        {R"({"map":[{"time":-4,"type":32,"path":{"points":"x"}}]})", 1, -4, 32, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        ZKKeyframeManagerImpl s(nullptr);
        s.addKeyframe(123, ZKVEVariant(1.f), ZKVE_INTERPOLATOR_LINEAR);  // loading clears first
        load(s, c.text);
        const auto k = s.keyframes();
        ASSERT_EQ(k.size(), c.count);
        if (c.count == 0) continue;
        EXPECT_EQ(k.begin()->first, c.firstTime);
        EXPECT_EQ(k.begin()->second.type, c.firstType);
        EXPECT_EQ(k.begin()->second.value.isNull(), c.nullValue);
        // The result does not matter; the call must merely survive, above all for the last case,
        // whose path kind has no usable points.
        s.getValue(3);  // and every store evaluates
    }
}
