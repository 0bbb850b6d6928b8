// Brush programs on llvmpipe: every feature word builds, and a square filling
// the destination shows each paint as a CPU evaluation of the same rule
// predicts. Colours match within 3 levels of 255.

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "core/Affine.h"
#include "shape/Brush.h"
#include "shape/BrushShader.h"
#include "shape/DrawableShape.h"
#include "shape/Shape.h"
#include "support/LogRecorder.h"
#include "tests/shape/ShapePaintTarget.h"

#include <gtest/gtest.h>

using namespace ZKVideoEngine::Core;
using zktest::Rgba8;

namespace {

// The target is square with this side, and the gradient cases are laid out by hand for 64: the
// circles are centred near 32 and the merged-stop case divides x by a literal 64. A new size needs
// those numbers changed too.
const int kSide = 64;
const int kTolerance = 3;

class BrushGLTest : public zktest::GLTest {
protected:
    BrushGLTest() : zktest::GLTest(kSide, kSide) {}
    void SetUp() override {
        // The base fixture is set up before the target is made and torn down after the target is
        // gone, so whatever the target creates or releases happens while the base is still in
        // place.
        zktest::GLTest::SetUp();
        target.reset(new zktest::ShapePaintTarget(kSide, kSide));
    }
    void TearDown() override {
        target.reset();
        zktest::GLTest::TearDown();
    }
    // One frame of the shape filled with the brush.
    zktest::Pixels fill(Shape* shape, Brush* brush, bool aa) {
        // A new drawable for each call keeps settings from leaking between cases. The shape and
        // brush stay the caller's: tests read the brush after the fill or fill again with the same
        // pair, so both must outlive the call.
        DrawableShape d;
        zktest::sizeDrawable(d, *target);
        d.setContentShape(shape);
        d.setFillBrush(brush);
        d.setAntiAlias(aa);
        return target->paint(d);
    }
    Rgba8 at(const zktest::Pixels& p, int x, int y) const { return target->at(p, x, y); }

    std::unique_ptr<zktest::ShapePaintTarget> target;
};

// Clamps before scaling, so out-of-range channels can't wrap in the cast, and rounds to nearest:
// 0.5 gives 127.5, which becomes 128.
Rgba8 toRgba8(const Color& c) {
    auto q = [](float v) { return static_cast<uint8_t>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255)); };
    return {q(c.r()), q(c.g()), q(c.b()), q(c.a())};
}

// Hermite step from 0 at e0 to 1 at e1, flat outside that range. At a quarter of the way it gives
// 0.0625 * 2.5 = 0.156, so a gradient using it differs visibly from a straight blend.
float smooth(float e0, float e1, float x) {
    float t = std::min(1.0f, std::max(0.0f, (x - e0) / (e1 - e0)));
    return t * t * (3 - 2 * t);
}

Color mix(const Color& a, const Color& b, float t) {
    return Color(a.r() + (b.r() - a.r()) * t, a.g() + (b.g() - a.g()) * t, a.b() + (b.b() - a.b()) * t,
                 a.a() + (b.a() - a.a()) * t);
}

// The stops in the order added, as the multi-stop programs walk them.
Color stopColor(const Brush& b, float t) {
    const std::vector<Color>& c = b.getColors();
    const std::vector<float>& s = b.getStops();
    Color out = c[0];
    // Each stop is mixed over the result so far. Below its interval the step is 0 and leaves the
    // colour alone; above it the step is 1 and replaces the colour. With stops at 0, 0.4 and 1, t
    // = 0.7 first becomes fully the second colour, then half of the third. The brush needs at
    // least one stop, because c[0] is read unconditionally.
    for (int k = 1; k < b.getStopCount(); k++) out = mix(out, c[k], smooth(s[k - 1], s[k], t));
    return out;
}

// Takes a destination point back into the brush's own space through the inverse of its transform.
// The gradient's points are stated in that space, so a moved or turned brush must be evaluated
// here and not at the raw pixel.
Vec2 paintPoint(const Brush& b, float x, float y) {
    Mat4 inverse;
    b.getXform().getInverse(inverse);
    Vec4 p = inverse.mult(Vec4(x, y, 0, 1));
    return Vec2(p.x, p.y);
}

