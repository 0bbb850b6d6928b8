// The draw lock between the GL thread drawing a scene and another thread
// that edits it: held for the whole composition draw, and a holder on the
// other thread keeps the draw out until it lets go.

#include "../../draw/DrawScene.h"

#include "engine/render/RenderEffect.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

// Runs a callback while its layer draws, inside the composition draw.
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

class DrawLockThreadsTest : public GLTest {};

TEST_F(DrawLockThreadsTest, HeldWhileTheCompositionDraws) {
    DrawScene scene;
    scene.addSource("red", 8, 8, Rgba8{255, 0, 0, 255});
    RenderAVLayer* layer = scene.addLayer("red", 0, 0);
    std::atomic<bool> taken{false};
    bool takenDuringDraw = true;
    std::thread editor;
    layer->addEffect(new HookEffect(layer, [&] {
        editor = std::thread([&] {
            scene.renderer.waitDrawLock();
            taken = true;
            scene.renderer.signalDrawLock();
        });
        // Long enough for the editor to get the lock, were it free.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        takenDuringDraw = taken.load();
    }));
    scene.renderer.setCurrentCompTime(TimeUnit(int64_t(0), DrawScene::kFps));
    scene.renderer.draw(GLTexture());
    ASSERT_TRUE(editor.joinable());
    editor.join();
    EXPECT_FALSE(takenDuringDraw);
    EXPECT_TRUE(taken.load());
}

TEST_F(DrawLockThreadsTest, AHolderOnAnotherThreadKeepsTheDrawOut) {
    DrawScene scene;
    scene.addSource("red", 8, 8, Rgba8{255, 0, 0, 255});
    RenderAVLayer* layer = scene.addLayer("red", 0, 0);
    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};
    bool drewAfterRelease = false;
    layer->addEffect(new HookEffect(layer, [&] { drewAfterRelease = released.load(); }));
    std::thread editor([&] {
        scene.renderer.waitDrawLock();
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        released = true;
        scene.renderer.signalDrawLock();
    });
    while (!holding.load()) std::this_thread::yield();
    scene.renderer.setCurrentCompTime(TimeUnit(int64_t(0), DrawScene::kFps));
    scene.renderer.draw(GLTexture());
    editor.join();
    EXPECT_TRUE(drewAfterRelease);
    // The lock is free again: a second draw does not wait.
    scene.renderer.draw(GLTexture());
}

} // namespace
} // namespace zktest
