// The in-library export beside its two halves done apart, in the same run.
//
// The edit, 1280 x 720 at 30 fps, 10 s: two 640 x 360 video tracks (one of
// them under a tinting filter), a text track (DejaVu Sans, 72 px, white with a
// black stroke) and a 10 s stereo tone as an audio track.
//
// BM_DrawAndRead draws the 300 frames and reads each back, as the export
// does, without encoding. BM_FfmpegEncode has the ffmpeg command line encode
// the same frames, read back once beforehand into a raw file, with the
// export's settings (libx264 ultrafast, a key frame a second, 4 references,
// width × height × fps × 0.25 bit/s, yuv420p by bicubic conversion, the tone
// as 128 kbit/s AAC, fast start). BM_Export runs exportVideo. Each round is
// one whole pass; "fps" is frames per second of wall time and
// "vs_draw_plus_encode" the export's median over the sum of the two medians
// (goal: at most 1.1).
#include "support/Timing.h"
#include "edit/ZKVEAudioTrack.h"
#include "edit/ZKVEEditManager.h"
#include "edit/ZKVEMediaTrack.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVETextTrack.h"
#include "edit/ZKVETrackGroup.h"
#include "edit/effects/ZKVETrackEffect.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/OpenGLSuite.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;
using namespace ZKEdit;

namespace {

const int kWidth = 1280;
const int kHeight = 720;
const int kFps = 30;
const int kFrames = 300;
const int kRounds = 2;

std::string folder() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/zk-bench-editexport/";
}

bool makeMedia() {
    const std::string dir = folder();
    const std::string ff = "ffmpeg -hide_banner -loglevel error -nostdin -y ";
    const std::string script =
        "mkdir -p '" + dir + "filter' && cd '" + dir + "' && " + ff +
        "-f lavfi -i testsrc=s=640x360:r=30:d=10 -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 30 a.mp4 && " +
        ff + "-f lavfi -i testsrc2=s=640x360:r=30:d=10 -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 30 b.mp4 && " +
        ff + "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=10 -ac 2 tone.wav";
    if (std::system(script.c_str()) != 0) return false;
    // A filter of one solid colour layered over the track's picture.
    std::ofstream config(dir + "filter/config.json");
    config << R"({"type":1,"mod_type":2,"version":"2.1.0","main":"main","fps":30,"duration":300,"size":[16,16],)"
           << R"("assets":[{"key":"bench_tint","type":4,"name":"#FF2040C0","size":[16,16]}],)"
           << R"("comps":[{"name":"main","size":[16,16],"duration":300,"bg":"#00000000","layers":[)"
           << R"({"uuid":"tint","type":1,"source":"bench_tint","range":[0,300]}]}]})";
    return config.good();
}

struct Scene {
    GLContext* context = nullptr;
    ZKVEEditManager* edit = nullptr;
    std::vector<uint8_t> pixels;
    std::string error;

