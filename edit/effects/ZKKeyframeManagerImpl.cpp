/*
 * Holds keyframes in a map ordered by time and works out the value between two neighbours. Each
 * entry owns a heap-allocated KeyframeData, which in turn owns its easing object, so replacing,
 * removing or clearing an entry must delete it exactly once. Evaluation finds the segment around a
 * time, turns the time into a 0 to 1 ratio, bends it with the easing of the segment's earlier key
 * and blends the two values. Adding and loading both end in insert(), which takes the mutex
 * itself, so no caller of it may already hold that mutex.
 */
#include "edit/effects/ZKKeyframeManagerImpl.h"

#include "core/Json.h"
#include "core/ProgressInterpolator.h"
#include "edit/ZKUtilTools.h"
#include "edit/effects/PathValueInterpolator.h"
#include "shape/Path.h"

#include <limits>

using ZKVideoEngine::Core::PathValueInterpolator;
using ZKVideoEngine::Core::ProgressInterpolator;
namespace Json = ZKVideoEngine::Core::Json;

namespace ZKEdit {

namespace {

// The converted curve is a temporary owned here. The interpolator has to take what it needs in its
// constructor, because the curve is gone before the function returns. The caller owns the returned
// easing.
ProgressInterpolator* pathEasing(const ZKVESegmentPath& path) {
    ZKVideoEngine::Core::Path* curve = ZKUtilTools::ConvertZKPathToVePath(path);
    ProgressInterpolator* easing = new PathValueInterpolator(*curve);
    delete curve;
    return easing;
}

// Ratio of t between two times, in single precision as the easings take it.
// The differences are taken in double: between keys at the two ends of the
// 64-bit range a difference of longs overflows.
float ratioBetween(long t, long from, long to) {
    const double span = static_cast<double>(to) - static_cast<double>(from);
    // Equal or reversed times give 0 instead of a division by zero. Otherwise 1500 between 1000
    // and 3000 gives 500 / 2000 = 0.25, and times outside the span are clamped to 0 or 1.
    if (!(span > 0)) return 0.f;
    const double r = (static_cast<double>(t) - static_cast<double>(from)) / span;
    return static_cast<float>(r < 0 ? 0 : r > 1 ? 1 : r);
}

} // namespace

// ---- one keyframe ----

ZKKeyframeManagerImpl::KeyframeData::KeyframeData(const ZKVEVariant& v, ZKVEProgressInterpolatorType t)
    : value(v), type(t), easing(ProgressInterpolator::create(t)) {}

// The path is kept beside the easing built from it, because keyframes() and toJson() hand out the
// path, not the easing.
ZKKeyframeManagerImpl::KeyframeData::KeyframeData(const ZKVEVariant& v, const ZKVESegmentPath& p)
    : value(v), type(ZKVE_INTERPOLATOR_PATH), easing(pathEasing(p)), path(p) {}

// Builds a separate easing object, since each keyframe deletes its own and a shared pointer would
// be deleted twice.
ZKKeyframeManagerImpl::KeyframeData::KeyframeData(const KeyframeData& other)
    : value(other.value), type(other.type) {
    if (type == ZKVE_INTERPOLATOR_PATH) {
        path = other.path;
        const auto* curve = dynamic_cast<const PathValueInterpolator*>(other.easing);
        // If the source has no PathValueInterpolator, easing stays null and ease() returns the
        // ratio unchanged.
        if (curve != nullptr) easing = new PathValueInterpolator(*curve);
    } else {
        easing = ProgressInterpolator::create(type);
    }
}

ZKKeyframeManagerImpl::KeyframeData::~KeyframeData() { delete easing; }

void ZKKeyframeManagerImpl::KeyframeData::setPath(const ZKVESegmentPath& p) {
    // The new easing is built before the old one is deleted, so an exception while building leaves
    // the keyframe as it was.
    ProgressInterpolator* next = pathEasing(p);
    delete easing;
    easing = next;
    path = p;
    type = ZKVE_INTERPOLATOR_PATH;
}

// The stored path is not cleared here; toJson() writes it only while the type is the path kind.
void ZKKeyframeManagerImpl::KeyframeData::setType(ZKVEProgressInterpolatorType t) {
    delete easing;
    easing = ProgressInterpolator::create(t);
    type = t;
}

float ZKKeyframeManagerImpl::KeyframeData::ease(float ratio) const {
    return easing != nullptr ? easing->interpolate(ratio) : ratio;
}

// ---- the store ----

ZKKeyframeManagerImpl::ZKKeyframeManagerImpl(ZKRenderTrackImpl* track) : mTrack(track) {}

ZKKeyframeManagerImpl::ZKKeyframeManagerImpl(ZKRenderTrackImpl* track, const ZKKeyframeManagerImpl& other)
    : mTrack(track) {
    // Every keyframe is duplicated, so the two stores can be changed and destroyed independently.
    for (const auto& entry : other.mKeys) mKeys[entry.first] = new KeyframeData(*entry.second);
}

ZKKeyframeManagerImpl::ZKKeyframeManagerImpl(ZKRenderTrackImpl* track, const rapidjson::Value& record)
    : mTrack(track) {
    loadFromJson(record);
}

ZKKeyframeManagerImpl::~ZKKeyframeManagerImpl() { clearKeyframes(); }

// Takes ownership of keyframe. At a time already present the old object is deleted and its map
// slot reused, so times stay unique and the last insertion wins.
void ZKKeyframeManagerImpl::insert(long time, KeyframeData* keyframe) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mKeys.find(time);
    if (it != mKeys.end()) {
        delete it->second;
        it->second = keyframe;
    } else {
        mKeys.emplace(time, keyframe);
    }
}

