// Encoding 300 frames of 1280x720 RGBA with FFMediaWriter at its preset
// (libx264 ultrafast, 0.25 x width x height x fps bit/s, a key frame every
// 30 frames, 4 reference frames, bicubic RGBA to yuv420p) against the ffmpeg
// command line encoding the same raw frames with the same settings, in the
// same run. BM_Writer reports "ratio": its frame rate over the command
// line's, the median of the iterations (goal: at least 0.9).

#include "support/Timing.h"
#include "media/FFMediaWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

using ZKVideoEngine::Core::FFMediaWriter;

namespace {

const int kWidth = 1280;
const int kHeight = 720;
const int kFps = 30;
const int kFrames = 300;
// Distinct pictures, repeated in order (the command line loops the file).
const int kPictures = 30;
const size_t kFrameBytes = static_cast<size_t>(kWidth) * kHeight * 4;

std::string scratch(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/zk-bench-mediawrite-" + name;
}

// Made once with the ffmpeg tool: kPictures moving test pictures as raw RGBA.
const std::vector<uint8_t>& pictures() {
    static const std::vector<uint8_t> bytes = [] {
        const std::string path = scratch("frames.rgba");
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || static_cast<size_t>(st.st_size) != kFrameBytes * kPictures) {
            const std::string command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=" +
                                        std::to_string(kWidth) + "x" + std::to_string(kHeight) + ":r=" +
                                        std::to_string(kFps) + " -frames:v " + std::to_string(kPictures) +
                                        " -f rawvideo -pix_fmt rgba '" + path + "'";
            if (std::system(command.c_str()) != 0) std::abort();
        }
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

// The command line with the writer's settings, on the same raw pictures.
std::string commandLine() {
    const int64_t bitRate = static_cast<int64_t>(kWidth * kHeight * kFps * 0.25f);
    return "ffmpeg -hide_banner -loglevel error -nostdin -y -f rawvideo -pix_fmt rgba -s " + std::to_string(kWidth) +
           "x" + std::to_string(kHeight) + " -r " + std::to_string(kFps) + " -stream_loop " +
           std::to_string(kFrames / kPictures - 1) + " -i '" + scratch("frames.rgba") +
           "' -c:v libx264 -preset ultrafast -b:v " + std::to_string(bitRate) + " -g " + std::to_string(kFps) +
           " -refs 4 -sws_flags bicubic -pix_fmt yuv420p -movflags +faststart '" + scratch("cli.mp4") + "'";
}

// Seconds for one run of the command line; negative when it failed.
double runCommandLine() {
    const auto start = zkbench::Clock::now();
    if (std::system(commandLine().c_str()) != 0) return -1;
    return zkbench::millisSince(start) / 1000.0;
}

// Seconds for the writer to encode and close the same frames; negative on failure.
double runWriter(const std::vector<uint8_t>& bytes) {
    const auto start = zkbench::Clock::now();
    FFMediaWriter writer(scratch("writer.mp4"));
    int error = 0;
    if (!writer.addVideoInput(kWidth, kHeight, kFps, &error) || !writer.start()) return -1;
    for (int i = 0; i < kFrames; ++i) {
        int got = 0;
        if (writer.writeVideoFrameData(bytes.data() + kFrameBytes * (i % kPictures), i, 0, &got) < 0) return -1;
    }
    if (writer.close()) return -1;
    return zkbench::millisSince(start) / 1000.0;
}

// The machine is shared and its load moves within seconds: each iteration
// runs the command line and then the writer, so both see the same load, and
// the figures are the medians over the iterations. The benchmark's own time
// is the writer's.
void BM_Writer(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = pictures();
    // As quiet as the command line's -loglevel error.
    av_log_set_level(AV_LOG_ERROR);
    std::vector<double> writerFps, commandFps, ratios;
    for (auto _ : state) {
        const double command = runCommandLine();
        const double writer = runWriter(bytes);
        if (command <= 0 || writer <= 0) {
            state.SkipWithError("an encode failed");
            return;
        }
        state.SetIterationTime(writer);
        writerFps.push_back(kFrames / writer);
        commandFps.push_back(kFrames / command);
        ratios.push_back(command / writer);
    }
    state.counters["fps"] = zkbench::percentile(writerFps, 0.5);
    state.counters["cli_fps"] = zkbench::percentile(commandFps, 0.5);
    state.counters["ratio"] = zkbench::percentile(ratios, 0.5);
}

} // namespace

BENCHMARK(BM_Writer)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();
