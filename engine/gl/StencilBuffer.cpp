/*
 * Ties one GL render buffer name to the life of one object, so constructing and destroying it both
 * need a working GL driver.
 */
#include "engine/gl/StencilBuffer.h"

#include "engine/gl/Driver.h"

namespace ZKVideoEngine {
namespace Core {

StencilBuffer::StencilBuffer(int w, int h) : width(w), height(h) {
    OpenGLSuite* gl = Driver::GL();
    GLint previous = 0;
    gl->glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
    GLuint name = 0;
    gl->glGenRenderbuffers(1, &name);
    renderbuffer = static_cast<int32_t>(name);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, name);
    // Storage goes to whichever render buffer is bound, so the new name has to be bound first.
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(previous));
}

StencilBuffer::~StencilBuffer() {
    if (renderbuffer < 0) return;
    GLuint name = static_cast<GLuint>(renderbuffer);
    Driver::GL()->glDeleteRenderbuffers(1, &name);
}

} // namespace Core
} // namespace ZKVideoEngine