void ZKKeyframeManagerImpl::addKeyframe(long time, const ZKVEVariant& value, ZKVEProgressInterpolatorType type) {
    insert(time, new KeyframeData(value, type));
}

void ZKKeyframeManagerImpl::addKeyframe(long time, const ZKVEVariant& value, const ZKVESegmentPath& path) {
    insert(time, new KeyframeData(value, path));
}

bool ZKKeyframeManagerImpl::setKeyframeData(long time, const ZKVEVariant& value) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mKeys.find(time);
    if (it == mKeys.end()) return false;
    // Only the value changes; type, easing and path stay, unlike addKeyframe(), which replaces the
    // whole keyframe.
    it->second->value = value;
    return true;
}

bool ZKKeyframeManagerImpl::setKeyframeInterpolator(long time, ZKVEProgressInterpolatorType type) {
    if (type == ZKVE_INTERPOLATOR_PATH) return false;
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mKeys.find(time);
    if (it == mKeys.end()) return false;
    it->second->setType(type);
    return true;
}

bool ZKKeyframeManagerImpl::setKeyframeInterpolator(long time, const ZKVESegmentPath& path) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mKeys.find(time);
    if (it == mKeys.end()) return false;
    it->second->setPath(path);
    return true;
}

void ZKKeyframeManagerImpl::removeKeyframe(long time) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mKeys.find(time);
    if (it == mKeys.end()) return;
    delete it->second;
    mKeys.erase(it);
}

bool ZKKeyframeManagerImpl::hasKeyframe(long time) {
    std::lock_guard<std::mutex> lock(mMutex);
    return mKeys.count(time) != 0;
}

size_t ZKKeyframeManagerImpl::keyframeSize() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mKeys.size();
}

// Builds a separate map under the lock, without the easing objects, so the caller holds no pointer
// that a later removal would delete.
std::map<long, ZKVEKeyFrameData> ZKKeyframeManagerImpl::keyframes() {
    std::lock_guard<std::mutex> lock(mMutex);
    std::map<long, ZKVEKeyFrameData> out;
    for (const auto& entry : mKeys) {
        ZKVEKeyFrameData& d = out[entry.first];
        d.type = entry.second->type;
        d.value = entry.second->value;
        d.path = entry.second->path;
    }
    return out;
}

ZKVEVariant ZKKeyframeManagerImpl::clearKeyframes() {
    std::map<long, KeyframeData*> taken;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The swap empties the store under the lock; the value is read and the keyframes deleted
        // after it is released, when no other thread can reach them through mKeys.
        taken.swap(mKeys);
    }
    ZKVEVariant first = taken.empty() ? ZKVEVariant() : taken.begin()->second->value;
    for (auto& entry : taken) delete entry.second;
    return first;
}

