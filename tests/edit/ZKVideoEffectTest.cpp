// Video effects: packages fed with the track's picture through their
// placeholder, drawn one pass each on the previous result; the package's
// own extend and size settings, the record and hostile packages.
// Tolerance 2 of 255.

#include "EditFixtures.h"
#include "TrackTestKit.h"

#include "core/Json.h"
#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKVideoEffectImpl.h"
#include "edit/effects/ZKVideoEffectManager.h"
#include "engine/render/RenderLayer.h"
#include "support/LogRecorder.h"
#include "support/ScratchTemplate.h"

#include <gtest/gtest.h>

using namespace tracktest;
using zktest::Rgba8;
namespace Json = ZKVideoEngine::Core::Json;

namespace {

constexpr int kTol = 2;

class VideoEffectDraw : public zktest::GLTest {
protected:
    VideoEffectDraw() : zktest::GLTest(64, 48) {}
};

// A package of size w x h: a solid of `under` below the track's picture at
// half opacity (or no picture layer when placeholder is false).
struct HalfOver {
    HalfOver(const std::string& under, int w = 16, int h = 16, const std::string& extra = "",
             bool placeholder = true, const std::string& fps = "30") {
        const std::string size = "[" + std::to_string(w) + "," + std::to_string(h) + "]";
        const std::string picture =
            placeholder ? R"(,{"uuid":"pic","type":1,"source":"pic","range":[0,300],"transform":{"t":0.5}})" : "";
        folder.writePlain("config.json", R"({"type":1,"mod_type":3,"version":"2.1.0","main":"main","fps":)" + fps +
                                             R"(,"duration":300,"size":)" + size + R"(,
          "videoeff":{"asset":"pic")" + extra + R"(},
          "assets":[{"key":"under","type":4,"name":")" + under + R"(","size":)" + size + R"(},
                    {"key":"pic","type":1,"name":"pic.png","size":)" + size + R"(}],
          "comps":[{"name":"main","size":)" + size + R"(,"duration":300,"bg":"#00000000","layers":[
            {"uuid":"under","type":1,"source":"under","range":[0,300]})" + picture + R"(]}]})");
        zktest::ScratchTemplate::writePng(folder.folder() + "assets/pic.png", w, h, {9, 9, 9, 255}, {9, 9, 9, 255});
    }
    ZKVEResource resource() const { return ZKVEResource(ZKVE_RESOURCE_VIDEO_EFFECT, folder.folder()); }
    zktest::ScratchTemplate folder;
};

} // namespace

TEST_F(VideoEffectDraw, EachPassTakesThePreviousPicture) {
    TrackEdit e;
    const uint32_t tex = zktest::makeSolidTexture(16, 16, {255, 0, 0, 255});
    auto* t = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(tex, 16, 16, false), 2));
    t->setTrackPosition(32, 24);
    HalfOver blue("#FF0000FF");
    HalfOver green("#FF00FF00");
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    ZKVEVideoEffect* a = t->addVideoEffect(blue.resource(), 2, -1, &code);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
    // The track's red at half over blue.
    zktest::Pixels p = e.draw(0);
    EXPECT_TRUE(e.near(p, 32, 24, {128, 0, 128, 255}, kTol));
    // A second effect works on the first one's result.
    ZKVEVideoEffect* b = t->addVideoEffect(green.resource(), 2, -1, nullptr);
    ASSERT_NE(b, nullptr);
    p = e.draw(1.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {64, 128, 64, 255}, kTol));
    // With only the second one in range it takes the track's own picture.
    a->setStartTime(1);
    a->setDuration(0.5);
    p = e.draw(2.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {128, 128, 0, 255}, kTol));
    // None in range: the picture passes untouched.
    b->setDuration(0);
    p = e.draw(3.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {255, 0, 0, 255}, kTol));
    zktest::deleteTexture(tex);
}

