// The halftone, brick and engraving effects against CPU references of
// their formulas, their documented edge cases (no dots on white, one brick
// column, no lines at threshold 0) and sizes that would divide by zero.
// GL on llvmpipe; pixels compare within 3/255 (smooth dot and line edges).

#include "EffectReference.h"
#include "StylizedParams.h"

#include "effects/stylized/HalfTone.h"
#include "effects/stylized/Lego.h"
#include "effects/stylized/MoneyFilter.h"
#include "support/LogRecorder.h"

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

// Draws each pattern effect into a small offscreen scene and compares the frame with an image
// worked out pixel by pixel on the CPU. Each test fills a plain settings struct, which feeds both
// a parameter record for the effect and a reference function for the expected image. The
// references take pixel rows from the top but compute in coordinates with y upwards, so the y
// flips have to stay in step. For unusable settings the frame is drawn first, and only then is the
// struct changed to the fallback value the reference should use.
const int kTolerance = 3;
const int kSize = 32;

// Takes the sign of y, unlike std::fmod: glmod(-3, 8) is 5. Rotated coordinates go negative, and
// the pattern must repeat across zero without a mirrored cell.
float glmod(float x, float y) {
    return x - y * std::floor(x / y);
}
float mix(float a, float b, float t) {
    return a + (b - a) * t;
}

// Halftone settings in the reference's units; toneParams converts them to the record's, so a type
// of 3 is sent as 4 and a range of 0.8 as 80.
struct Tone {
    float size, rotation;
    float fg[4], bg[4];
    bool hide;
    int type;    // 0 luminance .. 3 blue
    float range; // fraction
    bool invert;
};

std::vector<std::string> toneParams(const Tone& t) {
    using namespace params;
    return {oneD(1, t.size),  oneD(2, t.rotation), twoD(3, 0, 0), colour(4, t.fg[0], t.fg[1], t.fg[2], t.fg[3]),
            colour(5, t.bg[0], t.bg[1], t.bg[2], t.bg[3]), oneD(6, t.hide), oneD(7, t.type + 1), oneD(8, t.range * 100),
            oneD(9, t.invert)};
}

Image toneReference(const Image& in, const Tone& t) {
    Image out(in.width, in.height);
    // R is the lowest weight that still makes a dot: a range of 0.8 gives 0.2, so a weight of 0.1
    // is dropped and one of 0.5 is scaled to 0.4.
    const float S = t.size, R = 1 - t.range, r = t.rotation * 0.017453292f, cs = std::cos(r), sn = std::sin(r);
    auto weight = [&](const float* c) {
        const float a = t.type == 0 ? reference::luminance(c) * c[3] : c[t.type - 1] * c[3];
        float w = t.invert ? a : 1 - a;
        // A weight of exactly 1 is dropped too. Without invert that is a black or fully
        // transparent texel, which therefore gets no dot rather than the largest one.
        if (w < R || w == 1) w = 0;
        return w * (1 - R);
    };
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            const float px = (x + 0.5f), py = in.height - (y + 0.5f);
            float alpha = 1;
            // A dot's radius can reach 0.6 of a cell, past the half cell to its border, so the
            // four neighbouring cells' dots must be tested as well as the pixel's own.
            const float offsets[5][2] = {{0, 0}, {-S, 0}, {S, 0}, {0, -S}, {0, S}};
            for (const auto& o : offsets) {
                // The pixel is turned into the grid's frame, snapped to a cell centre there, and
                // the centre is turned back, so that both the picture read and the distance use
                // unrotated pixels.
                const float mx = cs * px + sn * py, my = -sn * px + cs * py;
                const float cx = mx - glmod(mx, S) + S / 2 + o[0], cy = my - glmod(my, S) + S / 2 + o[1];
                const float ex = cx * cs - cy * sn, ey = cx * sn + cy * cs;
                float texel[4];
                in.sample(ex / in.width, ey / in.height, texel);
                const float d = weight(texel) * S * 0.6f;
                // The smallest alpha wins, which joins overlapping dots. Radii under half a pixel
                // are skipped because the smooth edge would otherwise leave a mark: at radius 0
                // and distance 0, smoothstep(-0.5, 0.5, 0) is 0.5.
                alpha = std::min(alpha, d < 0.5f ? 1.f : smoothstep(d - 0.5f, d + 0.5f, std::hypot(ex - px, ey - py)));
            }
            float* p = out.at(x, y);
            // When hidden, the colour is the dot colour throughout and only alpha carries the
            // dot's shape.
            for (int k = 0; k < 3; ++k) p[k] = mix(t.fg[k], mix(t.fg[k], t.bg[k], alpha), t.hide ? 0.f : 1.f);
            p[3] = t.hide ? 1 - alpha : 1;
        }
    }
    return out;
}

