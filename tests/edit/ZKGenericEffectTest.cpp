// Generic effects: the attribute tables reaching the engine effects, their
// record, the manager's list, and the chain drawn on a media track against
// CPU references. Tolerance 2 of 255 (3 through the blur).

#include "EditFixtures.h"
#include "TrackTestKit.h"

#include "core/Json.h"
#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKGenericEffectImpl.h"
#include "edit/effects/ZKGenericEffectManager.h"
#include "effects/basic/ChromaKeyEffect.h"
#include "effects/basic/GaussianKernel.h"
#include "effects/basic/MultipleColorKeyEffect.h"
#include "effects/stylized/MultiColorAdjustEffect.h"
#include "effects/stylized/TrackMatteEffect.h"
#include "media/AVSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace tracktest;
using zktest::Rgba8;
using namespace ZKVideoEngine::Core;

namespace {

constexpr int kTol = 2;

// Both drawing tests put the track at (32, 24), the middle of this 64 x 48 surface. A 16 x 16
// picture then covers x 24 to 39 and y 16 to 31, and a 32 x 16 one starts at x 16; the probe
// positions below are worked out from that.
class GenericDraw : public zktest::GLTest {
protected:
    GenericDraw() : zktest::GLTest(64, 48) {}
};

// The cast yields null when the track's manager is of another class, which the list test checks
// once before it uses the pointer.
ZKGenericEffectManager* genericsOf(ZKRenderTrackImpl& t) {
    return dynamic_cast<ZKGenericEffectManager*>(t.genericEffectManager());
}

// The returned string is a copy, so it stays valid after the local buffer that GetString points
// into is gone.
std::string recordOf(ZKGenericEffectManager* m) {
    rapidjson::StringBuffer buffer;
    ZKJsonWriter writer(buffer);
    m->toJson(writer);
    return buffer.GetString();
}

} // namespace

TEST(ZKGenericEffect, AttributesReachTheEngineEffect) {
    TrackEdit e;
    PlainTrack t(e.root());
    // No manager list takes this effect, so the test owns it. Declared after the track, it is
    // destroyed first and never outlives the track it was made for.
    std::unique_ptr<ZKGenericEffectImpl> key(ZKGenericEffectImpl::create(&t, ZKVE_GENERIC_CHROMA_KEY));
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(key->isValid());
    EXPECT_EQ(key->type(), ZKVE_EFFECT_GENERIC);
    // This borrowed pointer is read until the end of the test, so setting or resetting attributes
    // has to change the engine effect in place; replacing the object would leave the pointer
    // dangling.
    auto* engine = dynamic_cast<ChromaKeyEffect*>(key->internalEffect());
    ASSERT_NE(engine, nullptr);
    // The defaults are applied at once.
    EXPECT_EQ(engine->keyColor().g(), 1.f);
    EXPECT_EQ(engine->keyColor().r(), 0.f);
    // The engine's figures are a thousand times the attribute's: a smoothness of 0.07 stands as 70
    // here, and a similarity of 0.4 reads 400 in the list test. The tolerance allows for float
    // rounding in that scaling.
    EXPECT_NEAR(engine->similarity(), 150, 1e-3);
    EXPECT_NEAR(engine->smoothness(), 70, 1e-3);
    EXPECT_NEAR(engine->spillReduce(), 300, 1e-3);
    EXPECT_EQ(key->getAttributes()->size(), 6u);

    // The value is stored as given; the engine keeps its own range.
    EXPECT_TRUE(key->setAttributeFloat("similarity", 2));
    ZKVEVariant v;
    ASSERT_TRUE(key->attribute("similarity", v));
    EXPECT_EQ(v.getFloat(), 2.f);
    // Scaled by a thousand, 2 would be 2000. The engine stops at 1000 while the attribute still
    // reads 2, so the two sides may disagree and neither can be derived from the other.
    EXPECT_EQ(engine->similarity(), 1000.f);
    EXPECT_TRUE(key->setAttributeColor("color", "#0000FF"));
    EXPECT_EQ(engine->keyColor().b(), 1.f);
    // Names of another kind, and unknown ones, are refused and change nothing.
    for (const char* name : {"radius", "colors_str", "brightness", "", "Similarity"}) {
        // The first three names belong to the blur, the multiple colour key and the colour
        // adjustment; the last shows that the lookup respects case. Reading the name back must
        // fail too, and the count of six afterwards proves that a refused write left no entry
        // behind.
        EXPECT_FALSE(key->setAttributeFloat(name, 1)) << name;
        EXPECT_FALSE(key->attribute(name, v)) << name;
    }
    EXPECT_EQ(key->getAttributes()->size(), 6u);
    // A reset has to reach the engine as well as the table: the similarity held at 1000 since the
    // write above goes back to 150.
    key->resetAttributes();
    EXPECT_NEAR(engine->similarity(), 150, 1e-3);

    // All eight adjustments at 0 switch the colour adjustment off.
    std::unique_ptr<ZKGenericEffectImpl> adjust(ZKGenericEffectImpl::create(&t, ZKVE_GENERIC_COLOR_ADJUST));
    // The engine effect is asked here, not its wrapper. Its answer has to follow the attributes: a
    // fresh adjustment would change nothing and reports invalid, and a single value other than 0
    // is enough to turn it on.
    EXPECT_FALSE(adjust->internalEffect()->isValid());
    EXPECT_TRUE(adjust->setAttributeFloat("brightness", 0.5f));
    EXPECT_TRUE(adjust->internalEffect()->isValid());

    // Unknown kinds give nothing.
    EXPECT_EQ(ZKGenericEffectImpl::create(&t, static_cast<ZKVEGenericEffectType>(6)), nullptr);
    // The negative value needs its own check, since a test against the upper end alone could let
    // it through.
    EXPECT_EQ(ZKGenericEffectImpl::create(&t, static_cast<ZKVEGenericEffectType>(-1)), nullptr);
}

