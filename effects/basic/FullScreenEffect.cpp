/*
 * Draws one pass whose texts and uniforms come from the derived effect through virtual calls.
 * Without extra inputs the pass goes through drawFullScreen; with them the input is put ahead of
 * the extras in one list, and the quad and the flip are set up here. Frame and scale lookups are
 * passed on to EffectFrame.
 */
#include "effects/basic/FullScreenEffect.h"

#include "effects/basic/EffectFrame.h"
#include "engine/gl/GLShader.h"
#include "engine/render/ShaderTemplate.h"

namespace ZKVideoEngine {
namespace Core {

// The texts are fetched inside the lambda, not here: during this constructor the derived part does
// not exist yet, and fragmentShader is pure virtual.
FullScreenEffect::FullScreenEffect(RenderLayer* layer)
    : RenderEffect(layer), mProgram([this] { return ShaderSource{vertexShader(), fragmentShader()}; }) {}

FullScreenEffect::FullScreenEffect(RenderManager* renderer, bool useNewDestination)
    : RenderEffect(renderer, useNewDestination),
      mProgram([this] { return ShaderSource{vertexShader(), fragmentShader()}; }) {}

// The lambda captures this, so one copied from the other effect would read its texts from that
// effect.
FullScreenEffect::FullScreenEffect(const FullScreenEffect& other)
    : RenderEffect(other), mProgram([this] { return ShaderSource{vertexShader(), fragmentShader()}; }) {}

FullScreenEffect::~FullScreenEffect() = default;

std::string FullScreenEffect::vertexShader() const {
    return ShaderTemplate::fullScreenVertex();
}

void FullScreenEffect::drawSelf(GLTexture texture, const TimeUnit&) {
    if (texture.id == 0) return;
    const PassTextures extras = extraInputs();
    if (extras.empty()) {
        drawFullScreen(mProgram, mQuad, texture, texture.flipped,
                       [&](GLShader& shader) { setUniforms(shader, texture); });
        return;
    }
    PassTextures inputs{{"texture", texture.id}};
    inputs.insert(inputs.end(), extras.begin(), extras.end());
    mQuad.make(PassQuad::fullScreenFan());
    drawQuad(mProgram, mQuad, inputs, [&](GLShader& shader) {
        shader.setUniform1f("flip", EffectFrame::flipOf(texture));
        setUniforms(shader, texture);
    });
}

int64_t FullScreenEffect::rowFrame(const TimeUnit& time) const {
    return EffectFrame::sourceFrame(*this, time);
}

float FullScreenEffect::scaled(float value) const {
    return EffectFrame::scaled(*this, value);
}

} // namespace Core
} // namespace ZKVideoEngine