class PatternEffectsTest : public GLTest {};

TEST_F(PatternEffectsTest, HalftoneDotsFollowTheirChannel) {
    // As the layer's 8-bit texture holds it: posterising and thresholds step.
    const Image picture = testPicture(kSize, kSize).quantised();
    // Between them the cases cover luminance, red and inverted blue, both signs of rotation, a
    // hidden background and a range below 1.
    const Tone kCases[] = {
        {8, 0, {0, 0, 0, 1}, {1, 1, 0.8f, 1}, false, 0, 1, false},
        {6, 30, {0.2f, 0, 0.5f, 1}, {1, 1, 1, 1}, true, 1, 1, false},
        {10, -15, {0, 0, 0, 1}, {1, 1, 1, 1}, false, 3, 0.8f, true},
    };
    for (const Tone& t : kCases) {
        SCOPED_TRACE(std::to_string(t.size) + " at " + std::to_string(t.rotation));
        EffectScene scene(kSize, kSize);
        ASSERT_NE(scene.addEffect(scene.layer(picture), params::record("VE_Half_Tone", toneParams(t))), nullptr);
        EXPECT_TRUE(imageNear(drawChecked(scene, 0), toneReference(picture, t), kTolerance));
    }
    // White gives weight 0: no dots, the background, or nothing when hidden.
    for (bool hide : {false, true}) {
        EffectScene scene(kSize, kSize);
        Tone t{8, 0, {0, 0, 0, 1}, {0.2f, 0.4f, 0.6f, 1}, hide, 0, 1, false};
        ASSERT_NE(scene.addEffect(scene.layer(solidPicture(kSize, kSize, 1, 1, 1)), params::record("VE_Half_Tone", toneParams(t))),
                  nullptr);
        EXPECT_TRUE(pixelNear(drawChecked(scene, 0).at(5, 5), hide ? Rgba8{51, 102, 153, 0} : Rgba8{51, 102, 153, 255},
                              kTolerance));
    }
}

// Cell size 0 used to divide by zero, and a record without parameters left
// the settings unset: now logged, with one-pixel cells and the defaults.
TEST_F(PatternEffectsTest, HalftoneWithoutUsableSettings) {
    // As the layer's 8-bit texture holds it: posterising and thresholds step.
    const Image picture = testPicture(kSize, kSize).quantised();
    {
        LogRecorder log;
        EffectScene scene(kSize, kSize);
        Tone t{0, 0, {0, 0, 0, 1}, {1, 1, 1, 1}, false, 0, 1, false};
        ASSERT_NE(scene.addEffect(scene.layer(picture), params::record("VE_Half_Tone", toneParams(t))), nullptr);
        Pixels out = drawChecked(scene, 0);
        EXPECT_TRUE(log.contains("cannot be drawn"));
        // The reference would itself divide by a size of 0, so the size is replaced only after the
        // frame has been drawn with it.
        t.size = 1;
        EXPECT_TRUE(imageNear(out, toneReference(picture, t), kTolerance));
    }
    {
        // An affect type past the four choices reads luminance.
        LogRecorder log;
        EffectScene scene(kSize, kSize);
        // Type 8 goes into the record as 9, the number expected in the log. The reference must not
        // see it, since it would index past the texel's four channels; hence the reset to 0 below.
        Tone t{8, 0, {0, 0, 0, 1}, {1, 1, 1, 1}, false, 8, 1, false};
        ASSERT_NE(scene.addEffect(scene.layer(picture), params::record("VE_Half_Tone", toneParams(t))), nullptr);
        Pixels out = drawChecked(scene, 0);
        EXPECT_TRUE(log.contains("affect type 9"));
        t.type = 0;
        EXPECT_TRUE(imageNear(out, toneReference(picture, t), kTolerance));
    }
    EffectScene scene(kSize, kSize);
    auto* tone = dynamic_cast<HalfTone*>(scene.addEffect(scene.layer(picture), params::record("VE_Half_Tone", {})));
    ASSERT_NE(tone, nullptr);
    // Both colours are white here, so the expected frame is opaque white wherever the dots fall.
    const Tone defaults{10, 0, {1, 1, 1, 1}, {1, 1, 1, 1}, false, 0, 1, false};
    EXPECT_TRUE(imageNear(drawChecked(scene, 0), toneReference(picture, defaults), kTolerance));
}

