/*
 * Draws an animated glitch over the layer with one of two fragment shaders, picked by the type and
 * run on the frame's time multiplied by the speed. Loading takes both values from an inline row,
 * or fills a type map and a speed track from a data file. prepareForFrame() then settles type and
 * speed for the frame, and drawSelf() stores the scaled time in mTime before the base class draws,
 * because setUniforms() reads it there. A change of type has to go through setType(), or the
 * program in use would no longer match fragmentShader().
 */
#include "effects/stylized/SuperGlitch.h"

#include "core/Json.h"
#include "core/Log.h"
#include "effects/basic/EffectFrame.h"
#include "effects/basic/EffectJson.h"
#include "engine/config/Config.h"
#include "engine/gl/GLShader.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Slices and a colour split, drawn afresh every 1/36 s of animation time.
const char kSlices[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform float iTime;
const float AMOUNT = 0.2;
float r2(vec2 n) {
    return fract(sin(dot(n, vec2(12.9898, 4.1414))) * 43758.5453);
}
float range(vec2 seed, float lo, float hi) {
    return lo + r2(seed) * (hi - lo);
}
void main() {
    vec2 uv = textureCoords;
    float T = floor(iTime * 0.6 * 60.0);
    vec4 outColour = texture2D(texture, uv);
    for (int i = 0; i < 2; ++i) {
        float y0 = r2(vec2(T, 2345.0 + float(i)));
        float h = r2(vec2(T, 9035.0 + float(i))) * 0.25;
        float dx = range(vec2(T, 9625.0 + float(i)), -AMOUNT / 2.0, AMOUNT / 2.0);
        if (uv.y >= y0 && uv.y < fract(y0 + h)) outColour = texture2D(texture, vec2(uv.x + dx, uv.y));
    }
    float m = AMOUNT / 6.0;
    float k = r2(vec2(T, 9545.0));
    vec2 o = vec2(range(vec2(T, 9545.0), -m, m), range(vec2(T, 7205.0), -m, m));
    vec4 split = texture2D(texture, uv + o);
    if (k < 0.33) outColour.r = split.r;
    else if (k < 0.66) outColour.g = split.g;
    else outColour.b = split.b;
    gl_FragColor = outColour;
})";

// Bent, tinted scan lines. n is 0 whenever the draw for the time is (time 0
// among them): it divides, so that instant draws the picture as it is. The
// lines are laid out in full-size pixels; a preview pixel averages the
// full-size pixels it covers ("samples" a side), so a preview is the full
// picture scaled down, not an alias of it.
const char kScanLines[] = R"(varying vec2 textureCoords;
uniform sampler2D texture;
uniform float iTime;
uniform vec2 texSize;
uniform vec2 previewSize;
uniform float samples;
float r(vec2 c) {
    return fract(sin(dot(c, vec2(12.9898, 78.233))) * 43758.5453);
}
vec4 scan(vec2 q, float n) {
    vec2 uv2;
    vec2 shift;
    if (mod(q.y, n) > n / 8.0) {
        float s = sin(q.y / n * iTime) * n * 2.0;
        uv2 = vec2(q.x + s, q.y + s / 2.0) / texSize;
        shift = s * n * vec2(0.005, 0.0);
    } else {
        uv2 = vec2(q.x - 4.0 * n, q.y + n / 2.0) / texSize;
        shift = n * vec2(0.05, 0.0);
    }
    vec4 c = texture2D(texture, uv2);
    c.r *= texture2D(texture, uv2 + shift).r;
    c.b *= texture2D(texture, uv2 - shift).b;
    c.g *= c.g;
    return c * 1.5;
}
void main() {
    float n = r(vec2(iTime, iTime)) * 4.0;
    if (n < 1e-3) {
        gl_FragColor = texture2D(texture, textureCoords);
        return;
    }
    vec2 corner = textureCoords * previewSize - 0.5;
    vec2 scale = texSize / previewSize;
    vec4 sum = vec4(0.0);
    for (int j = 0; j < 4; ++j) {
        if (float(j) >= samples) break;
        for (int i = 0; i < 4; ++i) {
            if (float(i) >= samples) break;
            vec2 q = (corner + (vec2(float(i), float(j)) + 0.5) / samples) * scale;
            sum += clamp(scan(q, n), 0.0, 1.0);
        }
    }
    gl_FragColor = sum / (samples * samples);
})";

} // namespace

SuperGlitch::SuperGlitch(RenderLayer* layer) : FullScreenEffect(layer) {}

// mTime is not copied: it starts at 0 and drawSelf() works it out anew before setUniforms() needs
// it.
SuperGlitch::SuperGlitch(const SuperGlitch& other)
    : FullScreenEffect(other),
      mAnimated(other.mAnimated),
      mTypes(other.mTypes),
      mSpeeds(other.mSpeeds),
      mType(other.mType),
      mSpeed(other.mSpeed) {}

SuperGlitch::~SuperGlitch() = default;

