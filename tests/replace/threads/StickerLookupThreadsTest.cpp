// A host thread looks stickers up, pauses and resumes them while the GL
// thread adds, draws and frees them at its frame starts: the sticker map
// is shared between the two and guarded by the manager's lock.

#include "../OverlayScene.h"

#include "replace/StickerManager.h"

#include <atomic>
#include <thread>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

class StickerLookupThreadsTest : public GLTest {};

TEST_F(StickerLookupThreadsTest, LookupsWhileTheGLThreadFreesStickers) {
    OverlayScene scene(glContext()->context(), 32, 32);
    OverlayTemplate t;
    t.type = 0x80;
    t.extra = R"("sticker":{"loop":true,"position":[16.0,16.0]},)";
    LoadedOverlay sticker(t);
    StickerManager* stickers = scene.context->stickerManager();
    const std::string name = sticker.config->mainCompName();
    std::atomic<bool> done{false};
    std::atomic<int> seen{0};
    std::thread host([&] {
        while (!done.load()) {
            if (stickers->layer(name)) ++seen;
            stickers->pause(name);
            stickers->position(name);
            stickers->resume(name);
            stickers->paused(name);
            std::this_thread::yield();
        }
    });
    const int kRounds = 100;
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_EQ(stickers->add(sticker.config.get(), 0, false), name);
        stickers->setEnable(name, true);
        scene.drawFrame(i % 20);
        stickers->remove(name);
        scene.drawFrame(i % 20 + 1);
        EXPECT_FALSE(stickers->contains(name));
    }
    done = true;
    host.join();
    EXPECT_TRUE(scene.context->layers().empty());
    EXPECT_TRUE(scene.context->allComps().empty());
}

} // namespace
} // namespace zktest
