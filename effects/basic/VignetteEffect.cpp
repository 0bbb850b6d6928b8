/*
 * Blends the picture toward a colour as the distance from a centre grows. The centre is held as a
 * fraction of the layer's content when the frame is prepared, and only turned into texture
 * coordinates when the uniforms are set, using the layer's size and offset at that moment.
 */
#include "effects/basic/VignetteEffect.h"

#include "engine/gl/GLShader.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderLayer.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// Equal edges have no smoothstep: the colour then starts at the edge.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec2 vignetteCenter;
uniform vec3 vignetteColor;
uniform float vignetteStart;
uniform float vignetteEnd;
void main() {
    vec4 c = texture2D(texture, textureCoords);
    float d = distance(textureCoords, vignetteCenter);
    float w = vignetteEnd > vignetteStart ? smoothstep(vignetteStart, vignetteEnd, d) : step(vignetteStart, d);
    gl_FragColor = c * (1.0 - w) + vec4(vignetteColor, 1.0) * w;
})";

} // namespace

// The last two columns, the centre as fractions, lie beyond the count of 8 because a row may leave
// them out.
VignetteEffect::VignetteEffect(RenderLayer* layer)
    : FullScreenEffect(layer),
      mRows("VE_Vignette", EffectRows::Form::Array,
            {{"centre x", 0, -100000, 100000}, {"centre y", 0, -100000, 100000}, {"red", 1, 0, 1},
             {"green", 1, 0, 1}, {"blue", 1, 0, 1}, {"alpha", 1, 0, 1}, {"start", 50, 0, 1000},
             {"end", 100, 0, 1000}, {"centre u", 0, -100, 100}, {"centre v", 0, -100, 100}},
            8) {}

VignetteEffect::~VignetteEffect() = default;

void VignetteEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    mRows.load(value, config);
}

void VignetteEffect::prepareForFrame(const TimeUnit& time) {
    if (const float* row = mRows.row(rowFrame(time))) {
        mPixelCentre = Vec2(row[0], row[1]);
        mColor.set(row[2], row[3], row[4], row[5]);
        mStart = row[6];
        mEnd = row[7];
        mCentre = Vec2(row[8], row[9]);
        // No fraction given: the pixel centre decides.
        const Vec2i base = parent() ? parent()->layerSizeExtendData().baseSize : Vec2i();
        // A fraction of exactly (0, 0) counts as not given. With a base width of 1920, a pixel
        // centre x of 960 becomes 0.5. The size test also keeps the division from zero.
        if (mCentre.x == 0 && mCentre.y == 0 && base.x > 0 && base.y > 0)
            mCentre = Vec2(mPixelCentre.x / base.x, mPixelCentre.y / base.y);
    }
    RenderEffect::prepareForFrame(time);
}

std::string VignetteEffect::fragmentShader() const {
    return kFragment;
}

void VignetteEffect::setUniforms(GLShader& shader, GLTexture input) {
    Vec2 p = mCentre;
    if (parent()) {
        const LayerSizeExtendData& d = parent()->layerSizeExtendData();
        // Content fraction to fraction of the grown layer: with a base width of 100, an offset of
        // 50 and a grown width of 200, a centre of 0.25 becomes (25 + 50) / 200 = 0.375.
        if (d.size.x > 0 && d.size.y > 0)
            p = Vec2((mCentre.x * d.baseSize.x + d.offset.x) / d.size.x, (mCentre.y * d.baseSize.y + d.offset.y) / d.size.y);
    }
    // The centre is measured from the top, so y is turned over unless the input is already
    // flipped.
    shader.setUniform2f("vignetteCenter", p.x, input.flipped ? p.y : 1 - p.y);
    shader.setUniform3f("vignetteColor", mColor.r(), mColor.g(), mColor.b());
    // A start of 50 becomes 0.5 in texture coordinates, where both sides measure 1, so the
    // fall-off is an ellipse on a layer that is not square.
    shader.setUniform1f("vignetteStart", mStart / 100.0f);
    shader.setUniform1f("vignetteEnd", mEnd / 100.0f);
}

} // namespace Core
} // namespace ZKVideoEngine
