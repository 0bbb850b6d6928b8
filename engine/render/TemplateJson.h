#pragma once
// Small readers of template JSON: a value of the wrong type, a missing key or
// a short array gives the caller's default, so no record can be read out of
// bounds.

#include <rapidjson/document.h>

#include <string>

namespace ZKVideoEngine {
namespace Core {
namespace TemplateJson {

// The member or null when value is not an object or has no such key.
const rapidjson::Value* member(const rapidjson::Value& value, const char* key);
// The same, for a document being rewritten.
rapidjson::Value* member(rapidjson::Value& value, const char* key);

// The value itself: out is written only when it has the expected type.
bool takeString(const rapidjson::Value& v, std::string& out);
bool takeBool(const rapidjson::Value& v, bool& out);
// An integer that fits 32 bits.
bool takeInt(const rapidjson::Value& v, int& out);

// The member key of an object, the same way.
bool readString(const rapidjson::Value& value, const char* key, std::string& out);
bool readBool(const rapidjson::Value& value, const char* key, bool& out);
bool readInt(const rapidjson::Value& value, const char* key, int& out);
bool readInt64(const rapidjson::Value& value, const char* key, int64_t& out);
// Any number kind.
bool readDouble(const rapidjson::Value& value, const char* key, double& out);
// Element i of an array as a number; fallback for a short array or a
// non-number element.
float floatAt(const rapidjson::Value& array, rapidjson::SizeType i, float fallback);

// Reads a template data file the way every reader does: probe the codec,
// decode, parse into doc. False when the path is empty (a refused name), the
// file does not decode or the text does not parse.
bool readDataFile(const std::string& path, rapidjson::Document& doc);

} // namespace TemplateJson
} // namespace Core
} // namespace ZKVideoEngine
