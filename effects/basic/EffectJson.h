#pragma once
// Readers the effects share for values of their records and data files, so
// that one kind of value is read by one rule everywhere.

#include <rapidjson/document.h>

namespace ZKVideoEngine {
namespace Core {
namespace EffectJson {

// A whole number from a JSON number: truncated toward zero, saturated at the
// ends of the int range. False (out unchanged) for anything but a number.
bool readInteger(const rapidjson::Value& v, int& out);

// A fixed-position inline row of `count` values: true when data is an
// array. A shorter one is logged ("Effect <effect>: data holds n of its
// count values; the rest keep their defaults"); the positions it does not
// reach keep what the effect has.
bool inlineRow(const rapidjson::Value* data, const char* effect, size_t count);

} // namespace EffectJson
} // namespace Core
} // namespace ZKVideoEngine
