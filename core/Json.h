#pragma once
// The one way the engine reads JSON: templates, data files, descriptions,
// project files. Parsing is iterative with a nesting limit, so a hostile text
// cannot exhaust the stack, and every getter takes a default: a missing key, a
// wrong type or an index past the end of an array gives the default, so no
// reader can go out of bounds.

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Core {
namespace Json {

// Every text is parsed with these flags: the iterative parser keeps deep
// nesting off the call stack. Numbers with a fraction or an exponent are
// converted exactly by parse() itself, so a written number reads back as the
// very value written.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

// Deepest nesting of arrays and objects a text may have. Readers that walk
// or write a document recurse once per level; real inputs stay far below it.
constexpr int kMaxDepth = 256;

// Why a text was refused.
enum class ParseError { None, Malformed, TooDeep };

// Parses text (a leading UTF-8 byte-order mark skipped) into doc. False when
// it does not parse or nests deeper than maxDepth (parsing stops at the first
// level past it); then doc is left null and error, when given, says why.
bool parse(const char* text, size_t length, rapidjson::Document& doc, int maxDepth = kMaxDepth,
           ParseError* error = nullptr);
bool parse(const std::string& text, rapidjson::Document& doc, int maxDepth = kMaxDepth,
           ParseError* error = nullptr);

// Reads a template data file the way every reader does: probe the codec,
// decode, parse. False, with a log line naming the file, when the path is
// empty (a refused name), the file does not decode or the text does not parse.
bool readDataFile(const std::string& path, rapidjson::Document& doc, int maxDepth = kMaxDepth);

// The value written compactly (no whitespace).
std::string write(const rapidjson::Value& value);
// Nesting depth of value (a scalar is 0), found without recursion; stops
// counting once it passes limit.
int depth(const rapidjson::Value& value, int limit);
// Length of a leading UTF-8 byte-order mark (0 or 3).
size_t bomLength(const char* text, size_t length);
// A JSON integer written without fraction or exponent, of any width.
bool isInteger(const rapidjson::Value& v);

// The member or null when value is not an object or has no such key.
const rapidjson::Value* member(const rapidjson::Value& value, const char* key);
rapidjson::Value* member(rapidjson::Value& value, const char* key);
// Element i of an array, or null when value is not an array or i is past its end.
const rapidjson::Value* at(const rapidjson::Value& value, size_t i);
// Elements of an array, 0 for anything else.
size_t size(const rapidjson::Value& value);

// The value itself: out is written only when it has the expected type.
bool takeString(const rapidjson::Value& v, std::string& out);
bool takeBool(const rapidjson::Value& v, bool& out);
bool takeInt(const rapidjson::Value& v, int& out);       // fits 32 bits
bool takeInt64(const rapidjson::Value& v, int64_t& out);
bool takeDouble(const rapidjson::Value& v, double& out); // any number kind
bool takeFloat(const rapidjson::Value& v, float& out);   // any number within the float range

// The member key of an object, the same way.
bool readString(const rapidjson::Value& value, const char* key, std::string& out);
bool readBool(const rapidjson::Value& value, const char* key, bool& out);
bool readInt(const rapidjson::Value& value, const char* key, int& out);
bool readInt64(const rapidjson::Value& value, const char* key, int64_t& out);
bool readDouble(const rapidjson::Value& value, const char* key, double& out);
bool readFloat(const rapidjson::Value& value, const char* key, float& out);

// Typed getters with defaults.
std::string getString(const rapidjson::Value& value, const char* key, const std::string& fallback = std::string());
bool getBool(const rapidjson::Value& value, const char* key, bool fallback);
int getInt(const rapidjson::Value& value, const char* key, int fallback);
int64_t getInt64(const rapidjson::Value& value, const char* key, int64_t fallback);
double getDouble(const rapidjson::Value& value, const char* key, double fallback);
float getFloat(const rapidjson::Value& value, const char* key, float fallback);

// Element i of an array; fallback past the end or for the wrong type.
float floatAt(const rapidjson::Value& array, size_t i, float fallback);
double doubleAt(const rapidjson::Value& array, size_t i, double fallback);
int intAt(const rapidjson::Value& array, size_t i, int fallback);
std::string stringAt(const rapidjson::Value& array, size_t i, const std::string& fallback = std::string());

} // namespace Json
} // namespace Core
} // namespace ZKVideoEngine
