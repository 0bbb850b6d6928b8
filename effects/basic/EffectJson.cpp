/*
 * Small readers that turn JSON values into effect parameters and report unusable input by
 * returning false.
 */
#include "effects/basic/EffectJson.h"

#include "core/Json.h"
#include "core/Log.h"

#include <cmath>
#include <cstdint>

namespace ZKVideoEngine {
namespace Core {
namespace EffectJson {

bool readInteger(const rapidjson::Value& v, int& out) {
    double d = 0;
    if (!Json::takeDouble(v, d)) return false;
    d = std::trunc(d);
    // The limits are tested before the cast, because casting an out-of-range double to int is
    // undefined. 2.9 gives 2, -2.9 gives -2 and 3e9 gives INT32_MAX.
    out = d >= 2147483647.0 ? INT32_MAX : d <= -2147483648.0 ? INT32_MIN : static_cast<int>(d);
    return true;
}

bool inlineRow(const rapidjson::Value* data, const char* effect, size_t count) {
    if (!data || !data->IsArray()) return false;
    const size_t given = Json::size(*data);
    if (given < count)
        androidLogW("Effect %s: data holds %zu of its %zu values; the rest keep their defaults", effect, given, count);
    return true;
}

} // namespace EffectJson
} // namespace Core
} // namespace ZKVideoEngine
