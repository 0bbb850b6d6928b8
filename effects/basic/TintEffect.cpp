/*
 * Recolours the picture by its luminance in one fragment shader. For each frame the row of the
 * current time is copied into members, which are then handed to the shader as uniforms.
 */
#include "effects/basic/TintEffect.h"

#include "engine/gl/GLShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// The luminance weights add up to 1, so white input lands exactly on the white colour. With black
// (0, 0, 0) and white (1, 0, 0), a grey of 0.5 gives the tint (0.5, 0, 0); a factor of 0.5 then
// yields (0.5, 0.25, 0.25).
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec4 black;
uniform vec4 white;
uniform float factor;
void main() {
    vec4 c = texture2D(texture, textureCoords);
    float L = dot(c.rgb, vec3(0.2125, 0.7154, 0.0721));
    vec3 tint = black.rgb + (white.rgb - black.rgb) * L;
    gl_FragColor = vec4(c.rgb + (tint - c.rgb) * factor, c.a);
})";

} // namespace

// prepareForFrame() reads the columns by position, so their order here must match its indices.
TintEffect::TintEffect(RenderLayer* layer)
    : FullScreenEffect(layer),
      mRows("ADBE Tint", EffectRows::Form::Array,
            {{"black red", 0, 0, 1}, {"black green", 0, 0, 1}, {"black blue", 0, 0, 1}, {"black alpha", 1, 0, 1},
             {"white red", 1, 0, 1}, {"white green", 1, 0, 1}, {"white blue", 1, 0, 1}, {"white alpha", 1, 0, 1},
             {"amount", 1, 0, 1}},
            9) {}

TintEffect::~TintEffect() = default;

void TintEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.load(value, config);
}

void TintEffect::prepareForFrame(const TimeUnit& time) {
    // Without a row the colours and the amount keep their last values, at first the defaults.
    if (const float* row = mRows.row(rowFrame(time))) {
        mBlack.set(row[0], row[1], row[2], row[3]);
        mWhite.set(row[4], row[5], row[6], row[7]);
        mAmount = row[8];
    }
    RenderEffect::prepareForFrame(time);
}

std::string TintEffect::fragmentShader() const {
    return kFragment;
}

void TintEffect::setUniforms(GLShader& shader, GLTexture) {
    shader.setUniform4f("black", mBlack);
    shader.setUniform4f("white", mWhite);
    shader.setUniform1f("factor", mAmount);
}

} // namespace Core
} // namespace ZKVideoEngine
