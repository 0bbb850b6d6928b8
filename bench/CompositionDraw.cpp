// A 1920 x 1080 composition of 10 picture layers, each with its own
// per-frame transform, one of them cut by a luma track matte and one by a
// mask, drawn frame after frame, beside 10 bare full-screen textured copies
// of the same size in the same run. BM_CompositionDraw reports its time over
// that of the 10 copies timed alternately with it, iteration by iteration,
// as "vs_copies" (goal: at most 2), and over BM_BareCopies' as
// "vs_BM_BareCopies". llvmpipe drops a draw that a later opaque draw into the
// same destination covers, so 10 copies into one destination cost little
// more than one; "vs_drawn_copies" divides by 10 copies that alternate
// between two destinations, each of them really drawn.
#include "support/PatternTexture.h"
#include "support/Timing.h"
#include "core/Color.h"
#include "core/TimeUnit.h"
#include "core/Vec3.h"
#include "engine/config/Config.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"
#include "engine/render/TrackMatteType.h"
#include "media/AVSource.h"
#include "media/ColorFormat.h"
#include "shape/Shape.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

const int kWidth = 1920;
const int kHeight = 1080;
const int kLayers = 10;
const int kFrames = 50;
const double kFps = 25;

using zkbench::patternTexture;

// Made once for the whole run, on the benchmark thread.
struct Scene {
    GLContext* context = nullptr;
    Config* config = nullptr;
    RenderManager* renderer = nullptr;
    GLRenderDestination* target = nullptr;
    GLRenderDestination* otherTarget = nullptr;
    std::vector<uint32_t> pictures;

    Scene() {
        context = GLContextGet(kWidth, kHeight, nullptr);
        if (!context) return;
        GLContextMakeCurrent(context);
        config = new Config(kWidth, kHeight, kFps, kFrames, "bench", 8);
        renderer = new RenderManager(config, false, 0u, -1);
        renderer->setBackgroundColor(Color(0, 0, 0, 0));
        target = new GLRenderDestination(kWidth, kHeight, -1, true, -1);
        otherTarget = new GLRenderDestination(kWidth, kHeight, -1, true, -1);
        for (int i = 0; i < kLayers; ++i) {
            pictures.push_back(patternTexture(kWidth, kHeight, static_cast<uint8_t>(i * 23)));
            const std::string id = "picture" + std::to_string(i);
            new AVSource(id, renderer, GLTexture(pictures.back()), ColorFormat::RGBA, kWidth, kHeight);
            RenderAVLayer* layer = new RenderAVLayer(renderer);
            renderer->addLayer(layer, false, LayerGroupNormal);
            layer->setSourceID(id, true);
            layer->setLayerDuration(TimeUnit(int64_t(kFrames), kFps));
            for (int f = 0; f < kFrames; ++f) {
                const float s = 0.6f + 0.04f * i;
                layer->setTransformAtTime(Vec3(kWidth / 2.0f, kHeight / 2.0f, 0),
                                          Vec3(kWidth / 2.0f + 8.0f * f - 40.0f * i, kHeight / 2.0f + 5.0f * i, 0),
                                          Vec3(0, 0, 2.0f * i + 0.5f * f), Vec3(s, s, 1), f);
            }
            if (i == 3) layer->setMatteType(TrackMatteLuma);
            if (i == 4) layer->setEnabled(false); // the matte of layer 3
            if (i == 6) layer->setMaskShapeData({Shape::createCircle(kWidth / 2.0f, kHeight / 2.0f, 400)}, true);
        }
    }
    bool ok() const { return context != nullptr; }
};

Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

double gCopiesNanos = 0;

void drawCopies(Scene& s, FullScreenRenderPass& copy) {
    for (int i = 0; i < kLayers; ++i) {
        s.target->bindDestination();
        copy.draw(GLTexture(s.pictures[i]), TimeUnit());
    }
}

// Each copy goes to the other destination, so none is covered by the next.
void drawDrawnCopies(Scene& s, FullScreenRenderPass& copy) {
    for (int i = 0; i < kLayers; ++i) {
        (i % 2 ? s.otherTarget : s.target)->bindDestination();
        copy.draw(GLTexture(s.pictures[i]), TimeUnit());
    }
}

void drawFrame(Scene& s, int64_t frame) {
    TimeUnit t(frame % kFrames, kFps);
    s.renderer->setCurrentCompTime(t);
    s.renderer->draw(GLTexture(), t);
}

void BM_BareCopies(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    FullScreenRenderPass copy(nullptr, false, 0, -1);
    copy.setJustCopy(true);
    OpenGLSuite* gl = Driver::GL();
    drawCopies(s, copy); // build the program outside the timing
    gl->glFinish();
    double nanos = 0;
    for (auto _ : state) nanos += zkbench::finishedNanos([&] { drawCopies(s, copy); });
    if (state.iterations() > 0) gCopiesNanos = nanos / static_cast<double>(state.iterations());
    copy.unprepare();
}

void BM_CompositionDraw(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    FullScreenRenderPass copy(nullptr, false, 0, -1);
    copy.setJustCopy(true);
    OpenGLSuite* gl = Driver::GL();
    // Two frames warm the pools and programs.
    drawFrame(s, 0);
    drawFrame(s, 1);
    drawCopies(s, copy);
    gl->glFinish();

    // Each iteration also times the bare copies, outside the benchmark's
    // clock, so the ratio compares the two under the same machine load.
    double drawNanos = 0, copyNanos = 0, drawnCopyNanos = 0;
    int64_t frame = 2;
    for (auto _ : state) {
        state.PauseTiming();
        copyNanos += zkbench::finishedNanos([&] { drawCopies(s, copy); });
        drawnCopyNanos += zkbench::finishedNanos([&] { drawDrawnCopies(s, copy); });
        state.ResumeTiming();

        drawNanos += zkbench::finishedNanos([&] { drawFrame(s, frame++); });
    }
    if (copyNanos > 0) state.counters["vs_copies"] = drawNanos / copyNanos;
    if (drawnCopyNanos > 0) state.counters["vs_drawn_copies"] = drawNanos / drawnCopyNanos;
    if (gCopiesNanos > 0 && state.iterations() > 0) {
        state.counters["vs_BM_BareCopies"] = drawNanos / static_cast<double>(state.iterations()) / gCopiesNanos;
    }
    copy.unprepare();
}

BENCHMARK(BM_BareCopies)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositionDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
