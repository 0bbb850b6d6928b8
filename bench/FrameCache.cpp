// Playback of a 1920x1080 H.264 clip at its frame rate through the frame
// cache (three loaders), frame after frame as the preview loop calls it: the
// current frame is published, the frame's pixels are looked up, then the
// next frame is published as the renderer does after drawing. Beside it, the
// same playback without the cache: the GL thread decodes every frame itself
// with the source's own video provider, as a source does when the cache is off.
//
// Counters: "found" (fraction of frames the cache already held), the
// GL-thread wait per frame ("wait_med_ms", "wait_p99_ms"), "wait_vs_uncached"
// (the cached median wait over the uncached one), the last frame that was
// not found ("last_miss"), and the peak cache bytes against the budget
// ("peak_MiB", "budget_MiB", "peak_vs_budget").
// Goals: found at least 0.95, peak_vs_budget at most 1.

#include "support/Timing.h"
#include "core/TimeUnit.h"
#include "media/SourceManager.h"
#include "media/VideoSourceProvider.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using ZKVideoEngine::Core::SourceManager;
using ZKVideoEngine::Core::TimeUnit;
using ZKVideoEngine::Core::VideoSourceProvider;
using ZKVideoEngine::Core::ZKPixelData;

namespace {

const double kClipFps = 30.0;
const int kClipFrames = 105; // 3.5 s
using zkbench::Clock;

// Made once with the ffmpeg tool: 3.5 s at 30 fps, a key frame every second.
const std::string& clipPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string p = std::string(dir != nullptr ? dir : "/tmp") + "/zk-bench-framecache-1080p.mp4";
        struct stat st;
        if (stat(p.c_str(), &st) != 0 || st.st_size == 0) {
            const std::string command =
                "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=1920x1080:r=30:d=3.5 "
                "-c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p '" + p + "'";
            if (std::system(command.c_str()) != 0) std::abort();
        }
        return p;
    }();
    return path;
}

double gUncachedMedianMs = 0;

void BM_UncachedPlayback(benchmark::State& state) {
    const std::string& path = clipPath();
    std::vector<double> waits;
    for (auto _ : state) {
        VideoSourceProvider provider(path, nullptr);
        if (!provider.isValid()) {
            state.SkipWithError("clip does not open");
            return;
        }
        const Clock::time_point start = Clock::now();
        for (int f = 0; f < kClipFrames; ++f) {
            const Clock::time_point t0 = Clock::now();
            provider.readFrame(nullptr, TimeUnit(static_cast<int64_t>(f), kClipFps));
            unsigned char* pixels = provider.getCurrentFrameData();
            waits.push_back(zkbench::millisSince(t0));
            benchmark::DoNotOptimize(pixels);
            std::free(pixels);
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>((f + 1) / kClipFps)));
        }
    }
    gUncachedMedianMs = zkbench::percentile(waits, 0.5);
    state.counters["wait_med_ms"] = gUncachedMedianMs;
    state.counters["wait_p99_ms"] = zkbench::percentile(waits, 0.99);
}

void BM_CachedPlayback(benchmark::State& state) {
    const std::string& path = clipPath();
    const int64_t budget = state.range(0) * 1048576;
    std::vector<double> waits;
    int64_t found = 0, frames = 0, peak = 0, budgetBytes = 0, lastMiss = -1;
    for (auto _ : state) {
        SourceManager cache(budget);
        budgetBytes = cache.budget();
        SourceManager::SourceInfo info;
        info.key = "clip";
        info.mainFile = path;
        if (cache.addSource(info) == nullptr) {
            state.SkipWithError("clip does not register");
            return;
        }
        cache.setSourceTimeGenerator([](const TimeUnit& t, ZKVideoEngine::Core::SourceTimes& times) {
            times["clip"].push_back(t.frame(false) / kClipFps);
        });
        cache.setFrameIndex(0);
        const Clock::time_point start = Clock::now();
        for (int f = 0; f < kClipFrames; ++f) {
            cache.setFrameIndex(f);
            const int64_t decodesBefore = cache.synchronousDecodeCount();
            const Clock::time_point t0 = Clock::now();
            std::shared_ptr<ZKPixelData> pixels = cache.getDataFromManager("clip", f / kClipFps);
            waits.push_back(zkbench::millisSince(t0));
            benchmark::DoNotOptimize(pixels);
            if (pixels != nullptr && cache.synchronousDecodeCount() == decodesBefore) {
                ++found;
            } else {
                lastMiss = f;
            }
            ++frames;
            pixels.reset();
            if (f + 1 < kClipFrames) cache.setFrameIndex(f + 1);
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>((f + 1) / kClipFps)));
        }
        peak = std::max(peak, cache.peakUsedBytes());
    }
    const double median = zkbench::percentile(waits, 0.5);
    state.counters["found"] = frames > 0 ? static_cast<double>(found) / frames : 0;
    state.counters["wait_med_ms"] = median;
    state.counters["wait_p99_ms"] = zkbench::percentile(waits, 0.99);
    state.counters["wait_vs_uncached"] = gUncachedMedianMs > 0 ? median / gUncachedMedianMs : 0;
    state.counters["last_miss"] = static_cast<double>(lastMiss);
    state.counters["peak_MiB"] = peak / 1048576.0;
    state.counters["budget_MiB"] = budgetBytes / 1048576.0;
    state.counters["peak_vs_budget"] = budgetBytes > 0 ? static_cast<double>(peak) / budgetBytes : 0;
}

} // namespace

BENCHMARK(BM_UncachedPlayback)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CachedPlayback)->Arg(50)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
