// The three layer styles together (colour overlay, drop shadow with an 8 px
// blur, 10 px outside stroke) on a 1920 x 1080 layer, each into a
// destination of its own as the layer draws them, beside a bare full-screen
// textured copy of the same size timed alternately with them, iteration by
// iteration. BM_LayerStyles/-1 reports its time over the copy's as
// "vs_copy"; /0, /1 and /2 draw the overlay, the shadow and the stroke alone;
// /3 the three on a layer opaque in a centred rectangle of half its size and
// transparent round it (the pattern's alpha is everywhere between).
#include "support/PatternTexture.h"
#include "support/Timing.h"
#include "core/Json.h"
#include "engine/config/Config.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderLayerStyle.h"
#include "engine/render/RenderLayerStyleManager.h"
#include "engine/render/RenderManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

const int kWidth = 1920;
const int kHeight = 1080;

const char kConfig[] = R"({"type":1,"version":"2.1.0","main":"main","fps":25,
  "comps":[{"name":"main","size":[1920,1080],"duration":100}]})";

const char* const kStyles[][2] = {
    {"solidFill/enabled", "[0, 0,0,1,0.5]"},
    {"dropShadow/enabled", "[0, 0,0,0,0.8, 45, 20, 8]"},
    {"frameFX/enabled", "[0, 1,0,0,1, 10, 1]"},
};

// Made once for the whole run, on the benchmark thread.
struct Scene {
    GLContext* context = nullptr;
    std::string folder;
    std::unique_ptr<Config> config;
    std::unique_ptr<RenderManager> renderer;
    RenderAVLayer* layer = nullptr;
    std::vector<RenderLayerStyle*> styles;
    GLRenderDestination* targets[2] = {nullptr, nullptr};
    uint32_t picture = 0;
    // Opaque in a centred rectangle of half the size, transparent round it.
    uint32_t framed = 0;
    uint32_t background = 0;

    Scene() {
        context = GLContextGet(kWidth, kHeight, nullptr);
        if (!context) return;
        GLContextMakeCurrent(context);
        // A real folder: a configuration naming a missing one is not valid,
        // its composition is 0 x 0 and the drop shadow would draw nothing.
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "zk-bench-styles-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) return;
        folder = std::string(buffer.data()) + "/";
        config.reset(new Config(kConfig, folder));
        renderer.reset(new RenderManager(config.get(), false, 0u, -1));
        if (!renderer->isValid() || renderer->width(true) != kWidth || renderer->height(true) != kHeight) return;
        layer = new RenderAVLayer(renderer.get());
        renderer->addLayer(layer, false, LayerGroupNormal);
        for (const auto& style : kStyles) {
            RenderLayerStyle* made = RenderLayerStyleManager::createLayerStyle(style[0], layer);
            rapidjson::Document record;
            Json::parse(std::string("{\"data\":") + style[1] + "}", record);
            made->loadFromJson(record, config.get());
            styles.push_back(made);
        }
        for (auto& target : targets) target = new GLRenderDestination(kWidth, kHeight, -1, true, -1);
        picture = zkbench::patternTexture(kWidth, kHeight, 11);
        framed = framedTexture();
        background = zkbench::patternTexture(kWidth, kHeight, 97);
    }
    bool ok() const { return context != nullptr && renderer && renderer->isValid() && styles.size() == 3; }

    static uint32_t framedTexture() {
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4, 0);
        for (int y = kHeight / 4; y < 3 * kHeight / 4; ++y) {
            for (int x = kWidth / 4; x < 3 * kWidth / 4; ++x) {
                uint8_t* p = &pixels[(size_t(y) * kWidth + x) * 4];
                p[0] = uint8_t(x * 7);
                p[1] = uint8_t(y);
                p[2] = uint8_t(x + y);
                p[3] = 255;
            }
        }
        return zkbench::uploadTexture(kWidth, kHeight, pixels);
    }

    // As the layer draws its styles: each into a destination of its own
    // (cleared unless the style writes every pixel) with the one before as
    // its input, a style that only changes each pixel (the overlay) done by
    // the next as that reads its input; `only` draws one of them alone, 3
    // the three on the framed picture.
    void drawStyles(int only = -1) {
        GLFrameBufferManager* frameBuffers = renderer->frameBufferManager();
        OpenGLSuite* gl = Driver::GL();
        const uint32_t shown = only == 3 ? framed : picture;
        if (only == 3) only = -1;
        const TimeUnit time(int64_t(0), 25.0);
        GLTexture input(shown);
        std::vector<RenderLayerStyle*> drawn;
        for (size_t i = 0; i < styles.size(); ++i)
            if (only < 0 || static_cast<int>(i) == only) drawn.push_back(styles[i]);
        for (RenderLayerStyle* style : drawn) style->setLayerTexture(GLTexture(shown), GLTexture(background));
        RenderLayerStyle::InputFilter filter;
        int k = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            RenderLayerStyle* next = i + 1 < drawn.size() ? drawn[i + 1] : nullptr;
            if (next && next->takesInputFilter()) {
                drawn[i]->prepareForFrame(time);
                if (drawn[i]->inputFilter(filter)) {
                    next->setInputFilter(&filter);
                    continue;
                }
            }
            GLRenderDestination* target = targets[k];
            frameBuffers->pushDestination(target);
            if (!drawn[i]->writesEveryPixel()) gl->glClear(GL_COLOR_BUFFER_BIT);
            drawn[i]->draw(input, time);
            drawn[i]->setInputFilter(nullptr);
            frameBuffers->popDestination(false);
            input = GLTexture(target->grabTextureForRead(false));
            k = 1 - k;
        }
    }
};

Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

// state.range(0): -1 draws the three styles, 0 .. 2 one of them alone.
void BM_LayerStyles(benchmark::State& state) {
    const int only = static_cast<int>(state.range(0));
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError("no GL context, no valid 1920 x 1080 scene or no layer styles");
        return;
    }
    FullScreenRenderPass copy(nullptr, false, 0, -1);
    copy.setJustCopy(true);
    OpenGLSuite* gl = Driver::GL();
    // Programs and buffers are built outside the timing.
    s.drawStyles(only);
    s.targets[0]->bindDestination();
    copy.draw(GLTexture(s.picture), TimeUnit());
    gl->glFinish();

    double stylesNanos = 0, copyNanos = 0;
    for (auto _ : state) {
        state.PauseTiming();
        copyNanos += zkbench::finishedNanos([&] {
            s.targets[0]->bindDestination();
            copy.draw(GLTexture(s.picture), TimeUnit());
        });
        state.ResumeTiming();
        stylesNanos += zkbench::finishedNanos([&] { s.drawStyles(only); });
    }
    if (copyNanos > 0) state.counters["vs_copy"] = stylesNanos / copyNanos;
    state.counters["Mpix/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6 * state.iterations(),
                                                  benchmark::Counter::kIsRate);
    copy.unprepare();
}

} // namespace

BENCHMARK(BM_LayerStyles)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
