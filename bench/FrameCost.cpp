// What a template frame costs against the least a GL renderer of the same
// picture must do.
//
// BM_TemplateFrame loads a template folder written at start-up, as a host
// loads one: a 1280 x 720 main composition with an opaque background, a
// full-frame solid backdrop, 8 solids that move, turn, scale and fade every
// frame by per-frame transforms in packed data files, a star mask on one of
// them, and a nested 320 x 320 composition (a picture and a turning solid)
// with its own per-frame transform. Its floor is a lean hand-written GLES 3
// renderer of the same picture on the same context: the backdrop cleared
// once to its colour, one flat-colour quad per solid blended by the GL
// straight into the output, the mask by stencil, the nested composition drawn
// once into its own texture ("vs_floor", goal: at most 2).
//
// BM_BackdropTemplateFrame draws a template of the background and backdrop
// alone beside one bare full-screen copy of a 1280 x 720 texture ("vs_copy",
// goal: at most 2).
//
// The earlier case, kept: BM_SceneFrame is the same scene built through the
// renderer's API with a transparent background and a full-frame picture as
// its backdrop, against a floor that samples that picture; BM_BackdropFrame
// is that backdrop alone beside the bare copy.
//
// The pairs are timed alternately, frame by frame, each up to glFinish;
// each ratio is that of the medians. Run once as it is and once with
// LP_NUM_THREADS=1.
#include "support/PatternTexture.h"
#include "support/Timing.h"
#include "core/Color.h"
#include "core/FileCodec.h"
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
#include "engine/render/RenderContext.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/ColorFormat.h"
#include "shape/Shape.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

// The template writer spells these sizes out again as literals (1280, 720, 640, 360, 320, 160, and
// 30 for the rate), so a change here has to be made in writeTemplate too, or the template and its
// floor would show different pictures.
const int kWidth = 1280;
const int kHeight = 720;
const int kSolids = 8;
const int kNestedSide = 320;
// The length of the loop: 60 frames at 30 fps are two seconds. Each moving layer gets one
// transform per frame, and frame numbers are wrapped to this range before drawing.
const int kFrames = 60;
const double kFps = 30;
// Twice kFrames, so one iteration samples each frame of the loop exactly two times and no part of
// the motion weighs more than another.
const int kMeasured = 120;

// Where a solid is, in composition pixels, at a frame.
struct Placement {
    // (x, y) is the centre of the layer with y pointing down, angle is in degrees, scale is a
    // factor where 1 is full size, and alpha multiplies the layer's opacity.
    float x, y, angle, scale, alpha;
};

// The size is in pixels before Placement::scale is applied.
struct SolidSpec {
    int w, h;
    Color colour;
};

// Index order is stacking order: the solids are drawn or added from 0 upwards, so a later one
// covers an earlier one. Each colour is opaque, which lets FloorRenderer::quad take the opacity
// from the placement alone.
const SolidSpec kSpecs[kSolids] = {
    {160, 120, Color(0.9f, 0.2f, 0.2f, 1)}, {200, 90, Color(0.2f, 0.8f, 0.3f, 1)},
    {120, 120, Color(0.2f, 0.3f, 0.9f, 1)}, {180, 140, Color(0.9f, 0.8f, 0.1f, 1)},
    {140, 100, Color(0.7f, 0.2f, 0.8f, 1)}, {220, 110, Color(0.1f, 0.8f, 0.8f, 1)},
    {130, 150, Color(0.9f, 0.5f, 0.1f, 1)}, {170, 130, Color(0.5f, 0.5f, 0.5f, 1)},
};
// The 120 x 120 solid. The floor's stencil, the shape mask and the JSON mask all take their star
// from this index.
const int kMaskedSolid = 2;

// The one source of motion for the solids in the floor, the API scene and the template, so they
// show the same picture. For i = 7 at frame 59 it gives x = 140 + 910 + 236 = 1286, y = 623, angle
// 109.5, scale 1.176 and alpha 0.436: the centre has just passed the right edge, and alpha is
// still well above 0.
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
    // Moves left from x = 900 at frame 0 to 723 at frame 59 while turning from 10 to 39.5 degrees;
    // size and opacity stay fixed.
    return {900.0f - 3.0f * frame, 420.0f, 10.0f + 0.5f * frame, 1.0f, 0.9f};
}

