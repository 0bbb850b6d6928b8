/*
 * Reads values out of parsed JSON without assuming their shape: a lookup that gives null for a
 * missing key feeds typed readers, which write their output only when the type fits. A caller can
 * therefore set a default first and ignore the result. readDataFile comes before them and turns a
 * data file into the document they read.
 */
#include "engine/render/TemplateJson.h"

#include "core/FileCodec.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {
namespace TemplateJson {

const rapidjson::Value* member(const rapidjson::Value& value, const char* key) {
    // FindMember may only be called on an object, so other values count as having no members.
    if (!value.IsObject()) return nullptr;
    auto it = value.FindMember(key);
    return it == value.MemberEnd() ? nullptr : &it->value;
}

rapidjson::Value* member(rapidjson::Value& value, const char* key) {
    // The cast to const picks the other overload; without it this function would call itself
    // without end.
    return const_cast<rapidjson::Value*>(member(static_cast<const rapidjson::Value&>(value), key));
}

bool takeString(const rapidjson::Value& v, std::string& out) {
    if (!v.IsString()) return false;
    // The explicit length keeps text after an embedded NUL.
    out.assign(v.GetString(), v.GetStringLength());
    return true;
}

bool takeBool(const rapidjson::Value& v, bool& out) {
    if (!v.IsBool()) return false;
    out = v.GetBool();
    return true;
}

bool takeInt(const rapidjson::Value& v, int& out) {
    // IsInt is also false for 3.0 and for integers outside the 32-bit range, so nothing is rounded
    // or cut.
    if (!v.IsInt()) return false;
    out = v.GetInt();
    return true;
}

bool readString(const rapidjson::Value& value, const char* key, std::string& out) {
    const rapidjson::Value* v = member(value, key);
    return v && takeString(*v, out);
}

bool readBool(const rapidjson::Value& value, const char* key, bool& out) {
    const rapidjson::Value* v = member(value, key);
    return v && takeBool(*v, out);
}

bool readInt(const rapidjson::Value& value, const char* key, int& out) {
    const rapidjson::Value* v = member(value, key);
    return v && takeInt(*v, out);
}

bool readInt64(const rapidjson::Value& value, const char* key, int64_t& out) {
    const rapidjson::Value* v = member(value, key);
    if (!v || !v->IsInt64()) return false;
    out = v->GetInt64();
    return true;
}

bool readDouble(const rapidjson::Value& value, const char* key, double& out) {
    const rapidjson::Value* v = member(value, key);
    if (!v || !v->IsNumber()) return false;
    out = v->GetDouble();
    return true;
}

float floatAt(const rapidjson::Value& array, rapidjson::SizeType i, float fallback) {
    if (!array.IsArray() || i >= array.Size() || !array[i].IsNumber()) return fallback;
    return array[i].GetFloat();
}

bool readDataFile(const std::string& path, rapidjson::Document& doc) {
    if (path.empty()) return false;
    FileCodec codec(FileCodec::getFileCodecVersion(path));
    if (!codec.decodePack(path)) return false;
    // The parse length is capped at the bytes held in text, so a larger codec.length cannot make
    // the parser read past them.
    size_t length = static_cast<size_t>(std::min<uint64_t>(codec.length, codec.text.size()));
    doc.Parse(codec.text.data(), length);
    return !doc.HasParseError();
}

} // namespace TemplateJson
} // namespace Core
} // namespace ZKVideoEngine
