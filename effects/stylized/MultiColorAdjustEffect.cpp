/*
 * Applies a chosen set of colour adjustments in one pass, with a shader put together from text
 * snippets. mValues is the shared state: an entry in the map means its step is in the program, and
 * a missing entry reads as 0, the neutral value. setValueForSetting() marks the shader stale only
 * when an entry comes or goes. Both shader texts and setUniforms() work from the same map, so the
 * uniforms set match the ones declared.
 */
#include "effects/stylized/MultiColorAdjustEffect.h"

#include "effects/basic/EffectFrame.h"
#include "engine/gl/GLShader.h"
#include "engine/render/ShaderTemplate.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

// Each range contains 0, so clamping never pushes a neutral value off neutral. The one-sided
// ranges (brightness, highlights, shadows, hue) turn negative input into 0.
const MultiColorAdjustEffect::SettingRange MultiColorAdjustEffect::kSettingValueRanges[12] = {
    {Brightness, 0, 1},       {Contrast, -1, 1},      {Saturation, -1, 1},  {Sharpness, -1, 1},
    {Highlights, 0, 1},       {Shadows, 0, 1},        {Exposure, -1, 1},    {Hue, 0, 1},
    {ColorTemperature, -1, 1}, {RedChannel, -1, 1},   {GreenChannel, -1, 1}, {BlueChannel, -1, 1},
};

namespace {

const char kVertex[] = R"(attribute vec2 position;
attribute vec2 inCoords;
varying vec2 textureCoords;
uniform lowp float flip;
{{SHARPEN_DECLS}}
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    textureCoords = vec2(inCoords.x, inCoords.y * sign(flip) + step(flip, 0.0));
{{SHARPEN}}
})";

// The varyings are declared again, with the same names and types, in the sharpness row of kSteps;
// the two lists have to change together or the program will not link.
const char kSharpenDecls[] = R"(uniform float imageWidthFactor;
uniform float imageHeightFactor;
uniform float sharpness;
varying vec2 leftCoords;
varying vec2 rightCoords;
varying vec2 topCoords;
varying vec2 bottomCoords;
varying float centerMultiplier;
varying float edgeMultiplier;)";

// The weights add up to 1, so flat areas keep their colour: a sharpness uniform of 0.75 weighs the
// pixel by 4 and takes off 0.75 of each of its four neighbours. The neighbour offsets turn with
// flip, like the coordinates themselves.
const char kSharpen[] = R"(    vec2 across = vec2(imageWidthFactor * sign(flip), 0.0);
    vec2 down = vec2(0.0, imageHeightFactor * sign(flip));
    leftCoords = textureCoords - across;
    rightCoords = textureCoords + across;
    topCoords = textureCoords + down;
    bottomCoords = textureCoords - down;
    centerMultiplier = 1.0 + 4.0 * sharpness;
    edgeMultiplier = sharpness;)";

// Each step reads and rewrites c in turn, so its result depends on the steps before it. The steps
// touch only c.rgb, and alpha comes through unchanged.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
{{DECLS}}
void main() {
    vec4 c = texture2D(texture, textureCoords);
{{STEPS}}
    gl_FragColor = c;
})";

struct Step {
    // A mask: the step is included when at least one of its bits has a value.
    int bits;
    const char* decls;
    // All steps land in the same main(), so code that declares locals puts them in its own braces
    // to avoid name clashes.
    const char* code;
};

