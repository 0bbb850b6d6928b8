// The GPU side of the text source: the glyph transforms, the per-glyph
// instance data, the glyph shader and the one instanced draw per text.
// Every GL call of the text sources is made from this file.

#include "core/Affine.h"
#include "core/Log.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderManager.h"
#include "engine/render/ShaderTemplate.h"
#include "text/TextGlyphPass.h"
#include "text/TextSourceProvider.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Glyphs are drawn within ±kMaxTextCoordinate in layer space, and the
// source's picture within kMaxDestinationSide on a side (a texture every GL
// of the engine's targets can hold).
constexpr float kMaxTextCoordinate = 32768;
constexpr int kMaxDestinationSide = 8192;

// The glyph quad: the unit square drawn as a triangle fan.
const float kUnitQuad[] = {0, 0, 1, 0, 1, 1, 0, 1};

// Instanced glyphs: the unit square mapped by each glyph's affine onto its
// quad, then from text space into the destination.
const char* kInstancedVertexShader = R"(attribute vec2 position;
attribute vec4 offset_scale;
attribute vec4 affine_1;
attribute vec2 affine_2;
{{DECLARE}}
uniform mat4 projection;
uniform vec2 sourceSize;
uniform vec2 offset;
varying vec2 uv;
void main() {
    uv = position * offset_scale.zw + offset_scale.xy;
    vec2 p = vec2(affine_1.x * position.x + affine_1.y * position.y + affine_1.z,
                  affine_1.w * position.x + affine_2.x * position.y + affine_2.y);
    {{PASS}}
    gl_Position = projection * vec4(p.x - offset.x - sourceSize.x * 0.5, sourceSize.y * 0.5 - (p.y - offset.y), 0.0, 1.0);
})";

// The fill (atlas alpha) and stroke (atlas blue) coverage in their colours,
// premultiplied for blending. Outside the glyphs both coverages are 0: the
// mix has no weight there and the pixel stays transparent instead of
// dividing by zero.
const char* kFragmentShader = R"(varying vec2 uv;
uniform sampler2D texture;
{{OVER}}
{{DECLARE}}
void main() {
    vec4 colour = texture2D(texture, uv);
{{BODY}}
})";

// Coverage, fill alpha and opacity multiply into one alpha, which also scales the colour. Coverage
// 0.5 of opaque red at opacity 0.5 gives (0.25, 0, 0, 0.25).
const char* kFillOnlyBody = R"(    float a = colour.a * fill_color.a * alpha;
    gl_FragColor = vec4(fill_color.rgb * a, a);)";

// The upper colour is laid over the lower one, then the result is premultiplied. With both alphas
// 0.5, A is 0.75 and the upper colour weighs 2/3, the lower 1/3. Opacity is applied after this
// mix, so fill and stroke fade as one and the lower one does not show through a fading upper one.
const char* kStrokeBody = R"(    vec4 fill = vec4(fill_color.rgb, colour.a * fill_color.a);
    vec4 stroke = vec4(stroke_color.rgb, colour.b * stroke_color.a);
    vec4 top = {{TOP}};
    vec4 under = {{UNDER}};
    float A = top.a + under.a * (1.0 - top.a);
    if (isTransparent(A)) {
        gl_FragColor = vec4(0.0);
        return;
    }
    gl_FragColor = vec4((1.0 - top.a / A) * under.rgb + top.a / A * top.rgb, 1.0) * (A * alpha);)";

} // namespace

// These three tests decide the instance data, the attribute list, the shader texts and the
// uniforms alike. When an answer changes, the vertex data and the program must both be made again,
// or the attributes read the wrong floats.
bool TextSourceProvider::perGlyphOpacity() const { return (mAnimationTypes & 64) != 0; }
bool TextSourceProvider::perGlyphFill() const { return (mAnimationTypes & 128) != 0; }
// Without a stroke width the fragment stage has no stroke colour at all, so the animation bit
// alone is not enough.
bool TextSourceProvider::perGlyphStroke() const {
    return mBuilder && mBuilder->strokeWidth() > 0 && (mAnimationTypes & 256) != 0;
}

