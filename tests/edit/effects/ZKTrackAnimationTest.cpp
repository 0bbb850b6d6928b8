// Track animations: a baked slide moving the drawn track by the amount
// rescaled to its width, together with the track's own keyframes and
// scale; the key lookup and interpolation, the rescaling, the package time
// by extend type and track speed, the one animation that drives, hostile
// packages and records.

#include "edit/EditFixtures.h"
#include "edit/TrackTestKit.h"

#include "core/Json.h"
#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKTrackAnimationEffectImpl.h"
#include "edit/effects/ZKTrackAnimationManager.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/TransformManager.h"
#include "support/LogRecorder.h"
#include "support/ScratchTemplate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using namespace tracktest;
using ZKVideoEngine::Core::TransformManager;
namespace Json = ZKVideoEngine::Core::Json;

namespace {

class TrackAnimationDraw : public zktest::GLTest {
protected:
    TrackAnimationDraw() : zktest::GLTest(64, 48) {}
};

// A track-animation package of W x H at fps whose motion has one key per
// frame, key i written by key(i); extra goes into the root object.
struct MotionPackage {
    template <typename Key>
    MotionPackage(int W, int H, int fps, int frames, Key key, const std::string& extra = "", int index = 0,
                  int durationFrames = 0) {
        std::ostringstream keys;
        for (int i = 0; i < frames; ++i) keys << (i ? "," : "") << key(i);
        const int duration = durationFrames > 0 ? durationFrames : frames;
        write(R"({"type":1,"mod_type":5,"fps":)" + std::to_string(fps) + R"(,"duration":)" + std::to_string(duration) +
              R"(,"size":[)" + std::to_string(W) + "," + std::to_string(H) + "]" + extra +
              R"(,"transform":{"index":)" + std::to_string(index) + R"(,"value":[)" + keys.str() + "]}}");
    }
    // A package of the given config.json text.
    explicit MotionPackage(const std::string& config) { write(config); }
    void write(const std::string& config) { folder.writePlain("config.json", config); }
    ZKVEResource resource() const { return ZKVEResource(ZKVE_RESOURCE_TRACK_ANIMATION, folder.folder()); }
    zktest::ScratchTemplate folder;
};

std::string key(float ax, float ay, float px, float py, float r = 0, float t = 1) {
    std::ostringstream s;
    s << R"({"a":[)" << ax << "," << ay << R"(],"p":[)" << px << "," << py << R"(],"s":[1,1],"r":)" << r
      << R"(,"t":)" << t << "}";
    return s.str();
}

// A slide of 100 package pixels to the right over 1 s at 10 fps, in a
// 200 x 200 package, ending where it is centred.
MotionPackage slide() {
    return MotionPackage(200, 200, 10, 11, [](int i) { return key(100, 100, 10.f * i, 100); }, "", 0, 10);
}

// The mean x of the red pixels.
double redCentroidX(const TrackEdit& e, const zktest::Pixels& p) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            zktest::Rgba8 c = e.at(p, x, y);
            if (c.r > 128 && c.a > 128) {
                sum += x + 0.5;
                ++count;
            }
        }
    }
    return count ? sum / count : -1;
}

ZKTrackAnimationManager* motionsOf(ZKRenderTrackImpl* t) {
    return dynamic_cast<ZKTrackAnimationManager*>(t->trackAnimationManager());
}

} // namespace

