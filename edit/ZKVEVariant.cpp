/*
 * Holds one engine Variant on the heap and forwards queries to it, converting vectors, colours and
 * affines between the public and engine types on the way in and out. Each constructor allocates
 * the value, copies are deep, and the destructor frees it. toJsonString writes a record of the
 * kind number and the value. setFromJsonString reads such a record, treating the kind as a set of
 * bits that says which readings to try.
 */
#include "edit/ZKVEVariant.h"

#include "core/Json.h"
#include "core/Variant.h"
#include "edit/ZKJsonWriter.h"
#include "edit/ZKUtilTools.h"

#include <vector>

using ZKVideoEngine::Core::Variant;
namespace Json = ZKVideoEngine::Core::Json;

namespace ZKEdit {

namespace {

constexpr int32_t kNumberBits = 0x7f;  // bool, float, double and the four integer kinds
// The four integer kinds alone. What 0x7f has beyond this is 0x07, the bits of bool, float and
// double. Both masks depend on the engine's kind numbers and must change with them.
constexpr int32_t kIntegerBits = 0x78;

// Array elements as floats; an element that is not a number counts as 0.
std::vector<float> floatsOf(const rapidjson::Value& array) {
    std::vector<float> out;
    const size_t n = Json::size(array);
    out.reserve(n);
    // A bad element keeps its place as 0 instead of being dropped, so the ones after it do not
    // shift and the count tested by variantFromArray stays that of the array.
    for (size_t i = 0; i < n; ++i) out.push_back(Json::floatAt(array, i, 0.f));
    return out;
}

// The array rule of the reader: the first kind bit whose element count is met.
bool variantFromArray(int32_t type, const rapidjson::Value& array, Variant& out) {
    const std::vector<float> f = floatsOf(array);
    const size_t n = f.size();
    // The counts are minimums and extra elements are ignored: [1, 2, 3] with the Vec2 bit gives
    // (1, 2). When several bits are set, a kind whose count is not met is passed over, so [1, 2,
    // 3] with the Vec3 and Vec4 bits gives a Vec3. Vec4 and Color both need four elements, and
    // Vec4 wins if both bits are set.
    if ((type & ZKVideoEngine::Core::VariantVec2) && n >= 2) {
        out = Variant(ZKVideoEngine::Core::Vec2(f[0], f[1]));
    } else if ((type & ZKVideoEngine::Core::VariantVec3) && n >= 3) {
        out = Variant(ZKVideoEngine::Core::Vec3(f[0], f[1], f[2]));
    } else if ((type & ZKVideoEngine::Core::VariantVec4) && n >= 4) {
        out = Variant(ZKVideoEngine::Core::Vec4(f[0], f[1], f[2], f[3]));
    } else if ((type & ZKVideoEngine::Core::VariantColor) && n >= 4) {
        out = Variant(ZKVideoEngine::Core::Color(f[0], f[1], f[2], f[3]));
    } else if ((type & ZKVideoEngine::Core::VariantAffine) && n >= 6) {
        out = Variant(ZKVideoEngine::Core::Affine(f[0], f[1], f[2], f[3], f[4], f[5]));
    } else {
        // out is untouched here, so the caller can tell a failed reading from a value by the
        // result alone.
        return false;
    }
    return true;
}

void writeFloats(ZKJsonWriter& w, std::initializer_list<float> values) {
    w.StartArray();
    for (float v : values) w.Double(v);
    w.EndArray();
}

} // namespace

ZKVEVariant::ZKVEVariant() : mValue(new Variant()) {}
ZKVEVariant::ZKVEVariant(bool value) : mValue(new Variant(value)) {}
ZKVEVariant::ZKVEVariant(float value) : mValue(new Variant(value)) {}
ZKVEVariant::ZKVEVariant(double value) : mValue(new Variant(value)) {}
ZKVEVariant::ZKVEVariant(int value) : mValue(new Variant(value)) {}
ZKVEVariant::ZKVEVariant(unsigned int value) : mValue(new Variant(value)) {}
// long needs its own overload: with only the int, float and double ones, passing a long would be
// an ambiguous call.
ZKVEVariant::ZKVEVariant(long value) : mValue(new Variant(value)) {}
ZKVEVariant::ZKVEVariant(unsigned long value) : mValue(new Variant(value)) {}
// Without this overload a string literal would choose the bool constructor, because the language
// prefers the built-in pointer to bool conversion over building a std::string.
ZKVEVariant::ZKVEVariant(const char* value) : mValue(new Variant(value)) {}
ZKVEVariant::ZKVEVariant(const std::string& value) : mValue(new Variant(value)) {}
ZKVEVariant::ZKVEVariant(const ZKVEVec2& value) : mValue(new Variant(ZKUtilTools::ConvertZKVec2ToVeVec2(value))) {}
ZKVEVariant::ZKVEVariant(const ZKVEVec3& value) : mValue(new Variant(ZKUtilTools::ConvertZKVec3ToVeVec3(value))) {}
ZKVEVariant::ZKVEVariant(const ZKVEVec4& value) : mValue(new Variant(ZKUtilTools::ConvertZKVec4ToVeVec4(value))) {}
ZKVEVariant::ZKVEVariant(const ZKVEColor& value)
    : mValue(new Variant(ZKUtilTools::ConvertZKColorToVeColor(value))) {}
ZKVEVariant::ZKVEVariant(const ZKVEAffine& value)
    : mValue(new Variant(ZKUtilTools::ConvertZKAffineToVeAffine(value))) {}
ZKVEVariant::ZKVEVariant(const Variant& value) : mValue(new Variant(value)) {}
ZKVEVariant::ZKVEVariant(const ZKVEVariant& other) : mValue(new Variant(*other.mValue)) {}

// Assigns into the existing allocation, so mValue keeps its address and nothing has to be freed.
ZKVEVariant& ZKVEVariant::operator=(const ZKVEVariant& other) {
    *mValue = *other.mValue;
    return *this;
}

ZKVEVariant::~ZKVEVariant() { delete mValue; }

bool ZKVEVariant::operator==(const ZKVEVariant& other) const { return *mValue == *other.mValue; }

int32_t ZKVEVariant::type() const { return mValue->type(); }
bool ZKVEVariant::isNull() const { return mValue->isNull(); }
bool ZKVEVariant::isBool() const { return mValue->isBool(); }
bool ZKVEVariant::isFloat() const { return mValue->isFloat(); }
bool ZKVEVariant::isDouble() const { return mValue->isDouble(); }
bool ZKVEVariant::isInt() const { return mValue->isInt(); }
bool ZKVEVariant::isUInt() const { return mValue->isUInt(); }
bool ZKVEVariant::isInt64() const { return mValue->isInt64(); }
bool ZKVEVariant::isUInt64() const { return mValue->isUInt64(); }
bool ZKVEVariant::isString() const { return mValue->isString(); }
bool ZKVEVariant::isVec2() const { return mValue->isVec2(); }
bool ZKVEVariant::isVec3() const { return mValue->isVec3(); }
bool ZKVEVariant::isVec4() const { return mValue->isVec4(); }
bool ZKVEVariant::isColor() const { return mValue->isColor(); }
bool ZKVEVariant::isAffine() const { return mValue->isAffine(); }
bool ZKVEVariant::isNumber() const { return mValue->isNumber(); }
bool ZKVEVariant::isInteger() const { return mValue->isInteger(); }

bool ZKVEVariant::getBool() const { return mValue->getBool(); }
float ZKVEVariant::getFloat() const { return mValue->getFloat(); }
double ZKVEVariant::getDouble() const { return mValue->getDouble(); }
int32_t ZKVEVariant::getInt() const { return mValue->getInt(); }
uint32_t ZKVEVariant::getUInt() const { return mValue->getUInt(); }
int64_t ZKVEVariant::getInt64() const { return mValue->getInt64(); }
uint64_t ZKVEVariant::getUInt64() const { return mValue->getUInt64(); }
std::string ZKVEVariant::getString() const { return mValue->getString(); }
ZKVEVec2 ZKVEVariant::getVec2() const { return ZKUtilTools::ConvertVeVec2ToZKVec2(mValue->getVec2()); }
ZKVEVec3 ZKVEVariant::getVec3() const { return ZKUtilTools::ConvertVeVec3ToZKVec3(mValue->getVec3()); }
ZKVEVec4 ZKVEVariant::getVec4() const { return ZKUtilTools::ConvertVeVec4ToZKVec4(mValue->getVec4()); }
ZKVEColor ZKVEVariant::getColor() const { return ZKUtilTools::ConvertVeColorToZKColor(mValue->getColor()); }
ZKVEAffine ZKVEVariant::getAffine() const { return ZKUtilTools::ConvertVeAffineToZKAffine(mValue->getAffine()); }

std::string ZKVEVariant::toJsonString() const {
    rapidjson::StringBuffer buffer;
    ZKJsonWriter w(buffer);
    const Variant& v = *mValue;
    w.StartObject();
    w.Key("type");
    w.Int(v.type());
    w.Key("value");
    switch (v.type()) {
    case ZKVideoEngine::Core::VariantBool: w.Bool(v.getBool()); break;
    case ZKVideoEngine::Core::VariantString: {
        const std::string s = v.getString();
        // The explicit length keeps a string with a zero byte inside it whole; the pointer alone
        // would end at that byte.
        w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
        break;
    }
    // The ranges of these three kinds fit in a signed 64-bit integer, 4294967295 as the largest
    // 32-bit unsigned value included, so one call serves them all.
    case ZKVideoEngine::Core::VariantInt:
    case ZKVideoEngine::Core::VariantUInt:
    case ZKVideoEngine::Core::VariantInt64:
        w.Int64(v.getInt64());
        break;
    // Kept apart from the other integers because its upper half does not fit: 2^64 − 1 is written
    // as −1.
    case ZKVideoEngine::Core::VariantUInt64:
        // Above 2^63 − 1 this is the two's-complement negative, as readers expect.
        w.Int64(static_cast<int64_t>(v.getUInt64()));
        break;
    case ZKVideoEngine::Core::VariantFloat:
    case ZKVideoEngine::Core::VariantDouble:
        // Widening a float to double loses nothing, so both kinds can share this call.
        w.Double(v.getDouble());
        break;
    case ZKVideoEngine::Core::VariantVec2: {
        const auto p = v.getVec2();
        writeFloats(w, {p.x, p.y});
        break;
    }
    case ZKVideoEngine::Core::VariantVec3: {
        const auto p = v.getVec3();
        writeFloats(w, {p.x, p.y, p.z});
        break;
    }
    case ZKVideoEngine::Core::VariantVec4: {
        const auto p = v.getVec4();
        writeFloats(w, {p.x, p.y, p.z, p.w});
        break;
    }
    case ZKVideoEngine::Core::VariantColor: {
        const auto c = v.getColor();
        writeFloats(w, {c.r(), c.g(), c.b(), c.a()});
        break;
    }
    case ZKVideoEngine::Core::VariantAffine: {
        const auto a = v.getAffine();
        // Column by column, the order in which variantFromArray hands the six numbers to the
        // engine. A move by (5, 7) is written as 1, 0, 0, 1, 5, 7.
        writeFloats(w, {a.m00, a.m10, a.m01, a.m11, a.m02, a.m12});
        break;
    }
    default:
        // Null, and the quaternion kind that has no public form.
        w.Null();
        break;
    }
    w.EndObject();
    // The text belongs to the local buffer, so it is copied into the returned string before the
    // buffer goes.
    return buffer.GetString();
}

void ZKVEVariant::setFromJsonString(const std::string& text) {
    rapidjson::Document doc;
    // This return and the two below leave the current value as it was: the text does not parse or
    // is no object, the type cannot be read, or there is no value member.
    if (!Json::parse(text, doc) || !doc.IsObject()) return;
    int32_t type = 0;
    if (!Json::readInt(doc, "type", type)) return;
    const rapidjson::Value* value = Json::member(doc, "value");
    if (value == nullptr) return;

    bool b = false;
    int64_t i = 0;
    double d = 0;
    float f = 0;
    std::string s;
    // The order matters because the masks overlap. Type 8 is in both kIntegerBits and kNumberBits:
    // 5 is taken by the integer test and stored as a long, while 5.5 goes on to the number test
    // and is stored as a float. The kind read back can therefore differ from the one written: an
    // int returns as a long, a double as a float. A value that does not read as a bool can still
    // be taken as a number, since kNumberBits includes the bool bit.
    if ((type & ZKVideoEngine::Core::VariantBool) && Json::takeBool(*value, b)) {
        *mValue = Variant(b);
    } else if ((type & kIntegerBits) && Json::isInteger(*value) && Json::takeInt64(*value, i)) {
        *mValue = Variant(static_cast<long>(i));
    } else if ((type & kNumberBits) && Json::takeDouble(*value, d)) {
        // A number beyond the float range is not a value this record can hold.
        if (Json::takeFloat(*value, f)) *mValue = Variant(f);
    } else if ((type & ZKVideoEngine::Core::VariantString) && Json::takeString(*value, s)) {
        *mValue = Variant(s);
    } else {
        // Reached when no scalar reading applied. The array is read into a separate variant, so a
        // count too small for the requested kind does not disturb the current value.
        Variant parsed;
        if (variantFromArray(type, *value, parsed)) *mValue = parsed;
    }
}

} // namespace ZKEdit
