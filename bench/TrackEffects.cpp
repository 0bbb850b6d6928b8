// A media track with a chroma key, a filter, a video effect and an
// animation, drawn by the edit manager, beside the same effects on a layer of
// a template drawn by the scene renderer, in the same run.
//
// The scene, 1280 x 720 at 30 fps: a 1280 x 720 picture (green with a red
// block) keyed by the chroma key, under a filter package of one white solid
// at half opacity, then a video effect package that shows that picture at
// half opacity over a blue solid, then an animation package that shows the
// result at half opacity over a red solid; in the template the layer carries
// the same engine chroma key, the white solid lies over it at half opacity,
// the two are precomposed and shown at half opacity over a blue solid, and
// that is precomposed once more at half opacity over red. BM_TemplateEffects and
// BM_TrackEffects alternate frame by frame, each timed up to glFinish, so
// both see the same load; "vs_template" in BM_TrackEffects is the median
// frame time over the template's median (goal: at most 1.2).
#include "support/EditAgainstTemplate.h"
#include "support/Timing.h"
#include "core/TimeUnit.h"
#include "edit/ZKVEEditManager.h"
#include "edit/ZKVEMediaTrack.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVETrackGroup.h"
#include "effects/basic/ChromaKeyEffect.h"
#include "engine/config/Config.h"
#include "engine/gl/GLContext.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderContext.h"

#include <benchmark/benchmark.h>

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

std::string folder() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/zk-bench-trackeffects/";
}

bool makeScene() {
    const std::string dir = folder();
    const std::string ff = "ffmpeg -hide_banner -loglevel error -nostdin -y ";
    const std::string script =
        "mkdir -p '" + dir + "template/assets' '" + dir + "filter' '" + dir + "video/assets' '" + dir +
        "anim/assets' && cd '" + dir +
        "template/assets' && " + ff +
        "-f lavfi -i \"color=c=0x00FF00:s=1280x720,drawbox=x=400:y=200:w=480:h=320:color=0xFF0000:t=fill\" "
        "-frames:v 1 picture.png && cp picture.png '" + dir + "video/assets/' && cp picture.png '" + dir +
        "anim/assets/'";
    if (std::system(script.c_str()) != 0) return false;
    std::ofstream config(dir + "template/config.json");
    config << R"({"version": "2.3.0", "type": 1, "main": "main", "fps": 30, "assets": [)"
           << R"({"key": "picture", "type": 1, "name": "picture.png", "size": [1280, 720]},)"
           << R"({"key": "white", "type": 4, "name": "#FFFFFFFF", "size": [1280, 720]},)"
           << R"({"key": "blue", "type": 4, "name": "#FF0000FF", "size": [1280, 720]},)"
           << R"({"key": "red", "type": 4, "name": "#FFFF0000", "size": [1280, 720]},)"
           << R"({"key": "keyed", "type": 3, "name": "keyed", "size": [1280, 720]},)"
           << R"({"key": "effected", "type": 3, "name": "effected", "size": [1280, 720]}],)"
           << R"("comps": [{"name": "main", "size": [1280, 720], "duration": 60, "layers": [)"
           << R"({"uuid": "red", "type": 1, "source": "red", "range": [0, 60]},)"
           << R"({"uuid": "effected", "type": 4097, "source": "effected", "range": [0, 60], "transform": {"t": 0.5}}]},)"
           << R"({"name": "effected", "size": [1280, 720], "duration": 60, "layers": [)"
           << R"({"uuid": "blue", "type": 1, "source": "blue", "range": [0, 60]},)"
           << R"({"uuid": "keyed", "type": 4097, "source": "keyed", "range": [0, 60], "transform": {"t": 0.5}}]},)"
           << R"({"name": "keyed", "size": [1280, 720], "duration": 60, "layers": [)"
           << R"({"uuid": "picture", "type": 1, "source": "picture", "range": [0, 60]},)"
           << R"({"uuid": "veil", "type": 1, "source": "white", "range": [0, 60], "transform": {"t": 0.5}}]}]})";
    std::ofstream filter(dir + "filter/config.json");
    filter << R"({"type": 1, "mod_type": 2, "version": "2.3.0", "main": "main", "fps": 30, "duration": 60,)"
           << R"( "size": [1280, 720], "assets": [{"key": "white", "type": 4, "name": "#FFFFFFFF", "size": [1280, 720]}],)"
           << R"( "comps": [{"name": "main", "size": [1280, 720], "duration": 60, "layers": [)"
           << R"({"uuid": "veil", "type": 1, "source": "white", "range": [0, 60]}]}]})";
    std::ofstream video(dir + "video/config.json");
    video << R"({"type": 1, "mod_type": 3, "version": "2.3.0", "main": "main", "fps": 30, "duration": 60,)"
          << R"( "size": [1280, 720], "videoeff": {"asset": "pic"}, "assets": [)"
          << R"({"key": "blue", "type": 4, "name": "#FF0000FF", "size": [1280, 720]},)"
          << R"({"key": "pic", "type": 1, "name": "picture.png", "size": [1280, 720]}],)"
          << R"( "comps": [{"name": "main", "size": [1280, 720], "duration": 60, "layers": [)"
          << R"({"uuid": "blue", "type": 1, "source": "blue", "range": [0, 60]},)"
          << R"({"uuid": "pic", "type": 1, "source": "pic", "range": [0, 60], "transform": {"t": 0.5}}]}]})";
    std::ofstream anim(dir + "anim/config.json");
    anim << R"({"type": 1, "mod_type": 4, "version": "2.3.0", "main": "main", "fps": 30, "duration": 60,)"
         << R"( "size": [1280, 720], "videoanim": {"asset": "pic"}, "assets": [)"
         << R"({"key": "red", "type": 4, "name": "#FFFF0000", "size": [1280, 720]},)"
         << R"({"key": "pic", "type": 1, "name": "picture.png", "size": [1280, 720]}],)"
         << R"( "comps": [{"name": "main", "size": [1280, 720], "duration": 60, "layers": [)"
         << R"({"uuid": "red", "type": 1, "source": "red", "range": [0, 60]},)"
         << R"({"uuid": "pic", "type": 1, "source": "pic", "range": [0, 60], "transform": {"t": 0.5}}]}]})";
    return config.good() && filter.good() && video.good() && anim.good();
}