TEST_F(TrackAnimationDraw, SlideMovesTheTrackByTheRescaledAmountWithItsKeyframesAndScale) {
    // 32 wide track in a 200 wide package: 100 package pixels are 16 of the track's.
    const MotionPackage motion = slide();
    struct Case {
        const char* what;
        float scale;
        bool keyframes;  // position keyframes x 30 at 0 s to 50 at 1 s
        double t;
        double centroid;
    };
    const Case kCases[] = {
        {"start of the slide", 1, false, 0, 32 - 16},
        {"halfway", 1, false, 0.5, 32 - 8},
        {"past its range", 1, false, 1.0, 32},
        {"at the user's half scale", 0.5, false, 0, 32 - 8},
        {"with keyframes, halfway", 1, true, 0.5, 40 - 8},
        {"with keyframes, a quarter in", 1, true, 0.25, 35 - 12},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TrackEdit e;
        const uint32_t tex = zktest::makeSolidTexture(32, 16, {255, 0, 0, 255});
        auto* t = new ZKMediaTrackImpl(e.root(), ZKVEResource(tex, 32, 16, false), 2);
        t->setTrackPosition(32, 24);
        t->setTrackScale(c.scale, c.scale);
        if (c.keyframes) {
            ASSERT_TRUE(t->addKeyframeData(ZKVE_KEYFRAME_POSITION, 0, ZKVEVariant(ZKVEVec2{30, 24}),
                                           ZKVE_INTERPOLATOR_LINEAR));
            ASSERT_TRUE(t->addKeyframeData(ZKVE_KEYFRAME_POSITION, 1000, ZKVEVariant(ZKVEVec2{50, 24}),
                                           ZKVE_INTERPOLATOR_LINEAR));
        }
        ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
        ASSERT_NE(t->addTrackAnimation(motion.resource(), 1, -1, &code), nullptr);
        EXPECT_EQ(code, ZKVE_ERROR_NONE);
        e.show(t);
        const zktest::Pixels p = e.draw(c.t);
        EXPECT_NEAR(redCentroidX(e, p), c.centroid, 0.5);
        zktest::deleteTexture(tex);
    }
}

TEST_F(TrackAnimationDraw, KeyLookupInterpolationAndRescale) {
    TrackEdit e;
    PlainTrack t(e.root());
    t.setSize(100, 50);
    // Keys 0..20 at 10 fps with index 5: x of key i is i², so a snapped key and
    // an interpolated value differ; the anchor sits on the composition's centre.
    MotionPackage squares(100, 50, 10, 21, [](int i) { return key(50, 25, 50.f + i * i, 25); }, "", 5);
    ZKTrackAnimationEffectImpl fx(&t, squares.resource(), 2);
    ASSERT_TRUE(fx.isValid());
    EXPECT_EQ(fx.firstFrameIndex(), 5);
    EXPECT_EQ(fx.originalTransform()->transforms().size(), 21u);
    struct Case {
        double tau;  // package seconds; frame f = tau * 10 - 5
        float x;
    };
    const Case kCases[] = {
        {-1, 0},                                      // before the first key
        {std::numeric_limits<double>::quiet_NaN(), 0},  // no number: the first key
        {9, 400},                                     // beyond the last key
        {1.55, 110.5f},                               // f = 10.5: halfway between 100 and 121
        {1.5995, 121},                                // f = 10.995: within 0.01 of key 11
        {1.502, 100 + 21 * 0.02f},                    // f = 10.02: interpolated
        {0.5, 0},                                     // f = 0: the first key
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tau);
        TransformManager target;
        fx.processTransformData(c.tau, &target);
        EXPECT_NEAR(target.position(0).x, c.x, 1e-3);
        EXPECT_NEAR(target.anchor(0).x, 0, 1e-4);
        EXPECT_NEAR(target.alpha(0), 1, 1e-6);
    }

    // An asset size centres the anchor on the asset instead; a track of twice
    // the width doubles the anchor and position offsets.
    MotionPackage asset(100, 50, 10, 2, [](int i) { return key(50, 25, 50.f + 10 * i, 35); },
                        R"(,"trackanim":{"asset_size":[40,20]})");
    ZKTrackAnimationEffectImpl withAsset(&t, asset.resource(), 2);
    TransformManager target;
    withAsset.processTransformData(0.1, &target);
    EXPECT_NEAR(target.anchor(0).x, 30, 1e-4);
    EXPECT_NEAR(target.anchor(0).y, 15, 1e-4);
    EXPECT_NEAR(target.position(0).x, 10, 1e-4);
    EXPECT_NEAR(target.position(0).y, 10, 1e-4);
    t.setSize(200, 50);
    withAsset.generateRescaleTransform();
    withAsset.processTransformData(0.1, &target);
    EXPECT_NEAR(target.anchor(0).x, 60, 1e-4);
    EXPECT_NEAR(target.anchor(0).y, 30, 1e-4);
    EXPECT_NEAR(target.position(0).x, 20, 1e-4);
    EXPECT_NEAR(target.position(0).y, 20, 1e-4);

    // A turn from 350 to 10 degrees goes through 0; keys within 0.1 degree
    // take the later one.
    MotionPackage turn(100, 50, 10, 2, [](int i) { return key(50, 25, 50, 25, i ? 10.f : 350.f); });
    ZKTrackAnimationEffectImpl turning(&t, turn.resource(), 2);
    turning.processTransformData(0.05, &target);
    const float z = std::fmod(target.rotation(0).z + 360.f, 360.f);
    EXPECT_LT(std::min(z, 360.f - z), 0.01f);
    turning.processTransformData(0.025, &target);
    EXPECT_NEAR(std::fmod(target.rotation(0).z + 360.f, 360.f), 355.f, 0.01f);
    MotionPackage still(100, 50, 10, 2, [](int i) { return key(50, 25, 50, 25, i ? 20.05f : 20.f); });
    ZKTrackAnimationEffectImpl steady(&t, still.resource(), 2);
    steady.processTransformData(0.05, &target);
    EXPECT_NEAR(target.rotation(0).z, 20.05f, 1e-4);
}

