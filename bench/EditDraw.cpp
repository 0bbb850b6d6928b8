// An edit drawn by the edit manager beside the same layers built as a
// template and drawn by the scene renderer, in the same run.
//
// The scene, 1280 x 720 at 30 fps: three 320 x 180 video tracks scaled 2 and
// two 256 x 256 picture tracks, in two groups; in the edit every track's
// position is keyframed over the two seconds, in the template the layers keep
// the transforms of frame 0 (its keyframed form is a packed data file, not a
// cost of the drawing). BM_TemplateDraw and BM_EditDraw alternate frame by
// frame, each timed up to glFinish, so both see the same load; "vs_template"
// in BM_EditDraw is the median frame time over the template's median
// (goal: at most 1.2).
//
// BM_TrackChurn adds 100 picture tracks to a group and deletes them again,
// 20 times, drawing a frame after each round (deleted tracks are freed at
// the next frame); "rss_growth_mib" is the resident memory after the last
// round less the memory after the first (goal: within 5 MiB).
#include "support/EditAgainstTemplate.h"
#include "support/Timing.h"
#include "core/TimeUnit.h"
#include "edit/ZKVEEditManager.h"
#include "edit/ZKVEMediaTrack.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVETrackGroup.h"
#include "edit/ZKVEVariant.h"
#include "edit/effects/ZKVEKeyFrameData.h"
#include "engine/config/Config.h"
#include "engine/gl/GLContext.h"
#include "engine/render/RenderContext.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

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
const int kFrames = 60;

struct Placement {
    const char* asset;
    float x, y, scale;
    int group;
};
const Placement kTracks[] = {
    {"clip.mp4", 340, 200, 2, 0}, {"clip.mp4", 940, 200, 2, 0}, {"clip.mp4", 640, 520, 2, 0},
    {"ball.png", 300, 560, 1, 1}, {"ball.png", 980, 560, 1, 1},
};

std::string folder() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/zk-bench-editdraw/";
}

bool makeMedia() {
    const std::string dir = folder();
    const std::string ff = "ffmpeg -hide_banner -loglevel error -nostdin -y ";
    const std::string script = "mkdir -p '" + dir + "assets' && cd '" + dir + "assets' && " + ff +
                               "-f lavfi -i testsrc=s=320x180:r=30:d=2 -c:v libx264 -preset veryfast -pix_fmt "
                               "yuv420p -g 30 clip.mp4 && " +
                               ff + "-f lavfi -i testsrc=s=256x256 -frames:v 1 ball.png";
    if (std::system(script.c_str()) != 0) return false;
    std::ofstream config(dir + "config.json");
    config << R"({"version": "2.3.0", "type": 1, "main": "main", "fps": 30, "assets": [)"
           << R"({"key": "clip", "type": 1, "name": "clip.mp4", "size": [320, 180]},)"
           << R"({"key": "ball", "type": 1, "name": "ball.png", "size": [256, 256]}],)"
           << R"("comps": [{"name": "main", "size": [1280, 720], "duration": 60, "layers": [)";
    for (size_t i = 0; i < sizeof(kTracks) / sizeof(kTracks[0]); ++i) {
        const Placement& p = kTracks[i];
        const bool clip = std::string(p.asset) == "clip.mp4";
        config << (i ? "," : "") << R"({"uuid": "l)" << i << R"(", "type": 1, "source": ")"
               << (clip ? "clip" : "ball") << R"(", "range": [0, 60], "transform": {"a": [)"
               << (clip ? "160, 90" : "128, 128") << R"(], "p": [)" << p.x << ", " << p.y << R"(], "s": [)"
               << p.scale << ", " << p.scale << "]}}";
    }
    config << "]}]}";
    return config.good();
}

