// A host thread adds, removes, re-adds and reorders stickers while the GL
// thread draws: the root layer list and the sticker records are shared
// between the two, and the frame-start clean-up frees what was removed.

#include "../OverlayScene.h"

#include "media/sources/StubProviders.h"

#include "replace/CameraTemplateManager.h"
#include "replace/StickerManager.h"

#include <atomic>
#include <thread>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;

class StickerPlacingThreadsTest : public GLTest {};

OverlayTemplate cameraTemplate() {
    OverlayTemplate t;
    t.type = 0x100;
    t.extra = R"("camera":{"camera_Key":"cam","filling":2},)";
    t.assets = R"(,{"key":"cam","type":4,"name":"#FF00FF00","size":[16,16]})";
    t.layers = R"(,{"uuid":"camlayer","type":1,"source":"cam","range":[0,20]})";
    return t;
}

OverlayTemplate sticker(const char* colour) {
    OverlayTemplate t;
    t.type = 0x80;
    t.colour = colour;
    t.extra = R"("sticker":{"loop":true,"position":[16.0,16.0]},)";
    return t;
}

// Used to crash: a re-added sticker's record freed by the next frame start,
// the clean-up changing the layer list while a host thread changed it, and
// insertAbove using the other sticker's layer after it was freed; the camera
// template's swap changed the list without the draw lock too.
TEST_F(StickerPlacingThreadsTest, PlacingWhileTheGLThreadDraws) {
    sourcetest::StubVideoProvider provider(16, 16, 0, 0);
    OverlayScene scene(glContext()->context(), 32, 32);
    CameraTemplateManager* camera = scene.context->cameraTemplateManager();
    camera->setProvider(&provider, true);
    LoadedOverlay cameraFrame(cameraTemplate());
    LoadedOverlay a(sticker("#FFFF0000"));
    LoadedOverlay b(sticker("#FF00FF00"));
    LoadedOverlay c(sticker("#FF0000FF"));
    StickerManager* stickers = scene.context->stickerManager();
    const std::string na = a.config->mainCompName();
    const std::string nb = b.config->mainCompName();
    const std::string nc = c.config->mainCompName();
    std::atomic<bool> done{false};
    std::thread host([&] {
        for (int i = 0; i < 200; ++i) {
            stickers->add(a.config.get(), 0, false);
            stickers->add(b.config.get(), 0, true);
            stickers->insertAbove(c.config.get(), 0, nb);
            stickers->setEnable(na, true);
            stickers->setEnable(nc, true);
            stickers->swap(na, nb);
            stickers->remove(na);
            // Re-added while its removal waits for the frame start.
            stickers->add(a.config.get(), 0, false);
            stickers->remove(nb);
            stickers->insertBelow(b.config.get(), 0, na);
            stickers->insertAt(c.config.get(), 0, static_cast<unsigned long>(i % 3));
            stickers->swap(nb, nc);
            if (i % 2) stickers->removeAll();
            stickers->getStickerAtPoint(16, 16);
            std::this_thread::yield();
        }
        done = true;
    });
    int64_t frame = 0;
    while (!done.load()) {
        // Every other frame start swaps the camera template in or out.
        camera->setTemplate(frame % 2 ? nullptr : cameraFrame.config.get(), nullptr);
        scene.drawFrame(frame++ % 20);
    }
    host.join();
    stickers->removeAll();
    scene.drawFrame(0);
    camera->setTemplate(nullptr, nullptr);
    scene.drawFrame(0);
    // Only the plain camera layer is left.
    EXPECT_EQ(scene.context->layers().size(), 1u);
    EXPECT_TRUE(scene.context->allComps().empty());
    // What is left draws as it should.
    ASSERT_EQ(stickers->add(c.config.get(), 0, false), nc);
    stickers->setEnable(nc, true);
    EXPECT_TRUE(rgbaNear(scene.drawFrame(1).at(16, 16), Rgba8{0, 0, 255, 255}, kTolerance));
}

} // namespace
} // namespace zktest