TEST(ZKGenericEffect, ColourListsSkipEmptyParts) {
    TrackEdit e;
    PlainTrack t(e.root());
    std::unique_ptr<ZKGenericEffectImpl> keys(ZKGenericEffectImpl::create(&t, ZKVE_GENERIC_MULTI_COLOR_KEY));
    auto* engine = dynamic_cast<MultipleColorKeyEffect*>(keys->internalEffect());
    ASSERT_NE(engine, nullptr);
    struct Case {
        const char* text;
        size_t count;
    };
    // A trailing ";" used to add an opaque white key from the empty part.
    const Case kCases[] = {{"#FF0000;#0000FF", 2}, {"#FF0000;", 1}, {";;#FF0000;;", 1}, {"", 0}, {";", 0}};
    // The lists go to one effect in turn, so each must replace the keys of the one before: the
    // second leaves 1 key, where appending would give 3. None of the lists names white, so a white
    // key could only come from an empty part.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(keys->setAttribute("colors_str", ZKVEVariant(c.text)));
        ASSERT_EQ(engine->keyColors().size(), c.count);
        for (const Color& k : engine->keyColors()) EXPECT_FALSE(k.r() == 1 && k.g() == 1 && k.b() == 1);
    }
    // The last case left no keys, so two are set again before the second is indexed. They also
    // give the next check a count that must survive.
    ASSERT_TRUE(keys->setAttribute("colors_str", ZKVEVariant("#FF0000;#0000FF")));
    EXPECT_EQ(engine->keyColors()[1].b(), 1.f);
    // A value that is not a text is stored and not applied.
    EXPECT_TRUE(keys->setAttribute("colors_str", ZKVEVariant(3.0f)));
    // The true result above only says that the attribute exists and took the value. The engine
    // goes on with its previous two keys, so attribute and engine differ from here on.
    EXPECT_EQ(engine->keyColors().size(), 2u);

    std::unique_ptr<ZKGenericEffectImpl> matte(ZKGenericEffectImpl::create(&t, ZKVE_GENERIC_TRACK_MATTE));
    EXPECT_TRUE(matte->setAttribute("type", ZKVEVariant(7)));
    // Integers arrive unscaled, unlike the chroma key's floats.
    EXPECT_EQ(dynamic_cast<TrackMatteEffect*>(matte->internalEffect())->matteType(), 7);
}

