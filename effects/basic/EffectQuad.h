#pragma once
// The full-screen quad of the effect passes and the one routine every effect
// pass draws with: build the program when stale, make it current, bind the
// input textures on units 0, 1, ..., let the effect set its uniforms, draw
// the quad as a triangle fan with blending off, and leave the state the
// passes agree on (blending off, no program, no array buffer, no texture on
// the units used, unit 0 active). Effects with several passes draw each
// pass through it.

#include "engine/gl/GLTexture.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class EffectProgram;
class GLShader;

// A texture a pass samples, by its sampler's name.
struct EffectInput {
    const char* sampler;
    uint32_t texture;
};

class EffectQuad {
public:
    using Uniforms = std::function<void(GLShader&)>;

    EffectQuad() = default;
    ~EffectQuad();
    EffectQuad(const EffectQuad&) = delete;
    EffectQuad& operator=(const EffectQuad&) = delete;

    // Draws into the destination bound now. Nothing is drawn when the
    // program does not build.
    void draw(EffectProgram& program, const std::vector<EffectInput>& inputs, const Uniforms& uniforms);
    void release();
    bool made() const { return mBuffer != 0; }

    // The flip uniform of an input: -1 when it is stored the other way up.
    static float flipOf(GLTexture texture) { return texture.flipped ? -1.0f : 1.0f; }

private:
    uint32_t mBuffer = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
