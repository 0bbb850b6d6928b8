#pragma once
// A w x h RGBA texture of a busy, partly transparent pattern, so that
// benchmarks read real texels rather than one cached colour.

#include "engine/gl/Driver.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zkbench {

// An RGBA texture of the pixels, filtered linearly and clamped at its edges.
inline uint32_t uploadTexture(int width, int height, const std::vector<uint8_t>& pixels) {
    using ZKVideoEngine::Core::Driver;
    using ZKVideoEngine::Core::OpenGLSuite;
    OpenGLSuite* gl = Driver::GL();
    GLuint texture = 0;
    gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

inline uint32_t patternTexture(int width, int height, uint8_t seed) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        size_t p = i / 4;
        pixels[i] = static_cast<uint8_t>(p * 7 + seed);
        pixels[i + 1] = static_cast<uint8_t>(p / width + seed);
        pixels[i + 2] = static_cast<uint8_t>(p % width);
        pixels[i + 3] = static_cast<uint8_t>(160 + (p & 63));
    }
    return uploadTexture(width, height, pixels);
}

} // namespace zkbench