// The package time by extend type, at two track speeds, against a reference
// computed here; the later of two in range drives; an unknown extend type
// leaves the layer as it was.
TEST_F(TrackAnimationDraw, PackageTimeByExtendTypeAndTrackSpeed) {
    // x of key i is i: the animate layer's x is the package frame (k = 1).
    MotionPackage ramp(100, 50, 10, 20, [](int i) { return key(50, 25, 50.f + i, 25); });
    const double D = 2;  // 20 frames at 10 fps
    struct Case {
        double speed;
        int extend;
        float effectSpeed;
        double t;  // the track's local time
    };
    const Case kCases[] = {
        {1, ZKVE_EFFECT_EXTEND_LOOP, 1, 3.5},
        {1, ZKVE_EFFECT_EXTEND_LOOP_WITH_SPEED, 2, 1.8},
        {1, ZKVE_EFFECT_EXTEND_LOOP_WITH_SPEED, -1, 1.5},
        {1, ZKVE_EFFECT_EXTEND_STRETCH, 1, 2},
        {1, ZKVE_EFFECT_EXTEND_UNCHANGED, 1, 4},
        {1, ZKVE_EFFECT_EXTEND_UNCHANGED, 1, 1.5},
        {2, ZKVE_EFFECT_EXTEND_STRETCH, 1, 1.5},
        {2, ZKVE_EFFECT_EXTEND_LOOP, 1, 2.1},
        {1, ZKVE_EFFECT_EXTEND_STRETCH, 1, 0.5},  // before the range
    };
    TrackEdit e;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " extend " << c.extend << " t " << c.t);
        PlainTrack t(e.root(), ZKVE_TRACK_STICKER, c.speed);
        t.setSize(100, 50);
        t.setDuration(10);
        ZKTrackAnimationManager* m = motionsOf(&t);
        ASSERT_NE(m, nullptr);
        ZKTrackAnimationEffectImpl* fx = m->addTrackAnimation(ramp.resource(), 4, -1);
        ASSERT_NE(fx, nullptr);
        fx->setStartTime(1);
        fx->setEffectExtendType(static_cast<ZKVEEffectTimeExtendType>(c.extend));
        fx->setSpeed(c.effectSpeed);
        const double T = c.t * c.speed;
        const double start = 1 * c.speed;
        const double length = 4 * c.speed;
        const bool inRange = T >= start && T < start + length;
        double tau = 0;
        switch (c.extend) {
        case ZKVE_EFFECT_EXTEND_LOOP_WITH_SPEED: tau = std::fmod(std::fmod((T - start) * c.effectSpeed, D) + D, D); break;
        case ZKVE_EFFECT_EXTEND_LOOP: tau = std::fmod(T - start, D); break;
        case ZKVE_EFFECT_EXTEND_STRETCH: tau = (T - start) / length * D; break;
        default: tau = std::min(D, T - start); break;
        }
        const double frame = std::min(tau * 10, 19.0);
        EXPECT_EQ(m->updateTrackAnimation(c.t), inRange);
        if (inRange) {
            EXPECT_NEAR(m->animateLayer()->transformManager()->position(0).x, frame, 1e-3);
        }
    }

    PlainTrack t(e.root());
    t.setSize(100, 50);
    t.setDuration(10);
    ZKTrackAnimationManager* m = motionsOf(&t);
    MotionPackage back(100, 50, 10, 20, [](int i) { return key(50, 25, 50.f - i, 25); });
    ZKTrackAnimationEffectImpl* first = m->addTrackAnimation(ramp.resource(), 4, -1);
    ZKTrackAnimationEffectImpl* second = m->addTrackAnimation(back.resource(), 2, -1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(m->updateTrackAnimation(1));
    EXPECT_NEAR(m->animateLayer()->transformManager()->position(0).x, -10, 1e-3);
    ASSERT_TRUE(m->updateTrackAnimation(3));
    EXPECT_NEAR(m->animateLayer()->transformManager()->position(0).x, 15, 1e-3);
    second->setEffectExtendType(static_cast<ZKVEEffectTimeExtendType>(7));
    EXPECT_TRUE(m->updateTrackAnimation(1));
    EXPECT_NEAR(m->animateLayer()->transformManager()->position(0).x, 15, 1e-3);
    // The list order decides, and an index puts the entry where it says.
    const std::string gone = second->uuid();
    EXPECT_TRUE(m->removeTrackAnimation(gone));
    EXPECT_FALSE(m->removeTrackAnimation(gone));
    ZKTrackAnimationEffectImpl* front = m->addTrackAnimation(back.resource(), 2, 0);
    std::vector<ZKTrackAnimationEffectImpl*> list = {nullptr};
    m->getTrackAnimations(list);
    EXPECT_EQ(list, (std::vector<ZKTrackAnimationEffectImpl*>{front, first}));
    ASSERT_TRUE(m->updateTrackAnimation(1));
    EXPECT_NEAR(m->animateLayer()->transformManager()->position(0).x, 5, 1e-3);
}