// The brick shader's steps, from their formulas.
Image legoReference(const Image& in, int brick) {
    Image out(in.width, in.height);
    // The integer division fixes a whole number of bricks, which then stretch to fill the picture:
    // a size of 5 in 32 pixels gives 6 columns, each 5.33 pixels wide (ppg). The brick must not
    // exceed the picture, or the count becomes 0.
    const float gx = float(in.width / brick), gy = float(in.height / brick), ppg = in.width / gx;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            const float u = (x + 0.5f) / in.width, v = 1 - (y + 0.5f) / in.height;
            const float cx = std::floor(u * gx), cy = std::floor(v * gy);
            float base[4];
            in.sample(cx / gx, cy / gy, base);
            // Position inside the brick, from -0.5 to 0.5 with 0 at its centre; rad is the
            // distance from the centre of the stud.
            const float sx = u * gx - cx - 0.5f, sy = v * gy - cy - 0.5f, rad = std::hypot(sx, sy);
            const float light = smoothstep(-0.3f, 0.3f, sy);
            // 0.5 is neutral, because the colour is multiplied by twice the shade at the end. The
            // stud's rim, between radii 0.27 and 0.3, is then lit from above.
            float shade = 0.5f;
            if (std::fabs(rad - 0.285f) <= 0.015f)
                shade = mix(shade, light, 0.5f * std::min(std::max(ppg * (0.015f - std::fabs(rad - 0.285f)), 0.f), 1.f));
            // The shadow below the stud. The bound on sx keeps acos within its domain and also
            // turns the shadow off for tiny bricks: at ppg 1 it is -0.7, which no pixel meets.
            if (std::fabs(sx) <= 0.3f - 1 / ppg && sy <= 0) {
                // The height of the stud's lower rim at this sx, -0.3 in the middle. Below it the
                // shade starts at 0 and rises back to the neutral 0.5; above it, cover limits the
                // shadow to about a pixel around the rim.
                const float yInt = -std::sin(std::acos(sx / 0.3f)) * 0.3f;
                const float s = 0.5f * smoothstep(0, 0.2f, (yInt - sy) * 1.5f * std::exp(-sx * sx));
                const float cover = sy <= yInt ? 1 : std::min(std::max(1 - ppg * std::fabs(rad - 0.3f), 0.f), 1.f);
                shade = mix(shade, s, 0.5f * cover);
            }
            // The right and bottom edges darken the shade from 0.5 to 0.44, or 88 % of the colour;
            // where they meet, both apply.
            if (0.5f - sx <= 0.03f) shade = mix(shade, 0.3f, 0.3f);
            if (0.5f + sy <= 0.03f) shade = mix(shade, 0.3f, 0.3f);
            float* p = out.at(x, y);
            for (int k = 0; k < 3; ++k) p[k] = base[k] * 2 * shade;
            p[3] = base[3];
        }
    }
    return out;
}

