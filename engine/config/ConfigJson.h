#pragma once
// Readers shared by the template configuration, its asset records and the
// structure reader, beside the general ones of TemplateJson. Each take* writes its out-parameter only when the value
// has the expected type, so a wrong type leaves the caller's default.

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Core {
namespace ConfigJson {

// Template descriptions are read with these flags everywhere: the iterative
// parser keeps deep nesting off the call stack.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

// Deepest nesting of arrays and objects a description may have. Readers that
// walk or write a document recurse once per level; real templates stay far
// below this.
constexpr int kMaxDepth = 256;

// The value written compactly (no whitespace).
std::string write(const rapidjson::Value& value);
// Nesting depth of value (a scalar is 0), found without recursion; stops
// counting once it passes limit.
int depth(const rapidjson::Value& value, int limit);
// Length of a leading UTF-8 byte-order mark (0 or 3).
size_t bomLength(const char* text, size_t length);

// A JSON integer written without fraction or exponent, of any width.
bool isInteger(const rapidjson::Value& v);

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