// A five-pointed star in a w x h layer, points as a closed polygon.
std::vector<float> starPoints(float w, float h) {
    std::vector<float> xy;
    for (int k = 0; k < 10; ++k) {
        // Even points are the tips and odd ones the notches, measured against the shorter side so
        // the star fits the layer. In a 120 x 120 layer the radii are 60 and 24.
        const float r = (k % 2 == 0 ? 0.5f : 0.2f) * std::min(w, h);
        // Starts at -90 degrees, which is straight up with y down, and steps by 36 degrees. The
        // first point of a 120 x 120 star is therefore (60, 0).
        const float a = -1.5707963f + k * 0.62831853f;
        xy.push_back(w / 2 + r * std::cos(a));
        xy.push_back(h / 2 + r * std::sin(a));
    }
    // Ten points as 20 floats, x before y; the first point is not repeated, so each user closes
    // the outline itself.
    return xy;
}

Shape* starShape(float w, float h) {
    const std::vector<float> xy = starPoints(w, h);
    Shape* s = Shape::create();
    s->moveTo(xy[0], xy[1]);
    // Nine lines join the ten points; closePath adds the tenth edge back to the start.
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

// Writes the uniform as it stands, so quad has to multiply the colour by its alpha before
// uploading it.
const char* kSolidFragment = R"(#version 300 es
precision mediump float;
in vec2 uv;
uniform vec4 colour;
out vec4 fragColour;
void main() {
    fragColour = colour;
})";

// The caller owns the returned shader; Program::make hands it to GL for deletion once the program
// is linked.
GLuint compile(GLenum kind, const char* text) {
    OpenGLSuite* gl = Driver::GL();
    GLuint s = gl->glCreateShader(kind);
    gl->glShaderSource(s, 1, &text, nullptr);
    gl->glCompileShader(s);
    return s;
}

// The template's backdrop colour (#FF16213A) and background (#FF101820).
const Color kBackdropColour(0x16 / 255.f, 0x21 / 255.f, 0x3A / 255.f, 1);

