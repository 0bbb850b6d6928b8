/*
 * Supplies the behaviour a provider inherits unless it overrides it, namely no frame to read, no
 * texture of its own and packed rows at the metadata size, along with a helper that creates RGBA
 * textures.
 */
#include "media/BaseVideoSourceProvider.h"

#include "engine/gl/Driver.h"

namespace ZKVideoEngine {
namespace Core {

bool BaseVideoSourceProvider::readFrame(RenderManager*, const TimeUnit&) { return false; }

bool BaseVideoSourceProvider::ownTexture() { return false; }

// The outputs are written even when the result is false. A width of 5 gives rows of 15 bytes in
// RGB and 20 otherwise.
bool BaseVideoSourceProvider::getCurrentFrameLayout(int& width, int& height, int& rowBytes) {
    width = metadata.width;
    height = metadata.height;
    rowBytes = width * (outputColorFormat() == ColorFormat::RGB ? 3 : 4);
    return width > 0 && height > 0;
}

TimeUnit BaseVideoSourceProvider::getCurrentTimeStamp() { return TimeUnit(0.0, 30.0); }

// The caller owns the returned id. RGBA rows are multiples of four bytes, so GL's default unpack
// alignment fits them.
uint32_t BaseVideoSourceProvider::createRgbaTexture(int width, int height, const void* pixels) {
    OpenGLSuite* gl = Driver::GL();
    GLuint id = 0;
    gl->glGenTextures(1, &id);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, id);
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

} // namespace Core
} // namespace ZKVideoEngine