// fragmentShader() picks its text by mType, so a new type marks the shader stale. Setting the same
// type again returns early, which matters because a track of several types calls this on each
// frame.
void SuperGlitch::setType(int type) {
    if (type == mType) return;
    mType = type;
    markShaderStale();
}

void SuperGlitch::loadFromJson(const rapidjson::Value& value, Config* config) {
    // Cleared first, so that an early return below leaves the effect static and prepareForFrame()
    // ignores the tracks.
    mAnimated = false;
    const rapidjson::Value* data = Json::member(value, "data");
    if (!data) return;
    if (EffectJson::inlineRow(data, "VE_Super_Glitch", 2)) {
        setType(Json::intAt(*data, 0, mType));
        mSpeed = static_cast<float>(Json::doubleAt(*data, 1, mSpeed));
        return;
    }
    if (!data->IsString() || !config) return;
    rapidjson::Document doc;
    if (!Json::readDataFile(config->dataFile(data->GetString()), doc)) return;
    if (!doc.IsObject()) {
        androidLogW("VE_Super_Glitch: data file %s holds no tracks", data->GetString());
        return;
    }
    mAnimated = true;
    if (const rapidjson::Value* type = Json::member(doc, "type")) {
        const rapidjson::Value* entries = Json::member(*type, "value");
        if (entries && entries->IsArray()) {
            mTypes.clear();
            const size_t n = std::min<size_t>(entries->Size(), kMaxTypes);
            for (size_t i = 0; i < n; ++i) {
                const rapidjson::Value& entry = (*entries)[static_cast<rapidjson::SizeType>(i)];
                int64_t frame = 0;
                int kind = 0;
                if (!Json::readInt64(entry, "index", frame) || !Json::readInt(entry, "value", kind)) continue;
                // The first usable entry in file order sets the type, even if a later entry has a
                // lower frame. A track with a single entry gets its type here, since
                // prepareForFrame() looks only at maps of two or more.
                if (mTypes.empty()) setType(kind);
                mTypes.emplace(frame, kind); // a frame given twice keeps its first type
            }
        } else {
            androidLogW("VE_Super_Glitch: the type track holds no entries");
        }
    }
    if (const rapidjson::Value* speed = Json::member(doc, "speed")) {
        if (mSpeeds.load(*speed, "VE_Super_Glitch", "speed") && !mSpeeds.empty()) mSpeed = mSpeeds.first();
    }
}

void SuperGlitch::prepareForFrame(const TimeUnit& time) {
    if (mAnimated) {
        const int64_t frame = time.frame(false);
        if (mTypes.size() > 1) {
            // upper_bound() finds the first key past the frame, so the one before it is in force.
            // With keys 10 and 40, frame 25 takes key 10 and frame 40 takes key 40; frame 5 has no
            // earlier key and takes key 10 too.
            auto it = mTypes.upper_bound(frame);
            setType(it == mTypes.begin() ? it->second : std::prev(it)->second);
        }
        if (mSpeeds.size() >= 2) mSpeed = mSpeeds.at(frame, mSpeed);
    }
    RenderEffect::prepareForFrame(time);
}

void SuperGlitch::drawSelf(GLTexture texture, const TimeUnit& time) {
    // The speed multiplies the whole time and nothing is summed from frame to frame, so the result
    // does not depend on the order in which frames are drawn. The product stays in double until
    // setUniforms() narrows it.
    mTime = time.seconds() * static_cast<double>(mSpeed);
    // Infinity or NaN would spoil the shaders' sin() and floor() draws, so it becomes time 0.
    if (!std::isfinite(mTime)) mTime = 0;
    FullScreenEffect::drawSelf(texture, time);
}

std::string SuperGlitch::fragmentShader() const {
    return mType == 1 ? kSlices : kScanLines;
}

void SuperGlitch::setUniforms(GLShader& shader, GLTexture) {
    shader.setUniform1f("iTime", static_cast<float>(mTime));
    const Vec2i full = EffectFrame::fullSize(*this);
    const Vec2i preview = EffectFrame::drawSize(*this);
    shader.setUniform2f("texSize", static_cast<float>(full.x), static_cast<float>(full.y));
    // The shader divides by previewSize, so neither side may be 0.
    shader.setUniform2f("previewSize", static_cast<float>(std::max(preview.x, 1)), static_cast<float>(std::max(preview.y, 1)));
    // Full-size pixels a side under one preview pixel, at most 4.
    const float ratio = EffectFrame::scaled(*this, 1.0f);
    // A ratio of 0.5 gives 2 samples a side, 4 in all; 0.1 gives 10, cut to 4 because the shader's
    // loops stop there. A ratio of 0 or less, or of 1 and up, takes one sample, which also keeps
    // the division away from 0.
    const float samples = ratio > 0 && ratio < 1 ? std::min(std::round(1.0f / ratio), 4.0f) : 1.0f;
    shader.setUniform1f("samples", samples);
}

} // namespace Core
} // namespace ZKVideoEngine