TEST(ZKGenericEffect, ListRecordAndCopies) {
    TrackEdit e;
    PlainTrack t(e.root());
    ZKGenericEffectManager* m = genericsOf(t);
    ASSERT_NE(m, nullptr);
    ZKGenericEffectImpl* a = m->addGenericEffect(ZKVE_GENERIC_CHROMA_KEY, -1);
    ZKGenericEffectImpl* b = m->addGenericEffect(ZKVE_GENERIC_GAUSSIAN_BLUR, -1);
    ZKGenericEffectImpl* c = m->addGenericEffect(ZKVE_GENERIC_TRACK_MATTE, -1);
    ASSERT_TRUE(a && b && c);
    // Each entry pairs an index with the order expected after inserting there; the null marks the
    // place of the new effect, which does not exist yet. Index 3 equals the current size and
    // appends, just as -1 does.
    const std::pair<int, std::vector<ZKGenericEffectImpl*>> kInserts[] = {
        {0, {nullptr, a, b, c}}, {1, {a, nullptr, b, c}}, {3, {a, b, c, nullptr}}, {-1, {a, b, c, nullptr}}};
    for (const auto& ins : kInserts) {
        SCOPED_TRACE(ins.first);
        ZKGenericEffectImpl* x = m->addGenericEffect(ZKVE_GENERIC_FACE_BEAUTY, ins.first);
        std::vector<ZKGenericEffectImpl*> want = ins.second;
        // The loop goes by reference to write the new effect into the copied list; the table
        // itself is const and keeps its null for the marker.
        for (auto*& p : want)
            if (!p) p = x;
        std::vector<ZKGenericEffectImpl*> got;
        m->getGenericEffects(got);
        EXPECT_EQ(got, want);
        EXPECT_TRUE(m->removeGenericEffect(x));
        // No frame is drawn in this test to work off the tasks left for the GL thread, so they are
        // cleared by hand. Each round then starts again from a, b and c, and x must not be used
        // after this.
        e.root()->forceClearContextSafeTasks();
    }
    EXPECT_EQ(m->addGenericEffect(static_cast<ZKVEGenericEffectType>(9), 0), nullptr);
    EXPECT_EQ(m->addGenericEffectByCopy(nullptr, 0), nullptr);
    // Neither the unknown kind nor the null source may leave an entry behind.
    EXPECT_EQ(m->numGenericEffects(), 3u);
    // Appends to what the vector holds.
    std::vector<ZKGenericEffectImpl*> held = {nullptr};
    m->getGenericEffects(held);
    EXPECT_EQ(held.size(), 4u);

    // These values differ from the defaults, so a load that merely rebuilt default effects would
    // fail the checks below.
    a->setAttributeFloat("similarity", 0.4f);
    a->setAttributeColor("color", "#FF0000");
    b->setAttributeFloat("radius", 6);
    c->setAttribute("type", ZKVEVariant(2));
    a->setDuration(2);
    const std::string saved = recordOf(m);

    // Loaded back: same order, uuids and applied values; doubles come back
    // as floats and integers as 64-bit integers.
    PlainTrack u(e.root());
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(saved, doc));
    ZKGenericEffectManager* n = genericsOf(u);
    n->loadFromJson(doc);
    std::vector<ZKGenericEffectImpl*> loaded;
    n->getGenericEffects(loaded);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0]->uuid(), a->uuid());
    EXPECT_EQ(loaded[2]->uuid(), c->uuid());
    EXPECT_DOUBLE_EQ(loaded[0]->duration(), 2);
    ZKVEVariant v;
    // The smoothness was never set here, so finding it shows that untouched defaults are recorded
    // too.
    ASSERT_TRUE(loaded[0]->attribute("smoothness", v));
    EXPECT_TRUE(v.isFloat());
    ASSERT_TRUE(loaded[2]->attribute("type", v));
    EXPECT_TRUE(v.isInt64());
    auto* key = dynamic_cast<ChromaKeyEffect*>(loaded[0]->internalEffect());
    // Reading the engine effect, not the attribute, proves that loading also applies what it
    // stores: 0.4 survives the text and arrives as 400.
    EXPECT_NEAR(key->similarity(), 400, 1e-2);
    EXPECT_EQ(key->keyColor().r(), 1.f);
    EXPECT_EQ(dynamic_cast<TrackMatteEffect*>(loaded[2]->internalEffect())->matteType(), 2);

    // A copy for another track: a new uuid, the attributes, its own engine
    // effect on that track.
    ZKGenericEffectImpl* copy = n->addGenericEffectByCopy(a, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->uuid(), a->uuid());
    EXPECT_NE(copy->internalEffect(), a->internalEffect());
    // The source effect sits on track t, but the copy has to hang on the track whose manager made
    // it.
    EXPECT_EQ(copy->internalEffect()->parent(), &u);
    EXPECT_NEAR(dynamic_cast<ChromaKeyEffect*>(copy->internalEffect())->similarity(), 400, 1e-2);

    // Hostile records: the bad ones are skipped, the good one loads.
    const char* kRecords = R"({"gens":[
        {"gen":{"g_type":9}}, {"base":{}}, {"gen":{"g_type":"1"}}, 7, {"gen":[]},
        {"gen":{"g_type":2,"attr":{"radius":{"type":6},"nosuch":"x","sigma":"{}"}}},
        {"gen":{"g_type":1,"attr":{"similarity":"not a variant","smoothness":12}}}]})";
    PlainTrack w(e.root());
    ASSERT_TRUE(Json::parse(std::string(kRecords), doc));
    ZKGenericEffectManager* h = genericsOf(w);
    h->loadFromJson(doc);
    // Seven elements go in. The unknown type 9, the one without "gen", the type given as text, the
    // bare number and the array are dropped, which leaves types 2 and 1 in their written order.
    ASSERT_EQ(h->numGenericEffects(), 2u);
    std::vector<ZKGenericEffectImpl*> kept;
    h->getGenericEffects(kept);
    EXPECT_EQ(kept[0]->genericEffectType(), ZKVE_GENERIC_GAUSSIAN_BLUR);
    // Radius is the blur's one attribute; the unknown names "nosuch" and "sigma" in the record add
    // none.
    EXPECT_EQ(kept[0]->getAttributes()->size(), 1u);
    // A member that is no variant text leaves a null value.
    ASSERT_TRUE(kept[1]->attribute("similarity", v));
    EXPECT_TRUE(v.isNull());
    // The bare number 12 is no text at all, and the default of 0.07 stays. That differs from a
    // text that cannot be read as a variant, which replaces the default with null.
    ASSERT_TRUE(kept[1]->attribute("smoothness", v));
    EXPECT_NEAR(v.getFloat(), 0.07f, 1e-6);
    rapidjson::Document notList;
    ASSERT_TRUE(Json::parse(std::string(R"({"gens":{}})"), notList));
    h->loadFromJson(notList);
    // An object in place of the list leaves the loaded effects as they were; it does not empty the
    // manager.
    EXPECT_EQ(h->numGenericEffects(), 2u);
}

