#include "effects/stylized/Reflect.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/RenderSettings.h"
#include "effects/basic/EffectFrame.h"
#include "effects/basic/EffectJson.h"
#include "engine/config/Config.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/GLShader.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <string>
#include <vector>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

const float kRadians = 0.017453292f;

// Positions are content pixels (preview), y down; the box is the grown area.
const char kQuadVertex[] = R"(attribute vec2 position;
attribute vec2 inCoords;
uniform vec4 box;
uniform mat4 projection;
uniform vec2 sourceSize;
uniform lowp float flip;
varying vec2 uv;
varying vec2 pos;
void main() {
    uv = vec2(inCoords.x, flip < 0.0 ? 1.0 - inCoords.y : inCoords.y);
    pos = position / sourceSize;
    vec2 v = vec2(position.x - box.x - box.z * 0.5, box.w * 0.5 - (position.y - box.y));
    gl_Position = projection * vec4(v, 0.0, 1.0);
})";

// The fade runs from the floor to the reflection's length; equal ends fade
// at once instead of dividing by zero.
const char kReflectionHead[] = R"(varying vec2 uv;
varying vec2 pos;
uniform sampler2D texture;
uniform vec4 tintColor;
uniform float opacity;
uniform float reach;
uniform float maxDist;
uniform float falloff;
uniform vec2 floorPoint;
uniform vec2 sourceSize;
)";

const char kReflectionBody[] = R"(    float dist = dot(sourceSize * pos - floorPoint, dir);
    if (dist < -0.1) discard;
    float m = maxDist * reach;
    if (dist > m) discard;
    float off = abs(falloff - 0.5) / 0.5 * m;
    float fade = 1.0 - (dist - off * step(0.5, falloff)) / max(m - off, 1e-4);
    vec4 c = texture2D(texture, uv);
    gl_FragColor = vec4(c.rgb * tintColor.rgb, c.a * opacity * clamp(fade, 0.0, 1.0));
})";

const char kSourceHead[] = R"(varying vec2 uv;
varying vec2 pos;
uniform sampler2D texture;
uniform vec2 floorPoint;
uniform vec2 sourceSize;
uniform float full;
)";

const char kSourceBody[] = R"(    float dist = dot(sourceSize * pos - floorPoint, dir);
    if (full < 0.5 && dist < -0.1) discard;
    gl_FragColor = texture2D(texture, uv);
})";

// The direction from the floor either from the angle per pixel (whole-frame
// drawing) or worked out once, as a uniform, sparing llvmpipe a sine and a
// cosine per pixel (a fade may round the other way, by 1/255).
std::string withDirection(const char* head, const char* body, bool fromUniform, const char* turn) {
    std::string source(head);
    if (fromUniform) {
        source += "uniform vec2 dir;\nvoid main() {\n";
    } else {
        source += "uniform float angle;\nvoid main() {\n    float r = radians(angle ";
        source += turn;
        source += ");\n    vec2 dir = vec2(cos(r), sin(r));\n";
    }
    return source + body;
}

const char kBlurVertex[] = R"(attribute vec2 position;
attribute vec2 inCoords;
varying vec2 uv;
varying vec2 pos;
void main() {
    uv = inCoords;
    pos = position;
    gl_Position = vec4(position, 0.0, 1.0);
})";

// At most 40 samples a side; samples without alpha give transparent black
// rather than a division by zero.
const char kBlurFragment[] = R"(varying vec2 uv;
varying vec2 pos;
uniform sampler2D texture;
uniform vec2 viewSize;
uniform float maxDist;
uniform float angle;
uniform vec2 floorPos;
uniform float amount;
uniform float offset;
uniform float falloff;
uniform float style;
vec4 blurAlong(vec2 e, float s, bool twoSided) {
    float len = floor(s * maxDist);
    float count = min(len, 40.0);
    if (count <= 0.0) return texture2D(texture, uv);
    vec3 rgb = vec3(0.0);
    float a = 0.0;
    float n = 0.0;
    for (int k = 0; k < 40; ++k) {
        float i = float(k);
        if (i >= count) break;
        vec2 delta = e * i * len / count / viewSize;
        vec4 c = texture2D(texture, uv + delta);
        rgb += c.rgb * c.a;
        a += c.a;
        n += 1.0;
        if (twoSided) {
            c = texture2D(texture, uv - delta);
            rgb += c.rgb * c.a;
            a += c.a;
            n += 1.0;
        }
    }
    return a > 0.0 ? vec4(rgb / a, a / n) : vec4(0.0);
}
void main() {
    float r = radians(angle + 90.0);
    vec2 dir = vec2(cos(r), -sin(r));
    float dist = dot(viewSize * pos * 0.5 - floorPos, dir);
    if (dist < -0.1) discard;
    float off = abs(falloff - 0.5) / 0.5 * maxDist;
    float ratio = (dist - off * step(0.5, falloff)) / max(maxDist - off, 1e-4) + offset;
    float k = falloff > 0.5 ? 1.0 : 2.5;
    float strength = amount * step(0.0, ratio) * k * ratio;
    if (style < 1.5) {
        gl_FragColor = blurAlong(dir, strength, false);
    } else {
        float a = radians(angle);
        gl_FragColor = blurAlong(vec2(cos(a), sin(a)), strength, true);
    }
})";

