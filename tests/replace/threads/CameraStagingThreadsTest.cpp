// A host thread stages camera templates while the GL thread draws: each
// staged copy is swapped in at a frame start, never in the middle of one.

#include "../OverlayScene.h"

#include "media/sources/StubProviders.h"

#include "engine/render/RenderAVLayer.h"
#include "replace/CameraTemplateManager.h"

#include <atomic>
#include <thread>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

OverlayTemplate cameraTemplate(const std::string& colour) {
    OverlayTemplate t;
    t.type = 0x100;
    t.colour = colour;
    t.extra = R"("camera":{"camera_Key":"cam","filling":1},)";
    t.assets = R"(,{"key":"cam","type":4,"name":"#FF00FF00","size":[16,16]})";
    t.layers = R"(,{"uuid":"camlayer","type":1,"source":"cam","range":[0,20]})";
    return t;
}

class CameraStagingThreadsTest : public GLTest {};

TEST_F(CameraStagingThreadsTest, StagedFromAnotherThreadWhileFramesDraw) {
    // The provider outlives the scene whose camera source borrows it.
    sourcetest::StubVideoProvider provider(16, 16, 0, 0);
    OverlayScene scene(glContext()->context(), 32, 32);
    CameraTemplateManager* manager = scene.context->cameraTemplateManager();
    manager->setProvider(&provider, true);
    LoadedOverlay red(cameraTemplate("#FFFF0000"));
    LoadedOverlay blue(cameraTemplate("#FF0000FF"));
    const int kFrames = 200;
    std::atomic<int> applied{0};
    std::atomic<int> staged{0};
    std::thread host([&] {
        for (int i = 0; i < kFrames; ++i) {
            Config* config = (i % 2 ? blue : red).config.get();
            if (manager->setTemplate(config, [&] { ++applied; })) ++staged;
            std::this_thread::yield();
        }
    });
    for (int frame = 0; frame < kFrames; ++frame) scene.drawFrame(frame % 100);
    host.join();
    scene.drawFrame(0);
    EXPECT_EQ(staged.load(), kFrames);
    EXPECT_GE(applied.load(), 1);
    EXPECT_LE(applied.load(), kFrames);
    // The last copy staged (blue, staged last) is the one shown, over its blurred camera.
    ASSERT_NE(manager->currentConfig(), nullptr);
    EXPECT_EQ(manager->currentConfig()->mainCompName(), blue.config->mainCompName());
    // It starts at the frame it was swapped in at.
    ASSERT_NE(manager->templateLayer(), nullptr);
    const int64_t shownFrom = manager->templateLayer()->layerInPoint().frame(false);
    EXPECT_TRUE(rgbaNear(scene.drawFrame(shownFrom).at(16, 16), Rgba8{0, 0, 255, 255}, 2));
}

} // namespace
} // namespace zktest
