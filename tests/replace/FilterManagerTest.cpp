// Filter templates over a template context: placement by the scene and
// filter sizes, moves, visibility, removal at the next frame start and the
// templates that cannot be laid. Pixels compare within 2/255.

#include "OverlayScene.h"

#include "support/LogRecorder.h"

#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderEffect.h"
#include "replace/FilterManager.h"

#include <functional>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kClear{0, 0, 0, 0};

// Runs a callback while its layer draws, inside the frame.
class HookEffect : public RenderEffect {
public:
    HookEffect(RenderLayer* layer, std::function<void()> hook) : RenderEffect(layer), mHook(std::move(hook)) {}
    std::string matchName() const override { return "test.hook"; }
    void drawSelf(GLTexture, const TimeUnit&) override {
        if (mHook) mHook();
    }

private:
    std::function<void()> mHook;
};

void expectVec(const Vec3& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

class FilterManagerTest : public GLTest {};

TEST_F(FilterManagerTest, PlacedByTheSceneAndFilterSizes) {
    OverlayScene scene(glContext()->context(), 1080, 1920);
    OverlayTemplate t;
    t.width = 720;
    t.height = 1280;
    LoadedOverlay filter(t);
    FilterManager* filters = scene.context->filterManager();
    const std::string name = filters->addFilter(filter.config.get(), 0, 0);
    ASSERT_EQ(name, filter.config->mainCompName());
    RenderAVLayer* layer = filters->filterLayer(name);
    ASSERT_NE(layer, nullptr);
    expectVec(layer->getAnchor(0), 360, 640, 0);
    expectVec(layer->getPosition(0), 540, 960, 0);
    expectVec(layer->getScale(0), 1.5f, 1.5f, 1);
    EXPECT_EQ(layer->layerType() & 0x21001, 0x21001);
    EXPECT_EQ(scene.context->groupRange(LayerGroupFilter)[1] - scene.context->groupRange(LayerGroupFilter)[0], 1);
    EXPECT_TRUE(filters->hasVisibleFilter());

    // A whole scene width to the left: its rectangle (-1080 .. 0) misses the scene.
    filters->translateFilter(name, FilterTranslateHorizontal, -1.0f);
    expectVec(layer->getPosition(0), -540, 960, 0);
    EXPECT_FALSE(filters->hasVisibleFilter());
    filters->translateFilter(name, 10, -20);
    expectVec(layer->getPosition(0), 550, 940, 0);
    EXPECT_TRUE(filters->hasVisibleFilter());
    filters->setFilterEnable(name, false);
    EXPECT_FALSE(filters->hasVisibleFilter());
}

TEST_F(FilterManagerTest, ARemovedFilterDrawsThisFrameAndIsGoneOnTheNext) {
    OverlayScene scene(glContext()->context(), 64, 64);
    LoadedOverlay filter(OverlayTemplate{});
    LoadedOverlay hooked(OverlayTemplate{});
    FilterManager* filters = scene.context->filterManager();
    const std::string name = filters->addFilter(filter.config.get(), 0, 0);
    ASSERT_FALSE(name.empty());
    // A second filter, drawn over the first, removes the first while the
    // frame draws, as a host on another thread would. Its hook leaves its
    // own picture empty.
    const std::string other = filters->addFilter(hooked.config.get(), 0, 0);
    RenderComp* main = scene.context->comp(other);
    ASSERT_NE(main, nullptr);
    RenderLayer* fill = main->layers().front();
    fill->addEffect(new HookEffect(fill, [&] { filters->removeFilter(name); }));
    EXPECT_TRUE(rgbaNear(scene.drawFrame(0).at(32, 32), kRed, kTolerance));
    EXPECT_NE(filters->filterLayer(name), nullptr);
    EXPECT_TRUE(rgbaNear(scene.drawFrame(1).at(32, 32), kClear, kTolerance));
    EXPECT_EQ(filters->filterLayer(name), nullptr);
    EXPECT_EQ(scene.context->comp(name), nullptr);
    EXPECT_EQ(scene.context->source(name), nullptr);
    EXPECT_EQ(scene.context->source(filter.config->prefix() + "solid"), nullptr);
    EXPECT_EQ(scene.context->layers().size(), 1u);
}

TEST_F(FilterManagerTest, ReAddedWhileItsRemovalIsPendingItStays) {
    OverlayScene scene(glContext()->context(), 64, 64);
    LoadedOverlay filter(OverlayTemplate{});
    FilterManager* filters = scene.context->filterManager();
    const std::string name = filters->addFilter(filter.config.get(), 0, 0);
    filters->removeFilter(name);
    // Used to be removed at the next frame start all the same.
    EXPECT_EQ(filters->addFilter(filter.config.get(), 0, 0), name);
    EXPECT_TRUE(rgbaNear(scene.drawFrame(0).at(32, 32), kRed, kTolerance));
    EXPECT_TRUE(rgbaNear(scene.drawFrame(1).at(32, 32), kRed, kTolerance));
    EXPECT_NE(filters->filterLayer(name), nullptr);
}

TEST_F(FilterManagerTest, ReAddingTakesTheNewConfiguration) {
    OverlayScene scene(glContext()->context(), 64, 64);
    LoadedOverlay filter(OverlayTemplate{});
    FilterManager* filters = scene.context->filterManager();
    std::unique_ptr<Config> first(new Config(*filter.config));
    const std::string name = filters->addFilter(first.get(), 0, 0);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(filters->addFilter(filter.config.get(), 4, 0), name);
    // Used to keep the first configuration, which its owner may free.
    first.reset();
    filters->translateFilter(name, FilterTranslateVertical, 0.5f);
    expectVec(filters->filterLayer(name)->getPosition(0), 32, 64, 0);
    EXPECT_TRUE(filters->hasVisibleFilter());
}

TEST_F(FilterManagerTest, RemoveAllAndUnknownNames) {
    OverlayScene scene(glContext()->context(), 64, 64);
    LoadedOverlay a(OverlayTemplate{});
    LoadedOverlay b(OverlayTemplate{});
    FilterManager* filters = scene.context->filterManager();
    ASSERT_FALSE(filters->addFilter(a.config.get(), 0, 0).empty());
    ASSERT_FALSE(filters->addFilter(b.config.get(), 0, 0).empty());
    filters->removeFilter("no such filter");
    filters->translateFilter("no such filter", 1, 1);
    filters->setFilterEnable("no such filter", false);
    filters->removeAll();
    scene.drawFrame(0);
    EXPECT_TRUE(scene.context->layers().empty());
    EXPECT_TRUE(scene.context->allComps().empty());
    EXPECT_TRUE(scene.context->allSources().empty());
}

// Each refused template leaves the scene as it was, with a line saying why
// where the template is at fault, and the scene still draws.
TEST_F(FilterManagerTest, TemplatesThatCannotBeLaid) {
    struct Case {
        const char* label;
        int type;
        bool withMain;
        const char* logged; // null: refused without a line (not a filter)
        int width;
    };
    const Case kCases[] = {
        {"not a filter", 1, true, nullptr, 32},
        // Its size comes from the main composition, so it fails the checks too.
        {"no main composition", 4, false, "is not valid", 32},
        // Used to be added and answer with its name although its size failed the checks.
        {"failed validation", 4, true, "is not valid", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        OverlayScene scene(glContext()->context(), 64, 64);
        OverlayTemplate t;
        t.type = c.type;
        t.withMain = c.withMain;
        t.width = c.width;
        LoadedOverlay filter(t);
        LogRecorder log;
        EXPECT_EQ(scene.context->filterManager()->addFilter(filter.config.get(), 0, 0), "");
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        EXPECT_TRUE(scene.context->layers().empty());
        EXPECT_TRUE(scene.context->allComps().empty());
        EXPECT_TRUE(scene.context->allSources().empty());
        EXPECT_TRUE(rgbaNear(scene.drawFrame(0).at(32, 32), kClear, kTolerance));
    }
    OverlayScene scene(glContext()->context(), 64, 64);
    EXPECT_EQ(scene.context->filterManager()->addFilter(nullptr, 0, 0), "");
    // A folder without a description is no filter either.
    ScratchTemplate empty;
    Config missing(empty.folder());
    EXPECT_EQ(scene.context->filterManager()->addFilter(&missing, 0, 0), "");
}

// A filter shorter than the scene repeats with its own length.
TEST_F(FilterManagerTest, TheFilterLoopsOverTheScene) {
    OverlayScene scene(glContext()->context(), 64, 64);
    OverlayTemplate t;
    t.duration = 8;
    LoadedOverlay filter(t);
    const std::string name = scene.context->filterManager()->addFilter(filter.config.get(), 0, 0);
    RenderComp* main = scene.context->comp(name);
    ASSERT_NE(main, nullptr);
    for (int frame : {0, 5, 8, 13, 17}) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(main->setCurrentCompTime(TimeUnit(int64_t(frame), 25.0)));
        EXPECT_EQ(main->currentLocalTime().frame(false), frame % 8);
    }
}

} // namespace
} // namespace zktest
