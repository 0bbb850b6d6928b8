/*
 * Gives the GL tests a context, small textures and pixel read-back. The fixture creates the
 * context and makes it current before a test body runs; the texture and read-back helpers need
 * that current context and put back the bindings and pixel store settings they change, so they can
 * be called between passes without upsetting a state check. Pixels come back as tightly packed
 * RGBA with row 0 at the bottom, as GL delivers them.
 */
#include "support/GLTestEnv.h"

#include "engine/gl/Driver.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <string>

using ZKVideoEngine::Core::Driver;
using ZKVideoEngine::Core::OpenGLSuite;

namespace zktest {
namespace {

// Mesa unloads its driver when the last display terminates. What the driver
// leaks then can no longer be traced to a module, so the leak suppressions
// (which name Mesa's libraries) would not match: keep the driver loaded for
// the life of the test program.
int findDriModule(struct dl_phdr_info* info, size_t, void* out) {
    const char* name = info->dlpi_name;
    const size_t n = name ? std::strlen(name) : 0;
    // The suffix has 7 characters, and the name must be longer than that, which also keeps the
    // offset from going below zero. In "swrast_dri.so", 13 characters long, the comparison starts
    // at offset 6.
    if (n > 7 && std::strcmp(name + n - 7, "_dri.so") == 0) {
        *static_cast<std::string*>(out) = name;
        // A non-zero result ends dl_iterate_phdr's walk, so the first match is kept.
        return 1;
    }
    return 0;
}

class KeepGLDriverLoaded : public ::testing::Environment {
public:
    // The context comes first because the driver is only in the module list once it has been
    // loaded, and it is released last so that the driver is still there to be pinned.
    void SetUp() override {
        ZKVideoEngine::Core::GLContext* c = ZKVideoEngine::Core::GLContextGet(1, 1, nullptr);
        std::string module;
        dl_iterate_phdr(findDriModule, &module);
        // RTLD_NOLOAD loads nothing new, it only finds the module already in memory; RTLD_NODELETE
        // then keeps it there whatever is closed later, so the handle need not be stored.
        if (!module.empty()) dlopen(module.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        ZKVideoEngine::Core::GLContextDoneUse(c);
    }
};

::testing::Environment* const kKeepGLDriverLoaded = ::testing::AddGlobalTestEnvironment(new KeepGLDriverLoaded());

} // namespace

// A position outside the image gives a default Rgba8 instead of reading out of bounds, so a wrong
// coordinate shows up as a wrong colour and not as a crash.
Rgba8 Pixels::at(int x, int y) const {
    Rgba8 p;
    if (x < 0 || y < 0 || x >= width || y >= height) return p;
    // For a width of 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36. The cast makes the
    // product size_t, so it cannot overflow int.
    const uint8_t* s = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    p.r = s[0];
    p.g = s[1];
    p.b = s[2];
    p.a = s[3];
    return p;
}

GLTestContext::GLTestContext(int width, int height) {
    mContext = ZKVideoEngine::Core::GLContextGet(width, height, nullptr);
    if (mContext) makeCurrent();
}

GLTestContext::~GLTestContext() { ZKVideoEngine::Core::GLContextDoneUse(mContext); }

void GLTestContext::makeCurrent() {
    if (!mContext) return;
    Driver::EGL()->eglMakeCurrent(mContext->display, mContext->surface, mContext->surface, mContext->context);
}

void GLTest::SetUp() {
    mGL = new GLTestContext(mWidth, mHeight);
    // A failed assertion leaves SetUp here, before any GL call is made. The test body is then
    // skipped, but TearDown still runs and frees the object.
    ASSERT_TRUE(mGL->ok()) << "no pixel-buffer GL context";
    OpenGLSuite* gl = Driver::GL();
    gl->glViewport(0, 0, mWidth, mHeight);
    // Transparent black is also the clear colour that GLStateContract expects after a pass.
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
}

void GLTest::TearDown() {
    delete mGL;
    mGL = nullptr;
}

// The caller owns the returned name and frees it with deleteTexture. Only the 2D binding of the
// active unit is touched, and it is put back.
uint32_t makeTexture(int width, int height, const uint8_t* rgba) {
    OpenGLSuite* gl = Driver::GL();
    GLint previous = 0, unpackAlignment = 4;
    gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    gl->glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    GLuint texture = 0;
    gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are packed without padding. Under an alignment of 8, a row of 3 pixels (12 bytes) would
    // be read as 16 and the rows after it would shift.
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    // There is only level 0, and GL's default minifying filter wants mipmaps; without this the
    // texture would be incomplete and could not be sampled properly.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return texture;
}

uint32_t makeSolidTexture(int width, int height, Rgba8 colour) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = colour.r;
        pixels[i + 1] = colour.g;
        pixels[i + 2] = colour.b;
        pixels[i + 3] = colour.a;
    }
    // glTexImage2D copies the data during the call, so the local vector may go afterwards.
    return makeTexture(width, height, pixels.data());
}

void deleteTexture(uint32_t texture) {
    if (texture != 0) Driver::GL()->glDeleteTextures(1, &texture);
}

Pixels readFramebuffer(uint32_t framebuffer, int width, int height) {
    OpenGLSuite* gl = Driver::GL();
    GLint previous = 0, packAlignment = 4;
    gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    gl->glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // Only the read binding changes; the draw frame buffer stays as the caller had it.
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    Pixels out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<size_t>(width) * height * 4);
    gl->glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    gl->glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return out;
}

Pixels readTexture(uint32_t texture, int width, int height) {
    OpenGLSuite* gl = Driver::GL();
    GLint previous = 0;
    gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    gl->glGenFramebuffers(1, &framebuffer);
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // A texture cannot be read directly in GL ES, so it is attached to a temporary frame buffer.
    gl->glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    Pixels out = readFramebuffer(framebuffer, width, height);
    // readFramebuffer puts back the temporary frame buffer it found bound, so the caller's has to
    // be bound again here. Deleting the temporary one while bound would leave 0 in its place.
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    gl->glDeleteFramebuffers(1, &framebuffer);
    return out;
}

::testing::AssertionResult rgbaNear(Rgba8 actual, Rgba8 expected, int tolerance) {
    // The channels are promoted to int before subtracting, so 10 - 12 gives -2 and does not wrap.
    // Each channel is judged alone, and a difference equal to the tolerance passes.
    const int d[4] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b, actual.a - expected.a};
    for (int v : d) {
        if (std::abs(v) > tolerance) {
            return ::testing::AssertionFailure()
                   << "got (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ", "
                   << int(actual.a) << "), want (" << int(expected.r) << ", " << int(expected.g) << ", "
                   << int(expected.b) << ", " << int(expected.a) << ") within " << tolerance;
        }
    }
    return ::testing::AssertionSuccess();
}

// Reading the error also clears it, so a second call does not report the same one again.
uint32_t glError() { return Driver::GL()->glGetError(); }

} // namespace zktest
