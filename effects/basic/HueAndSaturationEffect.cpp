/*
 * Takes hue and saturation from the row of the current frame and applies them in one fragment
 * shader. prepareForFrame stores the pair in the members, and setUniforms passes them on when the
 * pass is drawn, so a frame has to be prepared before it is drawn.
 */
#include "effects/basic/HueAndSaturationEffect.h"

#include "engine/gl/GLShader.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Subtracting hueAdjust turns pure red from about 20 degrees to -100 for a hue of 120, which lands
// on green. Saturation then mixes about the luminance of the turned colour: 0 gives grey, 1 leaves
// it alone, and above 1 pushes it further out.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform float hueAdjust;
uniform float saturation;
void main() {
    vec4 c = texture2D(texture, textureCoords);
    float Y = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    float I = dot(c.rgb, vec3(0.595716, -0.274453, -0.321263));
    float Q = dot(c.rgb, vec3(0.211456, -0.522591, 0.31135));
    float chroma = sqrt(I * I + Q * Q);
    float hue = atan(Q, I) - hueAdjust;
    I = chroma * cos(hue);
    Q = chroma * sin(hue);
    vec3 rgb = vec3(Y + 0.9563 * I + 0.6210 * Q, Y - 0.2721 * I - 0.6474 * Q, Y - 1.1070 * I + 1.7046 * Q);
    float L = dot(rgb, vec3(0.2125, 0.7154, 0.0721));
    gl_FragColor = vec4(vec3(L) + (rgb - vec3(L)) * saturation, c.a);
})";

} // namespace

HueAndSaturationEffect::HueAndSaturationEffect(RenderLayer* layer)
    : FullScreenEffect(layer),
      mRows("VE_Hue_And_Saturation", EffectRows::Form::Array,
            {{"hue", 0, -1e6f, 1e6f}, {"saturation", 1, -100, 100}}, 2) {}

HueAndSaturationEffect::~HueAndSaturationEffect() = default;

void HueAndSaturationEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.load(value, config);
}

void HueAndSaturationEffect::prepareForFrame(const TimeUnit& time) {
    // Without a row the values of the previous frame stay in force.
    if (const float* row = mRows.row(rowFrame(time))) {
        mHue = row[0];
        mSaturation = row[1];
    }
    RenderEffect::prepareForFrame(time);
}

std::string HueAndSaturationEffect::fragmentShader() const {
    return kFragment;
}

// Whole turns are dropped before the change to radians: 450 becomes 90 degrees, or about 1.571.
void HueAndSaturationEffect::setUniforms(GLShader& shader, GLTexture) {
    // fmod keeps the sign of the hue.
    shader.setUniform1f("hueAdjust", std::fmod(mHue, 360.0f) * 0.017453292f);
    shader.setUniform1f("saturation", mSaturation);
}

} // namespace Core
} // namespace ZKVideoEngine
