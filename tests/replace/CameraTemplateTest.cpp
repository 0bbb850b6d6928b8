// Camera templates over a template context: the camera source and layer,
// staging and the swap at frame start, the fit table with its blurred
// background, the time mapping, the beauty layer and the chroma keys.

#include "OverlayScene.h"

#include "support/LogRecorder.h"

#include "media/sources/StubProviders.h"

#include "effects/basic/ChromaKeyEffect.h"
#include "effects/stylized/FaceTouch.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderAdjustmentLayer.h"
#include "engine/render/RenderEffect.h"
#include "engine/render/RenderEffectManager.h"
#include "replace/CameraTemplateManager.h"
#include "replace/LayerColorKeySetting.h"

#include <cmath>
#include <limits>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

// A camera template of the given size whose layer "camlayer" shows the
// camera slot "cam"; record holds the members of its "camera" object.
OverlayTemplate cameraTemplate(int width, int height, const std::string& record, int duration = 20) {
    OverlayTemplate t;
    t.type = 0x100;
    t.width = width;
    t.height = height;
    t.duration = duration;
    // record is pasted behind camera_Key, so it must be empty or start with a comma: ,"filling":1
    // gives {"camera_Key":"cam","filling":1}. The comma at the end lets more members follow.
    t.extra = R"("camera":{"camera_Key":"cam")" + record + "},";
    t.assets = R"(,{"key":"cam","type":4,"name":"#FF00FF00","size":[16,16]})";
    t.layers = R"(,{"uuid":"camlayer","type":1,"source":"cam","range":[0,)" + std::to_string(duration) + "]}";
    return t;
}

struct CameraScene {
    CameraScene(GLContext* gl, int width, int height, int cameraWidth, int cameraHeight)
        : provider(cameraWidth, cameraHeight, 0, 0), scene(gl, width, height) {
        // The provider goes in before a template can be staged, because setTemplate refuses to
        // stage without one.
        manager = scene.context->cameraTemplateManager();
        manager->setProvider(&provider, true);
    }
    // Stages the template and runs one frame start.
    bool show(Config* config) {
        // setTemplate only stages a copy; the swap happens in checkTemplateChange, as at a frame
        // start. The result says whether staging was accepted, not whether the swap succeeded.
        const bool staged = manager->setTemplate(config, nullptr);
        manager->checkTemplateChange();
        return staged;
    }
    RenderAVLayer* cameraLayer() {
        auto layers = manager->cameraLayers();
        return layers.empty() || layers.begin()->second.empty() ? nullptr : layers.begin()->second.front();
    }

    // The provider outlives the scene whose camera source borrows it.
    sourcetest::StubVideoProvider provider;
    OverlayScene scene;
    CameraTemplateManager* manager = nullptr;
};

class CameraTemplateTest : public GLTest {};

TEST_F(CameraTemplateTest, TheCameraLayerCoversTheScene) {
    CameraScene camera(glContext()->context(), 1080, 1920, 1920, 1080);
    RenderAVLayer* layer = camera.manager->cameraLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(camera.manager->cameraSourceId(), "camera_source");
    EXPECT_EQ(layer->sourceID(), "camera_source");
    // The larger of the two ratios fills the scene: at 1.7778 the 1920 x 1080 picture becomes
    // about 3413 x 1920, cropped left and right of the 1080 wide scene.
    EXPECT_FLOAT_EQ(layer->getScale(0).x, 1920.f / 1080.f);
    EXPECT_FLOAT_EQ(layer->getAnchor(0).x, 960);
    EXPECT_FLOAT_EQ(layer->getPosition(0).y, 960);
    EXPECT_EQ(camera.scene.context->groupRange(LayerGroupCameraTemplate)[0], 0);
}

