/*
 * Scales each colour channel about 0.5 and then shifts it. The row of the frame is copied into
 * members in prepareForFrame, and setUniforms sends them to the shader, so drawing never touches
 * the table.
 */
#include "effects/basic/ContrastEffect.h"

#include "engine/gl/GLShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// With contrast 2 and a brightness uniform of 0.1, 0.6 becomes 0.1 * 2 + 0.5 + 0.1 = 0.8.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform float contrast;
uniform float brightness;
void main() {
    vec4 c = texture2D(texture, textureCoords);
    gl_FragColor = vec4((c.rgb - 0.5) * contrast + 0.5 + brightness, c.a);
})";

} // namespace

ContrastEffect::ContrastEffect(RenderLayer* layer)
    : FullScreenEffect(layer),
      mRows("VE_Contrast", EffectRows::Form::Array,
            {{"contrast", 1, -1000, 1000}, {"brightness", 0, -100, 100}}, 2) {}

ContrastEffect::~ContrastEffect() = default;

void ContrastEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.load(value, config);
}

void ContrastEffect::prepareForFrame(const TimeUnit& time) {
    if (const float* row = mRows.row(rowFrame(time))) {
        mContrast = row[0];
        mBrightness = row[1];
    }
    RenderEffect::prepareForFrame(time);
}

std::string ContrastEffect::fragmentShader() const {
    return kFragment;
}

void ContrastEffect::setUniforms(GLShader& shader, GLTexture) {
    shader.setUniform1f("contrast", mContrast);
    // The member stays in percent, as brightness() returns it; only the shader sees the fraction.
    shader.setUniform1f("brightness", mBrightness / 100.0f);
}

} // namespace Core
} // namespace ZKVideoEngine
