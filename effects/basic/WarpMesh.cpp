/*
 * Keeps runs of triangles in vertex buffers and draws them with a vertex stage that places layer
 * pixels inside the layer's grown area. A buffer is filled by upload() and can be drawn many
 * times; setUniforms() must have placed the mesh for the current layer and input before draw(). GL
 * objects are made on first upload and given back by release(), so both need a current context.
 */
#include "effects/basic/WarpMesh.h"

#include "core/RenderSettings.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderEffect.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Positions are layer pixels with y down; the offset moves the layer's own
// origin into the grown area. With flip the projective t becomes q - t.
const char kVertex[] = R"(attribute vec2 position;
attribute vec4 inCoords;
uniform highp vec2 viewPort;
uniform vec2 offset;
uniform mat4 projection;
uniform float flip;
varying vec4 textureCoords;
void main() {
    vec2 v = vec2(position.x - viewPort.x * 0.5 + offset.x, viewPort.y * 0.5 - position.y + offset.y);
    gl_Position = projection * vec4(v, 0.0, 1.0);
    textureCoords = vec4(inCoords.x, inCoords.y * sign(flip) + step(flip, 0.0) * inCoords.z, inCoords.z, inCoords.w);
})";

} // namespace

WarpMesh::WarpMesh(size_t buffers) : mBuffers(buffers, 0), mCounts(buffers, 0) {}

WarpMesh::~WarpMesh() {
    release();
}

const char* WarpMesh::vertexShader() {
    return kVertex;
}

int WarpMesh::grownSize(float size) {
    const float a = std::fabs(size);
    // Written as a negated comparison so that NaN enters the branch too and gives 0, while
    // infinity and sizes from the limit up give the limit.
    if (!(a < static_cast<float>(kMaxGrownSide))) return std::isnan(a) ? 0 : kMaxGrownSide;
    // 100.0005 stays 100, while 100.01 becomes 101.
    return static_cast<int>(std::ceil(a - 1e-3f));
}

// An index out of range is ignored. An empty list is accepted and sets the count to 0, which makes
// draw() skip the buffer.
void WarpMesh::upload(size_t i, const std::vector<float>& vertices) {
    if (i >= mBuffers.size()) return;
    OpenGLSuite* gl = Driver::GL();
    if (mBuffers[i] == 0) gl->glGenBuffers(1, &mBuffers[i]);
    gl->glBindBuffer(GL_ARRAY_BUFFER, mBuffers[i]);
    gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                     vertices.empty() ? nullptr : vertices.data(), GL_DYNAMIC_DRAW);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    mCounts[i] = vertices.size() / 6;
}

void WarpMesh::setUniforms(GLShader& shader, const RenderEffect& effect, GLTexture input) {
    Vec2i area;
    Vec2 offset;
    if (RenderLayer* layer = effect.parent()) {
        area = layer->layerSizeExtendData().size;
        offset = layer->layerSizeExtendData().offset;
    }
    if (RenderManager* renderer = effect.manager()) {
        // The vertices are in preview pixels, so area and offset must both be scaled to the same
        // size.
        area = renderer->getSettings()->convertByResolutionRatio(area);
        offset = renderer->getSettings()->convertByResolutionRatio(offset);
    }
    // The offset counts y downward but the shader's y grows upward, hence the sign. In a 100 by
    // 100 area with offset (10, 20), the vertex (0, 0) goes to (-40, 30) about the area's middle:
    // 10 from the left and 20 below the top.
    shader.setUniform2f("offset", offset.x, -offset.y);
    shader.setUniform1f("flip", input.flipped ? -1.0f : 1.0f);
    shader.setUniformMatrix4f("projection", &mProjection.of(area), 1);
    shader.setUniform2f("viewPort", static_cast<float>(area.x), static_cast<float>(area.y));
}

void WarpMesh::draw(GLShader& shader, size_t i, uint32_t mode) const {
    if (i >= mBuffers.size() || mBuffers[i] == 0 || mCounts[i] == 0) return;
    OpenGLSuite* gl = Driver::GL();
    gl->glBindBuffer(GL_ARRAY_BUFFER, mBuffers[i]);
    // A vertex is six floats, 24 bytes: the position at byte 0 and the four coordinates at byte 8.
    // These pointers are offsets into the bound buffer, so the bind above has to come first.
    shader.setAttribute2fv(0, nullptr, 24);
    shader.setAttribute4fv(1, reinterpret_cast<const float*>(8), 24);
    gl->glDrawArrays(mode, 0, static_cast<GLsizei>(mCounts[i]));
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// The number of slots stays the same and the names go back to 0, so upload() can fill them again
// and a second call, as from the destructor, deletes no buffer twice.
void WarpMesh::release() {
    for (size_t i = 0; i < mBuffers.size(); ++i) {
        if (mBuffers[i]) Driver::GL()->glDeleteBuffers(1, &mBuffers[i]);
        mBuffers[i] = 0;
        mCounts[i] = 0;
    }
    mProjection.forget();
}

} // namespace Core
} // namespace ZKVideoEngine