TEST_F(GenericDraw, ChromaKeyClearsTheGreenScreen) {
    TrackEdit e;
    // 16 x 16 green with a red square in its middle.
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The square covers texels 4 to 11 on both axes. Being centred, it looks the same if
            // the picture is flipped, so the probes do not depend on orientation.
            const bool subject = x >= 4 && x < 12 && y >= 4 && y < 12;
            uint8_t* p = &pixels[(y * 16 + x) * 4];
            p[0] = subject ? 255 : 0;
            p[1] = subject ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    const uint32_t tex = zktest::makeTexture(16, 16, pixels.data());
    auto* t = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(tex, 16, 16, false), 2));
    t->setTrackPosition(32, 24);
    // Starting from a failure code means that the success checked below must have been written by
    // the call.
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    ZKVEGenericEffect* key = t->addGenericEffect(ZKVE_GENERIC_CHROMA_KEY, 2, -1, &code);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
    EXPECT_DOUBLE_EQ(key->duration(), 2);

    zktest::Pixels p = e.draw(0);
    // The three probes fall on texels (1, 1), (14, 14) and (8, 8): two in the green border and one
    // in the red square. Keyed pixels must be zero in colour as well as in alpha.
    EXPECT_TRUE(e.near(p, 25, 17, {0, 0, 0, 0}, kTol));
    EXPECT_TRUE(e.near(p, 38, 30, {0, 0, 0, 0}, kTol));
    EXPECT_TRUE(e.near(p, 32, 24, {255, 0, 0, 255}, kTol));

    // Removing it shows the screen again on the next frame; the effect (and
    // the matte source of a matte beside it) die on the GL thread's turn.
    ZKVEGenericEffect* matte = t->addGenericEffect(ZKVE_GENERIC_TRACK_MATTE, 2, -1, nullptr);
    ASSERT_TRUE(matte->setAttribute("path", ZKVEVariant(edittest::fixture("clip.mp4"))));
    matte->setAttribute("type", ZKVEVariant(7));
    e.draw(1.0 / 30);
    auto* engineMatte = dynamic_cast<TrackMatteEffect*>(
        dynamic_cast<ZKGenericEffectImpl*>(matte)->internalEffect());
    ASSERT_NE(engineMatte->matteSource(), nullptr);
    // The key is copied because the matte effect and its source are gone by the time it is looked
    // up for the last time.
    const std::string matteKey = engineMatte->matteSource()->key();
    EXPECT_TRUE(t->removeGenericEffect(key->uuid()));
    EXPECT_TRUE(t->removeGenericEffect(matte->uuid()));
    // A second removal finds nothing in the list. The uuid is still read through the removed
    // effect, which works because the object lives on until the next draw.
    EXPECT_FALSE(t->removeGenericEffect(matte->uuid()));
    EXPECT_EQ(t->numGenericEffects(), 0u);
    // Between removal and the next frame the source is still registered; drawing that frame is
    // what releases it. Swapping this check with the draw would make it fail.
    EXPECT_NE(e.renderer()->source(matteKey), nullptr);
    p = e.draw(2.0 / 30);
    EXPECT_EQ(e.renderer()->source(matteKey), nullptr);
    EXPECT_TRUE(e.near(p, 25, 17, {0, 255, 0, 255}, kTol));
    // The test made the texture, so it deletes it, after the last frame that samples it.
    zktest::deleteTexture(tex);
}