// The cheaper form of the blur: the directions come as uniforms, the taps
// step by a stride worked out once, a pass draws only the pixels whose
// smear length lies in [bandFrom, bandTo) (its geometry covers little more
// than those), and from halfFrom on it shows the smear drawn at half size
// (halfTexture) instead. Every pass draws into a destination just cleared
// to kCleared: writing it rather than discarding leaves the same pixel and
// ends the pixel's work (a discarded pixel still runs the loop on llvmpipe).
const char kFastBlurFragment[] = R"(varying vec2 uv;
varying vec2 pos;
uniform sampler2D texture;
uniform sampler2D halfTexture;
uniform vec2 viewSize;
uniform float maxDist;
uniform vec2 normal;
uniform vec2 along;
uniform vec2 floorPos;
uniform float amount;
uniform float offset;
uniform float falloff;
uniform float style;
uniform float bandFrom;
uniform float bandTo;
uniform float halfFrom;
const vec4 kCleared = vec4(1.0, 1.0, 1.0, 0.0);
vec4 blurAlong(vec2 e, float len, bool twoSided) {
    float count = min(len, 40.0);
    if (count <= 0.0) return texture2D(texture, uv);
    vec2 stride = e * (len / count) / viewSize;
    vec4 sum = vec4(0.0);
    if (twoSided) {
        for (int k = 0; k < 40; ++k) {
            if (float(k) >= count) break;
            vec2 delta = stride * float(k);
            vec4 c = texture2D(texture, uv + delta);
            vec4 d = texture2D(texture, uv - delta);
            sum += vec4(c.rgb * c.a + d.rgb * d.a, c.a + d.a);
        }
        count *= 2.0;
    } else {
        for (int k = 0; k < 40; ++k) {
            if (float(k) >= count) break;
            vec4 c = texture2D(texture, uv + stride * float(k));
            sum += vec4(c.rgb * c.a, c.a);
        }
    }
    return sum.a > 0.0 ? vec4(sum.rgb / sum.a, sum.a / count) : vec4(0.0);
}
void main() {
    float dist = dot(viewSize * pos * 0.5 - floorPos, normal);
    if (dist < -0.1) {
        gl_FragColor = kCleared;
        return;
    }
    float off = abs(falloff - 0.5) / 0.5 * maxDist;
    float ratio = (dist - off * step(0.5, falloff)) / max(maxDist - off, 1e-4) + offset;
    float k = falloff > 0.5 ? 1.0 : 2.5;
    float strength = amount * step(0.0, ratio) * k * ratio;
    float len = floor(strength * maxDist);
    if (len < bandFrom || len >= bandTo) {
        gl_FragColor = kCleared;
        return;
    }
    if (len >= halfFrom) {
        gl_FragColor = texture2D(halfTexture, uv);
        return;
    }
    gl_FragColor = style < 1.5 ? blurAlong(normal, len, false) : blurAlong(along, len, true);
})";

// A reduced-size smear shown, filtered, where every pixel takes it.
const char kShowFragment[] = R"(varying vec2 uv;
uniform sampler2D texture;
void main() {
    gl_FragColor = texture2D(texture, uv);
})";

bool readNumber(const rapidjson::Value& v, float& out) {
    return Json::takeFloat(v, out);
}
using EffectJson::readInteger;
bool readPoint(const rapidjson::Value& v, Vec2& out) {
    if (!v.IsArray()) return false;
    out = Vec2(Json::floatAt(v, 0, 0), Json::floatAt(v, 1, 0));
    return true;
}
bool readColor(const rapidjson::Value& v, Color& out) {
    if (!v.IsArray()) return false;
    out = Color(Json::floatAt(v, 0, 1), Json::floatAt(v, 1, 1), Json::floatAt(v, 2, 1), Json::floatAt(v, 3, 1));
    return true;
}

template <class T>
bool take(const KeyedTrack<T>& track, int64_t frame, T& value) {
    const T* v = track.at(frame);
    if (!v || *v == value) return false;
    value = *v;
    return true;
}

long roundAway(float v) {
    return std::lround(v);
}

} // namespace

ShaderSource Reflect::programSource(Program program) {
    switch (program) {
    case Program::Reflection: return {kQuadVertex, withDirection(kReflectionHead, kReflectionBody, false, "+ 90.0")};
    case Program::FastReflection: return {kQuadVertex, withDirection(kReflectionHead, kReflectionBody, true, "")};
    case Program::Source: return {kQuadVertex, withDirection(kSourceHead, kSourceBody, false, "- 90.0")};
    case Program::FastSource: return {kQuadVertex, withDirection(kSourceHead, kSourceBody, true, "")};
    case Program::Blur: return {kBlurVertex, kBlurFragment};
    case Program::FastBlur: return {kBlurVertex, kFastBlurFragment};
    case Program::SourceCopy: return {kQuadVertex, kShowFragment};
    case Program::Show: break;
    }
    return {kBlurVertex, kShowFragment};
}

