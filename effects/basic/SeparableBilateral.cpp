#include "effects/basic/SeparableBilateral.h"

#include "engine/render/ShaderTemplate.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace SeparableBilateral {

namespace {

// exp(-0.5 d^2 / 0.1^2); the constant factors of the normal density cancel
// in the weighted mean.
const char kAcross[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform float texelWidth;
uniform float spatial[{{COUNT}}];
void main() {
    vec4 centre = texture2D(texture, textureCoords);
    vec3 sum = vec3(0.0);
    float Z = 0.0;
    for (int i = 0; i < {{COUNT}}; ++i) {
        vec3 tap = texture2D(texture, textureCoords + vec2(float(i - {{HALF}}) * texelWidth, 0.0)).rgb;
        vec3 d = tap - centre.rgb;
        float f = exp(-50.0 * dot(d, d)) * spatial[i];
        Z += f;
        sum += f * tap;
    }
    gl_FragColor = vec4(sum / Z, centre.a);
})";

const char kDown[] = R"(uniform sampler2D across;
uniform float inputFlip;
uniform float texelHeight;
uniform float spatial[{{COUNT}}];
vec2 inputCoords(vec2 upright) {
    return vec2(upright.x, upright.y * sign(inputFlip) + step(inputFlip, 0.0));
}
vec3 bilateralDown(vec2 upright, vec3 centre) {
    vec3 sum = vec3(0.0);
    float Z = 0.0;
    for (int j = 0; j < {{COUNT}}; ++j) {
        vec2 at = upright + vec2(0.0, float(j - {{HALF}}) * texelHeight);
        vec3 d = texture2D(texture, inputCoords(at)).rgb - centre;
        float f = exp(-50.0 * dot(d, d)) * spatial[j];
        Z += f;
        sum += f * texture2D(across, at).rgb;
    }
    return sum / Z;
}
)";

} // namespace

std::string acrossFragment(int half) {
    return ShaderTemplate::fill(kAcross, {{"COUNT", std::to_string(2 * half + 1)}, {"HALF", std::to_string(half)}});
}

std::string downFunction(int half) {
    return ShaderTemplate::fill(kDown, {{"COUNT", std::to_string(2 * half + 1)}, {"HALF", std::to_string(half)}});
}

std::vector<float> spatialWeights(int half, float sigma) {
    std::vector<float> weights(static_cast<size_t>(2 * half + 1));
    for (int i = -half; i <= half; ++i) {
        weights[static_cast<size_t>(i + half)] = std::exp(-0.5f * float(i) * float(i) / (sigma * sigma));
    }
    return weights;
}

} // namespace SeparableBilateral

} // namespace Core
} // namespace ZKVideoEngine