// Draws the scene with as few GL calls as it needs. The constructor makes the programs, buffers
// and targets, and draw uses them again for each frame. It shares its context with the engine,
// whose frames run between its own, so draw sets the state it relies on at its start and puts it
// back at its end.
class FloorRenderer {
public:
    // backdrop 0: the backdrop is the constant colour kBackdropColour, cleared.
    explicit FloorRenderer(uint32_t backdrop, uint32_t nestedPicture)
        : mBackdrop(backdrop), mNestedPicture(nestedPicture) {
        OpenGLSuite* gl = Driver::GL();
        // The indices matter: use(0) is the program for pictures and use(1) the one for flat
        // colours.
        mPrograms[0].make(kPictureFragment);
        mPrograms[1].make(kSolidFragment);

        // Corners of the unit square in triangle strip order; place() stretches them to the size
        // of each layer, so one buffer serves every quad.
        const float unit[] = {0, 0, 1, 0, 0, 1, 1, 1};
        gl->glGenBuffers(1, &mQuad);
        gl->glBindBuffer(GL_ARRAY_BUFFER, mQuad);
        gl->glBufferData(GL_ARRAY_BUFFER, sizeof(unit), unit, GL_STATIC_DRAW);
        // The star as a fan from its centre, for the stencil.
        const SolidSpec& m = kSpecs[kMaskedSolid];
        // The fan lives in the same 0..1 space as the unit quad, so the matrix that places the
        // solid also places its star.
        std::vector<float> fan = {0.5f, 0.5f};
        const std::vector<float> xy = starPoints(static_cast<float>(m.w), static_cast<float>(m.h));
        // Runs one point past the end, and the modulo brings that one back to the first point to
        // close the fan. With 20 floats, i goes 0, 2, .. 20 and gives 11 points, 12 vertices with
        // the centre.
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
        // The same size as mTarget, the one target that draws a mask; the nested composition needs
        // no stencil.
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
        // Colours are premultiplied, so the source is added whole and what lies below is scaled by
        // 1 - alpha. Red 0.9 at alpha 0.5 arrives as 0.45 and keeps half of the pixel under it.
        gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

        // The nested composition, once, into its own texture.
        mNested->bindDestination();
        // The nested picture is blended in, not copied, so without this clear the last frame would
        // show through wherever the picture is not opaque.
        gl->glClearColor(0, 0, 0, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        quad(mNestedPicture, Color(1, 1, 1, 1), kNestedSide, kNestedSide, kNestedSide, kNestedSide,
             {kNestedSide / 2.0f, kNestedSide / 2.0f, 0, 1, 1});
        // One degree per frame round the middle of the nested target, the motion innerSolidAt
        // gives the template.
        quad(0, Color(0.3f, 0.6f, 0.9f, 1), 100, 100, kNestedSide, kNestedSide, {160, 160, 0.0f + frame, 1, 1});

        mTarget->bindDestination();
        if (mBackdrop == 0) {
            gl->glClearColor(kBackdropColour.r(), kBackdropColour.g(), kBackdropColour.b(), 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            // The clear colour belongs to the context, which the engine also draws with, so the
            // backdrop's colour is not left behind.
            gl->glClearColor(0, 0, 0, 0);
        } else {
            // The backdrop covers the whole target and overwrites each pixel, so no clear is
            // needed and blending would only cost time.
            gl->glDisable(GL_BLEND);
            quad(mBackdrop, Color(1, 1, 1, 1), kWidth, kHeight, kWidth, kHeight,
                 {kWidth / 2.0f, kHeight / 2.0f, 0, 1, 1});
            gl->glEnable(GL_BLEND);
        }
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
            // r is half the scaled diagonal, the farthest a corner gets from the centre at any
            // angle, plus a pixel for rounding. At frame 0 the scale is 0.84 and the diagonal
            // 169.7, so r is about 72.3.
            gl->glEnable(GL_SCISSOR_TEST);
            // The scissor counts y from the bottom, hence kHeight - p.y. At frame 0 the centre is
            // (400, 230), which gives a box from (327, 417) with sides of 145.
            gl->glScissor(static_cast<int>(p.x - r), static_cast<int>(kHeight - p.y - r), static_cast<int>(2 * r) + 1,
                          static_cast<int>(2 * r) + 1);
            // The scissor limits this clear to the box. It has to come before the fan, as the
            // marks of the previous frame are still in the stencil.
            gl->glClear(GL_STENCIL_BUFFER_BIT);
            gl->glEnable(GL_STENCIL_TEST);
            gl->glStencilFunc(GL_ALWAYS, 0, 0xFF);
            // Inverting counts coverage by odd and even: a pixel under one triangle goes from 0 to
            // 0xFF, and a second triangle would take it back to 0. That fills the outline without
            // triangulating it.
            gl->glStencilOp(GL_KEEP, GL_KEEP, GL_INVERT);
            // The fan is there to mark the stencil; its colour must not reach the picture.
            gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            // The program is chosen before place(), which uploads the matrix to whichever program
            // mCurrent names.
            use(1);
            place(s.w, s.h, kWidth, kHeight, p);
            gl->glBindBuffer(GL_ARRAY_BUFFER, mStar);
            gl->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
            gl->glDrawArrays(GL_TRIANGLE_FAN, 0, mStarVertices);
            gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // From here the stencil is read, not written: the solid passes where the fan left a
            // value other than 0, and the marks stay as they are.
            gl->glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
            gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            quad(0, s.colour, s.w, s.h, kWidth, kHeight, p);
            gl->glDisable(GL_STENCIL_TEST);
            gl->glDisable(GL_SCISSOR_TEST);
        }
        // Drawn last, so the nested composition lies above the eight solids. Its texture was
        // finished at the start of this frame.
        quad(mNested->grabTextureForRead(false), Color(1, 1, 1, 1), kNestedSide, kNestedSide, kWidth, kHeight,
             nestedAt(frame));

        gl->glDisable(GL_BLEND);
        gl->glDisableVertexAttribArray(0);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        gl->glUseProgram(0);
        // Must go with glUseProgram(0). If the old pointer stayed, the next frame's first use() of
        // that program would return early and its uniforms and draws would have no program.
        mCurrent = nullptr;
        gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

private:
    // A w x h quad centred at (p.x, p.y), turned and scaled about its centre,
    // in a W x H target (y down).
    void place(int w, int h, int W, int H, const Placement& p) {
        // Degrees to radians.
        const float a = p.angle * 0.017453292f;
        const float c = std::cos(a) * p.scale, s = std::sin(a) * p.scale;
        // corner (u, v) in 0..1 -> pixels -> clip space.
        const float sx = 2.0f / W, sy = -2.0f / H;
        // The first column is where a step along the quad's width goes in clip space, the second
        // where a step along its height goes. sy is negative because clip space has y up.
        const float m00 = c * w * sx, m01 = -s * h * sx;
        const float m10 = s * w * sy, m11 = c * h * sy;
        // The position of corner (0, 0): the centre less the turned and scaled half size. Solid 0
        // at frame 0, 160 x 120 at (140, 120) with scale 0.8, gives (76, 72), which becomes
        // (-0.88125, 0.8) in clip space.
        const float cx = p.x - (c * w / 2 - s * h / 2), cy = p.y - (s * w / 2 + c * h / 2);
        // Stored column by column, as GL reads it with the transpose flag off. The last column
        // moves pixel 0 to the left edge at -1 and to the top edge at +1.
        const float mat[9] = {m00, m10, 0, m01, m11, 0, cx * sx - 1, cy * sy + 1, 1};
        Driver::GL()->glUniformMatrix3fv(mCurrent->placement, 1, GL_FALSE, mat);
    }

    // Draws into whatever target is bound. W and H must be the size of that target, since they set
    // the scale from pixels to clip space. Texture 0 means a flat colour.
    void quad(uint32_t texture, const Color& colour, int w, int h, int W, int H, const Placement& p) {
        OpenGLSuite* gl = Driver::GL();
        use(texture ? 0 : 1);
        place(w, h, W, H, p);
        // Premultiplied for the blend set in draw. The opacity is p.alpha; colour.a() is not read.
        // The picture program uses the alpha of this uniform and ignores its red, green and blue.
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
            // The shaders are still attached, so GL marks them and frees them along with the
            // program.
            gl->glDeleteShader(vs);
            gl->glDeleteShader(fs);
            placement = gl->glGetUniformLocation(name, "placement");
            colour = gl->glGetUniformLocation(name, "colour");
        }
    };
    // Skips the GL call when the program is already bound, as it is for a run of solids. This
    // holds within one draw, where nothing else changes the program.
    void use(int k) {
        if (mCurrent == &mPrograms[k]) return;
        mCurrent = &mPrograms[k];
        Driver::GL()->glUseProgram(mCurrent->name);
    }

    uint32_t mBackdrop;
    uint32_t mNestedPicture;
    Program mPrograms[2];
    // Null between frames, so the first use() of a frame binds its program.
    Program* mCurrent = nullptr;
    GLuint mQuad = 0, mStar = 0, mStencil = 0;
    int mStarVertices = 0;
    GLRenderDestination* mTarget = nullptr;
    GLRenderDestination* mNested = nullptr;
};

// ---- the engine's scene ----

void placeLayer(RenderLayer* layer, int w, int h, const Placement& p, long frame) {
    // The anchor is the layer's own centre, so the position names the centre on screen, as it does
    // in FloorRenderer::place.
    layer->setTransformAtTime(Vec3(w / 2.0f, h / 2.0f, 0), Vec3(p.x, p.y, 0), Vec3(0, 0, p.angle),
                              Vec3(p.scale, p.scale, 1), frame);
    layer->setAlphaAtTime(p.alpha, frame);
}

// Builds the scene, or its backdrop alone, and hands the new Config back through the reference.
// The order counts: a source is made under its id before a layer asks for that id, and a layer
// joins its composition before it is set up.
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
    // One transform at frame 0 is given, as the backdrop does not move.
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
        // Every frame gets its own transform, so no value is left to interpolation and each frame
        // matches what the floor draws.
        for (int f = 0; f < kFrames; ++f) placeLayer(layer, s.w, s.h, solidAt(i, f), f);
        if (i == kMaskedSolid) {
            layer->setMaskShapeData({starShape(static_cast<float>(s.w), static_cast<float>(s.h))}, true);
        }
    }

    RenderComp* nested =
        renderer->comp(renderer->createPreComp(kNestedSide, kNestedSide, kFrames, kFps, "nested"));
    // The sources are made on the main renderer even though the layers that show them belong to
    // the nested composition.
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
    // Gives the nested composition an id as a source, which the layer below then shows like any
    // picture.
    renderer->createCompSource(nested, "nested-src", "");
    RenderAVLayer* shown = new RenderAVLayer(renderer);
    renderer->addLayer(shown, false, LayerGroupNormal);
    shown->setSourceID("nested-src", true);
    shown->setLayerDuration(duration);
    for (int f = 0; f < kFrames; ++f) placeLayer(shown, kNestedSide, kNestedSide, nestedAt(f), f);
    return renderer;
}

