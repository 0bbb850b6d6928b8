#pragma once
// A float colour target for the cases where an 8-bit read-back would hide the
// fault: a NaN written by a shader reads back from an 8-bit buffer as 0 on
// some drivers, but survives in a 32-bit float buffer.

#include "engine/gl/Driver.h"
#include "engine/gl/GLRenderDestination.h"

#include <array>
#include <memory>

namespace zktest {

class FloatTarget {
public:
    FloatTarget(int width, int height) : mWidth(width), mHeight(height) {
        ZKVideoEngine::Core::OpenGLSuite* gl = ZKVideoEngine::Core::Driver::GL();
        gl->glGenTextures(1, &mTexture);
        gl->glBindTexture(GL_TEXTURE_2D, mTexture);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        mDestination.reset(new ZKVideoEngine::Core::GLRenderDestination(width, height, static_cast<int>(mTexture),
                                                                          true, -1));
    }

    // Binds and clears to the given colour.
    void bind(float r, float g, float b, float a) {
        mDestination->bindDestination();
        ZKVideoEngine::Core::OpenGLSuite* gl = ZKVideoEngine::Core::Driver::GL();
        gl->glClearColor(r, g, b, a);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    }

    bool complete() {
        mDestination->bindDestination();
        return ZKVideoEngine::Core::Driver::GL()->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    std::array<float, 4> at(int x, int y) {
        std::array<float, 4> pixel{};
        ZKVideoEngine::Core::OpenGLSuite* gl = ZKVideoEngine::Core::Driver::GL();
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, mDestination->framebuffer());
        gl->glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, pixel.data());
        return pixel;
    }

private:
    int mWidth;
    int mHeight;
    uint32_t mTexture = 0;
    std::unique_ptr<ZKVideoEngine::Core::GLRenderDestination> mDestination;
};

} // namespace zktest
