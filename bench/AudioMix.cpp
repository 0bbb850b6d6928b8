// Mixing 8 tracks of different rates and formats (two at speed 1.5 with the
// pitch kept) for 60 s of output with AudioTrackManager, pulled as fast as
// it goes, beside decoding the samples the mix uses from the same files
// with AudioFFmpegReader alone, in the same iteration. Reports the mix as a
// multiple of real time and its cost over decoding alone, in wall time and
// in process CPU time (the mix decodes on its read-ahead thread while the
// caller mixes). Goal: at least 200x real time, at most 2x decoding alone.

#include "audio/AudioFFmpegReader.h"
#include "audio/AudioTrackManager.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace ZKVideoEngine::Audio;

namespace {

const double kOutputSeconds = 60.0;
const int kBlock = 1024;
const double kRate = 44100.0;

struct TrackFile {
    const char* name;
    const char* encode;  // ffmpeg output options
    float speed;
    std::string path;
};

std::vector<TrackFile>& trackFiles() {
    static std::vector<TrackFile> files = [] {
        std::vector<TrackFile> list = {
            {"a.wav", "-ar 44100 -ac 2 -c:a pcm_s16le", 1.f, ""},
            {"b.m4a", "-ar 48000 -ac 2 -c:a aac -b:a 128k", 1.f, ""},
            {"c.mp3", "-ar 22050 -ac 1 -c:a libmp3lame -b:a 64k", 1.f, ""},
            {"d.flac", "-ar 32000 -ac 1 -c:a flac", 1.f, ""},
            {"e.mp3", "-ar 48000 -ac 2 -c:a libmp3lame -b:a 128k", 1.f, ""},
            {"f.wav", "-ar 16000 -ac 1 -c:a pcm_s16le", 1.f, ""},
            {"g.aac", "-ar 44100 -ac 2 -c:a aac -b:a 128k -f adts", 1.5f, ""},
            {"h.flac", "-ar 24000 -ac 2 -c:a flac", 1.5f, ""},
        };
        const char* dir = std::getenv("TMPDIR");
        const std::string folder = std::string(dir != nullptr ? dir : "/tmp") + "/zk-bench-audiomix-";
        for (TrackFile& f : list) {
            f.path = folder + f.name;
            struct stat st;
            if (stat(f.path.c_str(), &st) == 0 && st.st_size > 0) continue;
            // 95 s covers 60 s of output at speed 1.5.
            const std::string command =
                "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                "'sine=frequency=440:sample_rate=48000:duration=95' " + std::string(f.encode) + " '" + f.path + "'";
            if (std::system(command.c_str()) != 0) std::abort();
        }
        return list;
    }();
    return files;
}

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The samples the mix reads from each file, decoded in chunks as the read-ahead does.
void decodeAlone() {
    std::vector<float> left(2048), right(2048);
    float* dest[2] = {left.data(), right.data()};
    for (const TrackFile& f : trackFiles()) {
        AudioFFmpegReader reader(f.path.c_str());
        const int64_t wanted = int64_t(kOutputSeconds * f.speed * reader.sampleRate);
        for (int64_t at = 0; at < wanted; at += 2048) reader.read(dest, 2, at, 2048);
        benchmark::DoNotOptimize(left.data());
    }
}

void BM_DecodeAlone(benchmark::State& state) {
    trackFiles();
    for (auto _ : state) decodeAlone();
    state.counters["x_realtime"] = benchmark::Counter(kOutputSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DecodeAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

AudioTrackManager* newMix() {
    auto* manager = new AudioTrackManager();
    manager->prepareToPlay(kBlock, kRate);
    // Pulled as an export pulls: late read-ahead is waited for, nothing is skipped.
    manager->setMaxBlockWait(1.0);
    for (const TrackFile& f : trackFiles()) {
        AudioTrackInfo info;
        info.path = f.path;
        info.speed = f.speed;
        info.outPoint = float(kOutputSeconds);
        info.volume = 0.125f;
        manager->addTrack(info);
    }
    manager->start();
    return manager;
}

// The process CPU time of pulling `blocks` blocks, one every `period`
// seconds (0: as fast as it goes).
double pullCpu(AudioTrackManager& manager, int blocks, double period) {
    AudioBuffer<float> buffer(2, kBlock);
    const double cpu = cpuSeconds();
    auto next = Clock::now();
    for (int b = 0; b < blocks; ++b) {
        manager.getNextAudioBlock(AudioSourceChannelInfo(buffer));
        if (period > 0) {
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
            std::this_thread::sleep_until(next);
        }
    }
    benchmark::DoNotOptimize(buffer.getReadPointer(0));
    return cpuSeconds() - cpu;
}

// Live playback: 3 s of the same mix pulled a block every 23.2 ms, as an
// audio stream pulls, beside the same 3 s pulled as fast as it goes, each
// from a new manager. `paced_cpu_vs_fast` is the paced pull's process CPU
// time over the fast pull's: waking or spinning threads between paced
// blocks shows as a ratio well above 1.
void BM_Mix8TracksLivePace(benchmark::State& state) {
    trackFiles();
    const int blocks = int(3.0 * kRate / kBlock);
    double paced = 0, fast = 0;
    for (auto _ : state) {
        AudioTrackManager* manager = newMix();
        paced += pullCpu(*manager, blocks, kBlock / kRate);
        delete manager;
        manager = newMix();
        fast += pullCpu(*manager, blocks, 0);
        delete manager;
    }
    state.counters["paced_cpu_vs_fast"] = paced / fast;
    state.counters["paced_cpu_per_block_us"] = paced * 1e6 / (double(state.iterations()) * blocks);
}
BENCHMARK(BM_Mix8TracksLivePace)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_Mix8Tracks(benchmark::State& state) {
    trackFiles();
    double mixWall = 0, mixCpu = 0, decodeWall = 0, decodeCpu = 0;
    int64_t silentBlocks = 0;
    AudioBuffer<float> buffer(2, kBlock);
    for (auto _ : state) {
        state.PauseTiming();
        AudioTrackManager* manager = newMix();
        state.ResumeTiming();

        const auto wall = Clock::now();
        const double cpu = cpuSeconds();
        const int blocks = int(kOutputSeconds * kRate / kBlock);
        for (int b = 0; b < blocks; ++b) {
            manager->getNextAudioBlock(AudioSourceChannelInfo(buffer));
            // Every track sounds from the start: a block of silence is a late read-ahead.
            const float* left = buffer.getReadPointer(0);
            silentBlocks += std::all_of(left, left + kBlock, [](float x) { return x == 0.f; }) ? 1 : 0;
        }
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        mixWall += secondsSince(wall);
        mixCpu += cpuSeconds() - cpu;

        state.PauseTiming();
        delete manager;
        const auto decodeStart = Clock::now();
        const double decodeCpuStart = cpuSeconds();
        decodeAlone();
        decodeWall += secondsSince(decodeStart);
        decodeCpu += cpuSeconds() - decodeCpuStart;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["x_realtime"] = kOutputSeconds * n / mixWall;
    state.counters["decode_x_realtime"] = kOutputSeconds * n / decodeWall;
    state.counters["wall_vs_decode"] = mixWall / decodeWall;
    state.counters["cpu_vs_decode"] = mixCpu / decodeCpu;
    state.counters["silent_blocks"] = double(silentBlocks);
}
BENCHMARK(BM_Mix8Tracks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