// In drawing order. Highlights and shadows are one step with two uniforms.
const Step kSteps[] = {
    {MultiColorAdjustEffect::RedChannel | MultiColorAdjustEffect::GreenChannel | MultiColorAdjustEffect::BlueChannel,
     "uniform vec3 channel;",
     R"(    c.rgb = mix(c.rgb, mix(vec3(0.0), vec3(1.0), step(0.0, channel)), abs(channel));)"},
    {MultiColorAdjustEffect::Sharpness,
     R"(varying vec2 leftCoords;
varying vec2 rightCoords;
varying vec2 topCoords;
varying vec2 bottomCoords;
varying float centerMultiplier;
varying float edgeMultiplier;)",
     // The pixel keeps its own alpha.
     R"(    c.rgb = c.rgb * centerMultiplier - (texture2D(texture, leftCoords).rgb + texture2D(texture, rightCoords).rgb +
                                        texture2D(texture, topCoords).rgb + texture2D(texture, bottomCoords).rgb) *
                                           edgeMultiplier;)"},
    {MultiColorAdjustEffect::Hue, "uniform float hueAdjust;", R"(    {
        float Y = dot(c.rgb, vec3(0.299, 0.587, 0.114));
        float I = dot(c.rgb, vec3(0.595716, -0.274453, -0.321263));
        float Q = dot(c.rgb, vec3(0.211456, -0.522591, 0.31135));
        float hue = atan(Q, I) - hueAdjust;
        float chroma = sqrt(I * I + Q * Q);
        I = chroma * cos(hue);
        Q = chroma * sin(hue);
        c.rgb = vec3(Y + 0.9563 * I + 0.6210 * Q, Y - 0.2721 * I - 0.6474 * Q, Y - 1.1070 * I + 1.7046 * Q);
    })"},
    {MultiColorAdjustEffect::Saturation, "uniform float saturation;",
     R"(    c.rgb = mix(vec3(dot(c.rgb, vec3(0.2125, 0.7154, 0.0721))), c.rgb, saturation);)"},
    // Levels with input range -shadows .. highlights; a range of nothing
    // (both at their ends) is a threshold rather than a division by zero.
    {MultiColorAdjustEffect::Highlights | MultiColorAdjustEffect::Shadows, "uniform float highlights;\nuniform float shadows;",
     R"(    c.rgb = min(max(c.rgb + shadows, 0.0) / max(highlights + shadows, 1.0 / 255.0), 1.0);)"},
    {MultiColorAdjustEffect::Exposure, "uniform float exposure;", R"(    c.rgb = c.rgb * pow(2.0, exposure);)"},
    {MultiColorAdjustEffect::Brightness, "uniform float brightness;", R"(    c.rgb = c.rgb + brightness;)"},
    // The smoothstep toward white below 1000 K is written with its edges in
    // order, as GLSL defines it only that way.
    {MultiColorAdjustEffect::ColorTemperature, R"(uniform float cct;
vec3 temperatureColour(float T) {
    vec3 m0 = T <= 6500.0 ? vec3(0.0, -2902.1955373783176, -8257.7997278925690)
                          : vec3(1745.0425298314172, 1216.6168361476490, -8257.7997278925690);
    vec3 m1 = T <= 6500.0 ? vec3(0.0, 1669.5803561666639, 2575.2827530017594)
                          : vec3(-2666.3474220535695, -2173.1012343082230, 2575.2827530017594);
    vec3 m2 = T <= 6500.0 ? vec3(1.0, 1.3302673723350029, 1.8993753891711275)
                          : vec3(0.55995389139931482, 0.70381203140554553, 1.8993753891711275);
    return mix(clamp(m0 / (clamp(T, 1000.0, 40000.0) + m1) + m2, 0.0, 1.0), vec3(1.0), 1.0 - smoothstep(0.0, 1000.0, T));
})",
     R"(    {
        const vec3 L = vec3(0.2126, 0.7152, 0.0722);
        vec3 tinted = c.rgb * temperatureColour((1.0 - cct) * 6550.0);
        c.rgb = tinted * dot(c.rgb, L) / max(dot(tinted, L), 1e-5);
    })"},
    {MultiColorAdjustEffect::Contrast, "uniform float contrast;", R"(    c.rgb = (c.rgb - 0.5) * contrast + 0.5;)"},
};

// Accepts exactly one known bit. 16 & 15 is 0 and passes; 48, highlights and shadows together,
// gives 48 & 47 = 32 and is refused, as is 0.
bool isSetting(int s) {
    return s > 0 && s <= MultiColorAdjustEffect::BlueChannel && (s & (s - 1)) == 0;
}

} // namespace

Vec2 MultiColorAdjustEffect::GetValueRangeForSetting(Settings setting) {
    for (const SettingRange& row : kSettingValueRanges) {
        if (row.setting == setting) return Vec2(row.min, row.max);
    }
    return Vec2();
}

MultiColorAdjustEffect::MultiColorAdjustEffect(RenderLayer* layer) : FullScreenEffect(layer) {}

MultiColorAdjustEffect::MultiColorAdjustEffect(RenderManager* renderer, bool useNewDestination)
    : FullScreenEffect(renderer, useNewDestination) {}

MultiColorAdjustEffect::MultiColorAdjustEffect(const MultiColorAdjustEffect& other)
    : FullScreenEffect(other), mValues(other.mValues) {}

MultiColorAdjustEffect::~MultiColorAdjustEffect() = default;