TEST_F(GenericDraw, AdjustmentThenBlurInListOrder) {
    TrackEdit e;
    // 32 x 16: the left half red, the right half black.
    std::vector<uint8_t> pixels(32 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            // Only red and alpha are written; green and blue stay at the zero the vector starts
            // with. All rows are alike, which lets the reference below work on a single row.
            uint8_t* p = &pixels[(y * 32 + x) * 4];
            p[0] = x < 16 ? 255 : 0;
            p[3] = 255;
        }
    const uint32_t tex = zktest::makeTexture(32, 16, pixels.data());
    auto* t = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(tex, 32, 16, false), 2));
    t->setTrackPosition(32, 24);
    // Both are appended, so the order of these two calls is the order in which the chain runs.
    ZKVEGenericEffect* adjust = t->addGenericEffect(ZKVE_GENERIC_COLOR_ADJUST, 2, -1, nullptr);
    ZKVEGenericEffect* blur = t->addGenericEffect(ZKVE_GENERIC_GAUSSIAN_BLUR, 2, -1, nullptr);
    ASSERT_TRUE(adjust && blur);
    adjust->setAttributeFloat("brightness", 0.5f);
    const float kSigma = 2;
    // The attribute is called radius, yet the reference uses the same number as the kernel's
    // sigma; the number of neighbours sampled is derived from it.
    blur->setAttributeFloat("radius", kSigma);
    // A blur outside its range is skipped.
    ZKVEGenericEffect* late = t->addGenericEffect(ZKVE_GENERIC_GAUSSIAN_BLUR, 1, -1, nullptr);
    // The only frame is drawn at time 0, a second before this effect begins. Were it applied
    // anyway, its wider blur would flatten the edge and miss the reference.
    late->setStartTime(1);
    late->setAttributeFloat("radius", 8);

    // CPU reference along a row: brightness (clamped to 1 in the 8-bit
    // picture) first, then the blur, which spreads the clamped edge.
    float row[32][3];
    for (int x = 0; x < 32; ++x) {
        const float in[3] = {x < 16 ? 1.f : 0.f, 0, 0};
        // The clamp makes the order visible in red. Where the left half has a weight of 0.4,
        // adjusting first gives 0.4 * 1 + 0.6 * 0.5 = 0.7, while blurring first would give 0.4 +
        // 0.5 = 0.9.
        for (int k = 0; k < 3; ++k) row[x][k] = std::min(in[k] + 0.5f, 1.f);
    }
    // The reference takes its weights from the engine's own kernel class, so this test covers the
    // drawing and the order, not the weights themselves.
    const GaussianKernel kernel(GaussianKernel::sampleRadius(kSigma), kSigma);
    const int r = static_cast<int>(kernel.radius());
    zktest::Pixels p = e.draw(0);
    // The colour edge lies between columns 15 and 16, and these columns sit close to it on both
    // sides, where a wrong order or width shows most.
    for (int x : {12, 14, 15, 16, 17, 19}) {
        float sum[3] = {0, 0, 0};
        for (int i = -r; i <= r; ++i) {
            // Samples past either end repeat the edge column.
            const int xi = std::min(std::max(x + i, 0), 31);
            for (int k = 0; k < 3; ++k) sum[k] += kernel.weight(i) * row[xi][k];
        }
        const Rgba8 want{static_cast<uint8_t>(std::lround(sum[0] * 255)),
                         static_cast<uint8_t>(std::lround(sum[1] * 255)),
                         static_cast<uint8_t>(std::lround(sum[2] * 255)), 255};
        EXPECT_TRUE(e.near(p, 16 + x, 24, want, kTol + 1)) << "column " << x;
    }
    zktest::deleteTexture(tex);
}
