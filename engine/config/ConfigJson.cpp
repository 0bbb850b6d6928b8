#include "engine/config/ConfigJson.h"

#include "core/Json.h"
#include "core/StringUtil.h"

#include <cfloat>
#include <climits>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {
namespace ConfigJson {

bool takeFloatRange(const rapidjson::Value& v, double& out) {
    if (!v.IsNumber()) return false;
    double d = v.GetDouble();
    if (!Json::isInteger(v) && !(std::fabs(d) <= FLT_MAX)) return false;
    out = d;
    return true;
}

bool takeFloatRange(const rapidjson::Value& v, float& out) {
    double d = 0;
    if (!takeFloatRange(v, d)) return false;
    out = static_cast<float>(d);
    return true;
}

bool takeIntPair(const rapidjson::Value& v, int& a, int& b) {
    if (!v.IsArray() || v.Size() < 2 || !v[0].IsInt() || !v[1].IsInt()) return false;
    a = v[0].GetInt();
    b = v[1].GetInt();
    return true;
}

std::string lowerExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    return StringUtil::strToLower(dot == std::string::npos ? path : path.substr(dot + 1));
}

int32_t roundToInt(double value) {
    if (std::isnan(value)) return 0;
    double r = std::round(value);
    if (r <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (r >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(r);
}

} // namespace ConfigJson
} // namespace Core
} // namespace ZKVideoEngine