// Projects p onto the line from the complex point to the extent: 0 at the start, 1 at the end. The
// result isn't clamped, so callers clamp it or pass it through smooth. The two points must differ,
// or the division is by zero.
float linearT(const Brush& b, Vec2 p) {
    Vec2 s = b.getComplexPoint(), e = b.getExtent();
    Vec2 r = e - s;
    return ((p.x - s.x) * r.x + (p.y - s.y) * r.y) / (r.x * r.x + r.y * r.y);
}

// Angle around the complex point as a fraction of a turn. atan2 yields -0.5 to 0.5 turns, and
// subtracting the floor moves the negative half up: -0.25 becomes 0.75.
float turns(const Brush& b, Vec2 p) {
    Vec2 c = b.getComplexPoint();
    float i = std::atan2(p.y - c.y, p.x - c.x) / (2 * 3.14159265f);
    return i - std::floor(i);
}

const Color kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1), kWhite(1, 1, 1, 1), kBlack(0, 0, 0, 1);

struct GradientCase {
    const char* name;
    // Returns a heap brush that the caller owns; the test loop puts it in a unique_ptr.
    std::function<Brush*()> make;
    // The colour at a destination point (pixel centres), from the brush.
    std::function<Color(const Brush&, float, float)> expect;
};

TEST_F(BrushGLTest, EveryProgramBuilds) {
    std::vector<int> words = {BrushShader::FeatureStencilOnly};
    const int styleWords[] = {0x300, 0x602, 0x604, 0x608, 0xA20, 0xA40, 0xA80, 0x1000};
    for (int w : styleWords) {
        words.push_back(w);
        words.push_back(w | BrushShader::FeatureEdgeAA);
    }
    // Recording starts before the first program is constructed, so messages from every build in
    // the loop are covered by the check at the end.
    zktest::LogRecorder log;
    for (int w : words) {
        SCOPED_TRACE(::testing::Message() << "features 0x" << std::hex << w);
        BrushShader program(w);
        program.useProgram();
        EXPECT_TRUE(program.isBuilt());
        program.unuseProgram();
    }
    EXPECT_FALSE(log.contains("error"));
}

