/*
 * Reads red, green and blue from three differently moved and scaled places of the input, then
 * lightens or darkens each. loadFromJson takes either one fixed row or a file of tracks, and only
 * the tracks make the effect animated. prepareForFrame copies the track values of the frame into
 * the same fields that a fixed row fills, so drawing does not care where they came from.
 * setUniforms then builds the three transforms for the current view size and hands them to the
 * shader.
 */
#include "effects/basic/ChannelShift.h"

#include "core/Json.h"
#include "core/Log.h"
#include "effects/basic/EffectJson.h"
#include "core/RenderSettings.h"
#include "core/Vec2.h"
#include "effects/basic/EffectRows.h"
#include "engine/config/Config.h"
#include "engine/gl/GLShader.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

namespace {

// The transforms run from an output pixel to the place it is read from, in preview pixels, and mod
// wraps places outside the picture to the opposite edge. lighten moves a value toward 1 for a
// positive amount and toward 0 for a negative one: 0.4 becomes 0.7 at 0.5, and 0.2 at -0.5.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec3 channelOpacity;
uniform vec2 viewSize;
uniform float rTransform[6];
uniform float gTransform[6];
uniform float bTransform[6];
vec2 transformed(float t0, float t1, float t2, float t3, float t4, float t5, vec2 p) {
    return vec2(t0 * p.x + t2 * p.y + t4, t1 * p.x + t3 * p.y + t5);
}
float lighten(float x, float l) {
    return l >= 0.0 ? x * (1.0 - l) + l : x * (1.0 - abs(l));
}
void main() {
    vec2 p = textureCoords * viewSize;
    vec2 r = transformed(rTransform[0], rTransform[1], rTransform[2], rTransform[3], rTransform[4], rTransform[5], p);
    vec2 g = transformed(gTransform[0], gTransform[1], gTransform[2], gTransform[3], gTransform[4], gTransform[5], p);
    vec2 b = transformed(bTransform[0], bTransform[1], bTransform[2], bTransform[3], bTransform[4], bTransform[5], p);
    float red = texture2D(texture, mod(r / viewSize, 1.0)).r;
    float green = texture2D(texture, mod(g / viewSize, 1.0)).g;
    float blue = texture2D(texture, mod(b / viewSize, 1.0)).b;
    gl_FragColor = vec4(lighten(red, channelOpacity.x), lighten(green, channelOpacity.y),
                        lighten(blue, channelOpacity.z), texture2D(texture, textureCoords).a);
})";

// Which way each channel moves, by order 1 .. 6; any other order moves all
// three together.
const float kMultipliers[7][3] = {{1, 1, 1}, {-1, 0, 1}, {-1, 1, 0}, {0, -1, 1}, {1, -1, 0}, {0, 1, -1}, {1, 0, -1}};

// Turns three percentages into factors, so [100, 50, 0] gives 1, 0.5 and 0. An entry that is
// absent falls back to 0, which as a scale collapses that channel.
Vec3 percentVector(const rapidjson::Value& entry) {
    return Vec3(static_cast<float>(Json::doubleAt(entry, 0, 0) / 100), static_cast<float>(Json::doubleAt(entry, 1, 0) / 100),
                static_cast<float>(Json::doubleAt(entry, 2, 0) / 100));
}

} // namespace

ChannelShift::ChannelShift(RenderLayer* layer) : FullScreenEffect(layer) {
    // Unit scales stand in the track before any load, since a scale of 0 would collapse the
    // channels.
    mScaleTrack.values.assign(3, Vec3(1, 1, 1));
}

// The three transforms are not copied, because setUniforms composes them anew before they are
// used.
ChannelShift::ChannelShift(const ChannelShift& other)
    : FullScreenEffect(other), mAnimated(other.mAnimated), mOrder(other.mOrder), mAngle(other.mAngle),
      mDistance(other.mDistance), mChannelScale(other.mChannelScale), mLightness(other.mLightness),
      mAngleTrack(other.mAngleTrack), mDistanceTrack(other.mDistanceTrack), mScaleTrack(other.mScaleTrack),
      mLightnessTrack(other.mLightnessTrack) {}

ChannelShift::~ChannelShift() = default;

void ChannelShift::loadFromJson(const rapidjson::Value& value, Config* config) {
    // Cleared first, so a load that returns early leaves a still effect with the values it already
    // had.
    mAnimated = false;
    const rapidjson::Value* data = Json::member(value, "data");
    if (EffectJson::inlineRow(data, "VE_Channel_Shift", 9)) {
        // Each entry falls back to the current value of its field.
        mOrder = Json::intAt(*data, 0, mOrder);
        mAngle = Json::floatAt(*data, 1, mAngle);
        mDistance = Json::floatAt(*data, 2, mDistance);
        // The fallback is multiplied by 100 because the row holds percentages: a current scale of
        // 1 goes in as 100 and comes back as 1.
        mChannelScale = Vec3(static_cast<float>(Json::doubleAt(*data, 3, mChannelScale.x * 100.0) / 100),
                             static_cast<float>(Json::doubleAt(*data, 4, mChannelScale.y * 100.0) / 100),
                             static_cast<float>(Json::doubleAt(*data, 5, mChannelScale.z * 100.0) / 100));
        mLightness = Vec3(static_cast<float>(Json::doubleAt(*data, 6, mLightness.x * 100.0) / 100),
                          static_cast<float>(Json::doubleAt(*data, 7, mLightness.y * 100.0) / 100),
                          static_cast<float>(Json::doubleAt(*data, 8, mLightness.z * 100.0) / 100));
        return;
    }
    if (!data || !data->IsString()) {
        androidLogW("Effect VE_Channel_Shift: data is neither a row nor a data-file name");
        return;
    }
    if (!config) return;
    rapidjson::Document doc;
    if (!Json::readDataFile(config->dataFile(std::string(data->GetString(), data->GetStringLength())), doc)) return;
    if (!doc.IsObject()) {
        androidLogW("Effect VE_Channel_Shift: data file %s holds no tracks", data->GetString());
        return;
    }
    // Set once the file is known to hold an object, even if none of its members turns out to be a
    // track.
    mAnimated = true;
    loadTracks(doc);
}

