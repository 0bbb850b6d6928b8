// The example template (examples/template, 1280 x 720, 60 frames at 30 fps)
// as the main job draws it, beside a bare full-screen copy of a 1280 x 720
// texture in the same run.
//
// BM_TemplateDraw draws 120 frames, looping over the template's frames, each
// timed on its own up to glFinish; a bare copy is timed right after every
// frame, outside the benchmark's clock, so both see the same machine load.
// Counters: the frame time's median and 99th percentile ("median_ms",
// "p99_ms"), the copy's median ("copy_median_ms") and their ratios
// ("vs_copy", "p99_vs_copy"); "vs_BM_BareCopy" divides by BM_BareCopy's
// median instead. BM_TemplateLoad times loading the template: the
// configuration and the template context built from it.
#include "support/PatternTexture.h"
#include "support/Timing.h"
#include "core/TimeUnit.h"
#include "engine/config/Config.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLTexture.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/RenderContext.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

const int kWidth = 1280;
const int kHeight = 720;
const int kFrames = 120;
const int kLoads = 10;

std::string templateFolder() {
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "examples" / "template").string();
}

// Made once for the whole run, on the benchmark thread.
struct Scene {
    GLContext* context = nullptr;
    Config* config = nullptr;
    RenderContext* renderer = nullptr;
    GLRenderDestination* target = nullptr;
    uint32_t picture = 0;
    FullScreenRenderPass* copy = nullptr;
    std::string error;

    Scene() {
        context = GLContextGet(kWidth, kHeight, nullptr);
        if (!context) {
            error = "no GL context";
            return;
        }
        GLContextMakeCurrent(context);
        config = new Config(templateFolder());
        renderer = new RenderContext(config, context, false, 0u, -1);
        if (!renderer->isValid() || config->outputWidth() != kWidth || config->outputHeight() != kHeight) {
            error = "the example template did not load at 1280 x 720";
            return;
        }
        target = new GLRenderDestination(kWidth, kHeight, -1, true, -1);
        picture = zkbench::patternTexture(kWidth, kHeight, 41);
        copy = new FullScreenRenderPass(nullptr, false, 0, -1);
        copy->setJustCopy(true);
        // One loop over the template builds the programs, fills the pools and
        // opens the video decoder; the measured frames start from frame 0 again.
        for (int64_t f = 0; f < frameCount(); ++f) drawFrame(f);
        drawCopy();
    }
    bool ok() const { return error.empty(); }
    int64_t frameCount() const { return static_cast<int64_t>(renderer->durationFrame()); }

    double drawFrame(int64_t frame) {
        renderer->setCurrentCompTime(TimeUnit(frame % frameCount(), renderer->frameRate()));
        return zkbench::finishedNanos([&] { renderer->draw(GLTexture()); }) / 1e6;
    }
    double drawCopy() {
        return zkbench::finishedNanos([&] {
                   target->bindDestination();
                   copy->draw(GLTexture(picture), TimeUnit());
               }) / 1e6;
    }
};

Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

double gCopyMedianMs = 0;

void BM_BareCopy(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        times.push_back(s.drawCopy());
        state.SetIterationTime(times.back() / 1000.0);
    }
    gCopyMedianMs = zkbench::percentile(times, 0.5);
    state.counters["median_ms"] = gCopyMedianMs;
    state.counters["p99_ms"] = zkbench::percentile(times, 0.99);
}

void BM_TemplateDraw(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    std::vector<double> frames, copies;
    int64_t frame = 0;
    for (auto _ : state) {
        frames.push_back(s.drawFrame(frame++));
        state.SetIterationTime(frames.back() / 1000.0);
        copies.push_back(s.drawCopy());
    }
    const double median = zkbench::percentile(frames, 0.5);
    const double p99 = zkbench::percentile(frames, 0.99);
    const double copyMedian = zkbench::percentile(copies, 0.5);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["copy_median_ms"] = copyMedian;
    if (copyMedian > 0) {
        state.counters["vs_copy"] = median / copyMedian;
        state.counters["p99_vs_copy"] = p99 / copyMedian;
    }
    if (gCopyMedianMs > 0) state.counters["vs_BM_BareCopy"] = median / gCopyMedianMs;
}

void BM_TemplateLoad(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const std::string folder = templateFolder();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = zkbench::Clock::now();
        Config* config = new Config(folder);
        RenderContext* renderer = new RenderContext(config, s.context, false, 0u, -1);
        times.push_back(zkbench::millisSince(start));
        state.SetIterationTime(times.back() / 1000.0);
        if (!renderer->isValid()) state.SkipWithError("the example template did not load");
        delete renderer;
        delete config;
    }
    state.counters["median_ms"] = zkbench::percentile(times, 0.5);
    if (gCopyMedianMs > 0) state.counters["vs_BM_BareCopy"] = zkbench::percentile(times, 0.5) / gCopyMedianMs;
}

BENCHMARK(BM_BareCopy)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateDraw)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TemplateLoad)->Iterations(kLoads)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