TEST_F(BrushGLTest, GradientsMatchACpuEvaluation) {
    const GradientCase kCases[] = {
        // Before its start the gradient used to mirror itself (|t|), painting
        // the end colour again left of x = 32.
        {"linear",
         [] { return Brush::linearGradient(32, 0, 56, 0, kRed, kBlue); },
         [](const Brush& b, float x, float y) {
             const float t = std::min(1.0f, std::max(0.0f, linearT(b, paintPoint(b, x, y))));
             return mix(kRed, kBlue, smooth(0, 1, t));
         }},
        {"radial",
         [] { return Brush::radialGradient(32, 32, 24, kGreen, kRed); },
         [](const Brush&, float x, float y) {
             // Pixels farther than 24 from the centre clamp to the end colour, which the corners
             // of the square rely on.
             return mix(kGreen, kRed, smooth(0, 1, std::hypot(x - 32, y - 32) / 24));
         }},
        {"sweep",
         [] { return Brush::sweepGradient(32, 32, kBlack, kWhite); },
         [](const Brush& b, float x, float y) { return mix(kBlack, kWhite, turns(b, paintPoint(b, x, y))); }},
        {"multi-stop linear, shifted",
         [] {
             Brush* b = Brush::complexLinearGradient(8, 8, 56, 40);
             b->complexGradientAddColorStop(kRed, 0);
             b->complexGradientAddColorStop(kGreen, 0.4f);
             b->complexGradientAddColorStop(kBlue, 1);
             Mat4 shift(true);
             shift.setTranslate(4, 0, 0);
             // Moves the paint and not the square: destination (12, 8) maps back to (8, 8), the
             // gradient's start, where t is 0.
             b->complexGradientTransform(shift);
             return b;
         },
         [](const Brush& b, float x, float y) { return stopColor(b, linearT(b, paintPoint(b, x, y))); }},
        {"focal radial",
         [] {
             Brush* b = Brush::complexRadialGradient(32, 32, 26, 30, 24);
             b->complexGradientAddColorStop(kWhite, 0);
             b->complexGradientAddColorStop(Color(1, 1, 0, 1), 0.5f);
             b->complexGradientAddColorStop(kBlue, 1);
             return b;
         },
         [](const Brush& b, float x, float y) {
             const Vec2 pt = paintPoint(b, x, y), focal = b.getExtent(), centre = b.getComplexPoint();
             const Vec2 fd = focal - centre, d = focal - pt;
             const float dl = std::hypot(d.x, d.y);
             float t = 0;
             // At the focal point itself there is no direction to divide by, so t stays 0 and the
             // first stop's colour is expected.
             if (dl > 1e-6f) {
                 const Vec2 dn(-d.y / dl, d.x / dl);
                 const float c = fd.x * dn.x + fd.y * dn.y;
                 const float f = (fd.x * d.x + fd.y * d.y) / dl;
                 const float r = b.getRadius();
                 // t is the distance from the focal point to the pixel over the distance from the
                 // focal point to the circle along the same ray. c is how far the centre lies off
                 // that ray, and f is the offset along it. For the point (44, 30): dl = 18, c = 2,
                 // f = 6, so the circle is sqrt(576 - 4) + 6 = 29.9 away and t is about 0.6.
                 // Outside the circle t is held at 1.
                 t = std::min(1.0f, dl / (std::sqrt(std::max(r * r - c * c, 0.0f)) + f));
             }
             return stopColor(b, t);
         }},
        {"multi-stop sweep",
         [] {
             Brush* b = Brush::complexSweepGradient(30, 34);
             b->complexGradientAddColorStop(kRed, 0);
             b->complexGradientAddColorStop(kGreen, 0.3f);
             b->complexGradientAddColorStop(kBlue, 0.8f);
             return b;
         },
         [](const Brush& b, float x, float y) { return stopColor(b, turns(b, paintPoint(b, x, y))); }},
        // A stop moved onto another stop dropped its colour from the stop map
        // but not from the arrays the shader reads, so the gradient ran from
        // red to the dropped green and lost its blue end.
        {"multi-stop linear after a stop merge",
         [] {
             Brush* b = Brush::complexLinearGradient(0, 0, 64, 0);
             b->complexGradientAddColorStop(kRed, 0);
             b->complexGradientAddColorStop(kGreen, 0.5f);
             b->complexGradientAddColorStop(kBlue, 1);
             b->setStopForComplexGradientAtIndex(1, 1.0f);
             return b;
         },
         [](const Brush&, float x, float) { return mix(kRed, kBlue, smooth(0, 1, x / 64)); }},
    };

    Shape square;
    square.rect(0, 0, kSide, kSide);
    for (const GradientCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Brush> brush(c.make());
        zktest::Pixels out = fill(&square, brush.get(), false);
        // Samples an 11 by 11 grid, from 1 to 61 in steps of 6, instead of comparing all 4096
        // pixels.
        for (int y = 1; y < kSide; y += 6) {
            for (int x = 1; x < kSide; x += 6) {
                const float px = x + 0.5f, py = y + 0.5f;
                if (brush->getStyle() == Brush::StyleSweep || brush->getStyle() == Brush::StyleComplexSweep) {
                    const float i = turns(*brush, paintPoint(*brush, px, py));
                    // Here the turn jumps from 1 back to 0 and the end colour meets the first one,
                    // so a tiny difference in the angle would pick the opposite colour. About 7
                    // degrees on each side are left out.
                    if (i < 0.02f || i > 0.98f) continue;  // the seam of the sweep
                }
                SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y);
                EXPECT_TRUE(zktest::rgbaNear(at(out, x, y), toRgba8(c.expect(*brush, px, py)), kTolerance));
            }
        }
    }
    EXPECT_EQ(0u, zktest::glError());
}

// The tile and angle reach the expected value only through the brush's transform, while flipped
// selects the row order both in the texture handle and in the lookup.
struct PatternCase {
    const char* name;
    bool flipped;
    Rect tile;
    float angle;
};

