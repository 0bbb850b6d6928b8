/*
 * Keeps four interleaved vertices in a GL buffer and draws them with whatever program is current.
 */
#include "engine/render/PassQuad.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// Each row is x, y, u, v, going from the top left counter-clockwise, as a fan needs.
const float kFullScreenFan[] = {
    -1, 1, 0, 1,
    -1, -1, 0, 0,
    1, -1, 1, 0,
    1, 1, 1, 1,
};

} // namespace

const float* PassQuad::fullScreenFan() {
    return kFullScreenFan;
}

PassQuad::~PassQuad() {
    release();
}

void PassQuad::make(const float* vertices) {
    if (mBuffer) return;
    OpenGLSuite* gl = Driver::GL();
    gl->glGenBuffers(1, &mBuffer);
    gl->glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(16 * sizeof(float)), vertices, GL_STATIC_DRAW);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void PassQuad::release() {
    if (mBuffer) Driver::GL()->glDeleteBuffers(1, &mBuffer);
    mBuffer = 0;
}

void PassQuad::draw(GLShader& shader) const {
    // The attribute pointers below refer to the buffer bound here.
    Driver::GL()->glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
    shader.setAttribute2fv(0, nullptr, 16);
    // The 8 is a byte offset into that buffer: u and v follow two 4-byte floats.
    shader.setAttribute2fv(1, reinterpret_cast<const float*>(8), 16);
    Driver::GL()->glDrawArrays(mOrder == Fan ? GL_TRIANGLE_FAN : GL_TRIANGLE_STRIP, 0, 4);
}

} // namespace Core
} // namespace ZKVideoEngine
