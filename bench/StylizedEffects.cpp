// Stylised effects at 1920 x 1080 beside a bare full-screen textured copy of
// the same size in the same run: the skin beauty filter at its largest
// kernel (29 x 29 taps, every stage on, on a picture that is skin wherever
// it is tested) and the radial blur at its highest quality (zoom and
// rotation, amount 50 about the centre). Each reports its time over that of
// a bare copy timed alternately with it as "vs_copy".
#include "support/EffectBench.h"
#include "core/Json.h"
#include "effects/stylized/CCRadialBlur.h"
#include "effects/stylized/DirectionalBlurEffect.h"
#include "effects/stylized/FaceTouch.h"
#include "effects/stylized/Reflect.h"
#include "effects/stylized/SuperGlitch.h"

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

// A smear of 200 full-size pixels at 30 degrees; the pattern is partly
// transparent, so the premultiplied path is the one timed. Argument 1 draws
// whole frames, where the effect keeps its reference form.
void BM_DirectionalBlur200(benchmark::State& state) {
    if (!scene().ok()) return run(state, nullptr);
    scene().renderer->setWholeFrameDrawing(state.range(0) == 1);
    run(state, loaded(new DirectionalBlurEffect(scene().layer),
                      R"({"name":"ADBE Motion Blur","data":[30,200]})"));
    scene().renderer->setWholeFrameDrawing(false);
}

// The scan lines draw the plain picture at time 0: both types draw a later
// time.
struct GlitchLater : SuperGlitch {
    using SuperGlitch::SuperGlitch;
    void drawSelf(GLTexture texture, const TimeUnit&) override { SuperGlitch::drawSelf(texture, TimeUnit(int64_t(7), 25.0)); }
};

void BM_SuperGlitch(benchmark::State& state) {
    if (!scene().ok()) return run(state, nullptr);
    run(state, loaded(new GlitchLater(scene().layer),
                      R"({"name":"VE_Super_Glitch","data":[)" + std::to_string(state.range(0)) + ",1]}"));
}

// The floor at the picture's bottom edge, the reflection the picture's
// height, blurred twice (away from the floor, then along it) at amount 10.
// Argument 1 draws whole frames, where the effect keeps its reference form.
void BM_ReflectionTwoBlurs(benchmark::State& state) {
    if (!scene().ok()) return run(state, nullptr);
    scene().renderer->setWholeFrameDrawing(state.range(0) == 1);
    run(state, loaded(new Reflect(scene().layer),
                      R"({"name":"VIDEOCOPILOT VCReflect","data":[0,1080,0,100,0.5,0,1,1,1,1,100,2,10,0,0.5,1]})"));
    scene().renderer->setWholeFrameDrawing(false);
}

} // namespace

BENCHMARK(BM_SkinBeautyLargest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
// Type 1 zoom, type 5 rotation.
BENCHMARK(BM_RadialBlurHighestQuality)->Arg(1)->Arg(5)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_DirectionalBlur200)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
// Type 1 slices, type 2 scan lines.
BENCHMARK(BM_SuperGlitch)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ReflectionTwoBlurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
