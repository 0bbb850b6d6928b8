// A host thread replaces a sticker's picture slot while the GL thread holds
// the draw lock for its frame: the picture's decode check reads the file
// before either lock is taken, so the frame never waits on a whole decode.

#include "../OverlayScene.h"

#include "core/SemaphoreLock.h"
#include "engine/render/RenderAVLayer.h"
#include "replace/StickerManager.h"

#include <sys/inotify.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

class StickerReplaceThreadsTest : public GLTest {};

// Counts the reads of a file that ended (closes without writing) until
// wanted is reached or the time is up.
int closesSeen(int watch, int wanted, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int seen = 0;
    alignas(inotify_event) char buffer[4096];
    while (seen < wanted && std::chrono::steady_clock::now() < end) {
        pollfd p{watch, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const inotify_event* e = reinterpret_cast<const inotify_event*>(buffer + at);
            if (e->mask & IN_CLOSE_NOWRITE) ++seen;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    return seen;
}

TEST_F(StickerReplaceThreadsTest, PictureDecodesWhileAFrameHoldsTheDrawLock) {
    OverlayScene scene(glContext()->context(), 32, 32);
    OverlayTemplate t;
    t.type = 0x80;
    t.width = t.height = 20;
    t.duration = 20;
    t.extra = R"("sticker":{"loop_type":1,"loop":true},)";
    t.assets = R"(,{"key":"pic","type":1,"name":"pic.png","ui":{"type":1},"size":[20,20]})";
    t.layers = R"(,{"uuid":"piclayer","type":1,"source":"pic","range":[0,20]})";
    LoadedOverlay sticker(t);
    ScratchTemplate::writePng(sticker.folder.folder() + "assets/pic.png", 20, 20, Rgba8{255, 0, 0, 255},
                              Rgba8{255, 0, 0, 255});
    const std::string picture = sticker.folder.root() + "/host/new.png";
    ScratchTemplate::writePng(picture, 1024, 1024, Rgba8{0, 0, 255, 255}, Rgba8{0, 255, 0, 255});
    Config config(sticker.folder.folder());
    StickerManager* stickers = scene.context->stickerManager();
    const std::string name = stickers->add(&config, 0, false);
    ASSERT_FALSE(name.empty());
    ASSERT_EQ(stickers->getReplaceableAssetCount(name), 1);
    scene.drawFrame(0);

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, picture.c_str(), IN_CLOSE_NOWRITE), 0);
    bool replaced = false;
    int readsDuringFrame = 0;
    {
        // The GL thread's frame.
        SemaphoreLock frame(*scene.context->drawLock());
        std::thread host([&] { replaced = stickers->replaceSource(name, picture, 0, false); });
        // The type check and the decode each read the file. The decode used
        // to run under the draw lock, so nothing was read until the frame ended.
        readsDuringFrame = closesSeen(watch, 2, std::chrono::seconds(20));
        frame.unlock();
        host.join();
    }
    close(watch);
    EXPECT_GE(readsDuringFrame, 2);
    EXPECT_TRUE(replaced);
    EXPECT_NE(stickers->getCropLayer(name, 0), nullptr);
    EXPECT_EQ(stickers->getReplacedSourcePaths(name)[0], picture);
    scene.drawFrame(1);
}

} // namespace
} // namespace zktest