// Each value is declared as a varying or as a uniform by the same tests that setShaderSource uses
// for the vertex stage and setUniforms for the uniforms; the three have to agree for the program
// to link and get its colours.
std::string TextSourceProvider::fragmentShader() const {
    const bool stroked = mBuilder && mBuilder->strokeWidth() > 0;
    std::string declare = perGlyphOpacity() ? "varying float alpha;\n" : "uniform float alpha;\n";
    declare += perGlyphFill() ? "varying vec4 fill_color;\n" : "uniform vec4 fill_color;\n";
    if (stroked) declare += perGlyphStroke() ? "varying vec4 stroke_color;\n" : "uniform vec4 stroke_color;\n";
    std::string body = kFillOnlyBody;
    if (stroked) {
        const bool strokeOver = mBuilder->strokeStyle() == TextBuilder::kStrokeOverFill;
        body = ShaderTemplate::fill(kStrokeBody, {{"TOP", strokeOver ? "stroke" : "fill"},
                                                  {"UNDER", strokeOver ? "fill" : "stroke"}});
    }
    return ShaderTemplate::fill(kFragmentShader, {{"DECLARE", declare}, {"BODY", body}});
}

void TextSourceProvider::placeGlyphs(const std::vector<AnimationData>& records, std::vector<Rect>& quads,
                                     std::vector<Affine>& transforms) {
    quads.clear();
    transforms.clear();
    // Records and layout may differ in length; the shorter one counts. Callers take the number of
    // glyphs from quads, so they never index past either list.
    const size_t n = std::min(records.size(), mLayout.size());
    if (n == 0) {
        mTextRect = Rect();
        return;
    }
    const bool vertical = mBuilder->textDirection() == TextBuilder::kVertical;
    // The margin the atlas rectangle has on each side of the glyph cell, taken from the first
    // glyph and used for them all. An atlas rectangle 40 wide for a cell 32 wide gives 4, so each
    // quad starts 4 further left and up and is 8 wider and higher than its placed rectangle.
    const float s = float((mLayout[0].atlasRect.getSize().x - mLayout[0].cellWidth) / 2);
    // The bounds start inverted, so the first corner in range replaces them; if they are still
    // inverted after the loop, no glyph counted.
    float minX = float(INT_MAX), minY = float(INT_MAX), maxX = -float(INT_MAX), maxY = -float(INT_MAX);
    Affine turn;
    turn.setRotate(90);
    for (size_t i = 0; i < n; ++i) {
        const TextBuilder::LayoutData& d = mLayout[i];
        const AnimationData& a = records[i];
        const Rect& placed = d.placedRect;
        const Rect quad(placed.getLeft() - s, placed.getTop() - s, placed.getSize().x + 2 * s,
                        placed.getSize().y + 2 * s);
        Vec2 pivot;
        if (!vertical) {
            // Horizontal glyphs turn and scale about the middle of their baseline: adding s undoes
            // the margin, which leaves the placed top plus the ascent.
            pivot = Vec2(quad.getLeft() + quad.getSize().x / 2, quad.getTop() + s + d.ascent);
        } else {
            pivot = quad.getCenter();
            // In vertical text the pivot is the quad's centre, but for multi-byte glyphs no
            // further from the left edge than half of ascent plus descent. It is then turned by
            // the same 90 degrees that the quad gets below, so both are in the same space.
            if (d.multiByte()) pivot.x = std::min(quad.getLeft() + (d.ascent + d.descent) / 2, pivot.x);
            turn.transform(pivot);
        }
        Affine P;
        // Takes the point at pivot plus anchor to pivot plus position, with scale and rotation
        // about it. With no anchor, offset or rotation and a scale of 1 the glyph stays where the
        // layout put it.
        P.set(pivot + a.anchor, pivot + a.position, a.scale, a.rotation);
        Affine K;
        // Skewing along a tilted axis: K brings the anchor point to the origin and turns by the
        // axis angle, X skews, and the inverse of K turns and moves back, so the anchor point
        // stays fixed. With skew.x at 0 the two K steps cancel, and the axis angle alone changes
        // nothing.
        K.set(pivot + a.anchor, Vec2(0, 0), Vec2(1, 1), a.skew.y);
        Affine X;
        X.setSkewX(-a.skew.x);
        Affine skew;
        if (vertical) skew.setRotate(90);
        skew.multiply(K);
        skew.multiply(X);
        skew.multiply(K.getInverse());
        // Premultiplying puts the quarter turn and the skew before P: they act on the laid-out
        // quad, and scale, rotation and position follow.
        P.premultiply(skew);
        const Vec2 corners[] = {P.getTransform(quad.getTopLeft()), P.getTransform(quad.getTopRight()),
                                P.getTransform(quad.getBottomRight()), P.getTransform(quad.getBottomLeft())};
        bool inRange = true;
        for (const Vec2& c : corners) {
            // Written as "within the limit" rather than "beyond it" because every comparison with
            // NaN is false: a corner that is not a number therefore counts as out of range.
            inRange = inRange && std::fabs(c.x) <= kMaxTextCoordinate && std::fabs(c.y) <= kMaxTextCoordinate;
        }
        if (!inRange) {
            // Offsets from a broken description can throw a glyph arbitrarily
            // far (or to no number at all): it is collapsed to a point and
            // leaves the text's rectangle as the other glyphs make it.
            if (!mLoggedFarGlyph) {
                androidLogW("TextSourceProvider: a glyph placed beyond %.0f pixels is not drawn", kMaxTextCoordinate);
                mLoggedFarGlyph = true;
            }
            // The glyph keeps its entry in both lists, so quads, transforms, layout and records
            // still share one index.
            P = Affine(false);
        } else {
            for (const Vec2& c : corners) {
                minX = std::min(minX, c.x);
                minY = std::min(minY, c.y);
                maxX = std::max(maxX, c.x);
                maxY = std::max(maxY, c.y);
            }
        }
        quads.push_back(quad);
        transforms.push_back(P);
    }
    if (minX > maxX || minY > maxY) minX = maxX = minY = maxY = 0; // no glyph in range
    mTextRect = Rect(minX, minY, maxX - minX, maxY - minY);
    // The projection is centred on the origin, and the vertex stage shifts the text to match. For
    // a rectangle at left 10 and 100 wide, a corner at x = 10 becomes 10 - 10 - 50 = -50, the left
    // edge.
    mProjection.setOrtho(-mTextRect.getSize().x / 2, mTextRect.getSize().x / 2, mTextRect.getSize().y / 2,
                         -mTextRect.getSize().y / 2, -1, 100);
}

