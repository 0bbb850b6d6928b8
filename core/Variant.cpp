/*
 * Holds one value of a kind named by mType: text lives in mText, everything else as raw bytes in
 * mPayload. Constructors start from the zeroed null state and then store their bytes and kind.
 * Numeric getters switch on the kind to learn which type to load before converting, while
 * geometric getters load their own type whatever the kind is. Equality requires equal kinds first
 * and never converts.
 */
#include "core/Variant.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace ZKVideoEngine {
namespace Core {

namespace {

// The payload holds values by their bytes, so every geometric kind must stay a
// plain trivially copyable value that fits.
template <typename T>
constexpr bool fitsPayload() {
    return std::is_trivially_copyable<T>::value && sizeof(T) <= 6 * sizeof(float);
}
// A kind that outgrows the limit or gains its own copy logic stops the build here. The limit is
// written out by hand in fitsPayload(), so it has to change together with the payload's size.
static_assert(fitsPayload<Vec2>() && fitsPayload<Vec3>() && fitsPayload<Vec4>(), "vector kinds must fit the payload");
static_assert(fitsPayload<Quaternion>() && fitsPayload<Color>() && fitsPayload<Affine>(),
              "rotation, colour and affine kinds must fit the payload");

const float kFloatTolerance = 1e-6f;
const double kDoubleTolerance = 1e-15;

// Floating to integer casts are undefined outside the target's range and for
// NaN; these truncate toward zero and saturate at the limits of the result
// type instead (so a negative value gives 0 to an unsigned result), NaN giving 0.
template <typename Int>
Int floatingToInteger(double v) {
    // Needs its own test: NaN compares false with both limits below and would fall through to the
    // cast.
    if (std::isnan(v)) {
        return 0;
    }
    // The 64-bit upper limits round up to a power of two as doubles, itself out
    // of range, hence ">=" (exact for the 32-bit ones either way).
    const double lowest = static_cast<double>(std::numeric_limits<Int>::lowest());
    const double highest = static_cast<double>(std::numeric_limits<Int>::max());
    // For example, 3e9 to int32_t gives 2147483647, and -1.5 gives -1 as int32_t but 0 as
    // uint32_t.
    if (v <= lowest) {
        return std::numeric_limits<Int>::lowest();
    }
    if (v >= highest) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(v);
}

} // namespace

template <typename T>
void Variant::store(const T& value, int32_t type) {
    // Writes only the bytes of T and leaves the rest alone, so the constructors count on Variant()
    // having zeroed the payload before.
    std::memcpy(mPayload, &value, sizeof(T));
    mType = type;
}

template <typename T>
T Variant::load() const {
    T value;
    // Copying bytes avoids the aliasing and alignment trouble of a pointer cast. No kind is
    // checked; the caller picks T.
    std::memcpy(&value, mPayload, sizeof(T));
    return value;
}

Variant::Variant() : mType(VariantNull) {
    // The zeros matter to readers: a null or string value reads as 0 from the numeric getters, and
    // a narrow kind read as a wider one gets zeros for the remainder.
    std::memset(mPayload, 0, sizeof(mPayload));
}

Variant::Variant(bool value) : Variant() {
    // Kept as one unsigned char, the type that each VariantBool case below has to load.
    store<unsigned char>(value ? 1 : 0, VariantBool);
}

Variant::Variant(int value) : Variant() {
    store<int32_t>(value, VariantInt);
}

Variant::Variant(unsigned int value) : Variant() {
    store<uint32_t>(value, VariantUInt);
}

Variant::Variant(long value) : Variant() {
    // long has 32 bits on some platforms and 64 on others; widening it gives the Int64 kind the
    // same payload everywhere. The unsigned long constructor does likewise.
    store<int64_t>(value, VariantInt64);
}

Variant::Variant(unsigned long value) : Variant() {
    store<uint64_t>(value, VariantUInt64);
}

Variant::Variant(float value) : Variant() {
    store(value, VariantFloat);
}

Variant::Variant(double value) : Variant() {
    store(value, VariantDouble);
}

Variant::Variant(const char* value) : Variant() {
    // Building a std::string from a null pointer would crash.
    if (value != nullptr) {
        mText = value;
    }
    // A null pointer still gives the string kind with empty text, not VariantNull, so it compares
    // equal to another empty string.
    mType = VariantString;
}

Variant::Variant(const std::string& value) : Variant() {
    mText = value;
    mType = VariantString;
}

Variant::Variant(const Vec2& value) : Variant() {
    store(value, VariantVec2);
}

Variant::Variant(const Vec3& value) : Variant() {
    store(value, VariantVec3);
}

Variant::Variant(const Vec4& value) : Variant() {
    store(value, VariantVec4);
}

Variant::Variant(const Quaternion& value) : Variant() {
    store(value, VariantQuaternion);
}

Variant::Variant(const Color& value) : Variant() {
    store(value, VariantColor);
}

Variant::Variant(const Affine& value) : Variant() {
    store(value, VariantAffine);
}

Variant::Variant(const Variant& other) : mText(other.mText), mType(other.mType) {
    std::memcpy(mPayload, other.mPayload, sizeof(mPayload));
}

Variant& Variant::operator=(const Variant& other) {
    // Needed for the memcpy below, which is undefined when source and target overlap.
    if (this == &other) {
        return *this;
    }
    mType = other.mType;
    mText = other.mText;
    // The whole payload, not just the bytes of the new kind: otherwise a null or
    // a narrower value assigned over a wider one reads back the old bytes.
    std::memcpy(mPayload, other.mPayload, sizeof(mPayload));
    return *this;
}

bool Variant::getBool() const {
    // Follows getInt()'s truncation: a float of 0.5 becomes 0 and reads as false, -3 reads as
    // true.
    return getInt() != 0;
}

// Floating kinds truncate and saturate, while wider integers keep their low 32 bits: an Int64 of
// 4294967301 gives 5.
int32_t Variant::getInt() const {
    switch (mType) {
    case VariantBool: return load<unsigned char>();
    case VariantFloat: return floatingToInteger<int32_t>(load<float>());
    case VariantDouble: return floatingToInteger<int32_t>(load<double>());
    case VariantInt: return load<int32_t>();
    case VariantUInt: return static_cast<int32_t>(load<uint32_t>());
    case VariantInt64: return static_cast<int32_t>(load<int64_t>());
    case VariantUInt64: return static_cast<int32_t>(load<uint64_t>());
    // Null and string values end here and give 0. A geometric kind gives the bit pattern of its
    // first bytes, not a converted number.
    default: return load<int32_t>();
    }
}

// Negative input depends on the kind: an int of -1 wraps to 4294967295, a float of -1 saturates to
// 0.
uint32_t Variant::getUInt() const {
    switch (mType) {
    case VariantBool: return load<unsigned char>();
    case VariantFloat: return floatingToInteger<uint32_t>(load<float>());
    case VariantDouble: return floatingToInteger<uint32_t>(load<double>());
    case VariantInt: return static_cast<uint32_t>(load<int32_t>());
    case VariantUInt: return load<uint32_t>();
    case VariantInt64: return static_cast<uint32_t>(load<int64_t>());
    case VariantUInt64: return static_cast<uint32_t>(load<uint64_t>());
    default: return load<uint32_t>();
    }
}

int64_t Variant::getInt64() const {
    switch (mType) {
    case VariantBool: return load<unsigned char>();
    case VariantFloat: return floatingToInteger<int64_t>(load<float>());
    case VariantDouble: return floatingToInteger<int64_t>(load<double>());
    case VariantInt: return load<int32_t>();
    // Widened as unsigned, so 4294967295 stays positive instead of turning into -1.
    case VariantUInt: return load<uint32_t>();
    case VariantInt64: return load<int64_t>();
    case VariantUInt64: return static_cast<int64_t>(load<uint64_t>());
    default: return load<int64_t>();
    }
}

uint64_t Variant::getUInt64() const {
    switch (mType) {
    case VariantBool: return load<unsigned char>();
    case VariantFloat: return floatingToInteger<uint64_t>(load<float>());
    case VariantDouble: return floatingToInteger<uint64_t>(load<double>());
    // Sign-extended first, so an int of -1 gives the same 18446744073709551615 as an Int64 of -1.
    case VariantInt: return static_cast<uint64_t>(static_cast<int64_t>(load<int32_t>()));
    case VariantUInt: return load<uint32_t>();
    case VariantInt64: return static_cast<uint64_t>(load<int64_t>());
    case VariantUInt64: return load<uint64_t>();
    default: return load<uint64_t>();
    }
}

float Variant::getFloat() const {
    switch (mType) {
    case VariantBool: return load<unsigned char>() ? 1.0f : 0.0f;
    case VariantFloat: return load<float>();
    case VariantDouble: return static_cast<float>(load<double>());
    // A float has 24 significant bits, so larger integers may be rounded: 16777217 becomes
    // 16777216.
    case VariantInt: return static_cast<float>(load<int32_t>());
    case VariantUInt: return static_cast<float>(load<uint32_t>());
    case VariantInt64: return static_cast<float>(load<int64_t>());
    case VariantUInt64: return static_cast<float>(load<uint64_t>());
    default: return load<float>();
    }
}

double Variant::getDouble() const {
    switch (mType) {
    case VariantBool: return load<unsigned char>() ? 1.0 : 0.0;
    // Widening is exact and keeps the float's own rounding: 0.1f reads as about 0.1000000015, not
    // 0.1.
    case VariantFloat: return load<float>();
    case VariantDouble: return load<double>();
    case VariantInt: return load<int32_t>();
    case VariantUInt: return load<uint32_t>();
    case VariantInt64: return static_cast<double>(load<int64_t>());
    case VariantUInt64: return static_cast<double>(load<uint64_t>());
    default: return load<double>();
    }
}

std::string Variant::getString() const {
    // No number is formatted: a Variant built from 5 returns empty text.
    return mText;
}

Vec2 Variant::getVec2() const {
    return load<Vec2>();
}

Vec3 Variant::getVec3() const {
    return load<Vec3>();
}

Vec4 Variant::getVec4() const {
    return load<Vec4>();
}

Quaternion Variant::getQuaternion() const {
    return load<Quaternion>();
}

Color Variant::getColor() const {
    return load<Color>();
}

Affine Variant::getAffine() const {
    return load<Affine>();
}

bool Variant::operator==(const Variant& other) const {
    // Null equals nothing, not even itself, and an int 1 differs from an Int64 1 or a float 1.
    if (mType != other.mType || mType == VariantNull) {
        return false;
    }
    switch (mType) {
    case VariantBool: return load<unsigned char>() == other.load<unsigned char>();
    // The tolerance is absolute, so it matters for small values only: floats from 16 up lie at
    // least 1.9e-6 apart and must match exactly. For doubles that point is reached at 8.
    case VariantFloat: return std::fabs(load<float>() - other.load<float>()) <= kFloatTolerance;
    case VariantDouble: return std::fabs(load<double>() - other.load<double>()) <= kDoubleTolerance;
    case VariantInt:
    // Both sides have the same kind by now, so comparing the bits as unsigned is right for signed
    // values too.
    case VariantUInt: return load<uint32_t>() == other.load<uint32_t>();
    case VariantInt64:
    case VariantUInt64: return load<uint64_t>() == other.load<uint64_t>();
    case VariantString: return mText == other.mText;
    case VariantVec2: return getVec2() == other.getVec2();
    case VariantVec3: return getVec3() == other.getVec3();
    case VariantVec4: return getVec4() == other.getVec4();
    case VariantQuaternion: return getQuaternion() == other.getQuaternion();
    case VariantColor: return getColor() == other.getColor();
    case VariantAffine: return getAffine() == other.getAffine();
    default: return false;
    }
}

} // namespace Core
} // namespace ZKVideoEngine
