/*
 * Saves the bound frame buffer and the viewport on construction and restores both on destruction,
 * so its scope must enclose all drawing into the host's output.
 */
#include "engine/render/HostBinding.h"

#include "engine/gl/Driver.h"

namespace ZKVideoEngine {
namespace Core {

HostBinding::HostBinding() {
    OpenGLSuite* gl = Driver::GL();
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &mFramebuffer);
    gl->glGetIntegerv(GL_VIEWPORT, mViewport);
}

HostBinding::~HostBinding() {
    OpenGLSuite* gl = Driver::GL();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(mFramebuffer));
    gl->glViewport(mViewport[0], mViewport[1], mViewport[2], mViewport[3]);
}

} // namespace Core
} // namespace ZKVideoEngine