void TextSourceProvider::buildVertexBuffer(const std::vector<AnimationData>& records) {
    std::vector<Rect> quads;
    std::vector<Affine> transforms;
    placeGlyphs(records, quads, transforms);
    mInstanceData.clear();
    mDrawCount = int(quads.size());
    const float atlasW = float(mAtlas ? mAtlas->width : 1), atlasH = float(mAtlas ? mAtlas->height : 1);
    const bool applyFill = mBuilder->applyFill();
    for (size_t i = 0; i < quads.size(); ++i) {
        const Rect& r = mLayout[i].atlasRect;
        const AnimationData& a = records[i];
        // One matrix does both steps: it scales and moves the unit square onto the quad, then
        // applies the glyph's transform, so the vertex stage needs a single affine per glyph.
        Affine G;
        G.set(Vec2(0, 0), quads[i].getPoint(), quads[i].getSize(), 0);
        G.multiply(transforms[i]);
        // The atlas rectangle as fractions of the atlas (left 64 and width 32 of 512 give 0.125
        // and 0.0625), then the matrix row by row. These 10 floats fill offset_scale, affine_1 and
        // affine_2: the second row starts in the last component of affine_1.
        const float row[] = {r.getLeft() / atlasW, r.getTop() / atlasH, r.getSize().x / atlasW, r.getSize().y / atlasH,
                             G.m00, G.m01, G.m02, G.m10, G.m11, G.m12};
        mInstanceData.insert(mInstanceData.end(), std::begin(row), std::end(row));
        if (perGlyphOpacity()) mInstanceData.push_back(a.opacity);
        if (perGlyphFill()) {
            // Three cases: with the fill switched off the colour is fully transparent, even if it
            // is animated; a nil fill falls back to the font colour; otherwise the animated colour
            // counts.
            const Color c = !applyFill ? Color(0, 0, 0, 0) : (a.fill.isNil() ? Color(mBuilder->fontColor()) : a.fill);
            mInstanceData.insert(mInstanceData.end(), {c.r(), c.g(), c.b(), c.a()});
        }
        if (perGlyphStroke()) {
            const Color c = a.stroke.isNil() ? Color(mBuilder->strokeColor()) : a.stroke;
            mInstanceData.insert(mInstanceData.end(), {c.r(), c.g(), c.b(), c.a()});
        }
    }
}

