// What a template frame costs against the least a GL renderer of the same
// scene must do. The scene, 1280 x 720: a full-frame picture backdrop, 8
// solids that move, turn, scale and fade every frame, a star mask on one of
// them, and a nested 320 x 320 composition (a picture and a solid) with its
// own transform. BM_SceneFrame draws it through the engine; the floor is a
// hand-written GLES 3 renderer of the same scene on the same context: one
// frame buffer, one quad per solid, the mask by stencil, the nested
// composition drawn once into its own texture. The two are timed
// alternately, frame by frame, each up to glFinish; "vs_floor" is the ratio
// of their medians (goal: at most 2).
//
// BM_BackdropFrame draws a template of the backdrop alone, beside one bare
// full-screen copy of a 1280 x 720 texture ("vs_copy", goal: at most 3).
//
// Run once as it is and once with LP_NUM_THREADS=1.
#include "support/PatternTexture.h"
#include "support/Timing.h"
#include "core/Color.h"
#include "core/TimeUnit.h"
#include "core/Vec3.h"
#include "engine/config/Config.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/FullScreenRenderPass.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/ColorFormat.h"
#include "shape/Shape.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

const int kWidth = 1280;
const int kHeight = 720;
const int kSolids = 8;
const int kNestedSide = 320;
const int kFrames = 60;
const double kFps = 30;
const int kMeasured = 120;

// Where a solid is, in composition pixels, at a frame.
struct Placement {
    float x, y, angle, scale, alpha;
};

struct SolidSpec {
    int w, h;
    Color colour;
};

const SolidSpec kSpecs[kSolids] = {
    {160, 120, Color(0.9f, 0.2f, 0.2f, 1)}, {200, 90, Color(0.2f, 0.8f, 0.3f, 1)},
    {120, 120, Color(0.2f, 0.3f, 0.9f, 1)}, {180, 140, Color(0.9f, 0.8f, 0.1f, 1)},
    {140, 100, Color(0.7f, 0.2f, 0.8f, 1)}, {220, 110, Color(0.1f, 0.8f, 0.8f, 1)},
    {130, 150, Color(0.9f, 0.5f, 0.1f, 1)}, {170, 130, Color(0.5f, 0.5f, 0.5f, 1)},
};
const int kMaskedSolid = 2;

Placement solidAt(int i, int frame) {
    Placement p;
    p.x = 140.0f + 130.0f * i + 4.0f * frame;
    p.y = 120.0f + 55.0f * i + 2.0f * frame;
    p.angle = 3.0f * i + 1.5f * frame;
    p.scale = 0.8f + 0.02f * i + 0.004f * frame;
    p.alpha = 1.0f - 0.006f * frame - 0.03f * i;
    return p;
}

Placement nestedAt(int frame) {
    return {900.0f - 3.0f * frame, 420.0f, 10.0f + 0.5f * frame, 1.0f, 0.9f};
}

// A five-pointed star in a w x h layer, points as a closed polygon.
std::vector<float> starPoints(float w, float h) {
    std::vector<float> xy;
    for (int k = 0; k < 10; ++k) {
        const float r = (k % 2 == 0 ? 0.5f : 0.2f) * std::min(w, h);
        const float a = -1.5707963f + k * 0.62831853f;
        xy.push_back(w / 2 + r * std::cos(a));
        xy.push_back(h / 2 + r * std::sin(a));
    }
    return xy;
}

Shape* starShape(float w, float h) {
    const std::vector<float> xy = starPoints(w, h);
    Shape* s = Shape::create();
    s->moveTo(xy[0], xy[1]);
    for (size_t i = 2; i < xy.size(); i += 2) s->lineTo(xy[i], xy[i + 1]);
    s->closePath();
    return s;
}

// ---- the floor: a plain GLES 3 renderer of the same scene ----

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 corner;
uniform mat3 placement;
out vec2 uv;
void main() {
    vec3 p = placement * vec3(corner, 1.0);
    gl_Position = vec4(p.xy, 0.0, 1.0);
    uv = corner;
})";

