/*
 * Uploads four interleaved corners once and draws them with whatever program, textures and
 * uniforms a pass hands in. The first draw makes the buffer, and later ones reuse it until release
 * deletes it. Both talk to GL, so the context that made the buffer has to be current, even when
 * the destructor runs.
 */
#include "effects/basic/EffectQuad.h"

#include "effects/basic/EffectProgram.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// x, y, u, v of the four corners, drawn as a triangle fan.
const float kQuad[] = {
    -1, 1, 0, 1,
    -1, -1, 0, 0,
    1, -1, 1, 0,
    1, 1, 1, 1,
};

} // namespace

EffectQuad::~EffectQuad() {
    release();
}

void EffectQuad::release() {
    if (mBuffer) Driver::GL()->glDeleteBuffers(1, &mBuffer);
    mBuffer = 0;
}

void EffectQuad::draw(EffectProgram& program, const std::vector<EffectInput>& inputs, const Uniforms& uniforms) {
    OpenGLSuite* gl = Driver::GL();
    if (!mBuffer) {
        gl->glGenBuffers(1, &mBuffer);
        gl->glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        gl->glBufferData(GL_ARRAY_BUFFER, sizeof(kQuad), kQuad, GL_STATIC_DRAW);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    GLShader* shader = program.shader();
    if (!shader) return;
    gl->glDisable(GL_BLEND);
    shader->useProgram();
    // A program that is not built gets no uniforms and no draw, yet still falls through to the
    // state reset below.
    if (shader->isBuilt()) {
        for (size_t unit = 0; unit < inputs.size(); ++unit)
            shader->setUniformTexture(inputs[unit].sampler, GL_TEXTURE_2D, static_cast<int>(inputs[unit].texture),
                                      static_cast<int>(unit));
        if (uniforms) uniforms(*shader);
        gl->glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        shader->setAttribute2fv(0, nullptr, 16);
        // Each vertex is four floats, 16 bytes; u and v start 8 bytes in, after x and y.
        shader->setAttribute2fv(1, reinterpret_cast<const float*>(8), 16);
        gl->glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        shader->disableVertexAttributeArray(0);
        shader->disableVertexAttributeArray(1);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    shader->unuseProgram();
    // The post-decrement test lets an unsigned index reach 0: two inputs clear unit 1, then unit
    // 0.
    for (size_t unit = inputs.size(); unit-- > 0;) {
        gl->glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
    gl->glActiveTexture(GL_TEXTURE0);
}

} // namespace Core
} // namespace ZKVideoEngine