struct Scene {
    GLContext* context = nullptr;
    Config* config = nullptr;
    RenderContext* renderer = nullptr;
    ZKVEEditManager* edit = nullptr;
    std::string error;

    Scene() {
        if (!makeScene()) {
            error = "the scene could not be made with ffmpeg";
            return;
        }
        context = GLContextGet(kWidth, kHeight, nullptr);
        if (!context) {
            error = "no GL context";
            return;
        }
        GLContextMakeCurrent(context);
        config = new Config(folder() + "template/");
        renderer = new RenderContext(config, context, false, 0u, -1);
        // The renderer is itself the main composition.
        // The template's names carry the configuration's prefix.
        RenderComp* keyed = renderer->isValid() ? renderer->comp(config->prefix() + "keyed") : nullptr;
        RenderLayer* picture = keyed ? keyed->layer("picture") : nullptr;
        if (!picture) {
            error = "the template did not load";
            return;
        }
        auto* key = new ChromaKeyEffect(picture);
        key->setSimilarity(150);
        key->setSmoothness(70);
        key->setSpillReduce(300);
        picture->addEffect(key);

        edit = new ZKVEEditManager(ZKVEOptions(kWidth, kHeight, 30), false, 0, -1);
        edit->setGLContext(context);
        edit->setDurationInFrame(kFrames);
        ZKVETrackGroup* group = edit->addGroupAtIndex(-1);
        ZKVEMediaTrack* t = edit->createMediaTrack(
            ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, folder() + "template/assets/picture.png"), 2.0, nullptr);
        if (!t) {
            error = "no track";
            return;
        }
        t->setTrackPosition(kWidth / 2, kHeight / 2);
        group->addTrack(t, 0);
        ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
        if (!t->addGenericEffect(ZKVE_GENERIC_CHROMA_KEY, 2.0, -1, &code)) {
            error = "no chroma key";
            return;
        }
        ZKVEFilterEffect* veil =
            t->addFilter(ZKVEResource(ZKVE_RESOURCE_FILTER, folder() + "filter/"), 2.0, -1, &code);
        if (!veil) {
            error = "no filter";
            return;
        }
        veil->setAlpha(0.5f);
        if (!t->addVideoEffect(ZKVEResource(ZKVE_RESOURCE_VIDEO_EFFECT, folder() + "video/"), 2.0, -1, &code)) {
            error = "no video effect";
            return;
        }
        if (!t->addAnimation(ZKVEResource(ZKVE_RESOURCE_ANIMATION, folder() + "anim/"), 2.0, -1, &code)) {
            error = "no animation";
            return;
        }
        // One pass over both builds the programs and loads the pictures.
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

void BM_TemplateEffects(benchmark::State& state) { gTemplateMedianMs = zkbench::templateHalf(state, scene()); }

void BM_TrackEffects(benchmark::State& state) { zkbench::editHalf(state, scene(), gTemplateMedianMs, "BM_TemplateEffects"); }

BENCHMARK(BM_TemplateEffects)->Iterations(kFrames * 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackEffects)->Iterations(kFrames * 2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