// 1920 x 1080 into 1080 x 1920: cx = 0.5625, cy = 1.7778.
TEST_F(CameraTemplateTest, TheFitTableScalesAndAddsOneBlurredCopy) {
    const float cx = 1080.f / 1920.f;
    const float cy = 1920.f / 1080.f;
    struct Case {
        int fit;
        float scale; // 0: the template's own scale is kept
        bool blurred;
    };
    // cy covers the scene and crops the sides; cx shows the whole picture, 1080 x 607.5, and
    // leaves bands above and below. Value 9 is outside the table: the layer keeps its scale of 1
    // but is still centred.
    const Case kCases[] = {
        {0, cy, false}, {1, cx, true}, {2, cx, false}, {3, cx, false},
        {4, cx, true},  {5, cy, false}, {6, cy, true}, {9, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fit);
        CameraScene camera(glContext()->context(), 1080, 1920, 1920, 1080);
        LoadedOverlay t(cameraTemplate(1080, 1920, R"(,"filling":)" + std::to_string(c.fit)));
        ASSERT_TRUE(camera.show(t.config.get()));
        RenderAVLayer* layer = camera.cameraLayer();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->sourceID(), "camera_source");
        EXPECT_FLOAT_EQ(layer->getAnchor(0).x, 960);
        EXPECT_FLOAT_EQ(layer->getAnchor(0).y, 540);
        EXPECT_FLOAT_EQ(layer->getPosition(0).x, 540);
        EXPECT_FLOAT_EQ(layer->getPosition(0).y, 960);
        if (c.scale > 0) {
            EXPECT_FLOAT_EQ(layer->getScale(0).x, c.scale);
            EXPECT_FLOAT_EQ(layer->getScale(0).y, c.scale);
        } else {
            EXPECT_FLOAT_EQ(layer->getScale(0).x, 1);
        }
        RenderComp* comp = layer->parentComp();
        const size_t expected = c.blurred ? 3u : 2u;
        EXPECT_EQ(comp->layers().size(), expected);
        // A re-fit used to stack another blurred copy each time.
        camera.manager->replaceCameraSourceId(camera.manager->cameraSourceId());
        // The id passed is the one already in use, so nothing but the re-fit can change the
        // layers. Two calls would turn three layers into five if each added a copy.
        camera.manager->replaceCameraSourceId(camera.manager->cameraSourceId());
        EXPECT_EQ(comp->layers().size(), expected);
        RenderAVLayer* background = camera.manager->blurredBackground(layer);
        EXPECT_EQ(background != nullptr, c.blurred);
        if (background) {
            EXPECT_EQ(comp->layers().front(), background);
            EXPECT_EQ(background->sourceID(), "camera_source");
            // The copy covers the scene whatever the fit of the layer itself, so it fills the
            // bands that a cx fit leaves.
            EXPECT_FLOAT_EQ(background->getScale(0).x, cy);
            ASSERT_EQ(background->numEffects(), 1u);
            EXPECT_EQ(background->getEffectByIndex(0)->matchName(), "VE_Gaussian_Blur");
        }
        // The template layer is shown above the camera layer, which is hidden.
        ASSERT_NE(camera.manager->templateLayer(), nullptr);
        // Both layers show the same camera, so the plain one is switched off while a template is
        // up; removing the template switches it on again.
        EXPECT_FALSE(camera.manager->cameraLayer()->enabled());
    }
}

