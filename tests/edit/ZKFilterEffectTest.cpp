// Filters: solid-colour filter packages drawn over a media track at their
// alpha, in list order, only within their range; the package take-over at
// the next frame, the refusals, the record and hostile packages.
// Tolerance 2 of 255.

#include "EditFixtures.h"
#include "TrackTestKit.h"

#include "core/Json.h"
#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKFilterEffectImpl.h"
#include "edit/effects/ZKFilterManager.h"
#include "engine/render/RenderLayer.h"
#include "support/LogRecorder.h"
#include "support/ScratchTemplate.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tracktest;
using zktest::Rgba8;
namespace Json = ZKVideoEngine::Core::Json;

namespace {

constexpr int kTol = 2;

class FilterDraw : public zktest::GLTest {
protected:
    FilterDraw() : zktest::GLTest(64, 48) {}
};

// A filter package of one solid layer of colour (#AARRGGBB) over 10 s.
// Asset keys are the renderer's source ids, so each package has its own.
struct SolidFilter {
    explicit SolidFilter(const std::string& colour, const std::string& fps = "30") {
        static int counter = 0;
        const std::string key = "solid_" + std::to_string(++counter);
        folder.writePlain("config.json", R"({"type":1,"mod_type":2,"version":"2.1.0","main":"main","fps":)" + fps +
                                             R"(,"duration":300,"size":[16,16],
          "assets":[{"key":")" + key + R"(","type":4,"name":")" + colour + R"(","size":[16,16]}],
          "comps":[{"name":"main","size":[16,16],"duration":300,"bg":"#00000000","layers":[
            {"uuid":"solid","type":1,"source":")" + key + R"(","range":[0,300]}]}]})");
    }
    ZKVEResource resource() const { return ZKVEResource(ZKVE_RESOURCE_FILTER, folder.folder()); }
    zktest::ScratchTemplate folder;
};

// A red 16 x 16 media track of 2 s in the middle of the edit.
ZKMediaTrackImpl* redTrack(TrackEdit& e, uint32_t& texture) {
    texture = zktest::makeSolidTexture(16, 16, {255, 0, 0, 255});
    auto* t = e.show(new ZKMediaTrackImpl(e.root(), ZKVEResource(texture, 16, 16, false), 2));
    t->setTrackPosition(32, 24);
    return t;
}

} // namespace

TEST_F(FilterDraw, SolidAtHalfAlphaOverTheTrack) {
    TrackEdit e;
    uint32_t tex = 0;
    ZKMediaTrackImpl* t = redTrack(e, tex);
    SolidFilter blue("#FF0000FF");
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    ZKVEFilterEffect* f = t->addFilter(blue.resource(), 2, -1, &code);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
    f->setAlpha(0.5f);
    zktest::Pixels p = e.draw(0);
    EXPECT_TRUE(e.near(p, 32, 24, {128, 0, 128, 255}, kTol));
    EXPECT_TRUE(e.near(p, 2, 2, {0, 0, 0, 0}, kTol));

    // Alpha 0 skips the filter; the alpha stays within 0..1.
    f->setAlpha(-0.5f);
    EXPECT_EQ(f->getAlpha(), 0.f);
    p = e.draw(1.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {255, 0, 0, 255}, kTol));
    f->setAlpha(1.7f);
    EXPECT_EQ(f->getAlpha(), 1.f);
    p = e.draw(2.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {0, 0, 255, 255}, kTol));

    // A new package shows from the next frame on.
    SolidFilter green("#FF00FF00");
    ASSERT_TRUE(f->setResource(green.resource(), &code));
    p = e.draw(3.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {0, 255, 0, 255}, kTol));
    // Refusals keep the package and its picture.
    const ZKVEResource animation(ZKVE_RESOURCE_ANIMATION, edittest::fixture("animation"));
    EXPECT_FALSE(f->setResource(animation, &code));
    EXPECT_EQ(code, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH);
    EXPECT_FALSE(f->setResource(ZKVEResource(ZKVE_RESOURCE_FILTER, edittest::fixture("no-such")), &code));
    EXPECT_EQ(code, ZKVE_ERROR_INVALID_RESOURCE);
    p = e.draw(4.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {0, 255, 0, 255}, kTol));
    zktest::deleteTexture(tex);
}

