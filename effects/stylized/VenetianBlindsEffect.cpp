/*
 * Hides parts of the layer in stripes by scaling its alpha in one shader pass. The four properties
 * come either as fixed values or as tracks from a data file, which prepareForFrame samples for
 * each frame. setUniforms then passes them on in drawing pixels, and CalculateCorner picks the
 * corners from which the shader measures its distances.
 */
#include "effects/stylized/VenetianBlindsEffect.h"

#include "core/Json.h"
#include "core/Log.h"
#include "effects/basic/EffectFrame.h"
#include "engine/config/Config.h"
#include "engine/gl/GLShader.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// The order must match the Property enum, since one index selects the name, the track, the array
// element and the case in setValue.
const char* const kNames[] = {"completion", "direction", "width", "feather"};

// P in window pixels of the destination, y up. The stripes are mirrored
// about the line midway across the picture.
const char kFragment[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform vec2 startPoint;
uniform vec4 corner;
uniform float completion;
uniform float angle;
uniform float width;
float lineDistance(vec2 p, vec2 on) {
    return abs(p.x * on.y - p.y * on.x);
}
void main() {
    float theta = angle * 0.017453292519943;
    vec2 on = vec2(sin(theta), cos(theta));
    float maxDist = (lineDistance(corner.xy, on) + lineDistance(corner.zw, on)) * 0.5;
    float dist = lineDistance(gl_FragCoord.xy - startPoint, on);
    float side = dist >= maxDist ? 1.0 : 0.0;
    dist = abs(maxDist - dist);
    float l = mod(dist, width);
    float limit = (side > 0.5 ? completion : 1.0 - completion) * width;
    float a = l >= limit ? 1.0 : 0.0;
    if (side < 0.5) a = 1.0 - a;
    vec4 picture = texture2D(texture, textureCoords);
    gl_FragColor = vec4(picture.rgb, picture.a * a);
})";

} // namespace

// The start point is the corner from which the distance across the stripes only grows over the
// picture, so taking its absolute value folds nothing. The two corner points give distances whose
// half sum is the middle of the picture: at angle 0 and width 400 they are 400 and 0, so the
// middle is 200.
void CalculateCorner(GLShader* shader, float angle, const Vec2i& size, const std::string& startPointName,
                     const std::string& cornerName) {
    if (!shader) return;
    float a = std::fmod(angle, 360.0f);
    // fmod keeps the sign, so -30 becomes 330. NaN, which fmod also gives for an infinite angle,
    // becomes 0.
    if (!(a >= 0)) a = std::isnan(a) ? 0 : a + 360;
    // A tiny negative angle plus 360 can round to exactly 360, which belongs to the first
    // quadrant.
    if (a >= 360) a -= 360;
    const float w = static_cast<float>(size.x), h = static_cast<float>(size.y);
    if (a < 90) {
        shader->setUniform2f(startPointName, 0, h);
        shader->setUniform4f(cornerName, w, 0, 0, h);
    } else if (a < 180) {
        shader->setUniform2f(startPointName, w, h);
        shader->setUniform4f(cornerName, 0, 0, w, h);
    } else if (a < 270) {
        shader->setUniform2f(startPointName, w, 0);
        shader->setUniform4f(cornerName, w, 0, 0, h);
    } else {
        shader->setUniform2f(startPointName, 0, 0);
        shader->setUniform4f(cornerName, 0, 0, w, h);
    }
}

VenetianBlindsEffect::VenetianBlindsEffect(RenderLayer* layer) : FullScreenEffect(layer) {}

VenetianBlindsEffect::~VenetianBlindsEffect() = default;

// Completion is expected as a fraction here, so callers divide the percentage by 100 first.
void VenetianBlindsEffect::setValue(int property, float value) {
    switch (property) {
    case Completion: mCompletion = value; break;
    case Direction: mDirection = value; break;
    case Width: mWidth = value; break;
    default: mFeather = value; break;
    }
}

void VenetianBlindsEffect::loadFromJson(const rapidjson::Value& value, Config* config) {
    const rapidjson::Value* data = Json::member(value, "data");
    if (!data) return;
    if (data->IsArray()) {
        // The fallback for completion is turned back into percent because the loop divides it by
        // 100 again; without this a missing 0.5 would become 0.005.
        const float fallback[PropertyCount] = {mCompletion * 100, mDirection, mWidth, mFeather};
        if (data->Size() < PropertyCount)
            androidLogW("ADBE Venetian Blinds: %u of 4 values given; the rest keep their defaults", data->Size());
        for (int p = 0; p < PropertyCount; ++p) {
            const float v = Json::floatAt(*data, static_cast<size_t>(p), fallback[p]);
            setValue(p, p == Completion ? v / 100.0f : v);
        }
        // Tracks from an earlier load are no longer sampled after this.
        mAnimated = false;
        return;
    }
    if (!data->IsString() || !config) return;
    rapidjson::Document doc;
    if (!Json::readDataFile(config->dataFile(data->GetString()), doc)) return;
    if (!doc.IsObject()) {
        androidLogW("ADBE Venetian Blinds: data file %s holds no tracks", data->GetString());
        return;
    }
    mAnimated = true;
    for (int p = 0; p < PropertyCount; ++p) {
        const rapidjson::Value* track = Json::member(doc, kNames[p]);
        if (!track || !mTracks[p].load(*track, "ADBE Venetian Blinds", kNames[p])) continue;
        // Completion is kept as a fraction.
        if (!mTracks[p].empty()) setValue(p, p == Completion ? mTracks[p].first() / 100.0f : mTracks[p].first());
    }
}

void VenetianBlindsEffect::prepareForFrame(const TimeUnit& time) {
    if (mAnimated) {
        const int64_t frame = time.frame(false);
        for (int p = 0; p < PropertyCount; ++p) {
            if (mTracks[p].size() < 2) continue;
            const float v = mTracks[p].at(frame, 0);
            setValue(p, p == Completion ? v / 100.0f : v);
        }
    }
    RenderEffect::prepareForFrame(time);
}

std::string VenetianBlindsEffect::fragmentShader() const {
    return kFragment;
}

void VenetianBlindsEffect::setUniforms(GLShader& shader, GLTexture) {
    const Vec2i size = EffectFrame::drawSize(*this);
    CalculateCorner(&shader, mDirection, size, "startPoint", "corner");
    float width = scaled(mWidth);
    // A stripe narrower than a pixel has no inside to hide a share of.
    if (!(width >= 1)) {
        if (!mLoggedWidth)
            androidLogW("ADBE Venetian Blinds: stripe width %g is below one pixel; one pixel is used", width);
        mLoggedWidth = true;
        width = 1;
    }
    // With completion 0.5 and width 50, the first 25 pixels of each stripe are hidden and the
    // other 25 stay. The shader uses the complementary limit before the middle line, so the
    // pattern runs on across it unbroken.
    shader.setUniform1f("completion", std::isfinite(mCompletion) ? mCompletion : 0.0f);
    shader.setUniform1f("angle", std::isfinite(mDirection) ? mDirection : 0.0f);
    // NaN has already become 1 through the negated comparison above, so this test catches an
    // infinite width.
    shader.setUniform1f("width", std::isfinite(width) ? width : 1.0f);
}

} // namespace Core
} // namespace ZKVideoEngine
