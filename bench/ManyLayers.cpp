// A 256 x 256 composition of N small solid layers (N = 20 and 2,000), made
// anew for every iteration. BM_ManyLayers times its first frame, in which
// the layers' GL programs are built, against its second, steady frame drawn
// right after it: "first_vs_steady" is their ratio (goal: close to 1, the
// builds must not grow with the layer count), "programs" the programs the
// context holds after the first frame, "rss_growth_MiB" the process's
// resident memory growth over the first frame.
#include "support/Timing.h"
#include "core/Color.h"
#include "core/TimeUnit.h"
#include "core/Vec3.h"
#include "engine/config/Config.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLProgramCache.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

using namespace ZKVideoEngine::Core;

namespace {

const int kSide = 256;
const double kFps = 25;

GLContext* context() {
    static GLContext* c = [] {
        GLContext* made = GLContextGet(kSide, kSide, nullptr);
        if (made) GLContextMakeCurrent(made);
        return made;
    }();
    return c;
}

double residentMiB() {
    long pages = 0, resident = 0;
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    fclose(f);
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void BM_ManyLayers(benchmark::State& state) {
    if (!context()) {
        state.SkipWithError("no GL context");
        return;
    }
    const int layers = static_cast<int>(state.range(0));
    double first = 0, steady = 0, growth = 0;
    size_t programs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Config config(kSide, kSide, kFps, 20, "many", 8);
        RenderManager* renderer = new RenderManager(&config, false, 0u, -1);
        renderer->setBackgroundColor(Color(0, 0, 0, 0));
        new AVSource("solid", renderer, Color(1, 0, 0, 1), 4, 4);
        for (int i = 0; i < layers; ++i) {
            RenderAVLayer* layer = new RenderAVLayer(renderer);
            renderer->addLayer(layer, false, LayerGroupNormal);
            layer->setSourceID("solid", true);
            layer->setLayerDuration(TimeUnit(int64_t(20), kFps));
            layer->setTransformAtTime(Vec3(0, 0, 0), Vec3(static_cast<float>((i * 4) % kSide),
                                                          static_cast<float>((i * 4 / kSide * 4) % kSide), 0),
                                      Vec3(0, 0, 0), Vec3(1, 1, 1), 0);
        }
        const double before = residentMiB();
        state.ResumeTiming();
        first += zkbench::finishedNanos([&] {
            renderer->setCurrentCompTime(TimeUnit(int64_t(0), kFps));
            renderer->draw(GLTexture(), TimeUnit(int64_t(0), kFps));
        });
        state.PauseTiming();
        growth += residentMiB() - before;
        programs = GLProgramCache::programCount(context()->context);
        steady += zkbench::finishedNanos([&] {
            renderer->setCurrentCompTime(TimeUnit(int64_t(1), kFps));
            renderer->draw(GLTexture(), TimeUnit(int64_t(1), kFps));
        });
        delete renderer;
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && steady > 0) {
        state.counters["first_ms"] = first / n / 1e6;
        state.counters["steady_ms"] = steady / n / 1e6;
        state.counters["first_vs_steady"] = first / steady;
        state.counters["rss_growth_MiB"] = growth / n;
        state.counters["programs"] = static_cast<double>(programs);
    }
}

BENCHMARK(BM_ManyLayers)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
