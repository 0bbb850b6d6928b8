#include "effects/basic/FullScreenEffect.h"

#include "effects/basic/EffectFrame.h"
#include "engine/gl/GLShader.h"

namespace ZKVideoEngine {
namespace Core {

FullScreenEffect::FullScreenEffect(RenderLayer* layer)
    : RenderEffect(layer), mProgram([this] { return EffectShaderText{vertexShader(), fragmentShader()}; }) {}

FullScreenEffect::FullScreenEffect(RenderManager* renderer, bool useNewDestination)
    : RenderEffect(renderer, useNewDestination),
      mProgram([this] { return EffectShaderText{vertexShader(), fragmentShader()}; }) {}

FullScreenEffect::FullScreenEffect(const FullScreenEffect& other)
    : RenderEffect(other), mProgram([this] { return EffectShaderText{vertexShader(), fragmentShader()}; }) {}

FullScreenEffect::~FullScreenEffect() = default;

std::string FullScreenEffect::vertexShader() const {
    return EffectProgram::fullScreenVertex();
}

void FullScreenEffect::drawSelf(GLTexture texture, const TimeUnit&) {
    if (texture.id == 0) return;
    std::vector<EffectInput> inputs{{"texture", texture.id}};
    for (const EffectInput& extra : extraInputs()) inputs.push_back(extra);
    mQuad.draw(mProgram, inputs, [&](GLShader& shader) {
        shader.setUniform1f("flip", EffectQuad::flipOf(texture));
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