    Scene() : pixels(static_cast<size_t>(kWidth) * kHeight * 4) {
        if (!makeMedia()) {
            error = "the media could not be made with ffmpeg";
            return;
        }
        context = GLContextGet(kWidth, kHeight, nullptr);
        if (!context) {
            error = "no GL context";
            return;
        }
        GLContextMakeCurrent(context);
        edit = new ZKVEEditManager(ZKVEOptions(kWidth, kHeight, kFps), false, 0, -1);
        edit->setGLContext(context);
        edit->setDurationInFrame(kFrames);
        ZKVETrackGroup* group = edit->addGroupAtIndex(-1);
        const char* clips[] = {"a.mp4", "b.mp4"};
        for (int i = 0; i < 2; ++i) {
            ZKVEMediaTrack* t =
                edit->createMediaTrack(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, folder() + clips[i]), 10.0, nullptr);
            if (!t) {
                error = std::string("no track for ") + clips[i];
                return;
            }
            t->setTrackPosition(i == 0 ? 400.f : 880.f, i == 0 ? 260.f : 460.f);
            group->addTrack(t, 0);
            if (i == 1) {
                ZKVEFilterEffect* f =
                    t->addFilter(ZKVEResource(ZKVE_RESOURCE_FILTER, folder() + "filter"), 10.0, -1, nullptr);
                if (!f) {
                    error = "no filter";
                    return;
                }
                f->setAlpha(0.3f);
            }
        }
        ZKVETextTrack* text = edit->createTextTrack(10.0, nullptr);
        if (!text) {
            error = "no text track";
            return;
        }
        text->setFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        text->setFontSize(72);
        text->setContent("Exported in the library");
        text->setFillColor(ZKVEColor{1, 1, 1, 1});
        text->setStrokeColor(ZKVEColor{0, 0, 0, 1});
        text->setStrokeWidth(4);
        text->setTrackPosition(640, 620);
        group->addTrack(text, 0);
        ZKVEAudioTrack* sound =
            edit->createAudioTrack(ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, folder() + "tone.wav"), 10.0, nullptr);
        if (!sound) {
            error = "no audio track";
            return;
        }
        group->addTrack(sound, 0);
        // One untimed pass builds the programs, opens the decoders and keeps
        // the frames for the command line.
        FILE* raw = std::fopen((folder() + "frames.rgba").c_str(), "wb");
        if (!raw) {
            error = "the raw frames cannot be written";
            return;
        }
        for (int f = 0; f < kFrames; ++f) {
            drawAndRead(f);
            std::fwrite(pixels.data(), 1, pixels.size(), raw);
        }
        std::fclose(raw);
    }
    bool ok() const { return error.empty(); }

    void drawAndRead(int frame) {
        edit->setCurrentFrame(frame);
        edit->draw();
        edit->beginReadContent();
        OpenGLSuite* gl = Driver::GL();
        gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
        gl->glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        edit->endReadContent();
    }
};

Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

double gDrawMs = 0;
double gEncodeMs = 0;

// Runs `pass` once per round and reports its median as the benchmark's time.
template <typename Pass>
double rounds(benchmark::State& state, Pass&& pass) {
    std::vector<double> times;
    for (auto _ : state) {
        const zkbench::Clock::time_point start = zkbench::Clock::now();
        if (!pass()) {
            state.SkipWithError("the pass failed");
            return 0;
        }
        const double ms = zkbench::millisSince(start);
        times.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    const double median = zkbench::percentile(times, 0.5);
    state.counters["fps"] = median > 0 ? kFrames / (median / 1000.0) : 0;
    return median;
}

void BM_DrawAndRead(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    gDrawMs = rounds(state, [&] {
        for (int f = 0; f < kFrames; ++f) s.drawAndRead(f);
        return true;
    });
}

void BM_FfmpegEncode(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const std::string dir = folder();
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f rawvideo -pix_fmt rgba -s " + std::to_string(kWidth) +
        "x" + std::to_string(kHeight) + " -r " + std::to_string(kFps) + " -i '" + dir + "frames.rgba' -i '" + dir +
        "tone.wav' -map 0:v -map 1:a -c:v libx264 -preset ultrafast -g " + std::to_string(kFps) +
        " -refs 4 -b:v " + std::to_string(static_cast<long>(kWidth * kHeight * kFps * 0.25)) +
        " -pix_fmt yuv420p -sws_flags bicubic -c:a aac -b:a 128k -ar 44100 -ac 2 -t 10 -movflags +faststart '" + dir +
        "ffmpeg.mp4'";
    gEncodeMs = rounds(state, [&] { return std::system(command.c_str()) == 0; });
}

void BM_Export(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const std::string path = folder() + "export.mp4";
    const double median = rounds(state, [&] { return s.edit->exportVideo(path, 0.25f); });
    if (gDrawMs > 0 && gEncodeMs > 0) state.counters["vs_draw_plus_encode"] = median / (gDrawMs + gEncodeMs);
}

BENCHMARK(BM_DrawAndRead)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FfmpegEncode)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
