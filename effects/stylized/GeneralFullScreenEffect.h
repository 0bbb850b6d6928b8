#pragma once
// Base of the parameterised effects that draw one full-screen pass: an
// effect is its fragment text and its uniforms. The pass base draws it
// (program rebuilt when a setting that shapes the text changed, the input on
// unit 0 as "texture" with its "flip", further textures on units 1, ...).
// A setting the effect has no program for (an unknown shape or mode) gives
// an empty fragment text, and the input is then drawn as it is, so a
// template can never leave a program that does not build in use.

#include "core/Vec2.h"
#include "effects/stylized/GeneralEffectBase.h"
#include "engine/render/PassProgram.h"
#include "engine/render/PassQuad.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

class GLShader;

class GeneralFullScreenEffect : public GeneralEffectBase {
public:
    explicit GeneralFullScreenEffect(RenderLayer* layer);
    GeneralFullScreenEffect(RenderManager* renderer, bool useNewDestination);
    // Settings and parameters are copied; GL objects are the copy's own.
    GeneralFullScreenEffect(const GeneralFullScreenEffect& other);
    ~GeneralFullScreenEffect() override;

    void drawSelf(GLTexture texture, const TimeUnit& time) override;

    // Whether the last draw had no program for its settings and copied the input.
    bool drewCopy() const { return mCopying; }

protected:
    // Reads "texture" at "textureCoords"; empty when the settings have no program.
    virtual std::string fragmentShader() const = 0;
    virtual std::string vertexShader() const;
    // Uniforms besides "texture" and "flip".
    virtual void setUniforms(GLShader& shader, GLTexture input) = 0;
    // More samplers, on units 1, 2, ...
    virtual PassTextures extraTextures(GLTexture input, const TimeUnit& time);

    void markShaderStale() { mProgram.markStale(); }
    // The composition frame the indexed parameters are read at.
    static long paramFrame(const TimeUnit& time) { return static_cast<long>(time.frame(false)); }
    // A full-size value at the preview ratio.
    float scaled(float value) const;
    Vec2 scaled(const Vec2& value) const { return Vec2(scaled(value.x), scaled(value.y)); }
    // The size drawn at, in preview pixels.
    Vec2 viewSize();
    // Where the layer's own picture sits inside the grown one, full size.
    Vec2 contentOffset() const;

private:
    ShaderSource programSource() const;

    PassProgram mProgram;
    PassQuad mQuad{PassQuad::Fan};
    bool mCopying = false;
};

} // namespace Core
} // namespace ZKVideoEngine