// Times at or before the first key give the first value and times at or after the last give the
// last, so the easing of the last key is never used.
ZKVEVariant ZKKeyframeManagerImpl::getValue(long time) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mKeys.empty()) return ZKVEVariant();
    if (mKeys.size() == 1 || time <= mKeys.begin()->first) return mKeys.begin()->second->value;
    if (time >= mKeys.rbegin()->first) return mKeys.rbegin()->second->value;
    // The returns above leave a time strictly between the first and last keys, so next is neither
    // begin() nor end() and prev is valid. A time exactly on an inner key counts as the end of the
    // segment before it: with keys at 0, 1000 and 3000, time 1000 gives the pair 0 and 1000 with
    // ratio 1.
    auto next = mKeys.lower_bound(time);
    auto prev = std::prev(next);
    const float e = prev->second->ease(ratioBetween(time, prev->first, next->first));
    return ZKUtilTools::Lerp(prev->second->value, next->second->value, e);
}

// Hands out the two values and the eased ratio so that the caller can do the blending. On an empty
// store it returns 0 and leaves from and to untouched.
float ZKKeyframeManagerImpl::keyframeInterpolateRatio(long time, ZKVEVariant& from, ZKVEVariant& to) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mKeys.empty()) return 0;
    // Unlike lower_bound in getValue(), a time exactly on an inner key starts the segment after
    // it: with keys at 0, 1000 and 3000, time 1000 gives the pair 1000 and 3000 with ratio 0.
    auto next = mKeys.upper_bound(time);
    if (next == mKeys.begin()) {
        from = to = next->second->value;
        return 0;
    }
    if (next == mKeys.end()) {
        from = to = mKeys.rbegin()->second->value;
        return 0;
    }
    auto prev = std::prev(next);
    from = prev->second->value;
    to = next->second->value;
    return prev->second->ease(ratioBetween(time, prev->first, next->first));
}

void ZKKeyframeManagerImpl::loadFromJson(const rapidjson::Value& record) {
    // The old keyframes go first, so a record without a "map" array leaves the store empty. The
    // mutex is taken here and again for each keyframe added; holding it across the whole load
    // would deadlock.
    clearKeyframes();
    const rapidjson::Value* map = Json::member(record, "map");
    if (map == nullptr || !map->IsArray()) return;
    const size_t n = Json::size(*map);
    for (size_t i = 0; i < n; ++i) {
        const rapidjson::Value& element = *Json::at(*map, i);
        int64_t time = 0;
        Json::readInt64(element, "time", time);
        // Matters where long has 32 bits: a time of 3000000000 does not fit and becomes 0.
        // Elements that end up with the same time replace each other, and the last one stays.
        if (time < std::numeric_limits<long>::min() || time > std::numeric_limits<long>::max()) time = 0;
        const int type = Json::getInt(element, "type", ZKVE_INTERPOLATOR_LINEAR);
        ZKVEVariant value;
        std::string text;
        if (Json::readString(element, "value", text)) value.setFromJsonString(text);
        if (type == ZKVE_INTERPOLATOR_PATH) {
            const rapidjson::Value* path = Json::member(element, "path");
            // A path keyframe without its path cannot ease: it is dropped.
            if (path == nullptr || !path->IsObject()) continue;
            addKeyframe(static_cast<long>(time), value, ZKUtilTools::CreatePathFromJson(*path));
        } else {
            addKeyframe(static_cast<long>(time), value, static_cast<ZKVEProgressInterpolatorType>(type));
        }
    }
}

void ZKKeyframeManagerImpl::toJson(ZKJsonWriter& w) const {
    w.StartObject();
    w.Key("map");
    w.StartArray();
    for (const auto& entry : mKeys) {
        const KeyframeData& k = *entry.second;
        w.StartObject();
        w.Key("time");
        w.Int64(entry.first);
        w.Key("type");
        w.Int(k.type);
        w.Key("value");
        // The value is stored as JSON text inside a JSON string, which is the form loadFromJson()
        // passes to setFromJsonString().
        const std::string text = k.value.toJsonString();
        w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()));
        if (k.type == ZKVE_INTERPOLATOR_PATH) {
            w.Key("path");
            ZKUtilTools::ZKSegmentPathToJson(k.path, w);
        }
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

} // namespace ZKEdit
