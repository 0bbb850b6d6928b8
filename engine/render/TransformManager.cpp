/*
 * Holds a layer's keyframes in a map ordered by frame and turns them into values and matrices for
 * a requested frame. Loading fills the map, find picks the one or two entries that answer a frame,
 * and the getters return or blend what it found. Each entry keeps its own matrices, while results
 * blended between two keys are computed anew on every call. Frames are shifted by mFrameOffset
 * before lookup, so keys and frames differ when that offset is not 0. The manager owns the entries
 * and deletes them itself.
 */
#include "engine/render/TransformManager.h"

#include "core/Euler.h"
#include "core/FileCodec.h"
#include "core/MathUtil.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/TemplateJson.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

namespace {


// A 2- or 3-number array into v; z takes z2 for the short form. Other
// lengths and non-number elements leave v alone.
void readVec3(const rapidjson::Value& value, Vec3& v, float z2) {
    if (!value.IsArray()) return;
    rapidjson::SizeType n = value.Size();
    if (n != 2 && n != 3) return;
    // Every element is checked before v is written, so a bad last element cannot leave v half
    // changed.
    for (rapidjson::SizeType i = 0; i < n; ++i) {
        if (!value[i].IsNumber()) return;
    }
    // A scale of [2, 3] read with z2 = 1 becomes (2, 3, 1).
    v = Vec3(value[0].GetFloat(), value[1].GetFloat(), n == 3 ? value[2].GetFloat() : z2);
}

Mat4 conversion(float w, float h) {
    return Mat4::getAEToGLConversionMatrix(w, h);
}

Mat4 conversionInverse(float w, float h) {
    Mat4 inverse;
    conversion(w, h).getInverse(inverse);
    return inverse;
}

// The rotation of a 2D layer: x and y angles are ignored, so the layer cannot tilt out of its
// plane.
Quaternion zQuaternion(const Vec3& radians) {
    Quaternion q;
    q.setWithEuler(Euler(0, 0, radians.z, 1));
    return q;
}

// Depth is flattened for 2D layers: z is 0 for anchor and position and 1 for scale, whatever the
// entry holds.
Mat4 compose2D(const Vec3& anchor, const Vec3& position, const Quaternion& q, const Vec3& scale) {
    Mat4 m;
    m.compose(Vec3(anchor.x, anchor.y, 0), Vec3(position.x, position.y, 0), q, Vec3(scale.x, scale.y, 1));
    return m;
}

} // namespace

// Returned when there are no entries, and compared with mAnchorOffset to skip a multiplication
// that would change nothing.
Mat4 TransformManager::mIdentity = Mat4::identity();

// ---- TransformData ----

TransformManager::TransformData::TransformData() : mScale(1, 1, 1) {}

// Starts from the defaults, so a missing or unusable key keeps scale 1, opacity 1 and zeros
// elsewhere. Angles are turned into radians here: an "r" of 90 is stored as about (0, 0, 1.571).
TransformManager::TransformData::TransformData(const rapidjson::Value& value) : TransformData() {
    if (!value.IsObject()) return;
    // Document order, so a repeated key ends with its last value.
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& v = it->value;
        if (key == "a") {
            readVec3(v, mAnchor, 0);
        } else if (key == "p") {
            readVec3(v, mPosition, 0);
        } else if (key == "s") {
            readVec3(v, mScale, 1);
        } else if (key == "r") {
            if (v.IsNumber()) {
                mRotation = Vec3(0, 0, v.GetFloat() * kDegToRad);
            } else if (v.IsArray() && v.Size() == 3 && v[0].IsNumber() && v[1].IsNumber() && v[2].IsNumber()) {
                mRotation = Vec3(v[0].GetFloat() * kDegToRad, v[1].GetFloat() * kDegToRad, v[2].GetFloat() * kDegToRad);
            }
        } else if (key == "t") {
            if (v.IsNumber()) mAlpha = v.GetFloat();
        }
    }
}

