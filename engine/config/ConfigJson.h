#pragma once
// Readers of the template configuration, its asset records and the structure
// reader that only they need; everything general is in core/Json.h. Each
// take* writes its out-parameter only when the value has the expected type,
// so a wrong type leaves the caller's default.

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Core {
namespace ConfigJson {

// An integer of any width, or a real within the single-precision range.
bool takeFloatRange(const rapidjson::Value& v, double& out);
bool takeFloatRange(const rapidjson::Value& v, float& out);
// [a, b] with two 32-bit integers first; anything else is ignored.
bool takeIntPair(const rapidjson::Value& v, int& a, int& b);

// The text after a path's last "." (the whole path without one),
// lower-cased: how the configuration tells music and video files apart.
std::string lowerExtension(const std::string& path);

// Nearest integer (halves away from zero), clamped to the 32-bit range; NaN gives 0.
int32_t roundToInt(double value);

} // namespace ConfigJson
} // namespace Core
} // namespace ZKVideoEngine
