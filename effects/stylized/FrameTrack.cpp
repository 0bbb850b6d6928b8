/*
 * Reads a per-frame value list tolerantly and looks values up by frame, holding the end values
 * outside the list's range.
 */
#include "effects/stylized/FrameTrack.h"

#include "core/Json.h"
#include "core/Log.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

bool FrameTrack::load(const rapidjson::Value& object, const char* effect, const char* name) {
    // Emptied before the checks, so after a refused load at() answers with the caller's fallback
    // and not with old values.
    mValues.clear();
    mFirst = 0;
    const rapidjson::Value* values = Json::member(object, "value");
    int64_t first = 0;
    if (!object.IsObject() || !Json::readInt64(object, "index", first) || !values || !values->IsArray()) {
        androidLogW("%s: %s is not a track of {\"index\", \"value\"}; ignored", effect, name);
        return false;
    }
    // Far enough for any video, near enough that frame - first cannot overflow.
    mFirst = std::min<int64_t>(std::max<int64_t>(first, -(int64_t(1) << 40)), int64_t(1) << 40);
    size_t n = values->Size();
    if (n > kMaxValues) {
        androidLogW("%s: %s holds %zu values; the first %zu are kept", effect, name, n, kMaxValues);
        n = kMaxValues;
    }
    mValues.reserve(n);
    size_t bad = 0;
    for (size_t i = 0; i < n; ++i) {
        float v = 0;
        if (!Json::takeFloat((*values)[static_cast<rapidjson::SizeType>(i)], v)) {
            // A bad element still takes its slot, which keeps later values on their frames: 1,
            // "x", 3 loads as 1, 1, 3.
            v = mValues.empty() ? 0.0f : mValues.back();
            ++bad;
        }
        mValues.push_back(v);
    }
    if (bad) androidLogW("%s: %zu values of %s are not numbers; each repeats the one before", effect, bad, name);
    return true;
}

float FrameTrack::at(int64_t frame, float fallback) const {
    if (mValues.empty()) return fallback;
    if (frame <= mFirst) return mValues.front();
    // Positive here, so the cast is exact. With first frame 10 and five values, frame 12 reads
    // position 2 and frame 20 gets the last value.
    const uint64_t position = static_cast<uint64_t>(frame - mFirst);
    return position < mValues.size() ? mValues[static_cast<size_t>(position)] : mValues.back();
}

} // namespace Core
} // namespace ZKVideoEngine