// The matrices are duplicated, not shared, because each object deletes its own. The dirty flag
// travels with them, so stale copies are still rebuilt on first use.
TransformManager::TransformData::TransformData(const TransformData& other)
    : mDirty(other.mDirty),
      mAnchor(other.mAnchor),
      mPosition(other.mPosition),
      mScale(other.mScale),
      mRotation(other.mRotation),
      mAlpha(other.mAlpha),
      mTransformCache(other.mTransformCache ? new Mat4(*other.mTransformCache) : nullptr),
      mCacheWidth(other.mCacheWidth),
      mCacheHeight(other.mCacheHeight),
      mAETransformCache(other.mAETransformCache ? new Mat4(*other.mAETransformCache) : nullptr) {}

TransformManager::TransformData& TransformManager::TransformData::operator=(const TransformData& other) {
    if (this == &other) return *this;
    mAnchor = other.mAnchor;
    mPosition = other.mPosition;
    mScale = other.mScale;
    mRotation = other.mRotation;
    mAlpha = other.mAlpha;
    mDirty = true;
    // The cached size can stay as it is: transform() tests for a null matrix before it compares
    // sizes.
    dropCaches();
    return *this;
}

TransformManager::TransformData::~TransformData() {
    dropCaches();
}

// The pointers are set to null so that a second call deletes nothing twice, and because null is
// what tells the transform methods to rebuild.
void TransformManager::TransformData::dropCaches() {
    delete mTransformCache;
    mTransformCache = nullptr;
    delete mAETransformCache;
    mAETransformCache = nullptr;
}

// Setters only raise the dirty flag. The old matrices go at the next aeTransform call, so several
// changes in a row cost one rebuild.
void TransformManager::TransformData::setAnchor(const Vec3& v) {
    mAnchor = v;
    mDirty = true;
}

void TransformManager::TransformData::setPosition(const Vec3& v) {
    mPosition = v;
    mDirty = true;
}

void TransformManager::TransformData::setScale(const Vec3& v) {
    mScale = v;
    mDirty = true;
}

void TransformManager::TransformData::setRotation(const Vec3& degrees) {
    mRotation = Vec3(degrees.x * kDegToRad, degrees.y * kDegToRad, degrees.z * kDegToRad);
    mDirty = true;
}

Vec3 TransformManager::TransformData::rotation() const {
    return Vec3(mRotation.x * kRadToDeg, mRotation.y * kRadToDeg, mRotation.z * kRadToDeg);
}

Quaternion TransformManager::TransformData::quaternion() const {
    Quaternion q;
    q.setWithEuler(Euler(mRotation.x, mRotation.y, mRotation.z, 1));
    return q;
}

// The 3D matrix is cached even when the 2D one is asked for, because transform() reads
// mAETransformCache right after this call. The 2D matrix is composed each time and never stored,
// so the two kinds cannot be mixed up.
Mat4 TransformManager::TransformData::aeTransform(bool is2D) {
    if (mDirty) {
        dropCaches();
        mDirty = false;
    }
    if (!mAETransformCache) {
        mAETransformCache = new Mat4();
        mAETransformCache->compose(mAnchor, mPosition, quaternion(), mScale);
    }
    if (!is2D) return *mAETransformCache;
    return compose2D(mAnchor, mPosition, zQuaternion(mRotation), mScale);
}

Mat4 TransformManager::TransformData::transform(float w, float h, bool is2D) {
    // This must come first: it drops a stale mTransformCache, which the test below then sees as
    // null, and it makes sure that mAETransformCache exists before it is dereferenced.
    Mat4 ae = aeTransform(is2D);
    if (!mTransformCache || mCacheWidth != w || mCacheHeight != h) {
        if (!mTransformCache) mTransformCache = new Mat4();
        *mTransformCache = ConvertCoordinateFrom2DTo3D(*mAETransformCache, w, h);
        mCacheWidth = w;
        mCacheHeight = h;
    }
    // The cache holds the 3D matrix only; the 2D answer is converted from the matrix composed
    // above.
    if (!is2D) return *mTransformCache;
    return ConvertCoordinateFrom2DTo3D(ae, w, h);
}

