#pragma once
// A GL texture name passed by value between drawing steps.

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

struct GLTexture {
    GLTexture() = default;
    GLTexture(uint32_t textureId, bool isFlipped = false) : id(textureId), flipped(isFlipped) {}

    // 0 means no texture.
    uint32_t id = 0;
    // The picture is stored bottom row first relative to composition space;
    // shaders read the vertical coordinate as 1 - v.
    bool flipped = false;
};

} // namespace Core
} // namespace ZKVideoEngine