Reflect::Reflect(RenderLayer* layer)
    : RenderEffect(layer) {
    mFloorTrack.values = {Vec2()};
    mAngleTrack.values = {0};
    mDistanceTrack.values = {100};
    mFalloffTrack.values = {0.5f};
    mSkewTrack.values = {0};
    mColorTrack.values = {Color(1, 1, 1, 1)};
    mAlphaTrack.values = {100};
    mBlurTypeTrack.values = {1};
    mBlurAmountTrack.values = {0};
    mBlurOffsetTrack.values = {0};
    mBlurFalloffTrack.values = {0.5f};
    mBlendStyleTrack.values = {1};
}

Reflect::Reflect(const Reflect& other)
    : RenderEffect(other), mAnimated(other.mAnimated), mFloor(other.mFloor), mAngle(other.mAngle),
      mDistance(other.mDistance), mFalloff(other.mFalloff), mSkew(other.mSkew), mTint(other.mTint),
      mAlpha(other.mAlpha), mBlurType(other.mBlurType), mBlurAmount(other.mBlurAmount),
      mBlurOffset(other.mBlurOffset), mBlurFalloff(other.mBlurFalloff), mBlendStyle(other.mBlendStyle),
      mFloorTrack(other.mFloorTrack), mAngleTrack(other.mAngleTrack), mDistanceTrack(other.mDistanceTrack),
      mFalloffTrack(other.mFalloffTrack), mSkewTrack(other.mSkewTrack), mAlphaTrack(other.mAlphaTrack),
      mColorTrack(other.mColorTrack), mBlurTypeTrack(other.mBlurTypeTrack), mBlendStyleTrack(other.mBlendStyleTrack),
      mBlurAmountTrack(other.mBlurAmountTrack), mBlurOffsetTrack(other.mBlurOffsetTrack),
      mBlurFalloffTrack(other.mBlurFalloffTrack) {}

Reflect::~Reflect() {
    if (mQuadBuffer) Driver::GL()->glDeleteBuffers(1, &mQuadBuffer);
    delete mBlurA;
    delete mBlurB;
    for (GLRenderDestination* d : mReducedFirst) delete d;
    for (GLRenderDestination* d : mReducedSecond) delete d;
    delete mReducedReflection;
}

void Reflect::loadFromJson(const rapidjson::Value& value, Config* config) {
    mAnimated = false;
    const rapidjson::Value* data = Json::member(value, "data");
    if (EffectJson::inlineRow(data, "VIDEOCOPILOT VCReflect", 16)) {
        const rapidjson::Value& a = *data;
        mFloor = Vec2(Json::floatAt(a, 0, mFloor.x), Json::floatAt(a, 1, mFloor.y));
        mAngle = Json::floatAt(a, 2, mAngle);
        mDistance = Json::floatAt(a, 3, mDistance);
        mFalloff = Json::floatAt(a, 4, mFalloff);
        mSkew = Json::floatAt(a, 5, mSkew);
        mTint = Color(Json::floatAt(a, 6, mTint.r()), Json::floatAt(a, 7, mTint.g()), Json::floatAt(a, 8, mTint.b()),
                      Json::floatAt(a, 9, mTint.a()));
        mAlpha = Json::floatAt(a, 10, mAlpha);
        mBlurType = Json::intAt(a, 11, mBlurType);
        mBlurAmount = Json::floatAt(a, 12, mBlurAmount);
        mBlurOffset = Json::floatAt(a, 13, mBlurOffset);
        mBlurFalloff = Json::floatAt(a, 14, mBlurFalloff);
        mBlendStyle = Json::intAt(a, 15, mBlendStyle);
        mDirty = true;
        return;
    }
    if (!data || !data->IsString()) {
        androidLogW("Effect VIDEOCOPILOT VCReflect: data is neither a row nor a data-file name; defaults are kept");
        return;
    }
    rapidjson::Document doc;
    if (!config || !Json::readDataFile(config->dataFile(std::string(data->GetString(), data->GetStringLength())), doc) ||
        !doc.IsObject()) {
        androidLogW("Effect VIDEOCOPILOT VCReflect: data file %s holds no tables; defaults are kept", data->GetString());
        return;
    }
    mAnimated = true;
    mDirty = true;
    bool refused = false;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        if (!it->value.IsObject()) continue;
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& v = it->value;
        if (key == "floor_pos") refused |= mFloorTrack.load(v, readPoint);
        else if (key == "angle") refused |= mAngleTrack.load(v, readNumber);
        else if (key == "distance") refused |= mDistanceTrack.load(v, readNumber);
        else if (key == "falloff") refused |= mFalloffTrack.load(v, readNumber);
        else if (key == "skew") refused |= mSkewTrack.load(v, readNumber);
        else if (key == "color") refused |= mColorTrack.load(v, readColor);
        else if (key == "alpha") refused |= mAlphaTrack.load(v, readNumber);
        else if (key == "blur_type") refused |= mBlurTypeTrack.load(v, readInteger);
        else if (key == "blur_amount") refused |= mBlurAmountTrack.load(v, readNumber);
        else if (key == "blur_offset") refused |= mBlurOffsetTrack.load(v, readNumber);
        else if (key == "blur_falloff") refused |= mBlurFalloffTrack.load(v, readNumber);
        else if (key == "blend_style") refused |= mBlendStyleTrack.load(v, readInteger);
    }
    if (refused) androidLogW("Effect VIDEOCOPILOT VCReflect: some table values of %s are not values; skipped", data->GetString());
}

