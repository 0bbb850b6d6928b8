#pragma once
// The scene an effect benchmark draws in: a renderer with one layer of
// 1920 x 1080, as an effect finds them, and the run that times an effect
// beside a bare full-screen copy, alternately, iteration by iteration,
// reporting the effect's time over the copy's as "vs_copy". Every frame
// of the effect starts from the layer's own size and an empty grown-area budget.
#include "PatternTexture.h"
#include "Timing.h"
#include "engine/config/Config.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderEffect.h"
#include "engine/render/RenderManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace zkbench {

using namespace ZKVideoEngine::Core;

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
        startFrame();
        target = new GLRenderDestination(kWidth, kHeight, -1, true, -1);
        picture = zkbench::patternTexture(kWidth, kHeight, 11);
    }
    bool ok() const { return context != nullptr; }
    // Each frame starts from the layer's own size with nothing charged to the
    // scene's grown areas, as a frame of the renderer does: an effect that
    // grows the layer grows it afresh, and no earlier frame's or benchmark's
    // growth or budget stays.
    void startFrame() {
        LayerSizeExtendData& size = layer->layerSizeExtendData();
        size = LayerSizeExtendData();
        size.size = size.inputSize = size.baseSize = Vec2i(kWidth, kHeight);
        renderer->grownAreas().startFrame();
    }
};

inline Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

inline void run(benchmark::State& state, RenderEffect* effect) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    std::unique_ptr<RenderEffect> owned(effect);
    FullScreenRenderPass copy(nullptr, false, 0, -1);
    copy.setJustCopy(true);
    const TimeUnit time(int64_t(0), 25.0);
    // Programs and destinations are made outside the timing.
    s.target->bindDestination();
    copy.draw(GLTexture(s.picture), time);
    s.startFrame();
    effect->draw(GLTexture(s.picture), time);
    Driver::GL()->glFinish();

    double effectNanos = 0, copyNanos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copyNanos += zkbench::finishedNanos([&] {
            s.target->bindDestination();
            copy.draw(GLTexture(s.picture), time);
        });
        s.startFrame();
        state.ResumeTiming();
        effectNanos += zkbench::finishedNanos([&] { effect->draw(GLTexture(s.picture), time); });
    }
    if (copyNanos > 0) state.counters["vs_copy"] = effectNanos / copyNanos;
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6 * state.iterations(),
                                                  benchmark::Counter::kIsRate);
    effect->unprepare();
    copy.unprepare();
}

} // namespace zkbench