// ---- the template folder ----

// "#AARRGGBB" of a colour.
std::string hexColour(const Color& c) {
    // Clamps to 0..1 and rounds to the nearest byte, so a colour made from bytes comes back
    // unchanged: kBackdropColour gives #FF16213A.
    auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::min(std::max(v, 0.f), 1.f) * 255)); };
    // A hash sign, eight digits and the closing null fill this exactly.
    char text[10];
    std::snprintf(text, sizeof(text), "#%02X%02X%02X%02X", byte(c.a()), byte(c.r()), byte(c.g()), byte(c.b()));
    return text;
}

// The busy pattern of zkbench::patternTexture, rows top first.
std::vector<uint8_t> patternPixels(int width, int height, uint8_t seed) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        size_t p = i / 4;
        // The casts wrap at 256. With width 320 and seed 91, pixel 321 has red 2338 - 2304 = 34,
        // green 1 + 91 = 92, blue 1 and alpha 161.
        pixels[i] = static_cast<uint8_t>(p * 7 + seed);
        pixels[i + 1] = static_cast<uint8_t>(p / width + seed);
        pixels[i + 2] = static_cast<uint8_t>(p % width);
        // Alpha runs from 160 to 223, so the picture is never opaque and has to be blended.
        pixels[i + 3] = static_cast<uint8_t>(160 + (p & 63));
    }
    return pixels;
}