// The unit square is uploaded once; the instance data is replaced at each call under the same
// buffer name. The vertex array refers to buffers by name, so it stays valid and needs no new
// setup when only the values change.
void TextSourceProvider::buildVBO() {
    OpenGLSuite* gl = Driver::GL();
    if (mQuadBuffer == 0) {
        gl->glGenBuffers(1, &mQuadBuffer);
        gl->glBindBuffer(GL_ARRAY_BUFFER, mQuadBuffer);
        gl->glBufferData(GL_ARRAY_BUFFER, sizeof(kUnitQuad), kUnitQuad, GL_STATIC_DRAW);
    }
    if (mInstanceBuffer == 0) gl->glGenBuffers(1, &mInstanceBuffer);
    gl->glBindBuffer(GL_ARRAY_BUFFER, mInstanceBuffer);
    gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mInstanceData.size() * sizeof(float)), mInstanceData.data(),
                     GL_DYNAMIC_DRAW);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void TextSourceProvider::buildShader() {
    setShaderSource(kInstancedVertexShader);
}

void TextSourceProvider::setShaderSource(const char* vertex) {
    // Opacity, fill and stroke given per glyph come in as attributes and go
    // on to the fragment stage, which otherwise takes them as uniforms.
    std::string declare, pass;
    if (perGlyphOpacity()) {
        declare += "attribute float opacity;\nvarying float alpha;\n";
        pass += "alpha = opacity;\n";
    }
    if (perGlyphFill()) {
        declare += "attribute vec4 fill;\nvarying vec4 fill_color;\n";
        pass += "fill_color = fill;\n";
    }
    if (perGlyphStroke()) {
        declare += "attribute vec4 stroke;\nvarying vec4 stroke_color;\n";
        pass += "stroke_color = stroke;\n";
    }
    mShaderSource.vertex = ShaderTemplate::fill(vertex, {{"DECLARE", declare}, {"PASS", pass}});
    mShaderSource.fragment = fragmentShader();
    // The pass is made once and fetches the texts through this callback, so later changes only
    // have to mark it stale. The callback holds this provider, which must outlive the pass.
    if (!mPass) mPass = new TextGlyphPass([this] { return mShaderSource; });
    mPass->markStale();
    mVertexArrayStale = true;
}

// The same order in which both vertex builders append these values; pointAttributes derives the
// byte offsets from it.
std::vector<TextSourceProvider::VertexPart> TextSourceProvider::perGlyphParts() const {
    std::vector<VertexPart> parts;
    if (perGlyphOpacity()) parts.push_back({"opacity", 1});
    if (perGlyphFill()) parts.push_back({"fill", 4});
    if (perGlyphStroke()) parts.push_back({"stroke", 4});
    return parts;
}

// The buffer to read must be bound to GL_ARRAY_BUFFER before the call, because each attribute
// pointer keeps the buffer bound at that moment. The list must name every part in the buffer, or
// the stride comes out too short.
void TextSourceProvider::pointAttributes(GLShader& shader, const std::vector<VertexPart>& parts, bool perInstance) {
    OpenGLSuite* gl = Driver::GL();
    size_t stride = 0;
    for (const VertexPart& p : parts) stride += size_t(p.size);
    size_t at = 0;
    for (const VertexPart& p : parts) {
        const int32_t location = shader.getAttributeLocation(p.name);
        // A negative location means that the linked program has no such active attribute. It is
        // skipped, but its floats are still counted below, so the parts after it keep their
        // offsets.
        if (location >= 0) {
            gl->glEnableVertexAttribArray(GLuint(location));
            gl->glVertexAttribPointer(GLuint(location), p.size, GL_FLOAT, GL_FALSE, GLsizei(stride * sizeof(float)),
                                      reinterpret_cast<const void*>(at * sizeof(float)));
            // Divisor 1 advances the attribute once per glyph instead of once per vertex, so the
            // four corners of a quad read the same values.
            if (perInstance) gl->glVertexAttribDivisor(GLuint(location), 1);
        }
        at += size_t(p.size);
    }
}

