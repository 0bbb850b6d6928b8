// Decoding a 1280x720 H.264 clip with FFVideoReader against a plain
// libavcodec + libswscale loop over the same file, with the same decoder
// thread count, in the same run. The reader cases report "ratio": their frame
// rate over the baseline's (goal: within 5 % sequentially, 20 % for random
// access).

#include "core/TimeUnit.h"
#include "media/FFVideoReader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

using ZKVideoEngine::Core::ColorFormat;
using ZKVideoEngine::Core::FFVideoReader;
using ZKVideoEngine::Core::TimeUnit;

namespace {

// Only PlainDecoder uses this. The reader cases pass no thread count, so the ratios compare like
// with like only while this equals the count the reader itself decodes with.
const int kDecoderThreads = 4;
const int kRandomReads = 50;
// The ffmpeg command and the file name spell out the length, rate and size again, so a change here
// has to be made there too.
const double kClipSeconds = 4.0;
const double kClipFps = 30.0;

// Made once with the ffmpeg tool: 4 s at 30 fps, a key frame every second.
const std::string& clipPath() {
    // Runs once per process, and a clip left by an earlier run is used again. An edited ffmpeg
    // command therefore takes effect only once the old file is deleted or the name is changed.
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string p = std::string(dir != nullptr ? dir : "/tmp") + "/zk-bench-videodecode-720p.mp4";
        struct stat st;
        if (stat(p.c_str(), &st) != 0 || st.st_size == 0) {
            const std::string command =
                "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc2=s=1280x720:r=30:d=4 "
                "-c:v libx264 -preset veryfast -g 30 -pix_fmt yuv420p '" + p + "'";
            if (std::system(command.c_str()) != 0) std::abort();
        }
        return p;
    }();
    return path;
}

// The same random times for both random-access cases.
std::vector<double> randomTimes() {
    std::mt19937 generator(20240501);
    // Times stay below 3.9 s, so the latest frame asked for is number 116 of 0 to 119 and no read
    // falls on the very end of the stream.
    std::uniform_real_distribution<double> pick(0.0, kClipSeconds - 0.1);
    std::vector<double> times(kRandomReads);
    for (double& t : times) t = pick(generator);
    return times;
}

// Filled by the plain cases through reportFps and read by the reader cases. A value still 0, as
// when a filter leaves the baseline out, drops the ratio.
double gSequentialBaselineFps = 0;
double gRandomBaselineFps = 0;

// The baseline: open, decode with send/receive, convert every frame to RGBA.
struct PlainDecoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVFrame* rgba = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    int stream = -1;
    bool inputEnded = false;

    explicit PlainDecoder(const std::string& path) {
        avformat_open_input(&format, path.c_str(), nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        // Has to be set before avcodec_open2, which starts the decoder's threads.
        codec->thread_count = kDecoderThreads;
        avcodec_open2(codec, decoder, nullptr);
        scaler = sws_getContext(codec->width, codec->height, codec->pix_fmt, codec->width, codec->height,
                                AV_PIX_FMT_RGBA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
        rgba->width = codec->width;
        rgba->height = codec->height;
        rgba->format = AV_PIX_FMT_RGBA;
        // An alignment of 1 leaves the rows unpadded: 1280 pixels of 4 bytes give a line of 5120
        // bytes.
        av_frame_get_buffer(rgba, 1);
    }
    ~PlainDecoder() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_frame_free(&rgba);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
    // Leaves the next frame in display order in frame, or returns false at the end or on an error.
    // It asks for a frame before feeding a packet, because a packet may yield no frame at once and
    // several may be waiting; EAGAIN means the decoder wants more input.
    bool next() {
        while (true) {
            const int r = avcodec_receive_frame(codec, frame);
            if (r == 0) return true;
            if (r != AVERROR(EAGAIN) || inputEnded) return false;
            bool got = false;
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == stream) {
                    got = true;
                    break;
                }
                av_packet_unref(packet);
            }
            if (!got) inputEnded = true;
            // The null packet starts draining, which brings out the frames still held for
            // reordering or by the decoder threads. It is sent once, since inputEnded then stops
            // further feeding.
            avcodec_send_packet(codec, got ? packet : nullptr);
            av_packet_unref(packet);
        }
    }
    void convert() { sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, rgba->data, rgba->linesize); }
    // Back to the key frame before the time, then forward to the frame showing it.
    void seekAndDecode(double seconds) {
        const AVStream* s = format->streams[stream];
        // Seconds become stream ticks: with a time base of 1/15360, 2.5 s is 38400. From the key
        // frame at 2 s, frames 60 to 75 are then decoded.
        const int64_t target = static_cast<int64_t>(seconds / av_q2d(s->time_base));
        av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD);
        // Drops frames buffered from the old position and ends any draining. inputEnded must be
        // cleared along with it, or next() would give up at the first EAGAIN.
        avcodec_flush_buffers(codec);
        inputEnded = false;
        while (next()) {
            // Stops at the first frame that ends after the target. With 512 ticks a frame, the one
            // starting at 37888 ends exactly at 38400 and is passed over; the one starting at
            // 38400 is kept.
            if (frame->best_effort_timestamp + frame->pkt_duration > target) break;
        }
        // Frames passed on the way are decoded but not converted.
        convert();
    }
};

