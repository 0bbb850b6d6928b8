#pragma once

#include <string>

namespace ZKVideoEngine {
namespace Core {

// Straight RGBA, four floats in 0..1, opaque white by default. A colour with
// any negative channel is the nil colour: "no colour set".
class Color {
public:
    Color() : mR(1), mG(1), mB(1), mA(1) {}
    Color(float r, float g, float b, float a) : mR(r), mG(g), mB(b), mA(a) {}
    // 0xAARRGGBB.
    explicit Color(unsigned int packed);
    // "#RGB", "#ARGB", "#RRGGBB" or "#AARRGGBB"; anything else gives opaque white.
    explicit Color(const std::string& text);
    Color(const Color& other) = default;
    Color& operator=(const Color& other) = default;

    Color& set(float r, float g, float b, float a) {
        mR = r; mG = g; mB = b; mA = a;
        return *this;
    }

    float r() const { return mR; }
    float g() const { return mG; }
    float b() const { return mB; }
    float a() const { return mA; }

    bool isNil() const { return mR < 0 || mG < 0 || mB < 0 || mA < 0; }
    void setNil() { mR = mG = mB = mA = -1; }

    // Any two nil colours are equal; otherwise every channel within 1e-6.
    bool operator==(const Color& c) const;
    bool operator!=(const Color& c) const { return !(*this == c); }
    bool equal(const Color& c) const { return *this == c; }

    Color operator+(const Color& c) const { return Color(mR + c.mR, mG + c.mG, mB + c.mB, mA + c.mA); }
    Color operator-(const Color& c) const { return Color(mR - c.mR, mG - c.mG, mB - c.mB, mA - c.mA); }
    Color operator*(const Color& c) const { return Color(mR * c.mR, mG * c.mG, mB * c.mB, mA * c.mA); }
    // Alpha is scaled too.
    Color operator*(const float& f) const { return Color(mR * f, mG * f, mB * f, mA * f); }

    // t is clamped to [0, 1].
    static Color lerp(const Color& a, const Color& b, float t);

    // "#AARRGGBB" with alpha, "#RRGGBB" without; upper-case digits.
    std::string toHexString(bool withAlpha) const;

private:
    float mR;
    float mG;
    float mB;
    float mA;
};

} // namespace Core
} // namespace ZKVideoEngine