// One program for pictures and one for solids, so neither pays for the other.
const char* kPictureFragment = R"(#version 300 es
precision mediump float;
in vec2 uv;
uniform sampler2D picture;
uniform vec4 colour;
out vec4 fragColour;
void main() {
    fragColour = texture(picture, vec2(uv.x, 1.0 - uv.y)) * colour.a;
})";

const char* kSolidFragment = R"(#version 300 es
precision mediump float;
in vec2 uv;
uniform vec4 colour;
out vec4 fragColour;
void main() {
    fragColour = colour;
})";

GLuint compile(GLenum kind, const char* text) {
    OpenGLSuite* gl = Driver::GL();
    GLuint s = gl->glCreateShader(kind);
    gl->glShaderSource(s, 1, &text, nullptr);
    gl->glCompileShader(s);
    return s;
}

class FloorRenderer {
public:
    explicit FloorRenderer(uint32_t backdrop, uint32_t nestedPicture)
        : mBackdrop(backdrop), mNestedPicture(nestedPicture) {
        OpenGLSuite* gl = Driver::GL();
        mPrograms[0].make(kPictureFragment);
        mPrograms[1].make(kSolidFragment);

        const float unit[] = {0, 0, 1, 0, 0, 1, 1, 1};
        gl->glGenBuffers(1, &mQuad);
        gl->glBindBuffer(GL_ARRAY_BUFFER, mQuad);
        gl->glBufferData(GL_ARRAY_BUFFER, sizeof(unit), unit, GL_STATIC_DRAW);
        // The star as a fan from its centre, for the stencil.
        const SolidSpec& m = kSpecs[kMaskedSolid];
        std::vector<float> fan = {0.5f, 0.5f};
        const std::vector<float> xy = starPoints(static_cast<float>(m.w), static_cast<float>(m.h));
        for (size_t i = 0; i <= xy.size(); i += 2) {
            fan.push_back(xy[i % xy.size()] / m.w);
            fan.push_back(xy[(i + 1) % xy.size()] / m.h);
        }
        mStarVertices = static_cast<int>(fan.size() / 2);
        gl->glGenBuffers(1, &mStar);
        gl->glBindBuffer(GL_ARRAY_BUFFER, mStar);
        gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(fan.size() * sizeof(float)), fan.data(),
                         GL_STATIC_DRAW);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);

        mTarget = new GLRenderDestination(kWidth, kHeight, -1, true, -1);
        mNested = new GLRenderDestination(kNestedSide, kNestedSide, -1, true, -1);
        gl->glGenRenderbuffers(1, &mStencil);
        gl->glBindRenderbuffer(GL_RENDERBUFFER, mStencil);
        gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
        mTarget->bindDestination();
        mTarget->setAttachment(GL_STENCIL_ATTACHMENT, static_cast<int>(mStencil), false);
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void draw(int frame) {
        OpenGLSuite* gl = Driver::GL();
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glEnableVertexAttribArray(0);
        gl->glEnable(GL_BLEND);
        gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

        // The nested composition, once, into its own texture.
        mNested->bindDestination();
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        quad(mNestedPicture, Color(1, 1, 1, 1), kNestedSide, kNestedSide, kNestedSide, kNestedSide,
             {kNestedSide / 2.0f, kNestedSide / 2.0f, 0, 1, 1});
        quad(0, Color(0.3f, 0.6f, 0.9f, 1), 100, 100, kNestedSide, kNestedSide, {160, 160, 0.0f + frame, 1, 1});

        mTarget->bindDestination();
        gl->glDisable(GL_BLEND);
        quad(mBackdrop, Color(1, 1, 1, 1), kWidth, kHeight, kWidth, kHeight,
             {kWidth / 2.0f, kHeight / 2.0f, 0, 1, 1});
        gl->glEnable(GL_BLEND);
        for (int i = 0; i < kSolids; ++i) {
            const SolidSpec& s = kSpecs[i];
            const Placement p = solidAt(i, frame);
            if (i != kMaskedSolid) {
                quad(0, s.colour, s.w, s.h, kWidth, kHeight, p);
                continue;
            }
            // The star into the stencil, cleared over the solid's bounds only,
            // then the solid where it is set.
            const float r = 0.5f * p.scale * std::sqrt(float(s.w * s.w + s.h * s.h)) + 1;
            gl->glEnable(GL_SCISSOR_TEST);
            gl->glScissor(static_cast<int>(p.x - r), static_cast<int>(kHeight - p.y - r), static_cast<int>(2 * r) + 1,
                          static_cast<int>(2 * r) + 1);
            gl->glClear(GL_STENCIL_BUFFER_BIT);
            gl->glEnable(GL_STENCIL_TEST);
            gl->glStencilFunc(GL_ALWAYS, 0, 0xFF);
            gl->glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
            gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            use(1);
            place(s.w, s.h, kWidth, kHeight, p);
            gl->glBindBuffer(GL_ARRAY_BUFFER, mStar);
            gl->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
            gl->glDrawArrays(GL_TRIANGLE_FAN, 0, mStarVertices);
            gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            gl->glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
            gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            quad(0, s.colour, s.w, s.h, kWidth, kHeight, p);
            gl->glDisable(GL_STENCIL_TEST);
            gl->glDisable(GL_SCISSOR_TEST);
        }
        quad(mNested->grabTextureForRead(false), Color(1, 1, 1, 1), kNestedSide, kNestedSide, kWidth, kHeight,
             nestedAt(frame));

        gl->glDisable(GL_BLEND);
        gl->glDisableVertexAttribArray(0);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        gl->glUseProgram(0);
        mCurrent = nullptr;
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

private:
    // A w x h quad centred at (p.x, p.y), turned and scaled about its centre,
    // in a W x H target (y down).
    void place(int w, int h, int W, int H, const Placement& p) {
        const float a = p.angle * 0.017453292f;
        const float c = std::cos(a) * p.scale, s = std::sin(a) * p.scale;
        // corner (u, v) in 0..1 -> pixels -> clip space.
        const float sx = 2.0f / W, sy = -2.0f / H;
        const float m00 = c * w * sx, m01 = -s * h * sx;
        const float m10 = s * w * sy, m11 = c * h * sy;
        const float cx = p.x - (c * w / 2 - s * h / 2), cy = p.y - (s * w / 2 + c * h / 2);
        const float mat[9] = {m00, m10, 0, m01, m11, 0, cx * sx - 1, cy * sy + 1, 1};
        Driver::GL()->glUniformMatrix3fv(mCurrent->placement, 1, GL_FALSE, mat);
    }

    void quad(uint32_t texture, const Color& colour, int w, int h, int W, int H, const Placement& p) {
        OpenGLSuite* gl = Driver::GL();
        use(texture ? 0 : 1);
        place(w, h, W, H, p);
        gl->glUniform4f(mCurrent->colour, colour.r() * p.alpha, colour.g() * p.alpha, colour.b() * p.alpha, p.alpha);
        if (texture) gl->glBindTexture(GL_TEXTURE_2D, texture);
        gl->glBindBuffer(GL_ARRAY_BUFFER, mQuad);
        gl->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    struct Program {
        GLuint name = 0;
        GLint placement = -1, colour = -1;
        void make(const char* fragment) {
            OpenGLSuite* gl = Driver::GL();
            name = gl->glCreateProgram();
            GLuint vs = compile(GL_VERTEX_SHADER, kVertex);
            GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
            gl->glAttachShader(name, vs);
            gl->glAttachShader(name, fs);
            gl->glLinkProgram(name);
            gl->glDeleteShader(vs);
            gl->glDeleteShader(fs);
            placement = gl->glGetUniformLocation(name, "placement");
            colour = gl->glGetUniformLocation(name, "colour");
        }
    };
    void use(int k) {
        if (mCurrent == &mPrograms[k]) return;
        mCurrent = &mPrograms[k];
        Driver::GL()->glUseProgram(mCurrent->name);
    }

    uint32_t mBackdrop;
    uint32_t mNestedPicture;
    Program mPrograms[2];
    Program* mCurrent = nullptr;
    GLuint mQuad = 0, mStar = 0, mStencil = 0;
    int mStarVertices = 0;
    GLRenderDestination* mTarget = nullptr;
    GLRenderDestination* mNested = nullptr;
};

// ---- the engine's scene ----

void placeLayer(RenderLayer* layer, int w, int h, const Placement& p, long frame) {
    layer->setTransformAtTime(Vec3(w / 2.0f, h / 2.0f, 0), Vec3(p.x, p.y, 0), Vec3(0, 0, p.angle),
                              Vec3(p.scale, p.scale, 1), frame);
    layer->setAlphaAtTime(p.alpha, frame);
}

RenderManager* makeRenderer(Config*& config, uint32_t backdrop, uint32_t nestedPicture, bool backdropOnly) {
    config = new Config(kWidth, kHeight, kFps, kFrames, "bench", 8);
    RenderManager* renderer = new RenderManager(config, false, 0u, -1);
    renderer->setBackgroundColor(Color(0, 0, 0, 0));
    const TimeUnit duration(int64_t(kFrames), kFps);
    new AVSource("backdrop", renderer, GLTexture(backdrop), ColorFormat::RGBA, kWidth, kHeight);
    RenderAVLayer* back = new RenderAVLayer(renderer);
    renderer->addLayer(back, false, LayerGroupNormal);
    back->setSourceID("backdrop", true);
    back->setLayerDuration(duration);
    placeLayer(back, kWidth, kHeight, {kWidth / 2.0f, kHeight / 2.0f, 0, 1, 1}, 0);
    if (backdropOnly) return renderer;

    for (int i = 0; i < kSolids; ++i) {
        const SolidSpec& s = kSpecs[i];
        const std::string id = "solid" + std::to_string(i);
        new AVSource(id, renderer, s.colour, s.w, s.h);
        RenderAVLayer* layer = new RenderAVLayer(renderer);
        renderer->addLayer(layer, false, LayerGroupNormal);
        layer->setSourceID(id, true);
        layer->setLayerDuration(duration);
        for (int f = 0; f < kFrames; ++f) placeLayer(layer, s.w, s.h, solidAt(i, f), f);
        if (i == kMaskedSolid) {
            layer->setMaskShapeData({starShape(static_cast<float>(s.w), static_cast<float>(s.h))}, true);
        }
    }

    RenderComp* nested =
        renderer->comp(renderer->createPreComp(kNestedSide, kNestedSide, kFrames, kFps, "nested"));
    new AVSource("nested-picture", renderer, GLTexture(nestedPicture), ColorFormat::RGBA, kNestedSide, kNestedSide);
    new AVSource("nested-solid", renderer, Color(0.3f, 0.6f, 0.9f, 1), 100, 100);
    RenderAVLayer* inner = new RenderAVLayer(nested);
    nested->addLayer(inner, false, LayerGroupNormal);
    inner->setSourceID("nested-picture", true);
    inner->setLayerDuration(duration);
    placeLayer(inner, kNestedSide, kNestedSide, {kNestedSide / 2.0f, kNestedSide / 2.0f, 0, 1, 1}, 0);
    RenderAVLayer* innerSolid = new RenderAVLayer(nested);
    nested->addLayer(innerSolid, false, LayerGroupNormal);
    innerSolid->setSourceID("nested-solid", true);
    innerSolid->setLayerDuration(duration);
    for (int f = 0; f < kFrames; ++f) placeLayer(innerSolid, 100, 100, {160, 160, 0.0f + f, 1, 1}, f);
    renderer->createCompSource(nested, "nested-src", "");
    RenderAVLayer* shown = new RenderAVLayer(renderer);
    renderer->addLayer(shown, false, LayerGroupNormal);
    shown->setSourceID("nested-src", true);
    shown->setLayerDuration(duration);
    for (int f = 0; f < kFrames; ++f) placeLayer(shown, kNestedSide, kNestedSide, nestedAt(f), f);
    return renderer;
}

// Made once for the whole run, on the benchmark thread.
struct Scene {
    GLContext* context = nullptr;
    Config* config = nullptr;
    Config* backdropConfig = nullptr;
    RenderManager* renderer = nullptr;
    RenderManager* backdrop = nullptr;
    FloorRenderer* floor = nullptr;
    GLRenderDestination* copyTarget = nullptr;
    FullScreenRenderPass* copy = nullptr;
    uint32_t backdropPicture = 0;
    uint32_t nestedPicture = 0;

    Scene() {
        context = GLContextGet(kWidth, kHeight, nullptr);
        if (!context) return;
        GLContextMakeCurrent(context);
        backdropPicture = zkbench::patternTexture(kWidth, kHeight, 17);
        nestedPicture = zkbench::patternTexture(kNestedSide, kNestedSide, 91);
        renderer = makeRenderer(config, backdropPicture, nestedPicture, false);
        backdrop = makeRenderer(backdropConfig, backdropPicture, nestedPicture, true);
        floor = new FloorRenderer(backdropPicture, nestedPicture);
        copyTarget = new GLRenderDestination(kWidth, kHeight, -1, true, -1);
        copy = new FullScreenRenderPass(nullptr, false, 0, -1);
        copy->setJustCopy(true);
        // A loop over the frames builds the programs and fills the pools.
        for (int f = 0; f < kFrames; ++f) {
            drawEngine(renderer, f);
            drawEngine(backdrop, f);
            floor->draw(f);
        }
        drawCopy();
        Driver::GL()->glFinish();
    }
    bool ok() const { return context != nullptr; }

    static void drawEngine(RenderManager* r, int64_t frame) {
        TimeUnit t(frame % kFrames, kFps);
        r->setCurrentCompTime(t);
        r->draw(GLTexture(), t);
    }
    void drawCopy() {
        copyTarget->bindDestination();
        copy->draw(GLTexture(backdropPicture), TimeUnit());
        Driver::GL()->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

Scene& scene() {
    static Scene* s = new Scene();
    return *s;
}

// Times a and b alternately, frame by frame, kMeasured frames per iteration.
template <typename A, typename B>
void alternate(benchmark::State& state, A&& a, B&& b, const char* ratioName) {
    std::vector<double> as, bs;
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMeasured; ++i, ++frame) {
            as.push_back(zkbench::finishedNanos([&] { a(frame % kFrames); }) / 1e6);
            bs.push_back(zkbench::finishedNanos([&] { b(frame % kFrames); }) / 1e6);
        }
    }
    const double am = zkbench::percentile(as, 0.5), bm = zkbench::percentile(bs, 0.5);
    state.counters["median_ms"] = am;
    state.counters["p10_ms"] = zkbench::percentile(as, 0.1);
    state.counters["p90_ms"] = zkbench::percentile(as, 0.9);
    state.counters["base_median_ms"] = bm;
    if (bm > 0) state.counters[ratioName] = am / bm;
}

void BM_SceneFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    alternate(state, [&](int f) { Scene::drawEngine(s.renderer, f); }, [&](int f) { s.floor->draw(f); },
              "vs_floor");
}

void BM_BackdropFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    alternate(state, [&](int f) { Scene::drawEngine(s.backdrop, f); }, [&](int) { s.drawCopy(); }, "vs_copy");
}

BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BackdropFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

} // namespace