TEST_F(CameraTemplateTest, TimeMapping) {
    struct Case {
        const char* label;
        std::string record;
        int duration;
        std::vector<std::pair<int, int>> frames; // scene frame, composition frame
    };
    // Row one: 30 frames plus a held 10 make a period of 40, so 75 falls on 35, held at 29. Row
    // two: loop_num 2 adds 2 * 10 frames to the 40, so 59 gives 59 - 20 = 39 and 71 gives 71 - 60
    // = 11. Row three: from frame 5 the period is 5 + 2 = 7, so 105 gives 5 + 100 % 7 = 7, while
    // 10 and 11 hold at 10.
    const Case kCases[] = {
        {"whole loop with a held interval", R"(,"loop_type":1,"interval":10)", 30,
         {{0, 0}, {29, 29}, {30, 29}, {39, 29}, {40, 0}, {75, 35 - 6}}},
        {"intro, two loops, outro", R"(,"loop_type":0,"start_time":10,"end_time":20,"loop_num":2)", 40,
         {{0, 0}, {10, 10}, {11, 11}, {19, 19}, {20, 10}, {29, 19}, {30, 10}, {40, 10}, {41, 21}, {59, 39},
          {60, 0}, {71, 11}}},
        {"loop for ever", R"(,"loop_type":0,"start_time":5,"end_time":10,"interval":2,"loop":true)", 40,
         {{3, 3}, {5, 5}, {9, 9}, {10, 10}, {11, 10}, {12, 5}, {105, 7}}},
        // Zero-length periods hold instead of dividing by zero.
        {"zero-length loop for ever", R"(,"loop_type":0,"loop":true)", 40, {{0, 0}, {7, 0}, {300, 0}}},
        {"zero-length segment", R"(,"loop_type":0,"start_time":4,"end_time":4,"loop_num":3)", 40,
         {{2, 2}, {4, 4}, {5, 5}, {39, 39}, {40, 0}}},
    };
    // In the zero-length rows the loop adds nothing: with loop_num 3 the period is 40 + 3 * 0, so
    // frame 40 wraps to 0, while looping for ever stays on frame 0.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        CameraScene camera(glContext()->context(), 64, 64, 32, 32);
        LoadedOverlay t(cameraTemplate(64, 64, c.record, c.duration));
        ASSERT_TRUE(camera.show(t.config.get()));
        RenderComp* main = camera.scene.context->comp(t.config->mainCompName());
        ASSERT_NE(main, nullptr);
        for (const auto& f : c.frames) {
            SCOPED_TRACE(f.first);
            // The call must succeed past the end of the template too, as with frame 300: the
            // mapping folds the time back instead of rejecting it.
            EXPECT_TRUE(main->setCurrentCompTime(TimeUnit(int64_t(f.first), 25.0)));
            EXPECT_EQ(main->currentLocalTime().frame(false), f.second);
        }
    }
}

TEST_F(CameraTemplateTest, StagingAndRemoval) {
    CameraScene camera(glContext()->context(), 64, 64, 32, 32);
    LoadedOverlay first(cameraTemplate(64, 64, ""));
    LoadedOverlay second(cameraTemplate(64, 64, ""));
    int firstCalls = 0, secondCalls = 0;
    // Two stagings before a frame: the second copy is shown (the first used
    // to leak), and its function is the one called.
    EXPECT_TRUE(camera.manager->setTemplate(first.config.get(), [&] { ++firstCalls; }));
    EXPECT_TRUE(camera.manager->setTemplate(second.config.get(), [&] { ++secondCalls; }));
    camera.manager->checkTemplateChange();
    // With nothing staged any more this call must do nothing; running the function again would
    // make secondCalls 2.
    camera.manager->checkTemplateChange();
    ASSERT_NE(camera.manager->currentConfig(), nullptr);
    EXPECT_EQ(camera.manager->currentConfig()->mainCompName(), second.config->mainCompName());
    EXPECT_EQ(firstCalls, 0);
    EXPECT_EQ(secondCalls, 1);
    EXPECT_EQ(camera.scene.context->comp(first.config->mainCompName()), nullptr);

    // A non-camera configuration asks for removal: the plain camera comes back.
    OverlayTemplate plain;
    LoadedOverlay other(plain);
    // false here means that no camera template was staged, not that the call had no effect: the
    // removal it requests waits for the next checkTemplateChange.
    EXPECT_FALSE(camera.manager->setTemplate(other.config.get(), nullptr));
    camera.manager->checkTemplateChange();
    EXPECT_EQ(camera.manager->currentConfig(), nullptr);
    EXPECT_EQ(camera.manager->templateLayer(), nullptr);
    EXPECT_TRUE(camera.manager->cameraLayer()->enabled());
    EXPECT_EQ(camera.scene.context->comp(second.config->mainCompName()), nullptr);
    EXPECT_EQ(camera.scene.context->layers().size(), 1u);
}

