/*
 * Turns packed integers and '#' text into float channels, compares and blends colours, and prints
 * them back as hex. Both constructors cut channels out of one integer with nibble() or byteAt(),
 * which scale to 0..1. toHexString() goes the other way through toByte().
 */
#include "core/Color.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ZKVideoEngine {
namespace Core {

namespace {

const float kEpsilon = 1e-6f;

float nibble(unsigned long long v, int shift) {
    // Dividing by 15 makes a short digit equal its doubled form: F gives 1, as FF does, and 8
    // gives 8/15, as 88 does.
    return static_cast<float>((v >> shift) & 0xF) / 15;
}

float byteAt(unsigned long long v, int shift) {
    return static_cast<float>((v >> shift) & 0xFF) / 255;
}

// Truncates toward zero; out-of-range channels are pinned to a byte so the
// text keeps its fixed width.
int toByte(float channel) {
    float f = channel * 255;
    // The negated test also catches NaN, whose conversion to int would be undefined.
    if (!(f > 0)) return 0;
    if (f >= 255) return 255;
    return static_cast<int>(f);
}

} // namespace

Color::Color(unsigned int packed)
    : mR(byteAt(packed, 16)), mG(byteAt(packed, 8)), mB(byteAt(packed, 0)), mA(byteAt(packed, 24)) {}

Color::Color(const std::string& text) : Color() {
    if (text.empty() || text[0] != '#') return;

    const char* digits = text.c_str() + 1;
    char* end = nullptr;
    // strtoull() sets errno only on failure, so an old ERANGE would reject good text.
    errno = 0;
    unsigned long long v = std::strtoull(digits, &end, 16);
    if (end == digits || errno == ERANGE) return;

    // The length after '#' picks the layout. Without alpha digits, mA stays 1 from the delegated
    // constructor.
    switch (text.size() - 1) {
    case 3:
        mR = nibble(v, 8); mG = nibble(v, 4); mB = nibble(v, 0);
        break;
    case 4:
        mA = nibble(v, 12); mR = nibble(v, 8); mG = nibble(v, 4); mB = nibble(v, 0);
        break;
    case 6:
        mR = byteAt(v, 16); mG = byteAt(v, 8); mB = byteAt(v, 0);
        break;
    case 8:
        mA = byteAt(v, 24); mR = byteAt(v, 16); mG = byteAt(v, 8); mB = byteAt(v, 0);
        break;
    default:
        break;
    }
}

bool Color::operator==(const Color& c) const {
    if (isNil() && c.isNil()) return true;
    return std::fabs(mR - c.mR) <= kEpsilon && std::fabs(mG - c.mG) <= kEpsilon &&
           std::fabs(mB - c.mB) <= kEpsilon && std::fabs(mA - c.mA) <= kEpsilon;
}

Color Color::lerp(const Color& a, const Color& b, float t) {
    if (t < 0) t = 0;
    else if (t > 1) t = 1;
    return a * (1 - t) + b * t;
}

std::string Color::toHexString(bool withAlpha) const {
    char buf[16];
    // At most nine characters and the NUL, since toByte() never exceeds two digits.
    if (withAlpha) {
        std::snprintf(buf, sizeof(buf), "#%02X%02X%02X%02X", toByte(mA), toByte(mR), toByte(mG), toByte(mB));
    } else {
        std::snprintf(buf, sizeof(buf), "#%02X%02X%02X", toByte(mR), toByte(mG), toByte(mB));
    }
    return buf;
}

} // namespace Core
} // namespace ZKVideoEngine
