#pragma once
// GL test helpers: a pixel-buffer context current on the test thread, texture
// upload and RGBA read-back of textures and frame buffers.
//
// Read-back follows GL: row 0 is the bottom row of the frame buffer.

#include "engine/gl/GLContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zktest {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4, bottom row first
    Rgba8 at(int x, int y) const;
};

// A width x height pixel-buffer context made current on the calling thread
// for the life of the object (destroyed with GLContextDoneUse).
class GLTestContext {
public:
    explicit GLTestContext(int width = 64, int height = 64);
    ~GLTestContext();
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    bool ok() const { return mContext != nullptr; }
    ZKVideoEngine::Core::GLContext* context() const { return mContext; }
    // Makes it current again (after another context was used on this thread).
    void makeCurrent();

private:
    ZKVideoEngine::Core::GLContext* mContext = nullptr;
};

// Fixture base: every test gets a fresh current context of kWidth x kHeight
// (64 x 64 unless the subclass passes its own size) and fails at once when
// none can be had.
class GLTest : public ::testing::Test {
protected:
    explicit GLTest(int width = 64, int height = 64) : mWidth(width), mHeight(height) {}
    void SetUp() override;
    void TearDown() override;
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    GLTestContext* glContext() const { return mGL; }

private:
    int mWidth;
    int mHeight;
    GLTestContext* mGL = nullptr;
};

// A new RGBA texture (linear filtering, clamped) with the given pixels, bottom
// row first; null pixels leave it undefined. The caller deletes it.
uint32_t makeTexture(int width, int height, const uint8_t* rgba);
// A texture filled with one colour.
uint32_t makeSolidTexture(int width, int height, Rgba8 colour);
void deleteTexture(uint32_t texture);

// Reads the frame buffer's colour attachment 0 (0: the context's surface).
// The frame-buffer binding is restored afterwards.
Pixels readFramebuffer(uint32_t framebuffer, int width, int height);
// Reads a texture through a temporary frame buffer; bindings are restored.
Pixels readTexture(uint32_t texture, int width, int height);

// Channel-wise comparison within tolerance, naming the channels on failure.
::testing::AssertionResult rgbaNear(Rgba8 actual, Rgba8 expected, int tolerance);

// glGetError of the current context, through the engine's table.
uint32_t glError();

} // namespace zktest