void TextSourceProvider::setUniforms(GLShader& shader) {
    shader.setUniformMatrix4f("projection", &mProjection, 1);
    shader.setUniform2f("sourceSize", float(mDestination->width()), float(mDestination->height()));
    shader.setUniform2f("offset", std::floor(mTextRect.getLeft()), std::floor(mTextRect.getTop()));
    // From here on a uniform is set only if the fragment stage declares that value as one;
    // otherwise it comes with each glyph. Opacity has no text-wide setting here, so it is 1.
    if (!perGlyphOpacity()) shader.setUniform1f("alpha", 1);
    if (!perGlyphFill()) {
        const Color c = mBuilder->applyFill() ? Color(mBuilder->fontColor()) : Color(0, 0, 0, 0);
        shader.setUniform4f("fill_color", c);
    }
    if (mBuilder->strokeWidth() > 0 && !perGlyphStroke()) {
        shader.setUniform4f("stroke_color", Color(mBuilder->strokeColor()));
    }
}

// Pushes one destination when there is nothing to draw and two otherwise; mGlyphsBound records
// which. Each call must therefore be followed by finishDrawing, whatever it returns.
bool TextSourceProvider::beginDrawing(RenderManager* manager) {
    OpenGLSuite* gl = Driver::GL();
    const auto side = [](float extent) {
        const float size = std::ceil(extent);
        // The negated test also catches NaN. An extent of 0 gives 10, 100.2 gives 101 and 9000
        // gives 8192, so the destination has a usable size even for empty text.
        if (!(size > 0)) return 10;
        if (size > float(kMaxDestinationSide)) {
            androidLogW("TextSourceProvider: text of %.0f pixels drawn into %d", size, kMaxDestinationSide);
            return kMaxDestinationSide;
        }
        return int(size);
    };
    const int width = side(mTextRect.getSize().x);
    const int height = side(mTextRect.getSize().y);
    // A destination of the right size is kept from frame to frame. The pointer is taken by
    // reference, so the same code replaces either member.
    const auto sized = [width, height](GLRenderDestination*& destination) {
        if (destination && (destination->width() != width || destination->height() != height)) {
            delete destination;
            destination = nullptr;
        }
        if (!destination) destination = new GLRenderDestination(width, height, -1, true, -1);
    };
    sized(mDestination);
    manager->frameBufferManager()->pushDestination(mDestination);
    // Cleared before the check below, so text that has become empty gives a cleared frame and not
    // the glyphs of the last one.
    gl->glClear(GL_COLOR_BUFFER_BIT);
    mGlyphsBound = false;
    if (!mAtlas || mTextRect.isEmpty() || mDrawCount == 0) return false;
    // The glyphs are blended premultiplied over transparent black, so faded
    // and dark text keeps its colour; finishDrawing turns them straight.
    sized(mGlyphDestination);
    manager->frameBufferManager()->pushDestination(mGlyphDestination);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    mGlyphsBound = true;

    // Frames that only change animated values reuse the uploaded atlas. The texture name is kept
    // when the atlas is replaced.
    if (mAtlasTexture == 0 || (mRebuildFlags & kRebuildAtlas)) {
        if (mAtlasTexture == 0) gl->glGenTextures(1, &mAtlasTexture);
        gl->glActiveTexture(GL_TEXTURE0);
        gl->glBindTexture(GL_TEXTURE_2D, mAtlasTexture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, mAtlas->width, mAtlas->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         mAtlas->pixels);
    }
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    buildVBO();
    // Both build calls are virtual: a subclass brings its own buffers and vertex stage through
    // this same path. The rebuild flags are still set here, as finishDrawing clears them only
    // after the draw.
    if (!mPass || (mRebuildFlags & kRebuildShader)) buildShader();
    return true;
}

void TextSourceProvider::finishDrawing(RenderManager* manager, GLTexture* texture) {
    if (mGlyphsBound) {
        // Popping first makes mDestination the target again, and the resolve then draws the glyph
        // texture into it. The other way round it would read the texture it is writing to.
        manager->frameBufferManager()->popDestination(false);
        mPass->resolve(mGlyphDestination->grabTextureForRead(false));
        mGlyphsBound = false;
    }
    if (texture) *texture = GLTexture(mDestination->grabTextureForRead(false), false);
    manager->frameBufferManager()->popDestination(false);
    // Cleared even when nothing was drawn: until something is marked again, further calls only
    // hand out this frame.
    mRebuildFlags = 0;
    mUserTextData.reset();
}

