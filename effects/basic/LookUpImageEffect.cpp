/*
 * Recolours the input through a tiled colour cube taken from another layer's picture. Loading
 * stores only how to find that layer, and getLayer resolves it anew whenever it is needed. For a
 * frame, prepareForFrame picks the intensity, then drawSelf fetches the layer's texture into
 * mLookUp and runs the full-screen pass. mLookUp is set only for the length of that draw, because
 * extraInputs and setUniforms read it from there.
 */
#include "effects/basic/LookUpImageEffect.h"

#include "core/Json.h"
#include "effects/basic/EffectFrame.h"
#include "engine/gl/GLShader.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/ShaderTemplate.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// A flip of 1 keeps y (y * 1 + 0); a flip of -1 turns it into 1 - y (y * -1 + 1).
const char kVertex[] = R"(attribute vec2 position;
attribute vec2 inCoords;
varying vec2 textureCoords;
uniform lowp float flip_previous;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    textureCoords = vec2(inCoords.x, inCoords.y * sign(flip_previous) + step(flip_previous, 0.0));
})";

// N tiles a side, S pixels a side.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform sampler2D lookUpTexture;
uniform float intensity;
uniform float flip_source;
const float N = {{TILES}};
const float S = {{SIZE}};
vec4 slice(float k, vec4 c) {
    float row = floor(k / N);
    float column = k - N * row;
    vec2 uv = vec2(column / N + 0.5 / S + (1.0 / N - 1.0 / S) * c.r,
                   1.0 - (row / N + 0.5 / S + (1.0 / N - 1.0 / S) * c.g));
    uv.y = uv.y * sign(flip_source) + step(flip_source, 0.0);
    return texture2D(lookUpTexture, uv);
}
void main() {
    vec4 c = texture2D(texture, textureCoords);
    float blue = c.b * (N * N - 1.0);
    vec4 looked = mix(slice(floor(blue), c), slice(ceil(blue), c), fract(blue));
    gl_FragColor = mix(c, vec4(looked.rgb, c.a), intensity);
})";

// Guards the casts to RenderAVLayer below; a null layer counts as not AV.
bool isAV(const RenderLayer* layer) {
    return layer && (layer->layerType() & RenderLayer::kTypeAV) != 0;
}

} // namespace

LookUpImageEffect::LookUpImageEffect(RenderLayer* layer)
    : FullScreenEffect(layer),
      mRows("VE_Look_Up_Image", EffectRows::Form::Number, {{"intensity", 100, 0, 100}}, 1) {}

// mLookUp is left empty in the copy, since it belongs to a draw in progress.
LookUpImageEffect::LookUpImageEffect(const LookUpImageEffect& other)
    : FullScreenEffect(other),
      mRows(other.mRows),
      mIntensity(other.mIntensity),
      mLayerIndex(other.mLayerIndex),
      mLayerID(other.mLayerID),
      mType(other.mType) {}

LookUpImageEffect::~LookUpImageEffect() = default;

// Each key is optional, and a missing or unreadable one leaves its setting as it was.
void LookUpImageEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    const rapidjson::Value* data = Json::member(value, "data");
    if (!data || !data->IsObject()) return;
    if (const rapidjson::Value* layer = Json::member(*data, "layer")) {
        int index = 0;
        std::string id;
        if (Json::isInteger(*layer) && Json::takeInt(*layer, index)) {
            mLayerIndex = index;
        } else if (Json::takeString(*layer, id)) {
            mLayerID = id;
        }
    }
    if (const rapidjson::Value* type = Json::member(*data, "type")) {
        int t = 0;
        if (Json::isInteger(*type) && Json::takeInt(*type, t)) {
            mType = t;
            // The tile count and size are constants in the shader text, so a new type needs a new
            // shader.
            markShaderStale();
        }
    }
    if (const rapidjson::Value* intensity = Json::member(*data, "intensity")) mRows.loadValue(*intensity, config);
}

// A non-empty id wins over the index. The index counts from the end of the list: with 5 layers, 0
// gives layers[4] and 4 gives layers[0]. A negative index, such as the default -1, or one past the
// end gives null.
RenderLayer* LookUpImageEffect::getLayer() const {
    RenderComp* comp = parent() ? parent()->parentComp() : nullptr;
    if (!comp) return nullptr;
    if (!mLayerID.empty()) return comp->layer(mLayerID);
    const std::vector<RenderLayer*> layers = comp->layers();
    if (mLayerIndex < 0 || static_cast<size_t>(mLayerIndex) >= layers.size()) return nullptr;
    return layers[layers.size() - 1 - static_cast<size_t>(mLayerIndex)];
}

bool LookUpImageEffect::isValid() {
    return (mType == 1 || mType == 2) && getLayer() != nullptr;
}

bool LookUpImageEffect::hasAnimation() {
    if (mRows.animated()) return true;
    RenderLayer* layer = getLayer();
    return layer && layer->hasAnimation();
}

void LookUpImageEffect::generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) {
    RenderLayer* layer = getLayer();
    if (!isAV(layer) || layer == parent() || !layer->visibleAt(time)) return;
    // The parent is passed over by id as well as by pointer, so the request does not go back to
    // the layer that owns this effect.
    if (parent() && layer->layerID() == parent()->layerID()) return;
    static_cast<RenderAVLayer*>(layer)->generateSourceTime(time, times);
}

void LookUpImageEffect::prepareForFrame(const TimeUnit& time) {
    // Without a row for this frame the last intensity stays.
    if (const float* row = mRows.row(rowFrame(time))) mIntensity = row[0];
    RenderEffect::prepareForFrame(time);
}

void LookUpImageEffect::drawSelf(GLTexture texture, const TimeUnit& time) {
    RenderLayer* layer = getLayer();
    mLookUp = GLTexture();
    if (texture.id == 0 || (mType != 1 && mType != 2) || !isAV(layer) || isStandalone()) return;
    // The look-up layer shows its picture at the time this layer draws.
    if (layer->visibleAt(time) && layer != parent()) layer->prepareForFrame(time);
    // isAV was checked above, so the cast holds. A layer not visible now was not prepared, but its
    // source texture is still asked for.
    RenderAVLayer* av = static_cast<RenderAVLayer*>(layer);
    mLookUp = av->getSourceTexture();
    if (mLookUp.id == 0) return;
    FullScreenEffect::drawSelf(texture, time);
    mLookUp = GLTexture();
}

std::string LookUpImageEffect::vertexShader() const {
    return kVertex;
}

// Type 1 has 8 * 8 = 64 blue slices, so blue 0.5 lands at 31.5 and mixes slices 31 (row 3, column
// 7) and 32 (row 4, column 0) half and half. The size insets each lookup by half a pixel, which
// keeps linear filtering from reaching into the neighbouring tile.
std::string LookUpImageEffect::fragmentShader() const {
    const bool large = mType == 1;
    return ShaderTemplate::fill(kFragment,
                                {{"TILES", large ? "8.0" : "4.0"}, {"SIZE", large ? "512.0" : "64.0"}});
}

PassTextures LookUpImageEffect::extraInputs() {
    return {{"lookUpTexture", mLookUp.id}};
}

void LookUpImageEffect::setUniforms(GLShader& shader, GLTexture input) {
    shader.setUniform1f("flip_previous", EffectFrame::flipOf(input));
    shader.setUniform1f("flip_source", EffectFrame::flipOf(mLookUp));
    shader.setUniform1f("intensity", mIntensity / 100.0f);
}

} // namespace Core
} // namespace ZKVideoEngine
