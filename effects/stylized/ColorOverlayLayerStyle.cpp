/*
 * Tints a layer with a colour and blend mode picked per frame from loaded rows, leaving the
 * layer's alpha as it was. The tint reaches the screen either as a pass of its own or as a GLSL
 * function handed to the next style. prepareForFrame must run first, since it picks the values
 * both routes read and makes the quad that drawing needs. The blend mode is written into the
 * program text, while the colour is a uniform.
 */
#include "effects/stylized/ColorOverlayLayerStyle.h"

#include "engine/gl/GLShader.h"
#include "engine/render/BlendModes.h"
#include "engine/render/ShaderTemplate.h"

#include <regex>

namespace ZKVideoEngine {
namespace Core {

namespace {

// The mix weight is color.a / fa: with both alphas 0.5, fa is 0.75 and the weight 2/3; over an
// opaque pixel it is color.a itself. The early return also keeps fa from being zero.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D previousTexture;
uniform vec4 color;
{{BLEND_DEFINE}}
void main() {
    vec4 p = texture2D(previousTexture, textureCoords);
    if (p.a == 0.0) {
        gl_FragColor = p;
        return;
    }
    float fa = color.a + (1.0 - color.a) * p.a;
    vec3 blended = (1.0 - p.a) * color.rgb + p.a * {{BLEND_NAME}}(p.rgb, color.rgb);
    gl_FragColor = vec4((1.0 - color.a / fa) * p.rgb + (color.a / fa) * blended, p.a);
})";

// The same colouring as a function for the next style to call on its input.
const char kFilter[] = R"(
uniform vec4 overlayColor;
vec4 inputFilter(vec4 p) {
    if (p.a == 0.0) return p;
    float fa = overlayColor.a + (1.0 - overlayColor.a) * p.a;
    vec3 blended = (1.0 - p.a) * overlayColor.rgb + p.a * {{BLEND_NAME}}(p.rgb, overlayColor.rgb);
    return vec4((1.0 - overlayColor.a / fa) * p.rgb + (overlayColor.a / fa) * blended, p.a);
}
)";

// The blend functions under names of their own, so that they sit beside the
// next style's own blend functions, whatever its mode.
std::string renamed(const std::string& glsl) {
    // Whole words only, so BlendX becomes OverlayBlendX while inputFilter and overlayColor keep
    // their names.
    static const std::regex kNames("\\b(Blend[A-Za-z]*|RGBToHSL|HSLToRGB|HueToRGB)\\b");
    return std::regex_replace(glsl, kNames, "Overlay$1");
}

} // namespace

ColorOverlayLayerStyle::ColorOverlayLayerStyle(RenderAVLayer* layer)
    : RenderLayerStyle(layer, kStyleOrder), mRows("solidFill/enabled", {BlendModeNormal, 1, 1, 1, 1}) {}

// The program is not copied: its source callback captures this, so each object needs its own.
ColorOverlayLayerStyle::ColorOverlayLayerStyle(const ColorOverlayLayerStyle& other)
    : RenderLayerStyle(other), mRows(other.mRows), mCurrent(other.mCurrent) {}

ColorOverlayLayerStyle::~ColorOverlayLayerStyle() = default;

void ColorOverlayLayerStyle::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.load(value, config);
}

void ColorOverlayLayerStyle::prepareForFrame(const TimeUnit& time) {
    RenderPass::prepareForFrame(time);
    // Without a row, the previous values stay.
    if (const float* row = mRows.row(time.frame(false))) {
        mCurrent.blendMode = LayerStyleRows::blendMode(row);
        mCurrent.color.set(row[1], row[2], row[3], row[4]);
    }
    mQuad.make(PassQuad::fullScreenFan());
    // A colour change alone keeps the program. The mode is stored before marking, as shaderSource
    // reads mProgramMode.
    if (mCurrent.blendMode != mProgramMode) {
        mProgramMode = mCurrent.blendMode;
        mProgram.markStale();
    }
}

ShaderSource ColorOverlayLayerStyle::shaderSource() const {
    return {ShaderTemplate::fullScreenVertex(),
            ShaderTemplate::fill(kFragment, {{"BLEND_DEFINE", BlendModes::GetBlendDefineStr(mProgramMode)},
                                             {"BLEND_NAME", BlendModes::GetBlendName(mProgramMode)}})};
}

void ColorOverlayLayerStyle::drawSelf(GLTexture input, const TimeUnit&) {
    if (!mQuad.made()) return;
    // No clear first: the pass writes every pixel with blending off.
    drawQuad(mProgram, mQuad, {{"previousTexture", input.id}}, [&](GLShader& shader) {
        shader.setUniform1f("flip", input.flipped ? -1.0f : 1.0f);
        shader.setUniform4f("color", mCurrent.color);
    });
}

bool ColorOverlayLayerStyle::inputFilter(InputFilter& filter) const {
    const std::string name = BlendModes::GetBlendName(mCurrent.blendMode);
    if (name.empty()) return false;
    // Definitions and calls are joined before renaming, so they still match.
    filter.glsl = renamed(BlendModes::GetBlendDefineStr(mCurrent.blendMode) +
                          ShaderTemplate::fill(kFilter, {{"BLEND_NAME", name}}));
    // Captured by value, so the setter does not depend on this object's later state or lifetime.
    const Color color = mCurrent.color;
    filter.uniforms = [color](GLShader& shader) { shader.setUniform4f("overlayColor", color); };
    return true;
}

void ColorOverlayLayerStyle::unprepare() {
    RenderPass::unprepare();
    mProgram.release();
    mQuad.release();
}

} // namespace Core
} // namespace ZKVideoEngine
