#pragma once
// The base of every animated text property: per-frame series baked by the
// exporting tool, a current value evaluated at integer or fractional frames,
// and a changed flag that the value's reader clears. AnimationSeries is the
// one series type every property and selector reads and evaluates.

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

// One value per frame from a first frame on.
template <typename T>
struct AnimationSeries {
    int index = 0;
    std::vector<T> entries;

    bool empty() const { return entries.empty(); }
    size_t count() const { return entries.size(); }
    void clear() {
        index = 0;
        entries.clear();
    }

    // The entry of an integer frame, clamped to the series. The distance is
    // taken without overflow for frames at either end of the 64-bit range.
    const T& atFrame(int64_t frame) const {
        if (frame <= int64_t(index)) return entries.front();
        const uint64_t distance = uint64_t(frame) - uint64_t(int64_t(index));
        return entries[size_t(std::min<uint64_t>(distance, entries.size() - 1))];
    }

    // The entry of a fractional frame: before the first frame the first
    // entry, past the last the last one, between two entries mix(a, b, t).
    // A frame that is not a number evaluates as the first entry.
    template <typename Mix>
    T atFloatFrame(double frame, Mix mix) const {
        if (!(frame >= double(index))) return entries.front();
        const double i = std::trunc(frame);
        const double t = frame - i;
        if (i >= double(index) + double(entries.size()) - 1) return entries.back();
        const size_t k = size_t(int64_t(i) - index);
        return mix(entries[k], entries[k + 1], t);
    }
    // Held values: the entry of the truncated frame, never mixed.
    const T& heldAtFloatFrame(double frame) const {
        if (!(frame >= double(index))) return entries.front();
        const double i = std::trunc(frame);
        if (i >= double(index) + double(entries.size()) - 1) return entries.back();
        return entries[size_t(int64_t(i) - index)];
    }
};

// Reads a series object {"index": first frame, "value": [entries]} in member
// order: an integer "index" sets the first frame, an array "value" gives the
// entries, each through take (false skips the entry). The series is cleared
// first; false when the value is not an object.
bool readAnimationSeries(const rapidjson::Value& object,
                         const std::function<bool(const rapidjson::Value&)>& take, int& index);

template <typename T>
bool readSeries(const rapidjson::Value& object, AnimationSeries<T>& series,
                const std::function<bool(const rapidjson::Value&, T&)>& convert) {
    series.clear();
    return readAnimationSeries(
        object,
        [&](const rapidjson::Value& entry) {
            T value{};
            if (!convert(entry, value)) return false;
            series.entries.push_back(value);
            return true;
        },
        series.index);
}

// A number of a description as a float: numbers past the float range (for
// which the conversion is undefined) are the largest float of their sign.
float animationFloat(double value);

// A number series, each entry a float divided by divisor.
bool readNumberSeries(const rapidjson::Value& object, AnimationSeries<float>& series, float divisor = 1);

class BaseAnimation {
public:
    // One bit per animated property; also the order animations apply in.
    enum AnimationType : int {
        kDocument = 1,
        kAnchor = 2,
        kPosition = 4,
        kScale = 8,
        kSkew = 16,
        kRotate = 32,
        kOpacity = 64,
        kFillColor = 128,
        kStrokeColor = 256,
        kTracking = 1024,
        kLineSpacing = 2048,
    };

    virtual ~BaseAnimation() = default;
    virtual bool changed() { return mChanged; }
    virtual void prepareForFrame(long frame) = 0;
    virtual void prepareForFloatFrame(double frame) = 0;

    bool animated() const { return mAnimated; }

protected:
    bool mAnimated = false;
    bool mChanged = true;
};

// Linear mixes in the precision each kind of value is mixed in.
float mixFloat(float a, float b, double t);

} // namespace Core
} // namespace ZKVideoEngine