void ChannelShift::loadTracks(const rapidjson::Value& root) {
    // The two readers return false for a value they cannot take, and the tracks report such values
    // through refused.
    auto number = [](const rapidjson::Value& v, float& out) { return Json::takeFloat(v, out); };
    auto vector = [](const rapidjson::Value& v, Vec3& out) {
        if (!v.IsArray()) return false;
        out = percentVector(v);
        return true;
    };
    bool refused = false;
    for (auto it = root.MemberBegin(); it != root.MemberEnd(); ++it) {
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& v = it->value;
        if (name == "order") {
            // The order is one number for the whole effect, not a track; a value that is not an
            // integer leaves it as it was.
            if (Json::isInteger(v)) Json::takeInt(v, mOrder);
        } else if (!v.IsObject()) {
            // A track that is not an object is passed over without counting as refused, so it is
            // not logged.
            continue;
        } else if (name == "angle") {
            // The |= always evaluates its right side, so a refusal in one track does not keep
            // later ones from loading.
            refused |= mAngleTrack.load(v, number);
        } else if (name == "distance") {
            refused |= mDistanceTrack.load(v, number);
        } else if (name == "scale") {
            refused |= mScaleTrack.load(v, vector);
        } else if (name == "lightness") {
            refused |= mLightnessTrack.load(v, vector);
        }
    }
    if (refused) androidLogW("Effect VE_Channel_Shift: some track values are not values; they are skipped");
}

void ChannelShift::prepareForFrame(const TimeUnit& time) {
    if (mAnimated) {
        const int64_t f = rowFrame(time);
        // A null from a track leaves the field at its last value.
        if (const float* v = mAngleTrack.at(f)) mAngle = *v;
        if (const float* v = mDistanceTrack.at(f)) mDistance = *v;
        if (const Vec3* v = mScaleTrack.at(f)) mChannelScale = *v;
        if (const Vec3* v = mLightnessTrack.at(f)) mLightness = *v;
    }
    RenderEffect::prepareForFrame(time);
}

// Uses the distance, angle, scales and order as they stand, so prepareForFrame must have run for
// the frame. The view size sets only the centre, while the distance is scaled to preview pixels
// here.
void ChannelShift::composeTransform(const Vec2i& viewSize) {
    const Vec2 c(static_cast<float>(viewSize.x) * 0.5f, static_cast<float>(viewSize.y) * 0.5f);
    const float* m = kMultipliers[mOrder >= 1 && mOrder <= 6 ? mOrder : 0];
    const float d = scaled(mDistance);
    const float scales[3] = {mChannelScale.x, mChannelScale.y, mChannelScale.z};
    Affine* out[3] = {&mRed, &mGreen, &mBlue};
    for (int k = 0; k < 3; ++k) {
        // With order 1 and a scaled distance of 10, the offsets are -10 for red, 0 for green and
        // 10 for blue, before they are turned by the angle.
        Vec2 v(m[k] * d, 0);
        v.rotate(mAngle);
        // A scale of 0 collapses the channel instead of dividing by zero.
        const float sigma = scales[k] != 0 ? 1 / scales[k] : 0;
        // The scale goes in inverted because the transform leads from output to source: a channel
        // scale of 2 gives 0.5, so half the span is read and the channel looks twice as large.
        out[k]->set(c, c + Vec2(v.x, -v.y), Vec2(sigma, sigma), 0);
    }
}

std::string ChannelShift::fragmentShader() const {
    return kFragment;
}

void ChannelShift::setUniforms(GLShader& shader, GLTexture) {
    Vec2i view = parent() ? parent()->layerSizeExtendData().size : Vec2i(width(false), height(false));
    if (RenderManager* renderer = manager()) view = renderer->getSettings()->convertByResolutionRatio(view);
    // Composed at every draw, since the centre and the scaled distance follow the view and the
    // preview ratio.
    composeTransform(view);
    const Affine* transforms[3] = {&mRed, &mGreen, &mBlue};
    const char* names[3] = {"rTransform", "gTransform", "bTransform"};
    for (int k = 0; k < 3; ++k) {
        const Affine& a = *transforms[k];
        // Stored column by column, as transformed() in the shader expects: entries 0, 2 and 4 make
        // x, and 1, 3 and 5 make y.
        const float t[6] = {a.m00, a.m10, a.m01, a.m11, a.m02, a.m12};
        shader.setUniform1fv(names[k], t, 6);
    }
    shader.setUniform3f("channelOpacity", mLightness);
    // The shader divides by this size, so it is held to at least 1.
    shader.setUniform2f("viewSize", static_cast<float>(std::max(view.x, 1)), static_cast<float>(std::max(view.y, 1)));
}

} // namespace Core
} // namespace ZKVideoEngine