TEST_F(TrackAnimationDraw, HostilePackagesAndRecordsLeaveTheTrackDrawing) {
    TrackEdit e;
    const uint32_t tex = zktest::makeSolidTexture(32, 16, {255, 0, 0, 255});
    auto* t = new ZKMediaTrackImpl(e.root(), ZKVEResource(tex, 32, 16, false), 2);
    t->setTrackPosition(32, 24);

    // Refused: other module types, no or a broken config.json, a link out.
    ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
    for (const char* name : {"filter", "animation", "noconfig", "brokenconfig", "no-such", "escape"}) {
        EXPECT_EQ(t->addTrackAnimation(ZKVEResource(ZKVE_RESOURCE_TRACK_ANIMATION, edittest::fixture(name)), 1, -1,
                                       &code),
                  nullptr)
            << name;
        EXPECT_EQ(code, ZKVE_ERROR_INVALID_RESOURCE) << name;
    }
    EXPECT_EQ(t->addTrackAnimation(ZKVEResource(ZKVE_RESOURCE_FILTER, edittest::fixture("filter")), 1, -1, &code),
              nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH);
    ZKTrackAnimationManager* m = motionsOf(t);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->numTrackAnimations(), 0u);

    // Accepted but without motion: a "transform" of the wrong kind, a
    // "value" that is no array, rows of junk, no size (nothing to scale by).
    zktest::LogRecorder log;
    const char* kConfigs[] = {
        R"({"type":1,"mod_type":5,"fps":10,"duration":10,"size":[200,200],"transform":[1,2]})",
        R"({"type":1,"mod_type":5,"fps":10,"duration":10,"size":[200,200],"transform":{"index":"x","value":{}}})",
        R"({"type":1,"mod_type":5,"fps":10,"duration":10,"size":[200,200],"transform":{"index":1e40,"value":[1,"a",[]]}})",
        R"({"type":1,"mod_type":5,"fps":-10,"duration":10,"transform":{"value":[{"p":[5e38,1e39]},{"p":[1,1]}]}})",
    };
    std::vector<std::unique_ptr<MotionPackage>> packages;
    for (const char* config : kConfigs) {
        packages.emplace_back(new MotionPackage(std::string(config)));
        ZKVETrackAnimationEffect* fx = t->addTrackAnimation(packages.back()->resource(), 1, -1, &code);
        ASSERT_NE(fx, nullptr) << config;
        // Durations and speeds that are no number or 0 are kept out.
        fx->setDuration(std::numeric_limits<double>::quiet_NaN());
        fx->setSpeed(0);
        EXPECT_EQ(fx->duration(), 1);
        EXPECT_EQ(fx->speed(), 1.f);
    }
    EXPECT_EQ(log.count("track animation has no transform"), 1u);
    EXPECT_EQ(log.count("track animation package has no width"), 1u);
    e.show(t);
    // The last one (junk keys) drives: the track stays where the user put it.
    zktest::Pixels p = e.draw(0.5);
    EXPECT_NEAR(redCentroidX(e, p), 32, 0.5);
    // A byte-order mark before the text is skipped.
    MotionPackage marked(std::string("\xEF\xBB\xBF") +
                         R"({"type":1,"mod_type":5,"fps":10,"duration":10,"size":[200,200],"transform":{"value":[)" +
                         key(100, 100, 0, 100) + "]}}");
    ZKTrackAnimationEffectImpl withMark(t, marked.resource(), 1);
    EXPECT_EQ(withMark.originalTransform()->transforms().size(), 1u);

    // The record, read back in list order; records without a package are kept
    // (the project keeps them) but never drive the layer.
    rapidjson::StringBuffer buffer;
    ZKJsonWriter writer(buffer);
    m->toJson(writer);
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(std::string(buffer.GetString()), doc));
    PlainTrack u(e.root());
    u.setSize(32, 16);
    u.setDuration(2);
    ZKTrackAnimationManager* n = motionsOf(&u);
    n->loadFromJson(doc);
    std::vector<ZKTrackAnimationEffectImpl*> mine;
    std::vector<ZKTrackAnimationEffectImpl*> loaded;
    m->getTrackAnimations(mine);
    n->getTrackAnimations(loaded);
    ASSERT_EQ(loaded.size(), mine.size());
    for (size_t i = 0; i < mine.size(); ++i) {
        EXPECT_EQ(loaded[i]->uuid(), mine[i]->uuid());
        EXPECT_TRUE(loaded[i]->isValid());
    }
    const char* kHostile = R"({"t_anims":[{"t_anim":{}},{"t_anim":{"pack":3}},{"t_anim":[]},3,{"base":{}},
        {"base":{"fo_type":9,"dur":-5},"t_anim":{"pack":{"type":13,"path":"/no/such/folder"}}}]})";
    rapidjson::Document bad;
    ASSERT_TRUE(Json::parse(std::string(kHostile), bad));
    PlainTrack w(e.root());
    w.setSize(32, 16);
    w.setDuration(2);
    motionsOf(&w)->loadFromJson(bad);
    EXPECT_EQ(motionsOf(&w)->numTrackAnimations(), 6u);
    EXPECT_FALSE(motionsOf(&w)->updateTrackAnimation(0.5));

    // A cloned track copies the list, each with a new id.
    ZKRenderTrackImpl* clone = t->clone();
    std::vector<ZKVETrackAnimationEffect*> copies;
    clone->getTrackAnimations(copies);
    ASSERT_EQ(copies.size(), mine.size());
    EXPECT_NE(copies[0]->uuid(), mine[0]->uuid());
    delete clone;
    zktest::deleteTexture(tex);
}

