// One compositing pass of a 1920 x 1080 layer onto a 1920 x 1080 picture
// (Normal mode, no matte), beside a bare full-screen textured copy of the same
// size in the same run. BM_CompositePass reports its time over that of a bare
// copy timed alternately with it, iteration by iteration, as "vs_copy" (goal:
// at most 1.5), and over BM_BareCopy's, which runs first, as "vs_BM_BareCopy".
#include "support/PatternTexture.h"
#include "support/Timing.h"
#include "core/Mat4.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/CompositeRenderPass.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/RenderLayer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

const int kWidth = 1920;
const int kHeight = 1080;

// The composition and the layer in it, as the pass finds them above itself.
class BenchLayer : public RenderLayer {
public:
    BenchLayer(RenderLayer* comp, int width, int height) : RenderLayer(nullptr, 0x1, false) {
        setParent(comp);
        setWidth(width);
        setHeight(height);
    }
};

using zkbench::patternTexture;

// Made once for the whole run, on the benchmark thread.
struct Scene {
    GLContext* context = nullptr;
    RenderLayer* comp = nullptr;
    RenderLayer* layer = nullptr;
    GLRenderDestination* target = nullptr;
    uint32_t layerPicture = 0;
    uint32_t picture = 0;

    Scene() {
        context = GLContextGet(kWidth, kHeight, nullptr);
        if (!context) return;
        GLContextMakeCurrent(context);
        comp = new RenderLayer(nullptr, 0x1, false);
        comp->setWidth(kWidth);
        comp->setHeight(kHeight);
        layer = new BenchLayer(comp, kWidth, kHeight);
        target = new GLRenderDestination(kWidth, kHeight, -1, true, -1);
        layerPicture = patternTexture(kWidth, kHeight, 11);
        picture = patternTexture(kWidth, kHeight, 97);
    }
    bool ok() const { return context != nullptr; }
};

Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

double gCopyNanos = 0;

void BM_BareCopy(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    FullScreenRenderPass copy(nullptr, false, 0, -1);
    copy.setJustCopy(true);
    OpenGLSuite* gl = Driver::GL();
    s.target->bindDestination();
    copy.draw(GLTexture(s.layerPicture), TimeUnit());  // build the program outside the timing
    gl->glFinish();

    double nanos = 0;
    for (auto _ : state) {
        nanos += zkbench::finishedNanos([&] {
            s.target->bindDestination();
            copy.draw(GLTexture(s.layerPicture), TimeUnit());
        });
    }
    if (state.iterations() > 0) gCopyNanos = nanos / static_cast<double>(state.iterations());
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6 * state.iterations(),
                                                  benchmark::Counter::kIsRate);
    copy.unprepare();
}

void BM_CompositePass(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    CompositeRenderPass pass(s.layer, BlendModeNormal, TrackMatteNone, 0, 0, false);
    Mat4 projection;
    projection.setOrtho(-kWidth / 2.0f, kWidth / 2.0f, kHeight / 2.0f, -kHeight / 2.0f, -1, 100);
    pass.setProjection(projection);
    pass.setSourceTexture(GLTexture(s.layerPicture));
    FullScreenRenderPass copy(nullptr, false, 0, -1);
    copy.setJustCopy(true);
    OpenGLSuite* gl = Driver::GL();
    s.target->bindDestination();
    pass.draw(GLTexture(s.picture), TimeUnit());
    copy.draw(GLTexture(s.layerPicture), TimeUnit());
    gl->glFinish();

    // Each iteration also times one bare copy, outside the benchmark's clock,
    // so the ratio compares the two under the same load of the machine.
    double passNanos = 0, copyNanos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copyNanos += zkbench::finishedNanos([&] {
            s.target->bindDestination();
            copy.draw(GLTexture(s.layerPicture), TimeUnit());
        });
        state.ResumeTiming();

        passNanos += zkbench::finishedNanos([&] {
            s.target->bindDestination();
            pass.draw(GLTexture(s.picture), TimeUnit());
        });
    }
    if (copyNanos > 0) state.counters["vs_copy"] = passNanos / copyNanos;
    if (gCopyNanos > 0 && state.iterations() > 0)
        state.counters["vs_BM_BareCopy"] = passNanos / static_cast<double>(state.iterations()) / gCopyNanos;
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6 * state.iterations(),
                                                  benchmark::Counter::kIsRate);
    pass.unprepare();
    copy.unprepare();
}

} // namespace

// Registered in this order so the copy's figure exists when the pass reports.
BENCHMARK(BM_BareCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositePass)->Unit(benchmark::kMillisecond)->UseRealTime();