TEST(ZKVideoEffect, PackageSettingsRecordAndHostilePackages) {
    TrackEdit e;
    PlainTrack t(e.root());
    t.setSize(32, 18);
    auto* m = dynamic_cast<ZKVideoEffectManager*>(t.videoEffectManager());
    ASSERT_NE(m, nullptr);

    // The package's extend type replaces the one set; size adapt 1 with a
    // square package on a 16:9 track covers the track, keeping the package's
    // shape, and stays so after the track's size changes (it used to be
    // stretched then).
    HalfOver square("#FF0000FF", 16, 16, R"(,"time_extend":1,"size_adapt":1)");
    ZKVideoEffectImpl* fx = m->addVideoEffect(square.resource(), -1);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->extendType(), ZKVE_EFFECT_EXTEND_LOOP);
    EXPECT_EQ(fx->sizeAdaptMode(), 1);
    auto scaleOf = [](ZKVideoEngine::Core::RenderLayer* layer) {
        return layer->transformManager()->createDataAtTime(0)->scale();
    };
    // The frame's take-over, so the layers below are the current ones.
    fx->prepare();
    ASSERT_NE(fx->getRenderLayer(), nullptr);
    EXPECT_FLOAT_EQ(scaleOf(fx->getRenderLayer()).x, 2.f);
    EXPECT_FLOAT_EQ(scaleOf(fx->getRenderLayer()).y, 2.f);
    t.setSize(64, 16);
    // What the track's frame does with a content change: its lists are
    // told, and each effect is laid out again by its next prepare().
    m->markTrackContentChanged();
    fx->prepare();
    EXPECT_FLOAT_EQ(scaleOf(fx->getRenderLayer()).x, 4.f);
    EXPECT_FLOAT_EQ(scaleOf(fx->getRenderLayer()).y, 4.f);
    // Mode 0 stretches.
    HalfOver plain("#FF0000FF", 16, 16);
    ZKVideoEffectImpl* stretched = m->addVideoEffect(plain.resource(), 0);
    ASSERT_NE(stretched, nullptr);
    stretched->prepare();
    EXPECT_FLOAT_EQ(scaleOf(stretched->getRenderLayer()).x, 4.f);
    EXPECT_FLOAT_EQ(scaleOf(stretched->getRenderLayer()).y, 1.f);
    std::vector<ZKVideoEffectImpl*> list = {nullptr, nullptr};
    m->getVideoEffects(list);
    EXPECT_EQ(list, (std::vector<ZKVideoEffectImpl*>{stretched, fx}));

    // Refusals and a template that cannot be built (kept, logged).
    for (const char* name : {"filter", "noconfig", "no-such", "animation"}) {
        EXPECT_EQ(m->addVideoEffect(ZKVEResource(ZKVE_RESOURCE_VIDEO_EFFECT, edittest::fixture(name)), -1), nullptr)
            << name;
    }
    zktest::LogRecorder log;
    HalfOver badRate("#FF0000FF", 16, 16, "", true, "-5");
    ZKVideoEffectImpl* broken = m->addVideoEffect(badRate.resource(), -1);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(log.count("video effect template error"), 1u);
    EXPECT_EQ(broken->getRenderLayer(), nullptr);
    EXPECT_TRUE(m->removeVideoEffect(broken->uuid()));
    EXPECT_FALSE(m->removeVideoEffect(broken->uuid()));
    e.root()->forceClearContextSafeTasks();

    // The record keeps the saved mode over the package's.
    rapidjson::StringBuffer buffer;
    ZKJsonWriter writer(buffer);
    m->toJson(writer);
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(std::string(buffer.GetString()), doc));
    PlainTrack u(e.root());
    auto* n = dynamic_cast<ZKVideoEffectManager*>(u.videoEffectManager());
    n->loadFromJson(doc);
    std::vector<ZKVideoEffectImpl*> loaded;
    n->getVideoEffects(loaded);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[1]->uuid(), fx->uuid());
    EXPECT_EQ(loaded[1]->sizeAdaptMode(), 1);
    EXPECT_EQ(loaded[1]->extendType(), ZKVE_EFFECT_EXTEND_LOOP);
    const char* kHostile = R"({"v_effs":[{"v_eff":{"s_adapt":1}},{"v_eff":[]},3,{"base":{}}]})";
    rapidjson::Document bad;
    ASSERT_TRUE(Json::parse(std::string(kHostile), bad));
    PlainTrack w(e.root());
    auto* h = dynamic_cast<ZKVideoEffectManager*>(w.videoEffectManager());
    h->loadFromJson(bad);
    EXPECT_EQ(h->numVideoEffects(), 0u);
}
