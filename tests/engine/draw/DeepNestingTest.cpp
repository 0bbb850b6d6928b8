// Chains of nested compositions drawn on a thread with a 1 MiB stack, the
// usual size of a secondary thread on Android. Pixels compare within 2/255.

#include "DrawScene.h"

#include "support/LogRecorder.h"

#include <pthread.h>

#include <functional>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const size_t kStackBytes = 1 << 20;

// Runs work on a new thread of the given stack size and waits for it.
void runWithStack(size_t bytes, std::function<void()> work) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        (*static_cast<std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

struct Outcome {
    Rgba8 pixel;
    bool logged = false;
};

// depth compositions, each showing the one before; the first holds a red
// 8 x 8 solid at (4, 4); the scene shows the last at its origin.
Outcome drawChain(int depth) {
    Outcome out;
    GLTestContext gl(32, 32);
    if (!gl.ok()) return out;
    LogRecorder log;
    {
        DrawScene scene;
        scene.addSource("red", 8, 8, Rgba8{255, 0, 0, 255});
        std::string shown = "red";
        for (int i = 0; i < depth; ++i) {
            const std::string name = "level" + std::to_string(i);
            RenderComp* comp = scene.renderer.comp(scene.renderer.createPreComp(32, 32, 20, DrawScene::kFps, name));
            scene.addLayer(comp, shown, i == 0 ? 4 : 0, i == 0 ? 4 : 0);
            shown = scene.renderer.createCompSource(comp, name + "-src", "");
        }
        scene.addLayer(shown, 0, 0);
        out.pixel = scene.at(scene.drawFrame(0), 6, 6);
    }
    out.logged = log.contains("nested deeper than");
    return out;
}

// A chain of 2,000 nested compositions overflowed the stack of the thread
// that drew it.
TEST(DeepNesting, ChainsDeeperThanTheBoundStopWithALogLine) {
    struct Case {
        int depth;
        bool drawn;
    };
    // The scene itself is the first level of nesting.
    const int deepest = RenderComp::kMaxNestingDepth - 1;
    const Case kCases[] = {{8, true}, {deepest, true}, {deepest + 1, false}, {2000, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.depth);
        Outcome out;
        runWithStack(kStackBytes, [&] { out = drawChain(c.depth); });
        if (c.drawn) {
            EXPECT_TRUE(pixelNear(out.pixel, Rgba8{255, 0, 0, 255}, kTolerance));
            EXPECT_FALSE(out.logged);
        } else {
            EXPECT_TRUE(pixelNear(out.pixel, Rgba8{0, 0, 0, 0}, kTolerance));
            EXPECT_TRUE(out.logged);
        }
    }
}

} // namespace
} // namespace zktest
