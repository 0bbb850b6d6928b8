// Stylised effects at 1920 x 1080 beside a bare full-screen textured copy of
// the same size in the same run: the skin beauty filter at its largest
// kernel (29 x 29 taps, every stage on, on a picture that is skin wherever
// it is tested) and the radial blur at its highest quality (zoom and
// rotation, amount 50 about the centre). Each reports its time over that of
// a bare copy timed alternately with it as "vs_copy".
#include "support/EffectBench.h"
#include "core/Json.h"
#include "effects/stylized/CCRadialBlur.h"
#include "effects/stylized/FaceTouch.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace ZKVideoEngine::Core;

namespace {

using zkbench::run;
using zkbench::scene;

RenderEffect* loaded(RenderEffect* effect, const std::string& record) {
    rapidjson::Document doc;
    if (Json::parse(record, doc)) effect->loadFromJson(doc, scene().config);
    return effect;
}

void BM_SkinBeautyLargest(benchmark::State& state) {
    if (!scene().ok()) return run(state, nullptr);
    auto* beauty = new FaceTouch(scene().layer);
    beauty->setBlurAmount(FaceTouch::kMaxBlurAmount);
    beauty->setWhiten(30);
    beauty->setRedden(40);
    beauty->setPinking(40);
    // Every pixel passes the skin test, so every pixel takes the kernel.
    beauty->setSkinColorRange(100);
    run(state, beauty);
}

void BM_RadialBlurHighestQuality(benchmark::State& state) {
    if (!scene().ok()) return run(state, nullptr);
    const std::string type = std::to_string(state.range(0));
    run(state, loaded(new CCRadialBlur(scene().layer),
                      R"({"name":"CC Radial Blur","data":[{"param_index":1,"type":5,"frames":1,"value":)" + type +
                          R"(},{"param_index":2,"type":5,"frames":1,"value":50},
                          {"param_index":3,"type":5,"frames":1,"value":100},
                          {"param_index":4,"type":3,"frames":1,"value":[960,540]}]})"));
}

} // namespace

BENCHMARK(BM_SkinBeautyLargest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// Type 1 zoom, type 5 rotation.
BENCHMARK(BM_RadialBlurHighestQuality)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
