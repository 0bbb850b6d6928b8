// The CPU-transformed text source: every GL call it makes beside those of the
// text source's drawing is here.

#include "text/TextSourceProvider2.h"

#include "core/Affine.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"
#include "text/TextGlyphPass.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// Corners already in text space; placed into the destination like the
// instanced glyphs.
const char* kVertexShader = R"(attribute vec2 position;
attribute vec2 input_uv;
{{DECLARE}}
uniform mat4 projection;
uniform vec2 sourceSize;
uniform vec2 offset;
varying vec2 uv;
void main() {
    uv = input_uv;
    {{PASS}}
    gl_Position = projection * vec4(position.x - offset.x - sourceSize.x * 0.5, sourceSize.y * 0.5 - (position.y - offset.y), 0.0, 1.0);
})";

} // namespace

// The index buffer belongs to this class and releaseGL does not know of it, so it is deleted here.
// It exists only once buildVBO has run; before that this destructor makes no GL call.
TextSourceProvider2::~TextSourceProvider2() {
    if (mIndexBuffer) Driver::GL()->glDeleteBuffers(1, &mIndexBuffer);
}

void TextSourceProvider2::buildVertexBuffer(const std::vector<AnimationData>& records) {
    std::vector<Rect> quads;
    std::vector<Affine> transforms;
    // placeGlyphs goes first: it sets the text rectangle and leaves one quad and one transform per
    // glyph, no more than there are records or layout entries, so the index i below fits all four
    // lists.
    placeGlyphs(records, quads, transforms);
    mInstanceData.clear();
    mIndices.clear();
    mDrawCount = int(quads.size());
    const float atlasW = float(mAtlas ? mAtlas->width : 1), atlasH = float(mAtlas ? mAtlas->height : 1);
    const bool applyFill = mBuilder->applyFill();
    for (size_t i = 0; i < quads.size(); ++i) {
        const Rect& r = mLayout[i].atlasRect;
        const AnimationData& a = records[i];
        const Rect& q = quads[i];
        const Vec2 corners[] = {q.getTopLeft(), q.getTopRight(), q.getBottomRight(), q.getBottomLeft()};
        const Vec2 uvs[] = {Vec2(r.getLeft() / atlasW, r.getTop() / atlasH),
                            Vec2(r.getRight() / atlasW, r.getTop() / atlasH),
                            Vec2(r.getRight() / atlasW, r.getBottom() / atlasH),
                            Vec2(r.getLeft() / atlasW, r.getBottom() / atlasH)};
        const Color fill = !applyFill ? Color(0, 0, 0, 0) : (a.fill.isNil() ? Color(mBuilder->fontColor()) : a.fill);
        const Color stroke = a.stroke.isNil() ? Color(mBuilder->strokeColor()) : a.stroke;
        for (int k = 0; k < 4; ++k) {
            const Vec2 p = transforms[i].getTransform(corners[k]);
            mInstanceData.insert(mInstanceData.end(), {p.x, p.y, uvs[k].x, uvs[k].y});
            // Per-glyph values are repeated for the four corners, so interpolation across the quad
            // leaves them constant. With opacity, fill and stroke a corner takes 4 + 1 + 4 + 4 =
            // 13 floats, in the order vertexParts lists them.
            if (perGlyphOpacity()) mInstanceData.push_back(a.opacity);
            if (perGlyphFill()) mInstanceData.insert(mInstanceData.end(), {fill.r(), fill.g(), fill.b(), fill.a()});
            if (perGlyphStroke()) {
                mInstanceData.insert(mInstanceData.end(), {stroke.r(), stroke.g(), stroke.b(), stroke.a()});
            }
        }
        // Two triangles share the diagonal from top left to bottom right. Glyph 1 starts at vertex
        // 4 and gets the indices 4, 5, 6, 6, 7, 4.
        const uint32_t b = uint32_t(4 * i);
        mIndices.insert(mIndices.end(), {b, b + 1, b + 2, b + 2, b + 3, b});
    }
}

void TextSourceProvider2::buildVBO() {
    OpenGLSuite* gl = Driver::GL();
    if (mInstanceBuffer == 0) gl->glGenBuffers(1, &mInstanceBuffer);
    if (mIndexBuffer == 0) gl->glGenBuffers(1, &mIndexBuffer);
    gl->glBindBuffer(GL_ARRAY_BUFFER, mInstanceBuffer);
    gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mInstanceData.size() * sizeof(float)), mInstanceData.data(),
                     GL_DYNAMIC_DRAW);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mIndices.size() * sizeof(uint32_t)), mIndices.data(),
                     GL_DYNAMIC_DRAW);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Stride and offsets are computed from this list, so it must follow what buildVertexBuffer writes.
// With opacity alone a corner is 5 floats, 20 bytes, and opacity starts at byte 16.
std::vector<TextSourceProvider::VertexPart> TextSourceProvider2::vertexParts() const {
    std::vector<VertexPart> parts = {{"position", 2}, {"input_uv", 2}};
    for (const VertexPart& p : perGlyphParts()) parts.push_back(p);
    return parts;
}

void TextSourceProvider2::buildShader() {
    setShaderSource(kVertexShader);
}

bool TextSourceProvider2::updateTextureWithCurrentFrameData(RenderManager* manager, GLTexture* texture) {
    if (manager == nullptr) manager = mRenderManager;
    // With nothing to rebuild the base method only hands out the frame it already has and returns
    // before its own instanced draw, which would not fit these buffers.
    if (mRebuildFlags == 0) return TextSourceProvider::updateTextureWithCurrentFrameData(manager, texture);
    if (manager == nullptr) return false;
    const bool drawn = beginDrawing(manager);
    if (drawn) {
        mPass->drawGlyphs(mAtlasTexture, [this](GLShader& shader) { setUniforms(shader); },
                          [this](GLShader& shader) {
                              OpenGLSuite* gl = Driver::GL();
                              gl->glBindBuffer(GL_ARRAY_BUFFER, mInstanceBuffer);
                              gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
                              const std::vector<VertexPart> parts = vertexParts();
                              // This draw sets up no vertex array object: the attributes are
                              // pointed before the draw and disabled after it, so that they do not
                              // stay enabled for whatever is drawn next.
                              pointAttributes(shader, parts, false);
                              gl->glDrawElements(GL_TRIANGLES, GLsizei(mIndices.size()), GL_UNSIGNED_INT, nullptr);
                              for (const VertexPart& p : parts) shader.disableVertexAttributeArray(p.name);
                              gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
                          });
    }
    // Runs even when nothing was drawn, since beginDrawing has pushed the destination in either
    // case and the rebuild flags must be cleared.
    finishDrawing(manager, texture);
    return drawn;
}

} // namespace Core
} // namespace ZKVideoEngine
