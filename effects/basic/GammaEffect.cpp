/*
 * Raises the colour channels to a power read from per-frame rows. prepareForFrame picks the
 * exponent for the frame, and setUniforms hands it to the shader when the pass is drawn.
 */
#include "effects/basic/GammaEffect.h"

#include "engine/gl/GLShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// The max guards pow, which is undefined for a negative base; a gamma of 2 turns 0.5 into 0.25.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform float gamma;
void main() {
    vec4 c = texture2D(texture, textureCoords);
    gl_FragColor = vec4(pow(max(c.rgb, vec3(0.0)), vec3(gamma)), c.a);
})";

} // namespace

// The range keeps the exponent positive: pow(0, 0) and below have no value.
GammaEffect::GammaEffect(RenderLayer* layer)
    : FullScreenEffect(layer), mRows("VE_Gamma", EffectRows::Form::Number, {{"gamma", 1, 0.001f, 1000}}, 1) {}

GammaEffect::~GammaEffect() = default;

void GammaEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.load(value, config);
}

void GammaEffect::prepareForFrame(const TimeUnit& time) {
    // Without rows mGamma keeps its value, 1 at first, which leaves colours from 0 up unchanged.
    if (const float* row = mRows.row(rowFrame(time))) mGamma = row[0];
    RenderEffect::prepareForFrame(time);
}

std::string GammaEffect::fragmentShader() const {
    return kFragment;
}

void GammaEffect::setUniforms(GLShader& shader, GLTexture) {
    shader.setUniform1f("gamma", mGamma);
}

} // namespace Core
} // namespace ZKVideoEngine
