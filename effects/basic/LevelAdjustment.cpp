/*
 * Stretches each colour channel from its input range to its output range and bends it by an
 * exponent on the way. The setters write one component into each of five vectors, and setUniforms
 * hands those vectors to the shader, which works on the three channels at once.
 */
#include "effects/basic/LevelAdjustment.h"

#include "engine/gl/GLShader.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// With input range 0 to 1, middle 2 and output range 0.2 to 0.8, a value of 0.25 becomes 0.25 ^ (1
// / 2) = 0.5 and leaves as 0.2 + 0.6 * 0.5 = 0.5. The clamp has to come before pow, whose result
// is undefined for a negative base.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec3 levelMinimum;
uniform vec3 levelMiddle;
uniform vec3 levelMaximum;
uniform vec3 minOutput;
uniform vec3 maxOutput;
void main() {
    vec4 c = texture2D(texture, textureCoords);
    vec3 t = min(max(c.rgb - levelMinimum, vec3(0.0)) / (levelMaximum - levelMinimum), vec3(1.0));
    t = pow(t, vec3(1.0) / levelMiddle);
    gl_FragColor = vec4(minOutput + (maxOutput - minOutput) * t, c.a);
})";

} // namespace

LevelAdjustment::LevelAdjustment(RenderLayer* layer) : FullScreenEffect(layer) {}

LevelAdjustment::~LevelAdjustment() = default;

// Channels 0, 1 and 2 are red, green and blue, matching the shader's rgb order.
void LevelAdjustment::setChannel(int channel, float inMin, float middle, float inMax, float outMin, float outMax) {
    mMinimum.set(channel, inMin);
    mMiddle.set(channel, middle);
    mMaximum.set(channel, inMax);
    mMinOutput.set(channel, outMin);
    mMaxOutput.set(channel, outMax);
}

void LevelAdjustment::setRed(float inMin, float middle, float inMax, float outMin, float outMax) {
    setChannel(0, inMin, middle, inMax, outMin, outMax);
}

void LevelAdjustment::setGreen(float inMin, float middle, float inMax, float outMin, float outMax) {
    setChannel(1, inMin, middle, inMax, outMin, outMax);
}

void LevelAdjustment::setBlue(float inMin, float middle, float inMax, float outMin, float outMax) {
    setChannel(2, inMin, middle, inMax, outMin, outMax);
}

void LevelAdjustment::set(float inMin, float middle, float inMax, float outMin, float outMax) {
    for (int channel = 0; channel < 3; ++channel) setChannel(channel, inMin, middle, inMax, outMin, outMax);
}

std::string LevelAdjustment::fragmentShader() const {
    return kFragment;
}

void LevelAdjustment::setUniforms(GLShader& shader, GLTexture) {
    shader.setUniform3f("levelMinimum", mMinimum);
    shader.setUniform3f("levelMiddle", mMiddle);
    shader.setUniform3f("levelMaximum", mMaximum);
    shader.setUniform3f("minOutput", mMinOutput);
    shader.setUniform3f("maxOutput", mMaxOutput);
}

} // namespace Core
} // namespace ZKVideoEngine