void Reflect::prepareForFrame(const TimeUnit& time) {
    if (parent()) willExtendLayerSize(parent()->layerSizeExtendData(), static_cast<long>(time.frame(false)));
    RenderEffect::prepareForFrame(time);
}

namespace {

// A mirrored area past the int range (a hostile distance or skew) saturates,
// and one that is no number or not positive is empty; the grown-area bound
// cuts the rest down.
int sideOf(float v) {
    if (!(v > 0)) return 0;
    return v >= 2147483520.f ? INT_MAX : static_cast<int>(v);
}

} // namespace

bool Reflect::willExtendLayerSize(LayerSizeExtendData& data, long frame) {
    if (mAnimated) {
        bool changed = false;
        changed |= take(mFloorTrack, frame, mFloor);
        changed |= take(mAngleTrack, frame, mAngle);
        changed |= take(mDistanceTrack, frame, mDistance);
        changed |= take(mFalloffTrack, frame, mFalloff);
        changed |= take(mSkewTrack, frame, mSkew);
        changed |= take(mColorTrack, frame, mTint);
        changed |= take(mAlphaTrack, frame, mAlpha);
        changed |= take(mBlurTypeTrack, frame, mBlurType);
        changed |= take(mBlurAmountTrack, frame, mBlurAmount);
        changed |= take(mBlurOffsetTrack, frame, mBlurOffset);
        changed |= take(mBlurFalloffTrack, frame, mBlurFalloff);
        changed |= take(mBlendStyleTrack, frame, mBlendStyle);
        if (changed) mDirty = true;
    }
    computeVertex(data);
    RenderLayer* layer = parent();
    if (!layer || layer->isCollapse() || layer->isAdjustmentLayer() || !mHasQuad) return false;
    const Vec2 origin = mBounds.getPoint(), size = mBounds.getSize();
    if (origin.x == 0 && origin.y == 0 && size.x == static_cast<float>(data.size.x) &&
        size.y == static_cast<float>(data.size.y))
        return false;
    data.stepOffset = Vec2(-origin.x - data.offset.x, -origin.y - data.offset.y);
    data.offset = Vec2(-origin.x, -origin.y);
    data.size = Vec2i(sideOf(size.x), sideOf(size.y));
    return true;
}

void Reflect::computeVertex(const LayerSizeExtendData& data) {
    const Rect layout(data.offset, Vec2(static_cast<float>(data.size.x), static_cast<float>(data.size.y)));
    const RenderSettings* settings = manager() ? manager()->getSettings() : nullptr;
    // The quads are held at preview size: a new preview ratio rebuilds them too.
    const float ratio = settings ? settings->convertByResolutionRatio(1.0f) : 1.0f;
    if (!mDirty && layout == mInputLayout && data.baseSize == mContentSize && ratio == mBuiltRatio) return;
    mBuiltRatio = ratio;
    const Vec2 n(std::cos((mAngle - 90) * kRadians), std::sin((mAngle - 90) * kRadians));
    const Vec2 d(std::cos(mAngle * kRadians), std::sin(mAngle * kRadians));
    const float W = static_cast<float>(data.baseSize.x), H = static_cast<float>(data.baseSize.y);
    const float sw = static_cast<float>(data.size.x), sh = static_cast<float>(data.size.y);
    mHasQuad = W > 0 && H > 0 && sw > 0 && sh > 0;
    mInputLayout = layout;
    mContentSize = data.baseSize;
    mDirty = false;
    if (!mHasQuad) {
        mBounds = Rect();
        return;
    }
    const Vec2 corners[4] = {Vec2(0, 0), Vec2(0, H), Vec2(W, H), Vec2(W, 0)};
    mMaxDistance = 0;
    for (const Vec2& c : corners) {
        const Vec2 q = c - mFloor;
        const Vec2 p = q.project(d);
        if (q.dot(n) > 0) mMaxDistance = std::max(mMaxDistance, (p - q).length());
    }
    float minX = 0, minY = 0, maxX = W, maxY = H;
    const float skew = std::tan(mSkew * kRadians);
    for (int i = 0; i < 4; ++i) {
        const Vec2& c = corners[i];
        const float u = (c.x + data.offset.x) / sw, v = 1 - (c.y + data.offset.y) / sh;
        const Vec2 sc = EffectFrame::scaled(*this, c);
        const float source[4] = {sc.x, sc.y, u, v};
        std::copy(source, source + 4, mSourceQuad + 4 * i);
        const Vec2 q = c - mFloor;
        const Vec2 p = q.project(d);
        const Vec2 r = c + (p - q) * 2;
        const Vec2 w = r - mFloor;
        const float h = (w - w.project(d)).length();
        const Vec2 s = d * (h * skew);
        const Vec2 rr = w.dot(n) > 0 ? r - s : r + s;
        minX = std::min(minX, rr.x), minY = std::min(minY, rr.y);
        maxX = std::max(maxX, rr.x), maxY = std::max(maxY, rr.y);
        const Vec2 sr = EffectFrame::scaled(*this, rr);
        const float reflected[4] = {sr.x, sr.y, u, v};
        std::copy(reflected, reflected + 4, mReflectedQuad + 4 * i);
    }
    const float bw = maxX - minX, bh = maxY - minY;
    const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    mBounds = Rect(static_cast<float>(roundAway(cx - bw / 2)), static_cast<float>(roundAway(cy - bh / 2)),
                   static_cast<float>(roundAway(bw)), static_cast<float>(roundAway(bh)));
    if (blurOn()) mBounds = mBounds.expand(2 * mBlurAmount * mMaxDistance / 100);
    // A steep skew or a large blur would ask for an area past any texture.
    const Vec2 area = mBounds.getSize();
    if (!(area.x <= kMaxAreaSide && area.y <= kMaxAreaSide)) {
        androidLogW("Effect VIDEOCOPILOT VCReflect: an area of %g x %g is past %g; it is cut to that", double(area.x),
                    double(area.y), double(kMaxAreaSide));
        mBounds.setSize(Vec2(std::isnan(area.x) ? 0 : std::min(area.x, kMaxAreaSide),
                             std::isnan(area.y) ? 0 : std::min(area.y, kMaxAreaSide)));
    }
}