// Staging again from the on-applied function used to deadlock: it ran with
// the manager's lock held.
TEST_F(CameraTemplateTest, TheOnAppliedFunctionMayStageAgain) {
    CameraScene camera(glContext()->context(), 64, 64, 32, 32);
    LoadedOverlay first(cameraTemplate(64, 64, ""));
    LoadedOverlay second(cameraTemplate(64, 64, ""));
    bool restaged = false;
    camera.manager->setTemplate(first.config.get(), [&] {
        // The function runs from within checkTemplateChange, so this call re-enters the manager,
        // which must have released its lock before calling out. What is staged here is shown after
        // the following checkTemplateChange.
        restaged = camera.manager->setTemplate(second.config.get(), nullptr);
    });
    camera.manager->checkTemplateChange();
    EXPECT_TRUE(restaged);
    camera.manager->checkTemplateChange();
    ASSERT_NE(camera.manager->currentConfig(), nullptr);
    EXPECT_EQ(camera.manager->currentConfig()->mainCompName(), second.config->mainCompName());
}

// A staged copy and the manager's layers go with the scene (they used to be left).
TEST_F(CameraTemplateTest, DestroyedWithACopyStaged) {
    CameraScene camera(glContext()->context(), 64, 64, 32, 32);
    LoadedOverlay shown(cameraTemplate(64, 64, ""));
    LoadedOverlay waiting(cameraTemplate(64, 64, ""));
    ASSERT_TRUE(camera.show(shown.config.get()));
    camera.manager->enableBeauty();
    // Teardown is the real test. Locals go in reverse order, so both loaded configurations are
    // destroyed before the scene and its manager; the manager must rely on its own copies, one
    // shown and one still staged, when it cleans up.
    EXPECT_TRUE(camera.manager->setTemplate(waiting.config.get(), nullptr));
}

// A camera picture without a size cannot be fitted: logged, left as the
// template placed it, and the scene draws.
TEST_F(CameraTemplateTest, ACameraWithoutASizeIsNotFitted) {
    // A picture of 0 x 0 gives no ratio to scale by, since the fit divides the scene's size by the
    // picture's.
    CameraScene camera(glContext()->context(), 64, 64, 0, 0);
    LoadedOverlay t(cameraTemplate(64, 64, R"(,"filling":1)"));
    LogRecorder log;
    ASSERT_TRUE(camera.show(t.config.get()));
    EXPECT_TRUE(log.contains("has no picture size"));
    RenderAVLayer* layer = camera.cameraLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_FLOAT_EQ(layer->getScale(0).x, 1);
    // filling 1 normally adds a blurred copy; its absence shows that the fit was skipped as a
    // whole.
    EXPECT_EQ(camera.manager->blurredBackground(layer), nullptr);
    EXPECT_TRUE(rgbaNear(camera.scene.drawFrame(0).at(8, 8), Rgba8{255, 0, 0, 255}, 2));
}

TEST_F(CameraTemplateTest, WithoutAProviderNothingIsStaged) {
    // A bare OverlayScene, because CameraScene would install a provider.
    OverlayScene scene(glContext()->context(), 64, 64);
    LoadedOverlay t(cameraTemplate(64, 64, ""));
    LogRecorder log;
    CameraTemplateManager* manager = scene.context->cameraTemplateManager();
    EXPECT_FALSE(manager->setTemplate(t.config.get(), nullptr));
    EXPECT_TRUE(log.contains("no camera provider"));
    // The draw gives a wrongly staged template the chance to appear; the layer list must stay
    // empty, without even the plain camera layer.
    scene.drawFrame(0);
    EXPECT_EQ(manager->currentConfig(), nullptr);
    EXPECT_TRUE(scene.context->layers().empty());
}

