// Per-frame data files of hostile depth: a mask, a transform, a time remap
// table and a camera's focal lengths, each 2 MB of "[". The template loads on
// a thread with a 1 MiB stack (a secondary thread's usual size on Android),
// every reader refuses its file with a log line, and the scene draws.
// GL on llvmpipe; pixels compare within 2/255.

#include "SceneTemplate.h"

#include "../draw/DrawScene.h"

#include "engine/config/Config.h"
#include "engine/render/RenderContext.h"
#include "support/LogRecorder.h"

#include <pthread.h>

#include <functional>
#include <memory>
#include <string>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;

// A 32 x 32 scene: a blue 16 x 16 solid at the origin whose transform and
// remap are hostile, a red one at (16, 16) whose mask is, and a camera whose
// focal lengths are.
const char* kTemplate = R"({"type":1,"version":"2.1.0","main":"main","fps":25,
  "assets":[
    {"key":"blue","type":4,"name":"#FF0000FF","size":[16,16]},
    {"key":"red","type":4,"name":"#FFFF0000","size":[16,16]}],
  "comps":[
    {"name":"main","size":[32,32],"duration":20,"bg":"#00000000","layers":[
      {"uuid":"moved","type":1,"source":"blue","range":[0,20],"transform":"deep_transform.json",
       "remap":"deep_remap.json"},
      {"uuid":"masked","type":1,"source":"red","range":[0,20],"transform":{"p":[16,16]},
       "mask":"deep_mask.json"},
      {"uuid":"cam","type":4,"range":[0,20],"focal":"deep_focal.json"}]}]})";

// Runs work on a new thread with the given stack size and waits for it.
void runWithStack(size_t bytes, const std::function<void()>& work) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
    std::function<void()> task = work;
    pthread_t thread;
    auto entry = [](void* arg) -> void* {
        (*static_cast<std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, entry, &task), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

class HostileDataFileTest : public GLTest {};

TEST_F(HostileDataFileTest, DeepDataFilesAreRefusedOnASmallStackAndTheSceneDraws) {
    SceneTemplate t;
    t.writeConfig(kTemplate);
    // The recursive parser used to overflow the stack on these.
    const std::string deep(2 * 1024 * 1024, '[');
    for (const char* name : {"deep_transform.json", "deep_remap.json", "deep_mask.json", "deep_focal.json"})
        t.write(std::string("datas/") + name, deep);

    LogRecorder log;
    std::unique_ptr<Config> config;
    std::unique_ptr<RenderContext> ctx;
    runWithStack(1024 * 1024, [&] {
        config.reset(new Config(t.folder()));
        ctx.reset(new RenderContext(config.get(), false, 0u, -1));
    });
    ASSERT_TRUE(config && config->isValid());
    ASSERT_TRUE(ctx && ctx->isValid());
    for (const char* name : {"deep_transform.json", "deep_remap.json", "deep_mask.json", "deep_focal.json"})
        EXPECT_EQ(log.count(std::string(name) + " nested deeper than"), 1u) << name;

    for (int64_t frame : {0, 10}) {
        ctx->setCurrentCompTime(TimeUnit(frame, 25.0));
        ctx->draw(GLTexture());
        Pixels px = readTexture(ctx->getOutputTexture().id, 32, 32);
        // The refused transform leaves the layer at the origin, the refused
        // remap plays it as it is, the refused mask shows nothing.
        EXPECT_TRUE(pixelNear(px.at(8, 31 - 8), Rgba8{0, 0, 255, 255}, kTolerance));
        EXPECT_TRUE(pixelNear(px.at(24, 31 - 24), Rgba8{0, 0, 0, 0}, kTolerance));
    }
    ctx.reset();
}

} // namespace
} // namespace zktest
