#pragma once
// Base of the image effects that draw one full-screen pass of their input:
// an effect is its fragment text and its uniforms. The base owns the program
// and the quad, draws the pass into the destination RenderPass::draw bound
// (nothing for an input texture named 0; "texture" on unit 0, "flip" from
// the input's orientation) and gives the effects their row frame and their
// preview scaling. A copy builds a program and a quad of its own.

#include "engine/render/PassProgram.h"
#include "engine/render/PassQuad.h"
#include "engine/render/RenderEffect.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

class GLShader;

class FullScreenEffect : public RenderEffect {
public:
    explicit FullScreenEffect(RenderLayer* layer);
    FullScreenEffect(RenderManager* renderer, bool useNewDestination);
    FullScreenEffect(const FullScreenEffect& other);
    ~FullScreenEffect() override;

    void drawSelf(GLTexture texture, const TimeUnit& time) override;

protected:
    // The fragment stage; it reads the input through "texture" at "textureCoords".
    virtual std::string fragmentShader() const = 0;
    // Uniforms besides "texture" and "flip", from the current values.
    virtual void setUniforms(GLShader& shader, GLTexture input) = 0;
    // The vertex stage; the full-screen one unless an effect needs its own.
    virtual std::string vertexShader() const;
    // More inputs besides "texture" (unit 0), on units 1, 2, ...
    virtual PassTextures extraInputs() { return {}; }

    // A setting that shapes the program's text changed.
    void markShaderStale() { mProgram.markStale(); }
    int64_t rowFrame(const TimeUnit& time) const;
    float scaled(float value) const;

    PassProgram mProgram;
    PassQuad mQuad{PassQuad::Fan};
};

} // namespace Core
} // namespace ZKVideoEngine