bool TextSourceProvider::updateTextureWithCurrentFrameData(RenderManager* manager, GLTexture* texture) {
    if (manager == nullptr) manager = mRenderManager;
    // Nothing has changed, so the last frame is handed out without drawing. This returns true even
    // if that frame held no glyphs.
    if (mRebuildFlags == 0) {
        if (mDestination && texture) *texture = GLTexture(mDestination->grabTextureForRead(false), false);
        return true;
    }
    // The flags stay set here, so the work is done at a later call that has a manager.
    if (manager == nullptr) return false;
    const bool drawn = beginDrawing(manager);
    if (drawn) {
        mPass->drawGlyphs(mAtlasTexture, [this](GLShader& shader) { setUniforms(shader); },
                          [this](GLShader& shader) {
                              OpenGLSuite* gl = Driver::GL();
                              // The attribute locations are the program's: the
                              // vertex array is made again with each new program.
                              if (mVertexArrayStale && mVertexArray != 0) {
                                  gl->glDeleteVertexArrays(1, &mVertexArray);
                                  mVertexArray = 0;
                              }
                              if (mVertexArray == 0) {
                                  gl->glGenVertexArrays(1, &mVertexArray);
                                  // The vertex array records both sources: the corners from the
                                  // quad buffer, advancing per vertex, and the glyph values from
                                  // the instance buffer, advancing per glyph. Later frames only
                                  // bind it.
                                  gl->glBindVertexArray(mVertexArray);
                                  gl->glBindBuffer(GL_ARRAY_BUFFER, mQuadBuffer);
                                  pointAttributes(shader, {{"position", 2}}, false);
                                  gl->glBindBuffer(GL_ARRAY_BUFFER, mInstanceBuffer);
                                  std::vector<VertexPart> parts = {{"offset_scale", 4}, {"affine_1", 4}, {"affine_2", 2}};
                                  for (const VertexPart& p : perGlyphParts()) parts.push_back(p);
                                  pointAttributes(shader, parts, true);
                                  mVertexArrayStale = false;
                              }
                              gl->glBindVertexArray(mVertexArray);
                              // Four fan vertices for each of mDrawCount glyphs, all in one call.
                              gl->glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, mDrawCount);
                              gl->glBindVertexArray(0);
                          });
    }
    finishDrawing(manager, texture);
    return drawn;
}

int TextSourceProvider::maxTextureSide() {
    if (mMaxTextureSide > 0) return mMaxTextureSide;
    // A limit of the context, not state: asked once, where the atlas is made
    // (without a current context nothing is answered and it is asked again).
    GLint side = 0;
    if (OpenGLSuite* gl = Driver::GL()) gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    if (side > 0) mMaxTextureSide = int(side);
    return side > 0 ? int(side) : 0;
}

void TextSourceProvider::releaseGL() {
    delete mPass;
    mPass = nullptr;
    delete mDestination;
    mDestination = nullptr;
    delete mGlyphDestination;
    mGlyphDestination = nullptr;
    // A provider that has never drawn, or has already been released, returns here without touching
    // GL. The zeroed names and the null pass also make the next flagged drawing create everything
    // afresh: beginDrawing uploads the atlas when its texture is 0 and builds the shader when
    // there is no pass.
    if (mQuadBuffer == 0 && mInstanceBuffer == 0 && mVertexArray == 0 && mAtlasTexture == 0) return;
    OpenGLSuite* gl = Driver::GL();
    if (mVertexArray) gl->glDeleteVertexArrays(1, &mVertexArray);
    if (mQuadBuffer) gl->glDeleteBuffers(1, &mQuadBuffer);
    if (mInstanceBuffer) gl->glDeleteBuffers(1, &mInstanceBuffer);
    if (mAtlasTexture) gl->glDeleteTextures(1, &mAtlasTexture);
    mVertexArray = mQuadBuffer = mInstanceBuffer = mAtlasTexture = 0;
}

} // namespace Core
} // namespace ZKVideoEngine