GLRenderDestination* Reflect::pushOwnSized(GLFrameBufferManager* buffers, GLRenderDestination*& destination) {
    GLRenderDestination* own = getDestination();
    if (!own || !buffers) return nullptr;
    if (destination && destination->width() == own->width() && destination->height() == own->height()) {
        buffers->pushDestination(destination);
    } else {
        delete destination;
        destination = buffers->pushDestination(own->width(), own->height());
    }
    return destination;
}

GLRenderDestination* Reflect::pushSized(GLFrameBufferManager* buffers, GLRenderDestination*& destination,
                                       const Vec2i& size) {
    if (destination && destination->width() == size.x && destination->height() == size.y) {
        buffers->pushDestination(destination);
    } else {
        delete destination;
        destination = buffers->pushDestination(size.x, size.y);
    }
    return destination;
}

namespace {

// The part of the view whose distance from the floor lies in [from, to], as
// a fan of (x, y, u, v) in clip space: the view's rectangle cut by the two
// lines. View coordinates are pixels about the view's centre, y up.
int stripFan(float width, float height, const Vec2& floorPos, const Vec2& normal, float from, float to,
             float out[8 * 4]) {
    std::vector<Vec2> polygon = {Vec2(-width / 2, height / 2), Vec2(-width / 2, -height / 2),
                                 Vec2(width / 2, -height / 2), Vec2(width / 2, height / 2)};
    auto cut = [&](float sign, float limit) {
        // Keeps the points with sign * (dist - limit) >= 0.
        std::vector<Vec2> kept;
        for (size_t i = 0; i < polygon.size(); ++i) {
            const Vec2 a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            const float da = sign * ((a - floorPos).dot(normal) - limit);
            const float db = sign * ((b - floorPos).dot(normal) - limit);
            if (da >= 0) kept.push_back(a);
            if ((da >= 0) != (db >= 0)) kept.push_back(a + (b - a) * (da / (da - db)));
        }
        polygon = kept;
    };
    if (std::isfinite(from)) cut(1, from);
    if (std::isfinite(to)) cut(-1, to);
    const int n = std::min<int>(static_cast<int>(polygon.size()), 8);
    for (int i = 0; i < n; ++i) {
        const float x = polygon[i].x / (width / 2), y = polygon[i].y / (height / 2);
        const float v[4] = {x, y, (x + 1) / 2, (y + 1) / 2};
        std::copy(v, v + 4, out + 4 * i);
    }
    return n < 3 ? 0 : n;
}

} // namespace

float Reflect::distanceOfLength(float length, float maxDist) const {
    // Where floor(strength x maxDist) reaches `length`, inverting the blur
    // program's strength.
    const float off = std::fabs(mBlurFalloff - 0.5f) / 0.5f * maxDist;
    const float k = mBlurFalloff > 0.5f ? 1.0f : 2.5f;
    const float amount = mBlurAmount / 100 * 3;
    const float ratio = length / (amount * k * maxDist);
    return (ratio - mBlurOffset / 100) * std::max(maxDist - off, 1e-4f) + off * (mBlurFalloff >= 0.5f ? 1.0f : 0.0f);
}

float Reflect::smearSlope(float maxDist) const {
    // The length grows by this over a preview pixel of distance from the
    // floor, as the blur program works it out.
    const float off = std::fabs(mBlurFalloff - 0.5f) / 0.5f * maxDist;
    const float k = mBlurFalloff > 0.5f ? 1.0f : 2.5f;
    return mBlurAmount / 100 * 3 * k * maxDist / std::max(maxDist - off, 1e-4f);
}

