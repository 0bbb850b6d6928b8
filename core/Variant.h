#pragma once
// The engine's tagged value: a boolean, one of four integer and two floating
// kinds, a text, or one of the geometric value types. The type codes are
// written into saved projects by the edit model and must keep their values.

#include "core/Affine.h"
#include "core/Color.h"
#include "core/Quaternion.h"
#include "core/Vec2.h"
#include "core/Vec3.h"
#include "core/Vec4.h"

#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Core {

enum VariantType : int32_t {
    VariantNull = 0,
    VariantBool = 1,
    VariantFloat = 2,
    VariantDouble = 4,
    VariantInt = 8,
    VariantUInt = 16,
    VariantInt64 = 32,
    VariantUInt64 = 64,
    VariantString = 128,
    VariantVec2 = 256,
    VariantVec3 = 512,
    VariantVec4 = 1024,
    VariantQuaternion = 2048,
    VariantColor = 4096,
    VariantAffine = 8192,
};

class Variant {
public:
    Variant();
    Variant(bool value);
    Variant(int value);
    Variant(unsigned int value);
    Variant(long value);
    Variant(unsigned long value);
    Variant(float value);
    Variant(double value);
    // A null pointer is taken as the empty text.
    Variant(const char* value);
    Variant(const std::string& value);
    Variant(const Vec2& value);
    Variant(const Vec3& value);
    Variant(const Vec4& value);
    Variant(const Quaternion& value);
    Variant(const Color& value);
    Variant(const Affine& value);

    Variant(const Variant& other);
    Variant& operator=(const Variant& other);

    // The stored type code (VariantType).
    int32_t type() const { return mType; }

    bool isNull() const { return mType == VariantNull; }
    bool isBool() const { return mType == VariantBool; }
    bool isInt() const { return mType == VariantInt; }
    bool isUInt() const { return mType == VariantUInt; }
    bool isInt64() const { return mType == VariantInt64; }
    bool isUInt64() const { return mType == VariantUInt64; }
    bool isFloat() const { return mType == VariantFloat; }
    bool isDouble() const { return mType == VariantDouble; }
    bool isString() const { return mType == VariantString; }
    bool isVec2() const { return mType == VariantVec2; }
    bool isVec3() const { return mType == VariantVec3; }
    bool isVec4() const { return mType == VariantVec4; }
    bool isQuaternion() const { return mType == VariantQuaternion; }
    bool isColor() const { return mType == VariantColor; }
    bool isAffine() const { return mType == VariantAffine; }
    // Bool counts as a number but not as an integer.
    bool isNumber() const { return (mType & 0x7f) != 0; }
    bool isInteger() const { return (mType & 0x78) != 0; }

    // The numeric getters never fail: they convert from whichever numeric kind
    // is stored (floating values truncated toward zero, saturating at the
    // limits of the result); any other kind yields its leading payload bytes
    // read as the result type, so null and text give 0.
    bool getBool() const;
    int32_t getInt() const;
    uint32_t getUInt() const;
    int64_t getInt64() const;
    uint64_t getUInt64() const;
    float getFloat() const;
    double getDouble() const;
    // Numbers are never formatted: every kind but text gives the empty text.
    std::string getString() const;
    // The payload read as the type asked for, whatever the stored kind.
    Vec2 getVec2() const;
    Vec3 getVec3() const;
    Vec4 getVec4() const;
    Quaternion getQuaternion() const;
    Color getColor() const;
    Affine getAffine() const;

    // False for different kinds and for two nulls; floats within 1e-6,
    // doubles within 1e-15, geometric kinds by their own equality.
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }

private:
    // Room for the largest kind (an Affine, six floats), aligned for 64-bit values.
    static const int kPayloadSize = 6 * sizeof(float);

    template <typename T>
    void store(const T& value, int32_t type);
    template <typename T>
    T load() const;

    alignas(8) unsigned char mPayload[kPayloadSize];
    std::string mText;
    int32_t mType;
};

} // namespace Core
} // namespace ZKVideoEngine
