#pragma once
// Public tagged value over the engine Variant, with the engine's type codes.
// Its JSON text form {"type": code, "value": value} is how saved projects keep
// keyframe values, generic effect attributes and resource fields.

#include "edit/ZKVETypes.h"

#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Core {
class Variant;
}
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKVEVariant {
public:
    ZKVEVariant();
    ZKVEVariant(bool value);
    ZKVEVariant(float value);
    ZKVEVariant(double value);
    ZKVEVariant(int value);
    ZKVEVariant(unsigned int value);
    ZKVEVariant(long value);
    ZKVEVariant(unsigned long value);
    ZKVEVariant(const char* value);
    ZKVEVariant(const std::string& value);
    ZKVEVariant(const ZKVEVec2& value);
    ZKVEVariant(const ZKVEVec3& value);
    ZKVEVariant(const ZKVEVec4& value);
    ZKVEVariant(const ZKVEColor& value);
    ZKVEVariant(const ZKVEAffine& value);
    // The edit model's own road from engine values.
    explicit ZKVEVariant(const ZKVideoEngine::Core::Variant& value);
    ZKVEVariant(const ZKVEVariant& other);
    ZKVEVariant& operator=(const ZKVEVariant& other);
    ~ZKVEVariant();

    bool operator==(const ZKVEVariant& other) const;
    bool operator!=(const ZKVEVariant& other) const { return !(*this == other); }

    // The engine type code.
    int32_t type() const;
    bool isNull() const;
    bool isBool() const;
    bool isFloat() const;
    bool isDouble() const;
    bool isInt() const;
    bool isUInt() const;
    bool isInt64() const;
    bool isUInt64() const;
    bool isString() const;
    bool isVec2() const;
    bool isVec3() const;
    bool isVec4() const;
    bool isColor() const;
    bool isAffine() const;
    bool isNumber() const;
    bool isInteger() const;

    bool getBool() const;
    float getFloat() const;
    double getDouble() const;
    int32_t getInt() const;
    uint32_t getUInt() const;
    int64_t getInt64() const;
    uint64_t getUInt64() const;
    std::string getString() const;
    ZKVEVec2 getVec2() const;
    ZKVEVec3 getVec3() const;
    ZKVEVec4 getVec4() const;
    ZKVEColor getColor() const;
    ZKVEAffine getAffine() const;

    const ZKVideoEngine::Core::Variant& engineValue() const { return *mValue; }

    std::string toJsonString() const;
    // A text that is not a variant record leaves the value as it was.
    void setFromJsonString(const std::string& text);

private:
    ZKVideoEngine::Core::Variant* mValue;
};

} // namespace ZKEdit
