#pragma once
// One animated value baked per frame, as the data files of the blinds and
// glitch effects write it: {"index": first frame, "value": [numbers]}.
// Frames before the first take the first value, frames past the last take
// the last value.

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class FrameTrack {
public:
    // Replaces the track from the object; false (track emptied) when it is
    // not an object with a numeric "index" and an array "value". Elements
    // that are not numbers repeat the value before them (0 for the first).
    bool load(const rapidjson::Value& object, const char* effect, const char* name);

    bool empty() const { return mValues.empty(); }
    size_t size() const { return mValues.size(); }
    int64_t firstFrame() const { return mFirst; }
    float first() const { return mValues.empty() ? 0.0f : mValues.front(); }
    // The value of the frame; fallback when empty.
    float at(int64_t frame, float fallback) const;

    // Most values one track keeps: a day at 60 fps.
    static constexpr size_t kMaxValues = 60 * 60 * 60 * 24;

private:
    int64_t mFirst = 0;
    std::vector<float> mValues;
};

} // namespace Core
} // namespace ZKVideoEngine
