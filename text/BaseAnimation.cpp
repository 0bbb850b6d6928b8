/*
 * Holds the non-template half of reading animation series: walking a series object, narrowing its
 * numbers to float, and mixing two floats.
 */
#include "text/BaseAnimation.h"

#include "core/Json.h"

#include <cfloat>

namespace ZKVideoEngine {
namespace Core {

bool readAnimationSeries(const rapidjson::Value& object, const std::function<bool(const rapidjson::Value&)>& take,
                         int& index) {
    if (!object.IsObject()) return false;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        if (key == "index") {
            Json::takeInt(it->value, index);
        } else if (key == "value" && it->value.IsArray()) {
            // The answer of take is not used here; with readSeries a rejected entry leaves no gap,
            // so later entries move one frame earlier.
            for (size_t i = 0; i < Json::size(it->value); ++i) take(*Json::at(it->value, i));
        }
    }
    return true;
}

bool readNumberSeries(const rapidjson::Value& object, AnimationSeries<float>& series, float divisor) {
    return readSeries<float>(object, series, [divisor](const rapidjson::Value& v, float& out) {
        double d = 0;
        if (!Json::takeDouble(v, d)) return false;
        out = animationFloat(d) / divisor;
        return true;
    });
}

float animationFloat(double value) {
    // Only NaN differs from itself, and it becomes 0.
    if (!(value == value)) return 0;
    if (value >= double(FLT_MAX)) return FLT_MAX;
    if (value <= -double(FLT_MAX)) return -FLT_MAX;
    return float(value);
}

// Mixed in double: a = 2, b = 6, t = 0.25 gives 1.5 + 1.5 = 3.
float mixFloat(float a, float b, double t) { return float((1 - t) * double(a) + t * double(b)); }

} // namespace Core
} // namespace ZKVideoEngine
