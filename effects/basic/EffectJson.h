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

} // namespace EffectJson
} // namespace Core
} // namespace ZKVideoEngine