void MultiColorAdjustEffect::setValueForSetting(Settings setting, float value) {
    if (!isSetting(setting)) return;
    const Vec2 range = GetValueRangeForSetting(setting);
    // NaN is caught first because it would pass through both comparisons of the clamp unchanged.
    value = std::isnan(value) ? 0 : std::min(std::max(value, range.x), range.y);
    auto it = mValues.find(setting);
    if (it != mValues.end()) {
        // Going back to neutral removes the step from the program, whereas any other change to an
        // existing entry needs only a new uniform.
        if (std::fabs(value) <= 1e-6f) {
            mValues.erase(it);
            markShaderStale();
        } else {
            it->second = value;
        }
        return;
    }
    if (value == 0) return;
    mValues[setting] = value;
    markShaderStale();
}

float MultiColorAdjustEffect::getValueForSetting(Settings setting) const {
    auto it = mValues.find(setting);
    return it == mValues.end() ? 0.0f : it->second;
}

// Judges by magnitude, while present() and generatedSettings() go by whether an entry exists.
int MultiColorAdjustEffect::validSettings() const {
    int bits = None;
    for (const auto& value : mValues) {
        if (std::fabs(value.second) > 1e-6f) bits |= value.first;
    }
    return bits;
}

bool MultiColorAdjustEffect::present(int bits) const {
    for (const auto& value : mValues) {
        if (value.first & bits) return true;
    }
    return false;
}

int MultiColorAdjustEffect::generatedSettings() const {
    int bits = None;
    for (const auto& value : mValues) bits |= value.first;
    // The two share one step that declares both uniforms. With only shadows set, highlights still
    // has to be sent as 1, since an unset uniform is 0 and would shrink the input range.
    if (bits & (Highlights | Shadows)) bits |= Highlights | Shadows;
    return bits;
}

std::string MultiColorAdjustEffect::vertexShader() const {
    // The same test selects the sharpness step in fragmentShader(), so both stages declare the
    // varyings or neither does.
    const bool sharpen = present(Sharpness);
    return ShaderTemplate::fill(kVertex, {{"SHARPEN_DECLS", sharpen ? kSharpenDecls : ""},
                                          {"SHARPEN", sharpen ? kSharpen : ""}});
}

std::string MultiColorAdjustEffect::fragmentShader() const {
    std::string decls, steps;
    // Walks the table rather than the map, so the order in which values were set does not affect
    // the picture.
    for (const Step& step : kSteps) {
        if (!present(step.bits)) continue;
        decls += std::string(step.decls) + "\n";
        steps += std::string(step.code) + "\n";
    }
    return ShaderTemplate::fill(kFragment, {{"DECLS", decls}, {"STEPS", steps}});
}

void MultiColorAdjustEffect::setUniforms(GLShader& shader, GLTexture) {
    const int bits = generatedSettings();
    auto value = [this](Settings s) { return getValueForSetting(s); };
    if (bits & Brightness) shader.setUniform1f("brightness", value(Brightness));
    if (bits & Contrast) shader.setUniform1f("contrast", 1 + value(Contrast));
    if (bits & Saturation) shader.setUniform1f("saturation", 1 + value(Saturation));
    if (bits & Sharpness) {
        shader.setUniform1f("sharpness", 1.5f * value(Sharpness));
        const Vec2i size = EffectFrame::drawSize(*this);
        // One pixel in texture coordinates. For an empty size the step is 0, so all taps fall on
        // the pixel itself and the weights cancel out.
        shader.setUniform1f("imageWidthFactor", size.x > 0 ? 1.0f / size.x : 0.0f);
        shader.setUniform1f("imageHeightFactor", size.y > 0 ? 1.0f / size.y : 0.0f);
    }
    // The input level that becomes white: highlights 0.25 sends 0.75, and without shadows a colour
    // of 0.5 becomes about 0.67.
    if (bits & Highlights) shader.setUniform1f("highlights", 1 - value(Highlights));
    if (bits & Shadows) shader.setUniform1f("shadows", value(Shadows));
    if (bits & Exposure) shader.setUniform1f("exposure", 2 * value(Exposure));
    if (bits & Hue) shader.setUniform1f("hueAdjust", value(Hue) * 360 * 0.017453292f);
    // The shader maps this to (1 - cct) * 6550 kelvin: 0.5 gives 3275, a warm tint, and -1 gives
    // 13100, a cold one. It then rescales the tinted colour to its former luminance.
    if (bits & ColorTemperature) shader.setUniform1f("cct", value(ColorTemperature));
    // All three go out together, and a channel left at 0 is unchanged. A value of 0.3 moves its
    // channel 30% of the way to 1, and -0.3 moves it 30% of the way to 0.
    if (bits & (RedChannel | GreenChannel | BlueChannel))
        shader.setUniform3f("channel", value(RedChannel), value(GreenChannel), value(BlueChannel));
}

} // namespace Core
} // namespace ZKVideoEngine