// An RGBA PNG with stored (uncompressed) deflate blocks: no compressor needed.
void writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    static uint32_t table[256];
    // Entry 1 tells whether the table is built: it is not zero once filled, whereas entry 0 is
    // zero either way.
    if (table[1] == 0) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // The CRC-32 that PNG asks for, in its bit-reversed form, worked out for each byte
            // value once.
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
    }
    auto crc = [](const std::string& bytes) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
        return c ^ 0xFFFFFFFFu;
    };
    // PNG stores its numbers with the highest byte first.
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    auto chunk = [&](const std::string& type, const std::string& data) {
        // The length counts the data alone, while the checksum covers the type and the data.
        return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc(type + data));
    };
    std::string raw;
    for (int y = 0; y < h; ++y) {
        // Each row starts with its filter type; 0 means the bytes follow unfiltered.
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(rgba.data()) + static_cast<size_t>(y) * w * 4,
                   static_cast<size_t>(w) * 4);
    }
    std::string z = "\x78\x01";
    // Adler-32 over the uncompressed rows, filter bytes included, which ends the zlib stream.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block holds at most 65535 bytes, as its length has 16 bits. A 320 x 320 picture has
    // 320 * 1281 = 409920 bytes and takes seven blocks, the last of 16710.
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        // The lowest bit marks the final block; a reader would go on looking for another one
        // without it.
        z.push_back(at + n == raw.size() ? '\x01' : '\x00');
        // Inside deflate the length has its low byte first, unlike PNG's own numbers, and is
        // followed by its complement as a check.
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, at, n);
    }
    z += be32((b << 16) | a);
    std::string ihdr = be32(static_cast<uint32_t>(w)) + be32(static_cast<uint32_t>(h));
    // The length is given because the text holds null bytes, at which a plain literal would end.
    // The bytes say 8 bits per channel, RGBA, and no interlacing.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n", 8) << chunk("IHDR", ihdr)
                                          << chunk("IDAT", z) << chunk("IEND", "");
}