// Two packages set between a frame's prepare() and its taking of the layer:
// the frame used to be handed the first one's pending layer, which the second
// package then freed on the host's thread while the frame drew it.
TEST_F(FilterDraw, PackagesReplacedWithinAFrameKeepItsLayerAlive) {
    TrackEdit e;
    uint32_t tex = 0;
    ZKMediaTrackImpl* t = redTrack(e, tex);
    SolidFilter blue("#FF0000FF");
    SolidFilter green("#FF00FF00");
    SolidFilter white("#FFFFFFFF");
    auto* f = dynamic_cast<ZKFilterEffectImpl*>(t->addFilter(blue.resource(), 2, -1, nullptr));
    ASSERT_NE(f, nullptr);
    zktest::Pixels p = e.draw(0);
    EXPECT_TRUE(e.near(p, 32, 24, {0, 0, 255, 255}, kTol));

    // The GL thread's steps of one frame, with the host's calls in between.
    f->prepare();
    ZKVideoEngine::Core::RenderLayer* shown = f->getRenderLayer();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(f->setResource(green.resource(), nullptr));
    ZKVideoEngine::Core::RenderLayer* taken = f->getRenderLayer();
    EXPECT_EQ(taken, shown);
    ASSERT_TRUE(f->setResource(white.resource(), nullptr));
    // Still alive: the frame goes on using what it took.
    taken->setLayerDuration(ZKVideoEngine::Core::TimeUnit(2, 30.0));
    EXPECT_EQ(f->getRenderLayer(), shown);

    // The next frames show the last package, the one between never.
    p = e.draw(1.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {255, 255, 255, 255}, kTol));
    EXPECT_NE(f->getRenderLayer(), shown);
    p = e.draw(2.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {255, 255, 255, 255}, kTol));
    zktest::deleteTexture(tex);
}

TEST_F(FilterDraw, FiltersLayerInListOrderWithinTheirRange) {
    TrackEdit e;
    uint32_t tex = 0;
    ZKMediaTrackImpl* t = redTrack(e, tex);
    SolidFilter blue("#FF0000FF");
    SolidFilter green("#FF00FF00");
    ZKVEFilterEffect* b = t->addFilter(blue.resource(), 2, -1, nullptr);
    ZKVEFilterEffect* g = t->addFilter(green.resource(), 2, -1, nullptr);
    ASSERT_TRUE(b && g);
    b->setAlpha(0.5f);
    g->setAlpha(0.5f);
    // Blue over red, then green over that.
    zktest::Pixels p = e.draw(0);
    EXPECT_TRUE(e.near(p, 32, 24, {64, 128, 64, 255}, kTol));

    // The other order: green first.
    ASSERT_TRUE(t->removeFilter(b->uuid()));
    ZKVEFilterEffect* last = t->addFilter(blue.resource(), 2, -1, nullptr);
    last->setAlpha(0.5f);
    p = e.draw(1.0 / 30);
    EXPECT_TRUE(e.near(p, 32, 24, {64, 64, 128, 255}, kTol));

    // Outside its range a filter is not drawn, and one of length 0 never.
    g->setStartTime(1);
    g->setDuration(0.5);
    last->setDuration(0);
    p = e.draw(0.5);
    EXPECT_TRUE(e.near(p, 32, 24, {255, 0, 0, 255}, kTol));
    p = e.draw(1.2);
    EXPECT_TRUE(e.near(p, 32, 24, {128, 128, 0, 255}, kTol));
    zktest::deleteTexture(tex);
}

