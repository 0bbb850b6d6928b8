// Image effects at 1920 x 1080 beside a bare full-screen textured copy of
// the same size in the same run: the Gaussian blur at its largest radius
// (62 taps a side), the chroma key with its defaults and the bilateral blur
// at its largest window. Each reports its time over that of a bare copy
// timed alternately with it, iteration by iteration, as "vs_copy" (goals:
// blur at most 6, chroma key at most 3, bilateral blur at most 12).
#include "support/EffectBench.h"
#include "effects/basic/BilateralBlurEffect.h"
#include "effects/basic/ChromaKeyEffect.h"
#include "effects/basic/GaussianBlurEffect.h"
#include "effects/basic/GaussianKernel.h"

#include <benchmark/benchmark.h>

using namespace ZKVideoEngine::Core;

namespace {

using zkbench::run;
using zkbench::scene;

void BM_GaussianBlurLargest(benchmark::State& state) {
    if (!scene().ok()) return run(state, nullptr);
    auto* blur = new GaussianBlurEffect(scene().layer);
    blur->setBlurScale(GaussianKernel::kMaxSigma);
    run(state, blur);
}

void BM_ChromaKey(benchmark::State& state) {
    if (!scene().ok()) return run(state, nullptr);
    run(state, new ChromaKeyEffect(scene().layer));
}

void BM_BilateralBlurLargest(benchmark::State& state) {
    if (!scene().ok()) return run(state, nullptr);
    auto* blur = new BilateralBlurEffect(scene().layer);
    blur->setBlurScale(BilateralBlurEffect::kMaxWindow);
    run(state, blur);
}

} // namespace

BENCHMARK(BM_GaussianBlurLargest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChromaKey)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BilateralBlurLargest)->Unit(benchmark::kMillisecond)->UseRealTime();
