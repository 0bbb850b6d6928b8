/*
 * Logs one pending OpenGL error by name after the caller's label, and logs GL_NO_ERROR too when
 * none is pending.
 */
#include "core/Log.h"
#include "engine/gl/Driver.h"

namespace ZKVideoEngine {
namespace Core {

void ZKGetGlError(const char* where) {
    // glGetError also clears the flag it returns, so code after this call can no longer see that
    // error.
    const GLenum code = Driver::GL()->glGetError();
    const char* name = "Unknown GL Error";
    switch (code) {
    case GL_NO_ERROR: name = "GL_NO_ERROR"; break;
    case GL_INVALID_ENUM: name = "GL_INVALID_ENUM"; break;
    case GL_INVALID_VALUE: name = "GL_INVALID_VALUE"; break;
    case GL_INVALID_OPERATION: name = "GL_INVALID_OPERATION"; break;
    case GL_OUT_OF_MEMORY: name = "GL_OUT_OF_MEMORY"; break;
    case GL_INVALID_FRAMEBUFFER_OPERATION: name = "GL_INVALID_FRAMEBUFFER_OPERATION"; break;
    default: break;
    }
    androidLogI("%s-->%s", where ? where : "", name);
}

} // namespace Core
} // namespace ZKVideoEngine