TEST_F(CameraTemplateTest, KeyClampsAndChromaKeys) {
    CameraScene camera(glContext()->context(), 64, 64, 32, 32);
    struct Case {
        float given, stored;
    };
    // Stored values stay within 1 to 1000. NaN needs its own row because it compares false with
    // both bounds, so a clamp written as two comparisons could let it through.
    const Case kCases[] = {
        {0, 1}, {5000, 1000}, {70, 70}, {-3, 1}, {std::numeric_limits<float>::quiet_NaN(), 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.given);
        camera.manager->setSimilarity(c.given);
        camera.manager->setSmoothness(c.given);
        camera.manager->setSpillReduce(c.given);
        EXPECT_EQ(camera.manager->getSimilarity(), c.stored);
        EXPECT_EQ(camera.manager->getSmoothness(), c.stored);
        EXPECT_EQ(camera.manager->getSpillReduce(), c.stored);
    }
    // No template shown: nothing to key.
    camera.manager->enableChromaKey();
    EXPECT_EQ(camera.manager->getChromaKeyEffect(0), nullptr);

    LoadedOverlay t(cameraTemplate(64, 64, ""));
    ASSERT_TRUE(camera.show(t.config.get()));
    RenderAVLayer* layer = camera.cameraLayer();
    ASSERT_NE(layer, nullptr);
    // No second enableChromaKey call is needed: after show the key is already on the layer. With
    // one camera slot, index 0 is the only valid one, and its neighbours on both sides give null
    // instead of reading out of range.
    LayerColorKeySetting* setting = camera.manager->getChromaKeyEffect(0);
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(camera.manager->getChromaKeyEffect(1), nullptr);
    EXPECT_EQ(camera.manager->getChromaKeyEffect(-1), nullptr);
    ChromaKeyEffect* key = setting->effect();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(layer->getEffectByIndex(0), key);
    camera.manager->disableChromaKey();
    // Disabling takes the effect off the layer but keeps the object, so enabling puts the same
    // pointer back and does not add a second one.
    EXPECT_EQ(layer->numEffects(), 0u);
    camera.manager->enableChromaKey();
    EXPECT_EQ(layer->getEffectByIndex(0), key);
    EXPECT_EQ(layer->numEffects(), 1u);
}

// The beauty layer over the camera and the template, its skin filter made
// by name with the preset's values and the scene's size.
TEST_F(CameraTemplateTest, TheBeautyLayer) {
    {
        // 48 x 64 rather than a square, so a filter given width and height the wrong way round
        // would fail below.
        CameraScene camera(glContext()->context(), 48, 64, 32, 32);
        camera.manager->enableBeauty();
        ASSERT_NE(camera.manager->beautyLayer(), nullptr);
        FaceTouch* filter = camera.manager->getBeautyFilter();
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(camera.manager->beautyLayer()->getEffectByIndex(0), filter);
        EXPECT_EQ(filter->getBlurAmount(), 5);
        EXPECT_EQ(filter->getWhiten(), 30);
        EXPECT_EQ(filter->getRedden(), 40);
        EXPECT_EQ(filter->getPinking(), 40);
        EXPECT_EQ(filter->getSkinColorRange(), 10);
        EXPECT_EQ(filter->width(false), 48);
        EXPECT_EQ(filter->height(false), 64);
        camera.scene.drawFrame(0);
        EXPECT_EQ(glError(), 0u);
    }
    CameraScene camera(glContext()->context(), 64, 64, 32, 32);
    LoadedOverlay t(cameraTemplate(64, 64, ""));
    ASSERT_TRUE(camera.show(t.config.get()));
    camera.manager->enableBeauty();
    RenderAdjustmentLayer* beauty = camera.manager->beautyLayer();
    ASSERT_NE(beauty, nullptr);
    const std::vector<RenderLayer*> layers = camera.scene.context->layers();
    const std::vector<int> group = camera.scene.context->groupRange(LayerGroupCameraTemplate);
    // The range is half open. Three layers belong to the group: the plain camera layer, the
    // template layer and, last and so on top, the beauty layer.
    ASSERT_EQ(group[1] - group[0], 3);
    EXPECT_EQ(layers[static_cast<size_t>(group[1] - 1)], beauty);
    camera.manager->disableBeauty();
    // Disabling hides the layer without deleting it, so beauty stays a valid pointer and enabling
    // reuses the same layer.
    EXPECT_FALSE(beauty->enabled());
    camera.manager->enableBeauty();
    EXPECT_EQ(camera.manager->beautyLayer(), beauty);
    EXPECT_TRUE(beauty->enabled());
}

} // namespace
} // namespace zktest