TEST_F(PatternEffectsTest, BricksTakeTheColourAtTheirCorner) {
    // As the layer's 8-bit texture holds it: posterising and thresholds step.
    const Image picture = testPicture(kSize, kSize).quantised();
    // Sizes that divide the picture evenly, fill it with a single brick, and leave a remainder.
    for (int brick : {8, 32, 5}) {
        SCOPED_TRACE(brick);
        EffectScene scene(kSize, kSize);
        ASSERT_NE(scene.addEffect(scene.layer(picture), params::record("VE_Lego", {params::oneD(1, brick)})), nullptr);
        EXPECT_TRUE(imageNear(drawChecked(scene, 0), legoReference(picture, brick), kTolerance));
    }
    // A brick of no size used to divide by zero: one-pixel bricks, logged.
    LogRecorder log;
    EffectScene scene(kSize, kSize);
    ASSERT_NE(scene.addEffect(scene.layer(picture), params::record("VE_Lego", {params::oneD(1, 0)})), nullptr);
    EXPECT_TRUE(imageNear(drawChecked(scene, 0), legoReference(picture, 1), kTolerance));
    EXPECT_TRUE(log.contains("below one pixel"));
}

// In this struct bg is the colour of the lines, not of the paper, and it is ignored when
// layerColour is set.
struct Money {
    float width, height, threshold; // threshold a fraction
    float bg[4];
    bool layerColour, hide;
};

std::vector<std::string> moneyParams(const Money& m) {
    using namespace params;
    return {oneD(1, m.width), oneD(2, m.height), oneD(3, m.threshold * 100), colour(4, m.bg[0], m.bg[1], m.bg[2], m.bg[3]),
            oneD(5, m.layerColour), twoD(6, 0, 0), oneD(7, m.hide)};
}

// Converts to HSV, floors saturation and value to sixths, and converts back with the hue
// untouched. A value of 0.9 becomes 5/6, and only a full 1 stays 1. Greys and black skip the
// divisions by d and mx.
void hsvPosterised(const float* c, float out[3]) {
    const float mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]}), d = mx - mn;
    float h = 0;
    if (d > 0) {
        h = mx == c[0] ? (c[1] - c[2]) / d : mx == c[1] ? 2 + (c[2] - c[0]) / d : 4 + (c[0] - c[1]) / d;
        h /= 6;
        if (h < 0) h += 1;
    }
    const float s = std::floor((mx > 0 ? d / mx : 0) * 6) / 6, v = std::floor(mx * 6) / 6;
    for (int k = 0; k < 3; ++k) {
        const float kk = k == 0 ? 1.f : k == 1 ? 2.f / 3 : 1.f / 3;
        const float p = std::fabs((h + kk - std::floor(h + kk)) * 6 - 3);
        out[k] = v * mix(1, std::min(std::max(p - 1, 0.f), 1.f), s);
    }
}

// The line sets switch on at hard brightness levels: a pixel whose
// brightness sits on a level may land either way, so a few pixels (1 %) may
// differ; every other pixel compares within the tolerance.
::testing::AssertionResult mostlyNear(const Pixels& out, const Image& want) {
    // Counts pixels, not channels: the break stops at a pixel's first mismatch.
    int off = 0;
    for (int y = 0; y < want.height; ++y) {
        for (int x = 0; x < want.width; ++x) {
            // The drawn frame's rows run from the bottom and the reference's from the top.
            const Rgba8 a = out.at(x, want.height - 1 - y);
            const int got[4] = {a.r, a.g, a.b, a.a};
            const float* e = want.at(x, y);
            for (int c = 0; c < 4; ++c) {
                // Where the expected alpha is 0 the colour cannot be seen, so only alpha is
                // compared.
                if (c < 3 && e[3] <= 0) continue;
                if (std::abs(got[c] - int(std::lround(std::min(std::max(e[c], 0.f), 1.f) * 255))) > kTolerance) {
                    ++off;
                    break;
                }
            }
        }
    }
    // For 32 x 32 pixels this lets 10 differ and fails at 11.
    if (off * 100 <= want.width * want.height) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << off << " pixels differ";
}