long residentKiB() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Scene {
    GLContext* context = nullptr;
    Config* config = nullptr;
    RenderContext* renderer = nullptr;
    ZKVEEditManager* edit = nullptr;
    std::string error;

    Scene() {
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
        config = new Config(folder());
        renderer = new RenderContext(config, context, false, 0u, -1);
        if (!renderer->isValid()) {
            error = "the template did not load";
            return;
        }
        edit = new ZKVEEditManager(ZKVEOptions(kWidth, kHeight, 30), false, 0, -1);
        edit->setGLContext(context);
        edit->setDurationInFrame(kFrames);
        ZKVETrackGroup* groups[2] = {edit->addGroupAtIndex(-1), edit->addGroupAtIndex(-1)};
        for (const Placement& p : kTracks) {
            ZKVEMediaTrack* t = edit->createMediaTrack(
                ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, folder() + "assets/" + p.asset), 2.0, nullptr);
            if (!t) {
                error = std::string("no track for ") + p.asset;
                return;
            }
            t->setTrackScale(p.scale, p.scale);
            ZKVEVec2 from{p.x, p.y}, to{p.x + 40, p.y - 40};
            t->addKeyframeData(ZKVE_KEYFRAME_POSITION, 0, ZKVEVariant(from), ZKVE_INTERPOLATOR_LINEAR);
            t->addKeyframeData(ZKVE_KEYFRAME_POSITION, 2000, ZKVEVariant(to), ZKVE_INTERPOLATOR_LINEAR);
            groups[p.group]->addTrack(t, 0);
        }
        // One pass over both builds the programs and opens the decoders.
        for (int64_t f = 0; f < kFrames; ++f) {
            drawTemplate(f);
            drawEdit(f);
        }
    }
    bool ok() const { return error.empty(); }

    double drawTemplate(int64_t frame) {
        renderer->setCurrentCompTime(TimeUnit(frame % kFrames, 30.0));
        return zkbench::finishedNanos([&] { renderer->draw(GLTexture()); }) / 1e6;
    }
    double drawEdit(int64_t frame) {
        edit->setCurrentFrame(static_cast<long>(frame % kFrames));
        return zkbench::finishedNanos([&] { edit->draw(); }) / 1e6;
    }
};

Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

double gTemplateMedianMs = 0;

void BM_TemplateDraw(benchmark::State& state) { gTemplateMedianMs = zkbench::templateHalf(state, scene()); }

void BM_EditDraw(benchmark::State& state) { zkbench::editHalf(state, scene(), gTemplateMedianMs, "BM_TemplateDraw"); }

void BM_TrackChurn(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    ZKVEEditManager edit(ZKVEOptions(kWidth, kHeight, 30), false, 0, -1);
    edit.setGLContext(s.context);
    edit.setDurationInFrame(kFrames);
    ZKVETrackGroup* group = edit.addGroupAtIndex(-1);
    const ZKVEResource picture(ZKVE_RESOURCE_MEDIA_FILE, folder() + "assets/ball.png");
    long afterFirst = 0;
    long last = 0;
    for (auto _ : state) {
        for (int round = 0; round < 20; ++round) {
            std::vector<std::string> ids;
            for (int i = 0; i < 100; ++i) {
                ZKVEMediaTrack* t = edit.createMediaTrack(picture, 2.0, nullptr);
                if (!t) continue;
                t->setTrackPosition(static_cast<float>(10 * i), 360);
                group->addTrack(t, 0);
                ids.push_back(t->trackId());
            }
            edit.setCurrentFrame(round % kFrames);
            edit.draw();
            for (const std::string& id : ids) edit.deleteTrack(id);
            edit.draw();
            if (round == 0) afterFirst = residentKiB();
        }
        last = residentKiB();
    }
    state.counters["rss_growth_mib"] = static_cast<double>(last - afterFirst) / 1024.0;
    state.counters["rss_mib"] = static_cast<double>(last) / 1024.0;
}

BENCHMARK(BM_TemplateDraw)->Iterations(kFrames * 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditDraw)->Iterations(kFrames * 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackChurn)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

