// The corner pin and the Bezier warp of a 1920 x 1080 layer beside a bare
// full-screen textured copy of the same size in the same run. Each reports
// its time over that of a bare copy timed alternately with it, iteration by
// iteration, as "vs_copy" (goal: each at most 2).
#include "support/PatternTexture.h"
#include "support/Timing.h"
#include "core/Json.h"
#include "effects/basic/BezierWarpEffect.h"
#include "effects/basic/CornerPinEffect.h"
#include "engine/config/Config.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace ZKVideoEngine::Core;

namespace {

const int kWidth = 1920;
const int kHeight = 1080;

// A renderer with one layer of the full size, as an effect finds them.
struct Scene {
    GLContext* context = nullptr;
    Config* config = nullptr;
    RenderManager* renderer = nullptr;
    RenderAVLayer* layer = nullptr;
    GLRenderDestination* target = nullptr;
    uint32_t picture = 0;

    Scene() {
        context = GLContextGet(kWidth, kHeight, nullptr);
        if (!context) return;
        GLContextMakeCurrent(context);
        config = new Config(kWidth, kHeight, 25, 20, "main", 8);
        renderer = new RenderManager(config, false, 0u, -1);
        layer = new RenderAVLayer(renderer);
        renderer->addLayer(layer, false, LayerGroupNormal);
        target = new GLRenderDestination(kWidth, kHeight, -1, true, -1);
        picture = zkbench::patternTexture(kWidth, kHeight, 11);
    }
    bool ok() const { return context != nullptr; }
    // The layer as its chain starts each frame.
    void resetSize() {
        LayerSizeExtendData& size = layer->layerSizeExtendData();
        size.size = size.inputSize = size.baseSize = Vec2i(kWidth, kHeight);
        size.offset = size.stepOffset = Vec2();
    }
};

Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

void run(benchmark::State& state, RenderEffect* effect, const std::string& record) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    std::unique_ptr<RenderEffect> owned(effect);
    rapidjson::Document doc;
    Json::parse(record, doc);
    effect->loadFromJson(doc, nullptr);
    FullScreenRenderPass copy(nullptr, false, 0, -1);
    copy.setJustCopy(true);
    const TimeUnit time(int64_t(0), 25.0);
    // Programs, meshes and destinations are made outside the timing.
    s.target->bindDestination();
    copy.draw(GLTexture(s.picture), time);
    s.resetSize();
    effect->draw(GLTexture(s.picture), time);
    Driver::GL()->glFinish();

    double effectNanos = 0, copyNanos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copyNanos += zkbench::finishedNanos([&] {
            s.target->bindDestination();
            copy.draw(GLTexture(s.picture), time);
        });
        s.resetSize();
        state.ResumeTiming();
        effectNanos += zkbench::finishedNanos([&] { effect->draw(GLTexture(s.picture), time); });
    }
    if (copyNanos > 0) state.counters["vs_copy"] = effectNanos / copyNanos;
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6 * state.iterations(),
                                                  benchmark::Counter::kIsRate);
    effect->unprepare();
    copy.unprepare();
}

void BM_CornerPin(benchmark::State& state) {
    if (!scene().ok()) return run(state, nullptr, "");
    // A perspective quad spanning the layer: its bounds are the layer's own.
    run(state, new CornerPinEffect(scene().layer), R"({"data":[300,0,1620,0,0,1080,1920,1080]})");
}

void BM_BezierWarp(benchmark::State& state) {
    if (!scene().ok()) return run(state, nullptr, "");
    // Edges bowed inward, so the patch stays inside the layer.
    run(state, new BezierWarpEffect(scene().layer),
        R"({"data":{"corner":[0,0,640,200,1280,200,1920,0,1720,360,1720,720,1920,1080,1280,880,640,880,0,1080,200,720,200,360]}})");
}

} // namespace

BENCHMARK(BM_CornerPin)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BezierWarp)->Unit(benchmark::kMillisecond)->UseRealTime();