// Baselines pass 0 and a place to store their rate; reader cases pass that rate and null. For
// example, 114 fps against 120 gives a ratio of 0.95.
void reportFps(benchmark::State& state, int64_t frames, double seconds, double baselineFps, double* store) {
    const double fps = seconds > 0 ? frames / seconds : 0;
    state.counters["fps"] = fps;
    if (store != nullptr) *store = fps;
    if (baselineFps > 0) state.counters["ratio"] = fps / baselineFps;
}

void BM_PlainSequential(benchmark::State& state) {
    clipPath(); // made outside the timing
    int64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PlainDecoder plain(clipPath());
        while (plain.next()) {
            plain.convert();
            ++frames;
        }
        // Read while the decoder still exists, so opening the file counts towards the rate and
        // closing it does not. The reader case measures the same span.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportFps(state, frames, seconds, 0, &gSequentialBaselineFps);
}

void BM_ReaderSequential(benchmark::State& state) {
    int64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        FFVideoReader reader(clipPath(), ColorFormat::RGBA);
        while (reader.readNextFrame()) {
            // Requested for every frame to match the baseline's convert(); DoNotOptimize keeps the
            // result from being discarded as unused.
            benchmark::DoNotOptimize(reader.getColorConvertedFrame());
            ++frames;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportFps(state, frames, seconds, gSequentialBaselineFps, nullptr);
}

void BM_PlainRandomAccess(benchmark::State& state) {
    const std::vector<double> times = randomTimes();
    // Opened once, outside the measured span, so the rate covers only seeking, decoding and
    // converting.
    PlainDecoder plain(clipPath());
    int64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (double t : times) plain.seekAndDecode(t);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += kRandomReads;
    }
    reportFps(state, frames, seconds, 0, &gRandomBaselineFps);
}

void BM_ReaderRandomAccess(benchmark::State& state) {
    const std::vector<double> times = randomTimes();
    FFVideoReader reader(clipPath(), ColorFormat::RGBA);
    int64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (double t : times) {
            reader.readFrame(TimeUnit(t, kClipFps));
            benchmark::DoNotOptimize(reader.getColorConvertedFrame());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += kRandomReads;
    }
    reportFps(state, frames, seconds, gRandomBaselineFps, nullptr);
}

// Each baseline runs right before the case it is compared with.
BENCHMARK(BM_PlainSequential)->Unit(benchmark::kMillisecond)->UseRealTime();
// Cases run in the order registered, which is what puts the baseline's rate in its global in time.
// Real time is used because CPU time of the main thread would miss the work of the decoder
// threads.
BENCHMARK(BM_ReaderSequential)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRandomAccess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReaderRandomAccess)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