Image moneyReference(const Image& in, const Money& m) {
    // One entry per line set, from the finest and faintest to the thickest. The sets are drawn in
    // this order, so the later, darker ones cover the earlier.
    const float angles[6] = {-45, 0, 0, 90, 90, 0}, levels[6] = {0, 0.3f, 0.5f, 0.6f, 0.7f, 0.8f};
    const float fades[6] = {0.9f, 0.3f, 0.3f, 0.2f, 0, 0}, thick[6] = {0.5f, 1, 1.8f, 3, 4, 5};
    Image out(in.width, in.height);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            const float px = x + 0.5f, py = in.height - (y + 0.5f);
            const float* c = in.at(x, y);
            float sc[4], bg[4], o[4], hsv[3];
            for (int k = 0; k < 4; ++k) sc[k] = m.layerColour ? (k < 3 ? c[k] : 1) : m.bg[k];
            // Hidden paper keeps the line colour at alpha 0, so a line's soft edge changes only
            // alpha and takes on no white.
            for (int k = 0; k < 4; ++k) bg[k] = m.hide ? (k < 3 ? sc[k] : 0) : 1;
            for (int k = 0; k < 4; ++k) o[k] = bg[k];
            hsvPosterised(c, hsv);
            const float brightness = reference::luminance(hsv);
            for (int l = 0; l < 6; ++l) {
                // The threshold slides each limit. At 0 it is -0.01 for every set, below any
                // brightness, so nothing is drawn; at 0.6 the first set needs a brightness of at
                // most 0.596 and the last at most 0.116.
                if (!(brightness <= 1 - mix(1.01f, levels[l], m.threshold))) continue;
                const float a = angles[l] * 0.017453292f, t = thick[l];
                const float lx = px * std::cos(a) - py * std::sin(a), ly = px * std::sin(a) + py * std::cos(a);
                // Lines repeat every 6 pixels across the wave. The field is low inside a line and
                // 1 outside: at thickness 3 the line covers 1.5 to 4.5 of each period, with edges
                // one pixel soft.
                const float field = smoothstep(t / 2 - 0.5f, t / 2 + 0.5f,
                                               std::fabs(glmod(ly - std::sin(lx / m.width) * m.height, 6) - t));
                // The fade mixes the line colour towards the paper, from 0.9 for the first set
                // down to 0 for the last two, which get the full colour.
                for (int k = 0; k < 4; ++k) o[k] = mix(mix(sc[k], bg[k], fades[l]), o[k], field);
            }
            float* p = out.at(x, y);
            for (int k = 0; k < 3; ++k) p[k] = o[k];
            p[3] = o[3] * c[3];
        }
    }
    return out;
}

TEST_F(PatternEffectsTest, EngravingLinesFollowTheBrightness) {
    // As the layer's 8-bit texture holds it: posterising and thresholds step.
    const Image picture = testPicture(kSize, kSize).quantised();
    const Money kCases[] = {
        {8, 3, 0.6f, {0, 0, 0.3f, 1}, false, false},
        {5, 2, 1, {0, 0, 0, 1}, true, true},
        // Threshold 0 draws no line: paper alone.
        {8, 3, 0, {0, 0, 0, 1}, false, false},
        {8, 3, 0, {0, 0, 0, 1}, false, true},
    };
    for (const Money& m : kCases) {
        SCOPED_TRACE(std::to_string(m.threshold) + (m.hide ? " hidden" : ""));
        EffectScene scene(kSize, kSize);
        ASSERT_NE(scene.addEffect(scene.layer(picture), params::record("VE_Money_Filter", moneyParams(m))), nullptr);
        EXPECT_TRUE(mostlyNear(drawChecked(scene, 0), moneyReference(picture, m)));
    }
    // A wave of no width used to divide by zero: one pixel, logged.
    LogRecorder log;
    EffectScene scene(kSize, kSize);
    Money m{0, 3, 0.6f, {0, 0, 0.3f, 1}, false, false};
    ASSERT_NE(scene.addEffect(scene.layer(picture), params::record("VE_Money_Filter", moneyParams(m))), nullptr);
    Pixels out = drawChecked(scene, 0);
    // Changed only after drawing, because the reference divides by the width as well.
    m.width = 1;
    EXPECT_TRUE(mostlyNear(out, moneyReference(picture, m)));
    EXPECT_TRUE(log.contains("wave width 0"));
}

} // namespace
} // namespace zktest
