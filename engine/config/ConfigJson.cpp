#include "engine/config/ConfigJson.h"

#include "core/StringUtil.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>

namespace ZKVideoEngine {
namespace Core {
namespace ConfigJson {

std::string write(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

int depth(const rapidjson::Value& value, int limit) {
    std::vector<std::pair<const rapidjson::Value*, int>> pending;
    pending.emplace_back(&value, 0);
    int deepest = 0;
    while (!pending.empty()) {
        const rapidjson::Value* v = pending.back().first;
        int level = pending.back().second;
        pending.pop_back();
        if (!v->IsArray() && !v->IsObject()) continue;
        ++level;
        if (level > deepest) deepest = level;
        if (deepest > limit) return deepest;
        if (v->IsArray()) {
            for (const rapidjson::Value& e : v->GetArray()) pending.emplace_back(&e, level);
        } else {
            for (auto it = v->MemberBegin(); it != v->MemberEnd(); ++it) pending.emplace_back(&it->value, level);
        }
    }
    return deepest;
}

size_t bomLength(const char* text, size_t length) {
    return length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
                   static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF
               ? 3
               : 0;
}

bool isInteger(const rapidjson::Value& v) {
    return v.IsInt64() || v.IsUint64();
}

bool takeFloatRange(const rapidjson::Value& v, double& out) {
    if (!v.IsNumber()) return false;
    double d = v.GetDouble();
    if (!isInteger(v) && !(std::fabs(d) <= FLT_MAX)) return false;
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
