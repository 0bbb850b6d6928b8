/*
 * Loaded rows drive a single shader pass. Loading fills the row table, prepareForFrame copies the
 * row of the current frame into the push and saturation members, and setUniforms passes those
 * members on when the pass draws.
 */
#include "effects/basic/ColorChannelAdjustment.h"

#include "engine/gl/GLShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// With a channel at 0.4, a push of 0.5 gives 0.4 + 0.6 * 0.5 = 0.7 and a push of -0.5 gives 0.4 *
// 0.5 = 0.2. The luminance weights add up to 1, so a grey pixel stays grey at any saturation.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec3 channel;
uniform float saturation;
void main() {
    vec4 c = texture2D(texture, textureCoords);
    vec3 up = c.rgb + (1.0 - c.rgb) * channel;
    vec3 down = c.rgb * (1.0 - abs(channel));
    vec3 pushed = mix(down, up, step(0.0, channel));
    float L = dot(pushed, vec3(0.2125, 0.7154, 0.0721));
    gl_FragColor = vec4(vec3(L) + (pushed - vec3(L)) * saturation, c.a);
})";

} // namespace

ColorChannelAdjustment::ColorChannelAdjustment(RenderLayer* layer)
    : FullScreenEffect(layer),
      mRows("VE_Color_Channel_Adjustment", EffectRows::Form::Array,
            {{"red push", 0, -1, 1}, {"green push", 0, -1, 1}, {"blue push", 0, -1, 1},
             {"saturation", 1, -100, 100}},
            4) {}

ColorChannelAdjustment::~ColorChannelAdjustment() = default;

void ColorChannelAdjustment::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.load(value, config);
}

void ColorChannelAdjustment::prepareForFrame(const TimeUnit& time) {
    // With no row for this frame, the members keep what the setters or an earlier frame left in
    // them.
    if (const float* row = mRows.row(rowFrame(time))) {
        mChannel.set(row[0], row[1], row[2]);
        mSaturation = row[3];
    }
    RenderEffect::prepareForFrame(time);
}

std::string ColorChannelAdjustment::fragmentShader() const {
    return kFragment;
}

void ColorChannelAdjustment::setUniforms(GLShader& shader, GLTexture) {
    shader.setUniform3f("channel", mChannel);
    shader.setUniform1f("saturation", mSaturation);
}

} // namespace Core
} // namespace ZKVideoEngine
