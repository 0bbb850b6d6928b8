#pragma once
// The keyframes of one animated track property: an ordered map from a time
// in milliseconds (source time of the track) to a value and the easing that
// leads from it to the next keyframe. Evaluates the value at a time and
// saves and loads its record {"map": [{"time", "type", "value", "path"}]}.
//
// Lock: one non-recursive mutex over the key map; no operation calls back
// into the store while holding it.

#include "edit/ZKJsonWriter.h"
#include "edit/effects/ZKVEKeyFrameData.h"

#include <rapidjson/document.h>

#include <map>
#include <mutex>

namespace ZKVideoEngine {
namespace Core {
class ProgressInterpolator;
}
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKRenderTrackImpl;

class ZKKeyframeManagerImpl {
public:
    struct KeyframeData {
        KeyframeData(const ZKVEVariant& value, ZKVEProgressInterpolatorType type);
        KeyframeData(const ZKVEVariant& value, const ZKVESegmentPath& path);
        KeyframeData(const KeyframeData& other);
        KeyframeData& operator=(const KeyframeData&) = delete;
        ~KeyframeData();

        // Makes this a keyframe eased along the path.
        void setPath(const ZKVESegmentPath& path);
        void setType(ZKVEProgressInterpolatorType type);
        // The eased ratio; a keyframe without an easing object (a kind
        // outside the known ones) eases linearly.
        float ease(float ratio) const;

        ZKVEVariant value;
        ZKVEProgressInterpolatorType type;
        ZKVideoEngine::Core::ProgressInterpolator* easing = nullptr;
        ZKVESegmentPath path;
    };

    explicit ZKKeyframeManagerImpl(ZKRenderTrackImpl* track);
    // For a cloned track; the other store's lock is not taken.
    ZKKeyframeManagerImpl(ZKRenderTrackImpl* track, const ZKKeyframeManagerImpl& other);
    ZKKeyframeManagerImpl(ZKRenderTrackImpl* track, const rapidjson::Value& record);
    ZKKeyframeManagerImpl(const ZKKeyframeManagerImpl&) = delete;
    ZKKeyframeManagerImpl& operator=(const ZKKeyframeManagerImpl&) = delete;
    ~ZKKeyframeManagerImpl();

    ZKRenderTrackImpl* track() const { return mTrack; }

    // Replaces a keyframe at exactly that time, value and easing both.
    void addKeyframe(long time, const ZKVEVariant& value, ZKVEProgressInterpolatorType type);
    void addKeyframe(long time, const ZKVEVariant& value, const ZKVESegmentPath& path);
    bool setKeyframeData(long time, const ZKVEVariant& value);
    // False for the path kind, which needs a path.
    bool setKeyframeInterpolator(long time, ZKVEProgressInterpolatorType type);
    bool setKeyframeInterpolator(long time, const ZKVESegmentPath& path);
    void removeKeyframe(long time);
    bool hasKeyframe(long time);
    size_t keyframeSize();
    std::map<long, ZKVEKeyFrameData> keyframes();
    // Empties the store; the earliest value, or null when it was empty.
    ZKVEVariant clearKeyframes();

    ZKVEVariant getValue(long time);
    float keyframeInterpolateRatio(long time, ZKVEVariant& from, ZKVEVariant& to);

    void loadFromJson(const rapidjson::Value& record);
    void toJson(ZKJsonWriter& writer) const;

private:
    void insert(long time, KeyframeData* keyframe);

    ZKRenderTrackImpl* mTrack;
    std::mutex mMutex;
    std::map<long, KeyframeData*> mKeys;
};

} // namespace ZKEdit