// A 16 x 16 texture tiled every 16 units, so every pixel centre samples one
// texel centre exactly.
TEST_F(BrushGLTest, ImagePatternReproducesItsTextureInsideTheShape) {
    const int n = 16;
    std::vector<uint8_t> texels(n * n * 4);
    for (int row = 0; row < n; row++) {
        for (int col = 0; col < n; col++) {
            uint8_t* t = &texels[(row * n + col) * 4];
            // Red gives the column and green the row in steps of 16, well above the tolerance, so
            // sampling a neighbouring texel fails. Blue wraps past 255 in the cast, which is
            // harmless because the expected value is read from the same array.
            t[0] = static_cast<uint8_t>(col * 16);
            t[1] = static_cast<uint8_t>(row * 16);
            t[2] = static_cast<uint8_t>((row * 7 + col * 3) * 5);
            t[3] = 255;
        }
    }
    const uint32_t texture = zktest::makeTexture(n, n, texels.data());
    const PatternCase kCases[] = {
        {"upright", false, Rect(), 0},
        {"stored top row first", true, Rect(), 0},
        {"tile moved", false, Rect(4, 2, 16, 16), 0},
        {"tile turned a quarter", false, Rect(3, 5, 16, 16), 90},
    };
    Shape square;
    square.rect(8, 8, 48, 48);
    for (const PatternCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Brush> brush(Brush::imagePattern(GLTexture(texture, c.flipped), Vec2(n, n), c.tile, c.angle, 1));
        zktest::Pixels out = fill(&square, brush.get(), true);
        // Stays two pixels inside the square's edges at 8 and 56, away from the anti-aliased
        // border.
        for (int y = 10; y < 54; y++) {
            for (int x = 10; x < 54; x++) {
                const Vec2 pt = paintPoint(*brush, x + 0.5f, y + 0.5f);
                // Wraps with floor so that negative coordinates, which a moved or turned tile can
                // produce, still land in 0 to 15: -2.5 becomes 13.5, column 13.
                const int col = static_cast<int>(std::floor(pt.x - n * std::floor(pt.x / n)));
                const int down = static_cast<int>(std::floor(pt.y - n * std::floor(pt.y / n)));
                // Texture rows are stored bottom first unless flipped.
                const int row = c.flipped ? down : n - 1 - down;
                const uint8_t* t = &texels[(row * n + col) * 4];
                SCOPED_TRACE(::testing::Message() << "pixel " << x << "," << y);
                ASSERT_TRUE(zktest::rgbaNear(at(out, x, y), {t[0], t[1], t[2], t[3]}, kTolerance));
            }
        }
        // The pattern repeats without end, so these two points outside the square show that the
        // shape still bounds it.
        EXPECT_EQ(at(out, 4, 4).a, 0);
        EXPECT_EQ(at(out, 60, 30).a, 0);
    }
    zktest::deleteTexture(texture);
    EXPECT_EQ(0u, zktest::glError());
}

// Without anti-aliasing the program used to write the brush's alpha alone,
// so a half-transparent colour came out opaque.
TEST_F(BrushGLTest, ColourAndBrushAlphaReachTheOutput) {
    const uint32_t texture = zktest::makeSolidTexture(4, 4, {0, 0, 255, 255});
    // The two brushes carry their half alpha differently: one in its colour, the other as the
    // brush alpha over an opaque texture. Both must give alpha 128 with the colour channel still
    // at 255, and the centre pixel is far from any edge, so both anti-aliasing modes share one
    // expected value.
    std::unique_ptr<Brush> translucent(Brush::solidColor(Color(1, 0, 0, 0.5f)));
    std::unique_ptr<Brush> faded(Brush::imagePattern(GLTexture(texture), Vec2(4, 4), Rect(), 0, 0.5f));
    Shape square;
    square.rect(8, 8, 48, 48);
    for (bool aa : {false, true}) {
        SCOPED_TRACE(aa ? "anti-aliased" : "aliased");
        EXPECT_TRUE(zktest::rgbaNear(at(fill(&square, translucent.get(), aa), 32, 32), {255, 0, 0, 128}, kTolerance));
        EXPECT_TRUE(zktest::rgbaNear(at(fill(&square, faded.get(), aa), 32, 32), {0, 0, 255, 128}, kTolerance));
    }
    zktest::deleteTexture(texture);
    EXPECT_EQ(0u, zktest::glError());
}

} // namespace