// One per-frame transform row of a data file.
std::string transformRow(int w, int h, const Placement& p) {
    char row[200];
    // Anchor, position, scale, turn and opacity, in the units of Placement. Solid 0 at frame 0
    // becomes {"a":[80,60],"p":[140,120],"s":[0.8,0.8],"r":0,"t":1}.
    std::snprintf(row, sizeof(row), R"({"a":[%g,%g],"p":[%g,%g],"s":[%g,%g],"r":%g,"t":%g})", w / 2.0, h / 2.0,
                  p.x, p.y, p.scale, p.scale, p.angle, p.alpha);
    return row;
}

// datas/name.dat: the frames' transforms, packed as templates ship them.
void writeTransforms(const std::string& folder, const std::string& name, int w, int h,
                     Placement (*at)(int, int), int index) {
    std::string text = "[";
    // Row f of the array is frame f, so the rows have to be written in order and without gaps.
    for (int f = 0; f < kFrames; ++f) text += (f ? ",\n" : "\n") + transformRow(w, h, at(index, f));
    text += "\n]";
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before createPack is given the file.
    std::ofstream(folder + "plain/" + name + ".json", std::ios::binary) << text;
    FileCodec codec(FileCodecScrambled);
    codec.createPack(folder + "plain", name + ".json", folder + "datas/" + name + ".dat");
}

// The index is there to fit the function pointer of writeTransforms and is ignored.
Placement nestedAtIndex(int, int frame) {
    return nestedAt(frame);
}

Placement innerSolidAt(int, int frame) {
    return {160, 160, 0.0f + frame, 1, 1};
}

// A layer of the main composition showing source, moved by datas/name.dat.
std::string movedLayer(const std::string& source, const std::string& name, const std::string& extra = "") {
    // name is both the layer's uuid and the name of its data file. extra goes in just before the
    // closing brace, so it must be empty or start with a comma.
    return R"({"uuid":")" + name + R"(","type":1,"source":")" + source + R"(","range":[0,)" + std::to_string(kFrames) +
           R"(],"transform":")" + name + R"(.dat")" + extra + "}";
}

// The template folder of BM_TemplateFrame (or, backdropOnly, of
// BM_BackdropTemplateFrame) under folder, which ends in "/".
void writeTemplate(const std::string& folder, bool backdropOnly) {
    // The folders come first, as an ofstream does not create the ones in its path.
    std::filesystem::create_directories(folder + "assets");
    std::filesystem::create_directories(folder + "datas");
    std::filesystem::create_directories(folder + "plain");
    const std::string frames = std::to_string(kFrames);
    // For this type of asset the name field carries the colour. The backdrop is always the first
    // asset and the first layer, which is why the entries added later can all begin with a comma.
    std::string assets = R"({"key":"backdrop","type":4,"name":")" + hexColour(kBackdropColour) +
                         R"(","size":[1280,720]})";
    std::string layers = R"({"uuid":"backdrop","type":1,"source":"backdrop","range":[0,)" + frames +
                         R"(],"transform":{"a":[640,360],"p":[640,360]}})";
    std::string others;
    if (!backdropOnly) {
        for (int i = 0; i < kSolids; ++i) {
            const SolidSpec& s = kSpecs[i];
            const std::string key = "s" + std::to_string(i);
            assets += R"(,{"key":")" + key + R"(","type":4,"name":")" + hexColour(s.colour) + R"(","size":[)" +
                      std::to_string(s.w) + "," + std::to_string(s.h) + "]}";
            writeTransforms(folder, key, s.w, s.h, solidAt, i);
            std::string mask;
            if (i == kMaskedSolid) {
                const std::vector<float> xy = starPoints(static_cast<float>(s.w), static_cast<float>(s.h));
                mask = R"(,"mask":[[{"hole":false,"open":false,"lines":[)";
                for (size_t k = 0; k < xy.size(); k += 2) {
                    // Each edge runs from a point to the next, and the modulo joins the last to
                    // the first: with 20 floats, k = 18 leads to n = 0.
                    const size_t n = (k + 2) % xy.size();
                    char line[120];
                    std::snprintf(line, sizeof(line), "%s[[%g,%g],[%g,%g]]", k ? "," : "", xy[k], xy[k + 1], xy[n],
                                  xy[n + 1]);
                    mask += line;
                }
                mask += "]}]]";
            }
            layers += "," + movedLayer(key, key, mask);
        }
        assets += R"(,{"key":"pic","type":1,"name":"pic.png","size":[320,320]})";
        assets += R"(,{"key":"nsolid","type":4,"name":")" + hexColour(Color(0.3f, 0.6f, 0.9f, 1)) +
                  R"(","size":[100,100]})";
        assets += R"(,{"key":"nested","type":3,"name":"nested"})";
        // The seed has to match the one Scene uses for templatePicture, so that the template and
        // the lean floor show the same picture.
        writePng(folder + "assets/pic.png", kNestedSide, kNestedSide, patternPixels(kNestedSide, kNestedSide, 91));
        writeTransforms(folder, "nested", kNestedSide, kNestedSide, nestedAtIndex, 0);
        writeTransforms(folder, "nsolid", 100, 100, innerSolidAt, 0);
        layers += "," + movedLayer("nested", "nested");
        others = R"(,{"name":"nested","size":[320,320],"duration":)" + frames +
                 R"(,"layers":[{"uuid":"pic","type":1,"source":"pic","range":[0,)" + frames +
                 R"(],"transform":{"a":[160,160],"p":[160,160]}},)" + movedLayer("nsolid", "nsolid") + "]}";
    }
    std::ofstream(folder + "config.json") << R"({"type":1,"version":"2.3.0","main":"main","fps":30,"assets":[)"
                                          << assets << R"(],"comps":[{"name":"main","size":[1280,720],"bg":"#FF101820",)"
                                          << R"("duration":)" << frames << R"(,"layers":[)" << layers << "]}" << others
                                          << "]}";
}