void Reflect::drawSelf(GLTexture texture, const TimeUnit&) {
    RenderLayer* layer = parent();
    if (texture.id == 0 || !layer) return;
    OpenGLSuite* gl = Driver::GL();
    if (mQuadBuffer == 0) gl->glGenBuffers(1, &mQuadBuffer);
    const RenderSettings* settings = manager() ? manager()->getSettings() : nullptr;
    const LayerSizeExtendData& data = layer->layerSizeExtendData();
    Vec2i S = settings ? settings->convertByResolutionRatio(data.size) : data.size;
    Rect bounds = mBounds;
    if (layer->isCollapse() || layer->isAdjustmentLayer())
        bounds = Rect(0, 0, static_cast<float>(data.size.x), static_cast<float>(data.size.y));
    if (!mHasQuad) return;
    const float box[4] = {EffectFrame::scaled(*this, bounds.getLeft()), EffectFrame::scaled(*this, bounds.getTop()), EffectFrame::scaled(*this, bounds.getSize().x),
                          EffectFrame::scaled(*this, bounds.getSize().y)};
    const Vec2 floorPoint(EffectFrame::scaled(*this, mFloor.x), EffectFrame::scaled(*this, mFloor.y));
    const Vec2 sourceSize(EffectFrame::scaled(*this, static_cast<float>(mContentSize.x)), EffectFrame::scaled(*this, static_cast<float>(mContentSize.y)));
    const float maxDist = EffectFrame::scaled(*this, mMaxDistance);
    const bool blur = blurOn();
    GLFrameBufferManager* buffers = layer->frameBufferManager();
    GLRenderDestination* a = blur ? pushOwnSized(buffers, mBlurA) : nullptr;
    auto clearWhiteTransparent = [gl] {
        gl->glClearColor(1, 1, 1, 0);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glClearColor(0, 0, 0, 0);
    };
    auto drawFan = [&](const float* quad, GLShader& shader) {
        gl->glBindBuffer(GL_ARRAY_BUFFER, mQuadBuffer);
        gl->glBufferData(GL_ARRAY_BUFFER, 16 * sizeof(float), quad, GL_DYNAMIC_DRAW);
        shader.setAttribute2fv(0, nullptr, 16);
        shader.setAttribute2fv(1, reinterpret_cast<const float*>(8), 16);
        gl->glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    };
    const bool whole = manager() && manager()->wholeFrameDrawing();
    // `side` turns the direction from the floor: +90 degrees the reflection's, -90 the picture's.
    auto placing = [&](GLShader& shader, float side) {
        shader.setUniform1f("flip", texture.flipped ? -1.0f : 1.0f);
        shader.setUniform4f("box", box[0], box[1], box[2], box[3]);
        shader.setUniformMatrix4f("projection", &mProjection.of(S), 1);
        if (whole) {
            shader.setUniform1f("angle", mAngle);
        } else {
            const float r = (mAngle + side) * kRadians;
            shader.setUniform2f("dir", std::cos(r), std::sin(r));
        }
        shader.setUniform2f("floorPoint", floorPoint);
        shader.setUniform2f("sourceSize", sourceSize);
    };
    const float kAll = 1e30f;
    const bool reference = whole;
    const bool twoPasses = mBlurType == static_cast<int>(BlurType::Two);
    const float r = (mAngle + 90) * kRadians, along = mAngle * kRadians;
    // Reduced sizes, coarsest first: level l (1 half, 2 quarter, ...)
    // shows smears from 2^(l - 1) times the first length on. Each level's
    // passes draw a little nearer the floor than it is shown (the margin,
    // in length, for the filtered read from the finer level and its own
    // nearest reads), and show the next coarser level from where that
    // one is shown. The second pass smears along (cos angle, sin angle),
    // across the lines of equal length unless the angle is a multiple of
    // 90 degrees: a level's first pass draws as far beyond the next
    // level's start as the second pass's taps reach from there.
    const float slope = smearSlope(maxDist);
    auto margin = [&](int level) { return kReducedMargin * float(1 << (level - 1)) * slope; };
    // Not where the smear is long already at the floor: the reduced
    // sizes' filtered reads would reach across the floor line. A steep
    // two-pass smear starts the half size at twice the length, up to the
    // one-pass length, while the shorter one lies too near the floor.
    const int levels = twoPasses ? kReducedLevelsTwoPasses : kReducedLevels;
    auto awayFromFloor = [&](float length) {
        return distanceOfLength(std::floor(length - margin(1)) - 1, maxDist) >= kReducedMargin;
    };
    float firstLength = twoPasses ? kReducedFromTwoPasses : kReducedFrom;
    while (!awayFromFloor(firstLength) && firstLength < kReducedFrom)
        firstLength = std::min(2 * firstLength, kReducedFrom);
    const bool reduced = blur && !reference && buffers && slope > 0 && std::isfinite(slope) && awayFromFloor(firstLength);
    const float sinAcross = std::fabs(std::sin(2 * mAngle * kRadians));
    auto shownFrom = [&](int level) { return reduced && level <= levels ? firstLength * float(1 << (level - 1)) : kAll; };
    auto firstTo = [&](int level) {
        // The first pass of `level` for the pixels the next level does not show.
        const float next = shownFrom(level + 1);
        return next >= kAll ? kAll : std::ceil(next + margin(level + 1) + sinAcross * next * slope) + 1;
    };
    // Each pass of the cheaper form draws a strip along the floor a few
    // pixels wider than its band, the rest of the view left cleared.
    const Vec2 floorPos(floorPoint.x - box[0] - box[2] / 2, box[3] / 2 - (floorPoint.y - box[1]));
    const Vec2 normal(std::cos(r), -std::sin(r));
    const float kPad = 2;
    const float below = -0.1f - kPad;
    const float kEnd = std::numeric_limits<float>::infinity();
    auto distanceTo = [&](float length) { return length >= kAll ? kEnd : distanceOfLength(length, maxDist) + kPad; };
    auto distanceFrom = [&](float length) { return length > 0 ? distanceOfLength(length, maxDist) - kPad : below; };
    auto reflectionPass = [&] {
        drawProgram(whole ? mReflection : mFastReflection, {{"texture", texture.id}},
                    [&](GLShader& shader) {
                        placing(shader, 90);
                        shader.setUniform4f("tintColor", mTint);
                        shader.setUniform1f("opacity", mAlpha / 100);
                        shader.setUniform1f("reach", mDistance / 100);
                        shader.setUniform1f("maxDist", maxDist);
                        shader.setUniform1f("falloff", mFalloff);
                    },
                    [&](GLShader& shader) { drawFan(mReflectedQuad, shader); });
    };
    // With reduced sizes only the full-size blur reads the full-size
    // reflection: its pixels whose smear is shorter than `fullTo`, whose
    // taps reach as far again from the floor (and as far once more where a
    // tap past the view's edge reads the edge). That band alone is drawn
    // (the clear stays whole: llvmpipe clears a scissored area slower than
    // all of it); the reduced sizes read a half-size reflection instead.
    if (a) clearWhiteTransparent();
    bool scissored = false;
    if (a && reduced) {
        const float fullTo = twoPasses ? firstTo(0) : shownFrom(1);
        const float reach = distanceOfLength(fullTo, maxDist) + kPad + 3 + 2 * fullTo;
        float fan[8 * 4];
        const int n = stripFan(box[2], box[3], floorPos, normal, -kEnd, reach, fan);
        float x0 = 1, y0 = 1, x1 = -1, y1 = -1;
        for (int i = 0; i < n; ++i) {
            x0 = std::min(x0, fan[4 * i]), x1 = std::max(x1, fan[4 * i]);
            y0 = std::min(y0, fan[4 * i + 1]), y1 = std::max(y1, fan[4 * i + 1]);
        }
        auto pixel = [](float clip, int size) { return (clip + 1) / 2 * float(size); };
        const int left = std::max(0, int(std::floor(pixel(x0, a->width()))) - 1);
        const int bottom = std::max(0, int(std::floor(pixel(y0, a->height()))) - 1);
        const int right = std::min(a->width(), int(std::ceil(pixel(x1, a->width()))) + 1);
        const int top = std::min(a->height(), int(std::ceil(pixel(y1, a->height()))) + 1);
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(left, bottom, std::max(0, right - left), std::max(0, top - bottom));
        scissored = true;
    }
    reflectionPass();
    if (scissored) gl->glDisable(GL_SCISSOR_TEST);
    GLRenderDestination* reflection = a;
    if (a && reduced) {
        buffers->popDestination(false);
        GLRenderDestination* own = getDestination();
        reflection = pushSized(buffers, mReducedReflection,
                               Vec2i((own->width() + 1) / 2, (own->height() + 1) / 2));
        clearWhiteTransparent();
        reflectionPass();
    }
    if (a) {
        buffers->popDestination(false);
        clearWhiteTransparent();
        GLRenderDestination* b = mBlurType == static_cast<int>(BlurType::Two) ? pushOwnSized(buffers, mBlurB) : nullptr;
        if (b) clearWhiteTransparent();
        mFullScreen.make(PassQuad::fullScreenFan());
        // The bands of smear length, preview pixels: [from, to) drawn, from
        // `half` on the half-size smear shown.
        struct Band {
            float from, to, half;
        };
        PassProgram& program = reference ? mBlur : mFastBlur;
        auto blurUniforms = [&](float style, const Band& band) {
            return [&, style, band](GLShader& shader) {
                shader.setUniform2f("viewSize", box[2], box[3]);
                shader.setUniform1f("maxDist", maxDist);
                shader.setUniform2f("floorPos", floorPoint.x - box[0] - box[2] / 2, box[3] / 2 - (floorPoint.y - box[1]));
                shader.setUniform1f("amount", mBlurAmount / 100 * 3);
                shader.setUniform1f("offset", mBlurOffset / 100);
                shader.setUniform1f("falloff", mBlurFalloff);
                shader.setUniform1f("style", style);
                if (reference) {
                    shader.setUniform1f("angle", mAngle);
                    return;
                }
                shader.setUniform2f("normal", std::cos(r), -std::sin(r));
                shader.setUniform2f("along", std::cos(along), std::sin(along));
                shader.setUniform1f("bandFrom", band.from);
                shader.setUniform1f("bandTo", band.to);
                shader.setUniform1f("halfFrom", band.half);
            };
        };
        // The taps read their nearest texel: averaged over a smear that stays
        // within the tolerance of filtered reads at a fraction of the cost.
        // Long smears are drawn at reduced sizes and shown filtered: spaced
        // two (four) pixels and more apart, their taps average away what the
        // half (quarter) size drops. Whole-frame drawing keeps the
        // reference form, filtered and at full size.
        auto filterOf = [&](GLRenderDestination* d, bool nearest) {
            const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
            gl->glBindTexture(GL_TEXTURE_2D, d->grabTextureForRead(false));
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            gl->glBindTexture(GL_TEXTURE_2D, 0);
        };
        filterOf(a, !reference);
        if (b) filterOf(b, !reference);
        if (reflection != a) filterOf(reflection, true);
        auto drawFanOf = [&](PassProgram& fanProgram, const PassTextures& textures, const SetUniforms& uniforms,
                             float from, float to) {
            float fan[8 * 4];
            const int n = stripFan(box[2], box[3], floorPos, normal, from, to, fan);
            if (n == 0) return;
            drawProgram(fanProgram, textures, uniforms, [&](GLShader& shader) {
                gl->glBindBuffer(GL_ARRAY_BUFFER, mQuadBuffer);
                gl->glBufferData(GL_ARRAY_BUFFER, n * 4 * sizeof(float), fan, GL_DYNAMIC_DRAW);
                shader.setAttribute2fv(0, nullptr, 16);
                shader.setAttribute2fv(1, reinterpret_cast<const float*>(8), 16);
                gl->glDrawArrays(GL_TRIANGLE_FAN, 0, n);
            });
        };
        auto drawStrip = [&](GLRenderDestination* source, uint32_t shownTexture, float style, const Band& band,
                             float from, float to) {
            const PassTextures textures = {{"texture", source->grabTextureForRead(false)}, {"halfTexture", shownTexture}};
            if (reference) {
                drawQuad(program, mFullScreen, textures, blurUniforms(style, band));
                return;
            }
            // Past where the coarser smear is shown for certain, a program
            // that only shows it; the blur program draws up to a pixel
            // beyond, over it, and decides each pixel of the seam itself.
            if (shownTexture && band.half < kAll) {
                const float shownFrom = distanceOfLength(band.half, maxDist) + kPad;
                drawFanOf(mShow, {{"texture", shownTexture}}, nullptr, std::max(from, shownFrom), to);
                to = std::min(to, shownFrom + 1);
            }
            drawFanOf(program, textures, blurUniforms(style, band), from, to);
        };
        GLRenderDestination* shown = nullptr;
        GLRenderDestination* own = getDestination();
        for (int level = reduced ? levels : 0; level >= 1; --level) {
            const int divisor = 1 << level;
            const Vec2i size((own->width() + divisor - 1) / divisor, (own->height() + divisor - 1) / divisor);
            const uint32_t next = shown ? shown->grabTextureForRead(false) : 0;
            const float bandFrom = std::floor(shownFrom(level) - margin(level)) - 1;
            GLRenderDestination* first = pushSized(buffers, mReducedFirst[level - 1], size);
            clearWhiteTransparent();
            if (b) {
                drawStrip(reflection, 0, 1, Band{-kAll, firstTo(level), kAll}, below, distanceTo(firstTo(level)));
            } else {
                const bool coarsest = level == levels;
                drawStrip(reflection, next, 1, Band{coarsest ? -kAll : bandFrom, kAll, shownFrom(level + 1)},
                          coarsest ? below : distanceFrom(bandFrom), kEnd);
            }
            buffers->popDestination(false);
            shown = first;
            if (b) {
                filterOf(first, true);
                GLRenderDestination* second = pushSized(buffers, mReducedSecond[level - 1], size);
                clearWhiteTransparent();
                drawStrip(first, next, 2, Band{bandFrom, kAll, shownFrom(level + 1)}, distanceFrom(bandFrom), kEnd);
                buffers->popDestination(false);
                shown = second;
            }
            filterOf(shown, false);
        }
        const uint32_t shownId = shown ? shown->grabTextureForRead(false) : 0;
        if (b) {
            drawStrip(a, shownId, 1, Band{-kAll, firstTo(0), kAll}, below, distanceTo(firstTo(0)));
            buffers->popDestination(false);
            drawStrip(b, shownId, 2, Band{-kAll, kAll, shownFrom(1)}, below, kEnd);
        } else {
            drawStrip(a, shownId, 1, Band{-kAll, kAll, shownFrom(1)}, below, kEnd);
        }
    }
    if (mBlendStyle != static_cast<int>(BlendStyle::ReflectionOnly)) {
        const bool over = mBlendStyle == static_cast<int>(BlendStyle::Over);
        // Where no pixel of the picture lies past the floor line (the quad's
        // corners are on its side, so is all between) nothing is discarded:
        // a plain copy draws the same pixels, cheaper on llvmpipe.
        const float side = (mAngle - 90) * kRadians;
        const Vec2 toPicture(std::cos(side), std::sin(side));
        float nearest = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 4; ++i)
            nearest = std::min(nearest, (Vec2(mSourceQuad[4 * i], mSourceQuad[4 * i + 1]) - floorPoint).dot(toPicture));
        const bool copies = !whole && (over || nearest >= -0.05f);
        drawProgram(whole ? mSource : copies ? mSourceCopy : mFastSource, {{"texture", texture.id}},
                    [&](GLShader& shader) {
                        placing(shader, -90);
                        shader.setUniform1f("full", over ? 1.0f : 0.0f);
                    },
                    [&](GLShader& shader) {
                        if (over) {
                            gl->glEnable(GL_BLEND);
                            gl->glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                        }
                        drawFan(mSourceQuad, shader);
                        if (over) gl->glDisable(GL_BLEND);
                    });
    }
}

} // namespace Core
} // namespace ZKVideoEngine
