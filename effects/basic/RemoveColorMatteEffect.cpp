/*
 * Undoes premultiplication against a matte colour, which prepareForFrame takes from the frame's
 * row and setUniforms passes to the shader.
 */
#include "effects/basic/RemoveColorMatteEffect.h"

#include "engine/gl/GLShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// A channel of 0.4 at alpha 0.5 over a matte of 0.2 gives (0.4 - 0.5 * 0.2) / 0.5 = 0.6. Opaque
// pixels come out unchanged, and fully transparent ones skip the division and keep their colour.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec4 color;
void main() {
    vec4 c = texture2D(texture, textureCoords);
    vec3 rgb = c.a > 0.0 ? (c.rgb - (1.0 - c.a) * color.rgb) / max(c.a, 1e-6) : c.rgb;
    gl_FragColor = vec4(rgb, c.a);
})";

} // namespace

RemoveColorMatteEffect::RemoveColorMatteEffect(RenderLayer* layer)
    : FullScreenEffect(layer),
      mRows("ADBE Remove Color Matting", EffectRows::Form::Array,
            {{"matte red", 0, 0, 1}, {"matte green", 0, 0, 1}, {"matte blue", 0, 0, 1}, {"matte alpha", 1, 0, 1}},
            4) {}

RemoveColorMatteEffect::~RemoveColorMatteEffect() = default;

void RemoveColorMatteEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.load(value, config);
}

void RemoveColorMatteEffect::prepareForFrame(const TimeUnit& time) {
    // Without a row the previous matte stays, at first opaque black.
    if (const float* row = mRows.row(rowFrame(time))) mMatte.set(row[0], row[1], row[2], row[3]);
    RenderEffect::prepareForFrame(time);
}

std::string RemoveColorMatteEffect::fragmentShader() const {
    return kFragment;
}

void RemoveColorMatteEffect::setUniforms(GLShader& shader, GLTexture) {
    shader.setUniform4f("color", mMatte);
}

} // namespace Core
} // namespace ZKVideoEngine