// Marks the matrices stale, which writing through the non-const anchor(), position() or scale()
// references does not do. With drop the memory is freed at once, otherwise at the next aeTransform
// call.
void TransformManager::TransformData::resetTransformCache(bool drop) {
    mDirty = true;
    if (drop) dropCaches();
}

// ---- TransformManager ----

TransformManager::TransformManager(const TransformManager& other)
    : mAnchorOffset(other.mAnchorOffset), mFrameOffset(other.mFrameOffset) {
    // Entries are cloned because each manager deletes its own in clear().
    for (const auto& entry : other.mTransforms) mTransforms[entry.first] = new TransformData(*entry.second);
}

TransformManager::~TransformManager() {
    clear();
}

// Pointers handed out by createDataAtTime or transforms() are dangling after this. The frame
// offset returns to 0, since load() sets it in only one of its cases; the anchor offset is kept.
void TransformManager::clear() {
    for (auto& entry : mTransforms) delete entry.second;
    mTransforms.clear();
    mFrameOffset = 0;
}

// Frees the matrices but keeps the keyframe values, so later requests rebuild them.
void TransformManager::unprepare() {
    for (auto& entry : mTransforms) entry.second->resetTransformCache(true);
}

void TransformManager::load(const rapidjson::Value& value, RenderLayer* layer) {
    clear();
    if (value.IsObject()) {
        // One entry is enough for all frames, because find() answers frames outside the keys with
        // the nearest one.
        mTransforms[0] = new TransformData(value);
        return;
    }
    if (!value.IsArray()) return;
    const int64_t size = value.Size();
    RenderComp* comp = layer ? layer->parentComp() : nullptr;
    if (!comp) {
        // With no composition to give a span, the whole array is kept and element i gets key i.
        for (int64_t i = 0; i < size; ++i) mTransforms[i] = new TransformData(value[static_cast<rapidjson::SizeType>(i)]);
        return;
    }
    // Only the part of the array inside the layer's span is kept, keyed from
    // the layer's local frame of its first composition frame.
    const int64_t duration = static_cast<int64_t>(comp->durationFrame());
    int64_t in = std::min(std::max<int64_t>(layer->layerInPoint().frame(false), 0), duration);
    int64_t out = std::min(std::max<int64_t>(layer->layerOutPoint().frame(false), 0), duration);
    int64_t lo = std::min(in, out);
    // The upper end is also held to the last array element. With in 10, out 40, a duration of 100
    // and 30 records, lo is 10, hi is 29 and n is 19, which gives 20 entries with keys 0 to 19.
    int64_t hi = std::min(std::max(in, out), size - 1);
    int64_t n = hi - lo;
    // An empty array, or a span that starts past its end, leaves no entries, and the getters then
    // return their defaults.
    if (n < 0) return;
    const double fps = comp->frameRate();
    const bool reversed = layer->stretch() < 0;
    // A layer with negative stretch runs backwards, so its first local frame belongs to the last
    // composition frame, hi. In the example above key 0 then takes element 29 and key 19 takes
    // element 10.
    mFrameOffset = layer->parentTimeToLocalTime(TimeUnit(reversed ? hi : lo, fps)).frame(false);
    for (int64_t k = 0; k <= n; ++k) {
        int64_t element = reversed ? hi - k : lo + k;
        mTransforms[k] = new TransformData(value[static_cast<rapidjson::SizeType>(element)]);
    }
}

void TransformManager::load(const std::string& path, RenderLayer* layer) {
    rapidjson::Document doc;
    // The array test has to come before the other load(), which clears the entries before it looks
    // at the value.
    if (!TemplateJson::readDataFile(path, doc) || !doc.IsArray()) return;
    load(doc, layer);
}

// Merges records into the map, replacing entries with the same key and leaving the others.
// startFrame is used as a key without subtracting mFrameOffset: with an offset of 10, a record put
// at 5 answers frame 15.
void TransformManager::loadNewData(const rapidjson::Value& value, long startFrame) {
    auto put = [this](int64_t key, const rapidjson::Value& record) {
        auto it = mTransforms.find(key);
        if (it != mTransforms.end()) {
            delete it->second;
            mTransforms.erase(it);
        }
        mTransforms[key] = new TransformData(record);
    };
    if (value.IsArray()) {
        for (rapidjson::SizeType i = 0; i < value.Size(); ++i) put(startFrame + static_cast<int64_t>(i), value[i]);
    } else if (value.IsObject()) {
        put(startFrame, value);
    }
}

