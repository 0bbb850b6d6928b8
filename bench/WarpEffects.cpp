// The corner pin and the Bezier warp of a 1920 x 1080 layer beside a bare
// full-screen textured copy of the same size in the same run. Each reports
// its time over that of a bare copy timed alternately with it, iteration by
// iteration, as "vs_copy" (goal: each at most 2). Both shapes stay inside
// the layer, so the layer keeps its size from frame to frame.
#include "support/EffectBench.h"
#include "core/Json.h"
#include "effects/basic/BezierWarpEffect.h"
#include "effects/basic/CornerPinEffect.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace ZKVideoEngine::Core;

namespace {

RenderEffect* loaded(RenderEffect* effect, const std::string& record) {
    rapidjson::Document doc;
    Json::parse(record, doc);
    effect->loadFromJson(doc, nullptr);
    return effect;
}

void BM_CornerPin(benchmark::State& state) {
    if (!zkbench::scene().ok()) return zkbench::run(state, nullptr);
    // A perspective quad spanning the layer: its bounds are the layer's own.
    zkbench::run(state, loaded(new CornerPinEffect(zkbench::scene().layer), R"({"data":[300,0,1620,0,0,1080,1920,1080]})"));
}

void BM_BezierWarp(benchmark::State& state) {
    if (!zkbench::scene().ok()) return zkbench::run(state, nullptr);
    // Edges bowed inward, so the patch stays inside the layer.
    zkbench::run(state, loaded(new BezierWarpEffect(zkbench::scene().layer),
                               R"({"data":{"corner":[0,0,640,200,1280,200,1920,0,1720,360,1720,720,1920,1080,)"
                               R"(1280,880,640,880,0,1080,200,720,200,360]}})"));
}

} // namespace

BENCHMARK(BM_CornerPin)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BezierWarp)->Unit(benchmark::kMillisecond)->UseRealTime();