// Made once for the whole run, on the benchmark thread.
struct Scene {
    // Holds everything the four benchmarks draw with. The constructor returns early when a step
    // fails and leaves the later pointers null, which is what ok() and templatesOk() test.
    GLContext* context = nullptr;
    Config* config = nullptr;
    Config* backdropConfig = nullptr;
    RenderManager* renderer = nullptr;
    RenderManager* backdrop = nullptr;
    FloorRenderer* floor = nullptr;
    // The template cases: the folder, its configurations and contexts.
    std::string folder;
    Config* templateConfig = nullptr;
    Config* backdropTemplateConfig = nullptr;
    RenderContext* templateScene = nullptr;
    RenderContext* backdropTemplate = nullptr;
    FloorRenderer* leanFloor = nullptr;
    uint32_t templatePicture = 0;
    GLRenderDestination* copyTarget = nullptr;
    FullScreenRenderPass* copy = nullptr;
    uint32_t backdropPicture = 0;
    uint32_t nestedPicture = 0;

    Scene() {
        context = GLContextGet(kWidth, kHeight, nullptr);
        if (!context) return;
        // Comes before the textures, renderers and floors below, which all make GL objects and
        // need a current context.
        GLContextMakeCurrent(context);
        backdropPicture = zkbench::patternTexture(kWidth, kHeight, 17);
        nestedPicture = zkbench::patternTexture(kNestedSide, kNestedSide, 91);
        renderer = makeRenderer(config, backdropPicture, nestedPicture, false);
        backdrop = makeRenderer(backdropConfig, backdropPicture, nestedPicture, true);
        floor = new FloorRenderer(backdropPicture, nestedPicture);

        char pattern[] = "/tmp/zk-bench-template-XXXXXX";
        if (!mkdtemp(pattern)) return;
        folder = std::string(pattern) + "/";
        const std::string whole = folder + "scene/";
        const std::string alone = folder + "backdrop/";
        // Both folders are written in full before a Config is pointed at them.
        writeTemplate(whole, false);
        writeTemplate(alone, true);
        templateConfig = new Config(whole);
        backdropTemplateConfig = new Config(alone);
        templateScene = new RenderContext(templateConfig, context, false, 0u, -1);
        backdropTemplate = new RenderContext(backdropTemplateConfig, context, false, 0u, -1);
        templatePicture = zkbench::patternTexture(kNestedSide, kNestedSide, 91);
        // Backdrop 0 makes this floor clear to the colour the template's backdrop has, where the
        // other floor samples a picture.
        leanFloor = new FloorRenderer(0, templatePicture);
        copyTarget = new GLRenderDestination(kWidth, kHeight, -1, true, -1);
        copy = new FullScreenRenderPass(nullptr, false, 0, -1);
        copy->setJustCopy(true);
        // A loop over the frames builds the programs and fills the pools.
        for (int f = 0; f < kFrames; ++f) {
            drawEngine(renderer, f);
            drawEngine(backdrop, f);
            floor->draw(f);
            if (!templateScene) continue;
            drawEngine(templateScene, f);
            drawEngine(backdropTemplate, f);
            leanFloor->draw(f);
        }
        drawCopy();
        // Waits for the warm-up work, so that it does not run on into the first timed frame.
        Driver::GL()->glFinish();
    }
    bool ok() const { return context != nullptr; }
    // backdropTemplate is made right after templateScene, so testing the first pointer covers
    // both.
    bool templatesOk() const { return templateScene && templateScene->isValid() && backdropTemplate->isValid(); }

