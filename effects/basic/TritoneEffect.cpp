/*
 * Maps the picture's luminance onto a ramp of three colours in one fragment shader. The row of the
 * current time is copied into members before drawing, and these become the shader's uniforms.
 */
#include "effects/basic/TritoneEffect.h"

#include "engine/gl/GLShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// The ramp has two halves that meet at the middle colour when L is 0.5, so there is no jump
// between them. With shadows 0 and midtones 0.5, L = 0.25 gives 0 + 0.5 * (0.25 / 0.5) = 0.25. The
// factor runs from the toned colour at 0 to the input at 1.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec4 black;
uniform vec4 middleColor;
uniform vec4 white;
uniform float factor;
void main() {
    vec4 c = texture2D(texture, textureCoords);
    float L = dot(c.rgb, vec3(0.2125, 0.7154, 0.0721));
    vec3 low = black.rgb + (middleColor.rgb - black.rgb) * (L / 0.5);
    vec3 high = middleColor.rgb + (white.rgb - middleColor.rgb) * ((L - 0.5) / 0.5);
    vec3 tone = L < 0.5 ? low : high;
    gl_FragColor = vec4(tone + (c.rgb - tone) * factor, c.a);
})";

} // namespace

// Three colours of four columns and the blend: prepareForFrame() picks them by position, so the
// order must match its indices.
TritoneEffect::TritoneEffect(RenderLayer* layer)
    : FullScreenEffect(layer),
      mRows("ADBE Tritone", EffectRows::Form::Array,
            {{"shadows red", 0, 0, 1}, {"shadows green", 0, 0, 1}, {"shadows blue", 0, 0, 1},
             {"shadows alpha", 1, 0, 1}, {"midtones red", 0.5f, 0, 1}, {"midtones green", 0.5f, 0, 1},
             {"midtones blue", 0.5f, 0, 1}, {"midtones alpha", 1, 0, 1}, {"highlights red", 1, 0, 1},
             {"highlights green", 1, 0, 1}, {"highlights blue", 1, 0, 1}, {"highlights alpha", 1, 0, 1},
             {"blend", 1, 0, 1}},
            13) {}

TritoneEffect::~TritoneEffect() = default;

void TritoneEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.load(value, config);
}

void TritoneEffect::prepareForFrame(const TimeUnit& time) {
    // A null row leaves the values of the frame before in place, or the defaults if none was
    // loaded.
    if (const float* row = mRows.row(rowFrame(time))) {
        mShadows.set(row[0], row[1], row[2], row[3]);
        mMidtones.set(row[4], row[5], row[6], row[7]);
        mHighlights.set(row[8], row[9], row[10], row[11]);
        mBlend = row[12];
    }
    RenderEffect::prepareForFrame(time);
}

std::string TritoneEffect::fragmentShader() const {
    return kFragment;
}

void TritoneEffect::setUniforms(GLShader& shader, GLTexture) {
    shader.setUniform4f("black", mShadows);
    shader.setUniform4f("middleColor", mMidtones);
    shader.setUniform4f("white", mHighlights);
    // With the default blend of 1 the shader returns the input's colour.
    shader.setUniform1f("factor", mBlend);
}

} // namespace Core
} // namespace ZKVideoEngine