TEST(ZKFilterEffect, ListRecordAndHostilePackages) {
    TrackEdit e;
    PlainTrack t(e.root());
    t.setSize(16, 16);
    auto* m = dynamic_cast<ZKFilterManager*>(t.filterManager());
    ASSERT_NE(m, nullptr);
    SolidFilter blue("#FF0000FF");
    ZKFilterEffectImpl* a = m->addFilter(blue.resource(), -1);
    ZKFilterEffectImpl* b = m->addFilter(blue.resource(), -1);
    ZKFilterEffectImpl* c = m->addFilter(blue.resource(), -1);
    ASSERT_TRUE(a && b && c);
    const std::pair<int, std::vector<ZKFilterEffectImpl*>> kInserts[] = {
        {0, {nullptr, a, b, c}}, {1, {a, nullptr, b, c}}, {3, {a, b, c, nullptr}}, {-1, {a, b, c, nullptr}}};
    for (const auto& ins : kInserts) {
        SCOPED_TRACE(ins.first);
        ZKFilterEffectImpl* x = m->addFilter(blue.resource(), ins.first);
        std::vector<ZKFilterEffectImpl*> want = ins.second;
        for (auto*& p : want)
            if (!p) p = x;
        std::vector<ZKFilterEffectImpl*> got = {a};
        m->getFilters(got);
        EXPECT_EQ(got, want);
        EXPECT_TRUE(m->removeFilter(x));
        EXPECT_FALSE(m->removeFilter(x->uuid()));
        e.root()->forceClearContextSafeTasks();
    }
    EXPECT_EQ(m->numFilters(), 3u);

    // Refused packages give no filter: no config, broken config, a path that
    // is gone, folders of another module type, a media file.
    for (const char* name : {"noconfig", "brokenconfig", "no-such", "animation", "sticker", "clip.mp4"}) {
        EXPECT_EQ(m->addFilter(ZKVEResource(ZKVE_RESOURCE_FILTER, edittest::fixture(name)), -1), nullptr) << name;
    }
    // A template that cannot be built still installs, logged, and draws nothing.
    zktest::LogRecorder log;
    SolidFilter badRate("#FF0000FF", "-5");
    ZKFilterEffectImpl* broken = m->addFilter(badRate.resource(), -1);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(log.count("filter template error"), 1u);
    EXPECT_EQ(broken->getRenderLayer(), nullptr);
    ASSERT_TRUE(m->removeFilter(broken));
    e.root()->forceClearContextSafeTasks();

    a->setAlpha(0.25f);
    a->setDuration(1.5);
    rapidjson::StringBuffer buffer;
    ZKJsonWriter writer(buffer);
    m->toJson(writer);
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(std::string(buffer.GetString()), doc));
    PlainTrack u(e.root());
    auto* n = dynamic_cast<ZKFilterManager*>(u.filterManager());
    n->loadFromJson(doc);
    std::vector<ZKFilterEffectImpl*> loaded;
    n->getFilters(loaded);
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0]->uuid(), a->uuid());
    EXPECT_EQ(loaded[0]->getAlpha(), 0.25f);
    EXPECT_DOUBLE_EQ(loaded[0]->duration(), 1.5);
    ASSERT_NE(loaded[0]->resource(), nullptr);
    EXPECT_EQ(loaded[0]->resource()->resourceType(), ZKVE_RESOURCE_FILTER);

    // Hostile records: missing alpha loads as 1, 3 as 1; a gone package folder
    // and a record without "pack" are dropped.
    const std::string pack = Json::write(*Json::member(*Json::member((*Json::member(doc, "filters"))[0], "filter"),
                                                       "pack"));
    const std::string records = R"({"filters":[{"filter":{"pack":)" + pack + R"(}},{"filter":{"alpha":3,"pack":)" +
                                pack + R"(}},{"filter":{"alpha":0.5}},{"filter":{"alpha":0.5,"pack":{"type":9,"path":"/no/such"}}},
        {"filter":[]},5,{"filter":{"alpha":"x","pack":)" + pack + R"(}}]})";
    rapidjson::Document hostile;
    ASSERT_TRUE(Json::parse(records, hostile));
    PlainTrack w(e.root());
    auto* h = dynamic_cast<ZKFilterManager*>(w.filterManager());
    h->loadFromJson(hostile);
    std::vector<ZKFilterEffectImpl*> kept;
    h->getFilters(kept);
    ASSERT_EQ(kept.size(), 3u);
    for (ZKFilterEffectImpl* f : kept) EXPECT_EQ(f->getAlpha(), 1.f);
}