    static void drawEngine(RenderManager* r, int64_t frame) {
        TimeUnit t(frame % kFrames, kFps);
        // The composition is set to the time before it is drawn, and both calls get the same one.
        // Frame 61 wraps to frame 1.
        r->setCurrentCompTime(t);
        r->draw(GLTexture(), t);
    }
    void drawCopy() {
        copyTarget->bindDestination();
        copy->draw(GLTexture(backdropPicture), TimeUnit());
        // Leaves no target of its own bound for the engine's next frame.
        Driver::GL()->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};

// Built by the first benchmark that runs and shared by the rest, so the set-up falls outside the
// timed loop. The object is never deleted.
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
        // Taking turns lets a change in the machine's speed fall on both sides alike. frame is not
        // reset between iterations; the modulo keeps it inside the loop, and a and b get the same
        // frame.
        for (int i = 0; i < kMeasured; ++i, ++frame) {
            as.push_back(zkbench::finishedNanos([&] { a(frame % kFrames); }) / 1e6);
            bs.push_back(zkbench::finishedNanos([&] { b(frame % kFrames); }) / 1e6);
        }
    }
    // Medians keep a few slow frames from moving the ratio: medians of 3 ms and 2 ms report 1.5
    // whatever the slowest frame took.
    const double am = zkbench::percentile(as, 0.5), bm = zkbench::percentile(bs, 0.5);
    state.counters["median_ms"] = am;
    // The spread is reported for the engine's side; the base gives its median alone.
    state.counters["p10_ms"] = zkbench::percentile(as, 0.1);
    state.counters["p90_ms"] = zkbench::percentile(as, 0.9);
    state.counters["base_median_ms"] = bm;
    // A base of zero leaves the ratio out, since there is nothing to divide by.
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
    // The copy is the same for every frame, so its frame number is dropped.
    alternate(state, [&](int f) { Scene::drawEngine(s.backdrop, f); }, [&](int) { s.drawCopy(); }, "vs_copy");
}

void BM_TemplateFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok() || !s.templatesOk()) {
        state.SkipWithError("no GL context or the template did not load");
        return;
    }
    // Paired with leanFloor, not floor, because the template's backdrop is a flat colour and not a
    // picture.
    alternate(state, [&](int f) { Scene::drawEngine(s.templateScene, f); }, [&](int f) { s.leanFloor->draw(f); },
              "vs_floor");
}

void BM_BackdropTemplateFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ok() || !s.templatesOk()) {
        state.SkipWithError("no GL context or the template did not load");
        return;
    }
    alternate(state, [&](int f) { Scene::drawEngine(s.backdropTemplate, f); }, [&](int) { s.drawCopy(); },
              "vs_copy");
}

// One iteration is enough, as alternate runs its 120 frame pairs inside it and takes its own
// times. Three repetitions give three separate ratios, which shows how steady the result is.
BENCHMARK(BM_TemplateFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BackdropTemplateFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_BackdropFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

} // namespace