// The track's own record reaches both lists: "va_eff" and "ta_eff".
TEST_F(TrackAnimationDraw, TheTrackRecordCarriesAnimationsAndTrackAnimations) {
    TrackEdit e;
    PlainTrack t(e.root());
    t.setSize(32, 16);
    t.setDuration(2);
    const MotionPackage motion = slide();
    zktest::ScratchTemplate anim;
    anim.writePlain("config.json", R"({"type":1,"mod_type":4,"fps":30,"duration":30,"size":[16,16],"main":"main",
        "comps":[{"name":"main","size":[16,16],"duration":30,"layers":[]}]})");
    ASSERT_NE(t.addTrackAnimation(motion.resource(), 1, -1, nullptr), nullptr);
    ASSERT_NE(t.addAnimation(ZKVEResource(ZKVE_RESOURCE_ANIMATION, anim.folder()), 1, -1, nullptr), nullptr);
    rapidjson::StringBuffer buffer;
    ZKJsonWriter writer(buffer);
    writer.StartObject();
    t.toJson(writer);
    writer.EndObject();
    const std::string text = buffer.GetString();
    EXPECT_NE(text.find("\"va_eff\""), std::string::npos);
    EXPECT_NE(text.find("\"ta_eff\""), std::string::npos);
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(text, doc));
    PlainTrack u(e.root());
    u.loadTrackFromJson(doc);
    EXPECT_EQ(u.numAnimations(), 1u);
    EXPECT_EQ(u.numTrackAnimationEffects(), 1u);
}