// Returns the entry at exactly this frame, adding one if needed; the manager keeps ownership. A
// new entry holds defaults, not the values blended at that frame, and takes part in blending from
// then on. Setting only opacity between two keys at position 100 therefore puts position 0 on that
// frame.
TransformManager::TransformData* TransformManager::createDataAtTime(long frame) {
    int64_t key = frame - mFrameOffset;
    auto it = mTransforms.find(key);
    if (it != mTransforms.end()) return it->second;
    TransformData* data = new TransformData();
    mTransforms[key] = data;
    return data;
}

void TransformManager::setAnchorAtTime(const Vec3& v, long frame) {
    createDataAtTime(frame)->setAnchor(v);
}

void TransformManager::setPositionAtTime(const Vec3& v, long frame) {
    createDataAtTime(frame)->setPosition(v);
}

void TransformManager::setScaleAtTime(const Vec3& v, long frame) {
    createDataAtTime(frame)->setScale(v);
}

void TransformManager::setRotationAtTime(const Vec3& degrees, long frame) {
    createDataAtTime(frame)->setRotation(degrees);
}

void TransformManager::setAlphaAtTime(float alpha, long frame) {
    createDataAtTime(frame)->setAlpha(alpha);
}

TransformManager::Lookup TransformManager::find(long frame) const {
    Lookup result;
    if (mTransforms.empty()) return result;
    const int64_t r = frame - mFrameOffset;
    // The first key not below r. If it is the first of all, r is on it or before it, and that
    // entry answers alone; past the last key the last entry does.
    auto it = mTransforms.lower_bound(r);
    if (it == mTransforms.begin()) {
        result.e = it->second;
    } else if (it == mTransforms.end()) {
        result.e = mTransforms.rbegin()->second;
    } else if (it->first == r) {
        result.e = it->second;
    } else {
        auto prev = std::prev(it);
        result.p = prev->second;
        result.e = it->second;
        // The weight of the later entry: with keys 10 and 20, r = 13 gives t = 0.3. Map keys are
        // distinct, so the divisor is never 0.
        result.t = static_cast<float>(static_cast<double>(r - prev->first) / static_cast<double>(it->first - prev->first));
    }
    return result;
}

Vec3 TransformManager::anchor(long frame) const {
    Lookup l = find(frame);
    if (!l.e) return Vec3();
    return l.p ? Vec3::lerp(l.p->anchor(), l.e->anchor(), l.t) : l.e->anchor();
}

Vec3 TransformManager::position(long frame) const {
    Lookup l = find(frame);
    if (!l.e) return Vec3();
    return l.p ? Vec3::lerp(l.p->position(), l.e->position(), l.t) : l.e->position();
}

Vec3 TransformManager::scale(long frame) const {
    Lookup l = find(frame);
    // With no entries the scale is 1, not 0, so that the layer keeps its size.
    if (!l.e) return Vec3(1, 1, 1);
    return l.p ? Vec3::lerp(l.p->scale(), l.e->scale(), l.t) : l.e->scale();
}

Vec3 TransformManager::rotation(long frame) const {
    Lookup l = find(frame);
    if (!l.e) return Vec3();
    // Blends the angles in degrees one by one: halfway between 350 and 10 this gives 180. The
    // matrices blend quaternions instead, so the two can differ between keys.
    return l.p ? Vec3::lerp(l.p->rotation(), l.e->rotation(), l.t) : l.e->rotation();
}

float TransformManager::alpha(long frame) const {
    Lookup l = find(frame);
    if (!l.e) return 1.0f;
    return l.p ? l.e->alpha() * l.t + l.p->alpha() * (1 - l.t) : l.e->alpha();
}

