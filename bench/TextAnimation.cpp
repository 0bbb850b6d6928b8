// A 1920 x 1080 frame of one text layer of 200 characters with an animator
// (position, rotation, opacity and fill per frame, its range sweeping across
// the text), drawn frame after frame, beside a bare full-screen textured copy
// of the same size timed alternately with it in the same run.
// BM_TextAnimationFrame reports its time over the copy's as "vs_copy".
// The glyph atlas is built once; each frame evaluates the animator, rebuilds
// the instance data and draws every glyph with one instanced draw.
#include "support/PatternTexture.h"
#include "support/Timing.h"
#include "core/Color.h"
#include "core/Json.h"
#include "core/RenderSettings.h"
#include "core/TimeUnit.h"
#include "core/Vec3.h"
#include "engine/config/Config.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "text/TextSourceProvider.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace ZKVideoEngine::Core;

namespace {

const int kWidth = 1920;
const int kHeight = 1080;
const int kFrames = 50;
const double kFps = 25;

std::string description() {
    std::string text;
    const std::string words = "Animated text sweeps across the frame ";
    while (text.size() < 200) text += words;
    text.resize(200);
    std::string positions, rotations, opacity, starts;
    for (int f = 0; f < kFrames; ++f) {
        const std::string sep = f ? "," : "";
        positions += sep + "[" + std::to_string(f) + "," + std::to_string(-2 * f) + "]";
        rotations += sep + std::to_string(f * 3);
        opacity += sep + std::to_string(100 - f);
        starts += sep + std::to_string(2 * f);
    }
    return R"({"text_property":{"default":")" + text +
           R"(","size":56,"box_text":true,"editSize":[60,60,1800,960],"font_file":"DejaVuSans.ttf"},
        "fps":25,"duration":50,"animator":[{"position":{"value":[)" + positions + R"(]},
        "rotate":{"value":[)" + rotations + R"(]},"opacity":{"value":[)" + opacity + R"(]},
        "text_fill":{"color":{"value":["#FFC830"]}},
        "selector":[{"type":1,"start":{"value":[)" + starts + R"(]},"end":{"value":[100]}}]}]})";
}

// Made once for the whole run, on the benchmark thread.
struct Scene {
    GLContext* context = nullptr;
    Config* config = nullptr;
    RenderManager* renderer = nullptr;
    TextSourceProvider* text = nullptr;
    GLRenderDestination* target = nullptr;
    uint32_t picture = 0;

    Scene() {
        context = GLContextGet(kWidth, kHeight, nullptr);
        if (!context) return;
        GLContextMakeCurrent(context);
        RenderSettings::setDefaultFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        config = new Config(kWidth, kHeight, kFps, kFrames, "bench", 8);
        renderer = new RenderManager(config, false, 0u, -1);
        renderer->setBackgroundColor(Color(0, 0, 0, 1));
        rapidjson::Document doc;
        Json::parse(description(), doc);
        text = new TextSourceProvider(doc, renderer, true);
        new AVSource("text", renderer, text);
        RenderAVLayer* layer = new RenderAVLayer(renderer);
        renderer->addLayer(layer, false, LayerGroupNormal);
        layer->setSourceID("text", true);
        layer->setLayerDuration(TimeUnit(int64_t(kFrames), kFps));
        layer->setTransformAtTime(Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(1, 1, 1), 0);
        target = new GLRenderDestination(kWidth, kHeight, -1, true, -1);
        picture = zkbench::patternTexture(kWidth, kHeight, 7);
    }
    bool ok() const { return context != nullptr; }
};

Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

void drawFrame(Scene& s, int64_t frame) {
    TimeUnit t(frame % kFrames, kFps);
    s.renderer->setCurrentCompTime(t);
    s.renderer->draw(GLTexture(), t);
}

void drawCopy(Scene& s, FullScreenRenderPass& copy) {
    s.target->bindDestination();
    copy.draw(GLTexture(s.picture), TimeUnit());
}

void BM_BareCopy(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    FullScreenRenderPass copy(nullptr, false, 0, -1);
    copy.setJustCopy(true);
    drawCopy(s, copy);
    Driver::GL()->glFinish();
    for (auto _ : state) zkbench::finishedNanos([&] { drawCopy(s, copy); });
    copy.unprepare();
}

void BM_TextAnimationFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    FullScreenRenderPass copy(nullptr, false, 0, -1);
    copy.setJustCopy(true);
    // Two frames build the atlas, the programs and the pools.
    drawFrame(s, 0);
    drawFrame(s, 1);
    drawCopy(s, copy);
    Driver::GL()->glFinish();
    double drawNanos = 0, copyNanos = 0;
    int64_t frame = 2;
    for (auto _ : state) {
        state.PauseTiming();
        copyNanos += zkbench::finishedNanos([&] { drawCopy(s, copy); });
        state.ResumeTiming();
        drawNanos += zkbench::finishedNanos([&] { drawFrame(s, frame++); });
    }
    if (copyNanos > 0) state.counters["vs_copy"] = drawNanos / copyNanos;
    state.counters["glyphs"] = double(s.text->getLayoutData().size());
    state.counters["atlas_builds"] = s.text->atlasBuildCount();
    copy.unprepare();
}

BENCHMARK(BM_BareCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TextAnimationFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
