// The CPU-transformed text source: every GL call it makes beside those of the
// text source's drawing is here.

#include "text/TextSourceProvider2.h"

#include "core/Affine.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"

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

std::string fillSlot(std::string text, const std::string& slot, const std::string& value) {
    const std::string key = "{{" + slot + "}}";
    const size_t at = text.find(key);
    if (at != std::string::npos) text.replace(at, key.size(), value);
    return text;
}

} // namespace

TextSourceProvider2::~TextSourceProvider2() {
    if (mIndexBuffer) Driver::GL()->glDeleteBuffers(1, &mIndexBuffer);
}

void TextSourceProvider2::buildVertexBuffer(const std::vector<AnimationData>& records) {
    std::vector<Rect> quads;
    std::vector<Affine> transforms;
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
            if (perGlyphOpacity()) mInstanceData.push_back(a.opacity);
            if (perGlyphFill()) mInstanceData.insert(mInstanceData.end(), {fill.r(), fill.g(), fill.b(), fill.a()});
            if (perGlyphStroke()) {
                mInstanceData.insert(mInstanceData.end(), {stroke.r(), stroke.g(), stroke.b(), stroke.a()});
            }
        }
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
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mIndices.size() * sizeof(uint32_t)), mIndices.data(),
                     GL_DYNAMIC_DRAW);
    const bool opacity = perGlyphOpacity(), fillOn = perGlyphFill(), strokeOn = perGlyphStroke();
    const GLsizei stride = GLsizei((4 + (opacity ? 1 : 0) + (fillOn ? 4 : 0) + (strokeOn ? 4 : 0)) * sizeof(float));
    struct Part {
        int size;
        bool present;
    };
    const Part parts[] = {{2, true}, {2, true}, {1, opacity}, {4, fillOn}, {4, strokeOn}};
    GLuint index = 0;
    size_t at = 0;
    for (const Part& p : parts) {
        if (!p.present) continue;
        gl->glEnableVertexAttribArray(index);
        gl->glVertexAttribPointer(index, p.size, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(at * sizeof(float)));
        at += size_t(p.size);
        ++index;
    }
}

void TextSourceProvider2::buildShader() {
    delete mShader;
    std::string declare, pass;
    const bool opacity = perGlyphOpacity(), fillOn = perGlyphFill(), strokeOn = perGlyphStroke();
    if (opacity) {
        declare += "attribute float opacity;\nvarying float alpha;\n";
        pass += "alpha = opacity;\n";
    }
    if (fillOn) {
        declare += "attribute vec4 fill;\nvarying vec4 fill_color;\n";
        pass += "fill_color = fill;\n";
    }
    if (strokeOn) {
        declare += "attribute vec4 stroke;\nvarying vec4 stroke_color;\n";
        pass += "stroke_color = stroke;\n";
    }
    mShader = new GLShader(fillSlot(fillSlot(kVertexShader, "DECLARE", declare), "PASS", pass), fragmentShader());
    mShader->addAttributeBinding("position", 0);
    mShader->addAttributeBinding("input_uv", 1);
    int location = 2;
    if (opacity) mShader->addAttributeBinding("opacity", location++);
    if (fillOn) mShader->addAttributeBinding("fill", location++);
    if (strokeOn) mShader->addAttributeBinding("stroke", location++);
}

bool TextSourceProvider2::updateTextureWithCurrentFrameData(RenderManager* manager, GLTexture* texture) {
    if (manager == nullptr) manager = mRenderManager;
    if (mRebuildFlags == 0) return TextSourceProvider::updateTextureWithCurrentFrameData(manager, texture);
    if (manager == nullptr) return false;
    const bool drawn = beginDrawing(manager);
    if (drawn) {
        OpenGLSuite* gl = Driver::GL();
        gl->glDrawElements(GL_TRIANGLES, GLsizei(mIndices.size()), GL_UNSIGNED_INT, nullptr);
        for (GLuint index = 0; index < 5; ++index) gl->glDisableVertexAttribArray(index);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        mShader->unuseProgram();
    }
    finishDrawing(manager, texture);
    return drawn;
}

} // namespace Core
} // namespace ZKVideoEngine