// On a key or outside the keys the entry's own matrix is used. Between keys the parts are blended
// first and then composed, because averaging the matrices themselves would shrink or skew a
// rotating layer.
Mat4 TransformManager::aetransform(long frame, bool is2D) {
    Lookup l = find(frame);
    if (!l.e) return mIdentity;
    if (!l.p) return l.e->aeTransform(is2D);
    const TransformData& p = *l.p;
    const TransformData& e = *l.e;
    Vec3 anchor = Vec3::lerp(p.anchor(), e.anchor(), l.t);
    Vec3 position = Vec3::lerp(p.position(), e.position(), l.t);
    Vec3 scale = Vec3::lerp(p.scale(), e.scale(), l.t);
    if (is2D) {
        Quaternion q = Quaternion::lerp(zQuaternion(p.rotationRadians()), zQuaternion(e.rotationRadians()), l.t);
        return compose2D(anchor, position, q, scale);
    }
    Mat4 m;
    m.compose(anchor, position, Quaternion::lerp(p.quaternion(), e.quaternion(), l.t), scale);
    return m;
}

Mat4 TransformManager::transform(long frame, float w, float h, bool is2D) {
    Lookup l = find(frame);
    if (!l.e) return mIdentity;
    if (!l.p) return l.e->transform(w, h, is2D);
    return ConvertCoordinateFrom2DTo3D(aetransform(frame, is2D), w, h);
}

Mat4 TransformManager::aetransformWithAnchorOffset(long frame, bool is2D) {
    if (mTransforms.empty()) return mIdentity;
    Mat4 m = aetransform(frame, is2D);
    if (mAnchorOffset == mIdentity) return m;
    // The offset is the right-hand factor, so it works in the layer's own coordinates, before
    // scale, rotation and position.
    return m * mAnchorOffset;
}

Mat4 TransformManager::transformWithAnchorOffset(long frame, float w, float h, bool is2D) {
    if (mTransforms.empty()) return mIdentity;
    Mat4 m = transform(frame, w, h, is2D);
    if (mAnchorOffset == mIdentity) return m;
    // The offset is kept in AE coordinates and must be converted for the same size as m. The inner
    // conversions then cancel, and the product equals the converted form of the AE product.
    return m * ConvertCoordinateFrom2DTo3D(mAnchorOffset, w, h);
}

// Starts again from identity, so a new offset replaces the old one instead of adding to it.
void TransformManager::setAnchorOffset(const Vec3& offset) {
    mAnchorOffset = Mat4::identity();
    mAnchorOffset.translate(Vec3(-offset.x, -offset.y, -offset.z));
}

// Writes the offset into the keyframes: an anchor x of 50 with an offset of 10 becomes 40.
// Repeated calls add up, and mAnchorOffset is not touched. A zero offset returns early and keeps
// the cached matrices.
void TransformManager::removeAnchorOffsetFrameData(const Vec3& offset) {
    if (offset.isZero()) return;
    for (auto& entry : mTransforms) {
        TransformData* data = entry.second;
        data->setAnchor(Vec3(data->anchor().x - offset.x, data->anchor().y - offset.y, data->anchor().z - offset.z));
    }
}

// Wraps m between the conversion and its inverse: a GL point is taken to AE coordinates, moved by
// m and taken back. The second product writes over its own left operand, so Mat4::mult has to
// allow that.
Mat4 TransformManager::ConvertCoordinateFrom2DTo3D(const Mat4& m, float w, float h) {
    Mat4 out;
    Mat4::mult(conversion(w, h), m, out);
    Mat4::mult(out, conversionInverse(w, h), out);
    return out;
}

// The same wrapping with the two conversions swapped, which undoes ConvertCoordinateFrom2DTo3D for
// the same w and h.
Mat4 TransformManager::ConvertCoordinateFrom3DTo2D(const Mat4& m, float w, float h) {
    Mat4 out;
    Mat4::mult(conversionInverse(w, h), m, out);
    Mat4::mult(out, conversion(w, h), out);
    return out;
}

} // namespace Core
} // namespace ZKVideoEngine
