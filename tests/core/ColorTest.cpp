#include "core/Color.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZKVideoEngine::Core;

namespace {

const float kTol = 1e-6f;

void expectChannels(const Color& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r(), r, kTol);
    EXPECT_NEAR(c.g(), g, kTol);
    EXPECT_NEAR(c.b(), b, kTol);
    EXPECT_NEAR(c.a(), a, kTol);
}

} // namespace

TEST(Color, DefaultIsOpaqueWhiteAndChannelsAreNotClamped) {
    expectChannels(Color(), 1, 1, 1, 1);
    expectChannels(Color(2, -0.5f, 0.25f, 3), 2, -0.5f, 0.25f, 3);
}

TEST(Color, ReadsTextForms) {
    struct Case { const char* text; float r, g, b, a; };
    const Case kCases[] = {
        {"#F00", 1, 0, 0, 1},
        {"#8F00", 1, 0, 0, 8.f / 15},
        {"#80FF0000", 1, 0, 0, 128.f / 255},
        {"#ff8000", 1, 128.f / 255, 0, 1},
        {"#12G", 0, 1.f / 15, 2.f / 15, 1},       // digits stop at G, layout from the length
        {"#0x12", 0, 1.f / 15, 2.f / 15, 0},       // optional prefix, four characters: ARGB
        {"# F00", 1, 0, 0, 0},                     // leading blank counts toward the length
        {"#-0F0", 1, 1.f / 15, 0, 1},              // minus negates modulo 2^64
        // Rejected forms all stay opaque white.
        {"#12345", 1, 1, 1, 1},
        {"FF0000", 1, 1, 1, 1},
        {" #FF0000", 1, 1, 1, 1},
        {"", 1, 1, 1, 1},
        {"#", 1, 1, 1, 1},
        {"#GGG", 1, 1, 1, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        expectChannels(Color(std::string(c.text)), c.r, c.g, c.b, c.a);
    }
}

TEST(Color, ReadsPackedArgb) {
    expectChannels(Color(0x80FF8000u), 1, 128.f / 255, 0, 128.f / 255);
    expectChannels(Color(0u), 0, 0, 0, 0);
}

TEST(Color, WritesTextWithTruncatedBytes) {
    Color c(1, 0.5f, 0, 1);
    EXPECT_EQ(c.toHexString(true), "#FFFF7F00");
    EXPECT_EQ(c.toHexString(false), "#FF7F00");
    Color nil;
    nil.setNil();
    EXPECT_EQ(nil.toHexString(false), "#000000");
    // Channels above 1 are pinned so the text keeps its width.
    EXPECT_EQ(Color(2, 0, 0, 1.5f).toHexString(true), "#FFFF0000");
    EXPECT_EQ(Color(std::string("#80ff8000")).toHexString(true), "#80FF8000");
}

TEST(Color, NilColoursCompareEqualAndOthersWithinTolerance) {
    Color a;
    a.setNil();
    EXPECT_TRUE(a.isNil());
    Color b(0.5f, -0.1f, 0.5f, 1);
    EXPECT_TRUE(b.isNil());
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.equal(b));
    EXPECT_FALSE(a == Color());
    // The bound is inclusive. Near 1 the float nearest to 1 - 1e-6 lies 1.013e-6
    // away, so the bound is shown where 1e-6 is exact enough.
    EXPECT_TRUE(Color(0, 0, 0, 0) == Color(0, 0, 0, 1e-6f));
    EXPECT_TRUE(Color(1, 1, 1, 1) == Color(1, 1, 1, 1 - 9.5e-7f));
    EXPECT_FALSE(Color(0, 0, 0, 0) == Color(0, 0, 0, 2e-6f));
    EXPECT_TRUE(Color(1, 1, 1, 1) != Color(1, 1, 1, 0.999f));
    EXPECT_FALSE(Color(0, 0, 0, 0).isNil());
}

TEST(Color, ArithmeticAndClampedLerp) {
    Color black(0, 0, 0, 1), white(1, 1, 1, 1);
    expectChannels(Color::lerp(black, white, 2), 1, 1, 1, 1);
    expectChannels(Color::lerp(black, white, -1), 0, 0, 0, 1);
    expectChannels(Color::lerp(Color(0, 0, 0, 0), white, 0.25f), 0.25f, 0.25f, 0.25f, 0.25f);
    expectChannels(Color(0.2f, 0.4f, 0.6f, 0.8f) * 0.5f, 0.1f, 0.2f, 0.3f, 0.4f);
    expectChannels(Color(0.2f, 0.4f, 0.6f, 0.8f) * Color(0.5f, 0.5f, 1, 0), 0.1f, 0.2f, 0.6f, 0);
    expectChannels(Color(0.2f, 0.4f, 0.6f, 0.8f) + Color(0.1f, 0.1f, 0.1f, 0.1f), 0.3f, 0.5f, 0.7f, 0.9f);
    expectChannels(Color(0.2f, 0.4f, 0.6f, 0.8f) - Color(0.1f, 0.1f, 0.1f, 0.1f), 0.1f, 0.3f, 0.5f, 0.7f);
}
