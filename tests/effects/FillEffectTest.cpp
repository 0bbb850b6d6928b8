// "VE_Fill": linear, radial and angular gradients and the solid fill,
// inline and from a packed data file, each blend mode, against a CPU
// gradient; unknown fill types, blend modes and stop counts. GL on
// llvmpipe; pixels compare within 2/255.

#include "StylizedParams.h"

#include "effects/stylized/VEFill.h"
#include "support/LogRecorder.h"

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kSize = 64;

// The colour parts run from 0 to 1 while opacity and position are in percent, so fillReference
// divides only the last two by 100.
struct Stop {
    float r, g, b, opacity, position; // opacity and position in percent
};

// The tables below fill this by position, so the order of the fields is part of every case: type,
// blend, first point, second point, radius, direction, distance, stops. The first point is the
// start of a linear fill and the centre of a radial or angular one.
struct Fill {
    int type;  // 0 solid ... 3 angular
    int blend; // 0 normal ... 5 replace
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float radius = 0, direction = 0, distance = 0;
    std::vector<Stop> stops;
};

// Writes a Fill as the effect's indexed parameters. Type and blend mode go out counted from one,
// and index 11 holds the number of stops less one, so a linear fill in normal mode with three
// stops gives 2, 1 and 2.
std::vector<std::string> fillParams(const Fill& f) {
    using namespace params;
    std::vector<std::string> p{oneD(1, f.type + 1), oneD(10, f.blend + 1), oneD(11, double(f.stops.size()) - 1)};
    if (f.type == 0) p.push_back(colour(2, f.stops[0].r, f.stops[0].g, f.stops[0].b));
    if (f.type == 1) {
        p.push_back(twoD(3, f.x0, f.y0));
        p.push_back(twoD(4, f.x1, f.y1));
    }
    if (f.type == 2) {
        p.push_back(twoD(6, f.x0, f.y0));
        p.push_back(oneD(5, f.radius));
        p.push_back(oneD(7, f.direction));
        p.push_back(oneD(8, f.distance));
    }
    if (f.type == 3) p.push_back(twoD(9, f.x0, f.y0));
    // Each stop takes the next group of five indices from 13 on, of which three are written here:
    // the third stop (k = 2) puts its colour at 23, opacity at 24 and position at 25.
    for (size_t k = 0; k < f.stops.size(); ++k) {
        const Stop& s = f.stops[k];
        p.push_back(colour(13 + 5 * int(k), s.r, s.g, s.b));
        p.push_back(oneD(14 + 5 * int(k), s.opacity));
        p.push_back(oneD(15 + 5 * int(k), s.position));
    }
    return p;
}

// The fill and its blend, from the formulas, at pixel centres.
Image fillReference(const Image& in, const Fill& f) {
    Image out(in.width, in.height);
    std::vector<Stop> stops = f.stops;
    // The mixing loop below needs positions in rising order. A stable sort keeps stops that share
    // a position in the order they were given.
    std::stable_sort(stops.begin(), stops.end(), [](const Stop& a, const Stop& b) { return a.position < b.position; });
    Vec2 focal(f.x0, f.y0);
    if (f.type == 2) {
        float h = f.radius * f.distance / 100;
        // A focal point on the circle itself would make the divisor of t zero for pixels on its
        // outer side, so it is pulled one pixel in. Radius 20 at distance 100 gives h = 19; radius
        // 24 at distance 50 gives 12 and is left as it is.
        if (h == f.radius) h = f.radius - 1;
        focal = Vec2(f.x0 + h, f.y0);
        focal.rotateAround(-f.direction, Vec2(f.x0, f.y0));
    }
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            float t = 0;
            if (f.type == 1) {
                const float rx = f.x0 - f.x1, ry = f.y0 - f.y1;
                // Projects the pixel on the line from start to end: 0 at the start, 1 at the end,
                // and not clamped here. For kLinear the top left pixel centre (0.5, 0.5) gives
                // -556 / 5440, about -0.1, which still takes the first stop's colour.
                t = ((f.x0 - px) * rx + (f.y0 - py) * ry) / (rx * rx + ry * ry);
            } else if (f.type == 2) {
                const float dx = focal.x - px, dy = focal.y - py, dl = std::hypot(dx, dy);
                const float nx = -dy / dl, ny = dx / dl;
                const float fx = focal.x - f.x0, fy = focal.y - f.y0;
                // Here c is how far the ray from the focal point through the pixel passes from the
                // centre, and e the part of the focal offset along that ray. The root plus e is
                // then the distance from the focal point to the circle, so t is 0 at the focal
                // point and 1 on the circle and beyond.
                const float c = fx * nx + fy * ny, e = (fx * dx + fy * dy) / dl;
                t = std::min(1.f, dl / (std::sqrt(f.radius * f.radius - c * c) + e));
            } else if (f.type == 3) {
                float a = std::atan2(py - f.y0, px - f.x0) * 0.15915494309f;
                // atan2 gives -0.5 to 0.5 of a turn; taking off the floor wraps the negative half,
                // so a pixel straight above the centre goes from -0.25 to 0.75.
                t = a - std::floor(a);
            }
            float c[4] = {stops[0].r, stops[0].g, stops[0].b, f.type == 0 ? 1 : stops[0].opacity / 100};
            // Each stop is mixed over the result so far. Its weight is 0 before the previous stop
            // and 1 past its own, so only the interval holding t really blends. With stops at 10,
            // 60 and 90 percent, t = 0.35 gives weights 0.5 and 0: halfway between the first two
            // stops.
            for (size_t i = 1; f.type != 0 && i < stops.size(); ++i) {
                const float w = smoothstep(stops[i - 1].position / 100, stops[i].position / 100, t);
                const float s[4] = {stops[i].r, stops[i].g, stops[i].b, stops[i].opacity / 100};
                for (int k = 0; k < 4; ++k) c[k] += (s[k] - c[k]) * w;
            }
            const float* b = in.at(x, y);
            float* o = out.at(x, y);
            // The fill covers no more than the picture does, so its alpha is scaled by the
            // picture's before either branch below uses it.
            c[3] *= b[3];
            if (f.blend == 5) {
                for (int k = 0; k < 4; ++k) o[k] = c[k];
                continue;
            }
            // Union of the two alphas: a full fill on a half transparent pixel has c[3] = 0.5 and
            // ends at 0.75. The colours are divided by this sum, so the picture's alpha must be
            // above 0.
            const float fa = c[3] + b[3] * (1 - c[3]);
            for (int k = 0; k < 3; ++k) {
                float B = c[k];
                if (f.blend == 1) B = b[k] * c[k];
                if (f.blend == 2) B = std::min(b[k] + c[k], 1.f);
                if (f.blend == 3) B = 1 - (1 - b[k]) * (1 - c[k]);
                if (f.blend == 4) B = b[k] < 0.5f ? 2 * b[k] * c[k] : 1 - 2 * (1 - b[k]) * (1 - c[k]);
                // Colours are not premultiplied. The blended colour B counts as far as the picture
                // is opaque and the plain fill colour takes the rest, before both are laid over
                // the picture.
                o[k] = (1 - c[3] / fa) * b[k] + (c[3] / fa) * ((1 - b[3]) * c[k] + b[3] * B);
            }
            o[3] = fa;
        }
    }
    return out;
}

class FillEffectTest : public GLTest {};

const Fill kLinear{1, 0, 8, 4, 56, 60, 0, 0, 0, {{1, 0, 0, 100, 0}, {0, 0, 1, 100, 100}}};

TEST_F(FillEffectTest, LinearTwoStopsInlineAndFromAPackedFile) {
    const Image solid = solidPicture(kSize, kSize, 0.2f, 0.6f, 0.4f);
    const Image want = fillReference(solid, kLinear);
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed data file" : "inline");
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(solid);
        std::string record = params::record("VE_Fill", fillParams(kLinear));
        if (packed) {
            // The file holds the same parameter array that the inline record carries, so one
            // reference image serves both rounds.
            scene.writeData("fill.dat", params::array(fillParams(kLinear)), true);
            record = params::recordFromFile("VE_Fill", "fill.dat");
        }
        auto* fill = dynamic_cast<VEFill*>(scene.addEffect(layer, record));
        ASSERT_NE(fill, nullptr);
        Pixels out = drawChecked(scene, 0);
        EXPECT_TRUE(imageNear(out, want, kTolerance));
        EXPECT_EQ(fill->stopCount(), 2u);
        // The two ends: red at the start, blue past the end.
        EXPECT_TRUE(rgbaNear(out.at(0, kSize - 1), Rgba8{255, 0, 0, 255}, kTolerance));
        // Rows read back from the frame count upward while fill points count downward, so this is
        // the bottom right pixel, beyond the end point (56, 60) with t about 1.1.
        EXPECT_TRUE(rgbaNear(out.at(kSize - 1, 0), Rgba8{0, 0, 255, 255}, kTolerance));
    }
}

TEST_F(FillEffectTest, GradientsAndBlendModesMatchTheReference) {
    // A picture with colour and partial alpha, so the blends differ.
    Image picture = testPicture(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) picture.at(x, y)[3] = y < kSize / 2 ? 1.f : 0.5f;
    // The ends lie inside 0 to 100 percent, so the flat areas before the first and after the last
    // stop are compared too, and the middle stop's 50 percent opacity makes alpha vary along the
    // gradient.
    const std::vector<Stop> three{{1, 1, 0, 100, 10}, {0, 1, 1, 50, 60}, {1, 0, 1, 100, 90}};
    struct Case {
        const char* what;
        Fill fill;
    };
    const Case kCases[] = {
        {"radial", {2, 0, 30, 34, 0, 0, 24, 0, 0, three}},
        {"radial with a focal point", {2, 0, 30, 34, 0, 0, 24, 45, 50, three}},
        {"radial, focal point on the circle", {2, 0, 32, 32, 0, 0, 20, 90, 100, three}},
        {"angular", {3, 0, 20, 40, 0, 0, 0, 0, 0, three}},
        {"solid", {0, 0, 0, 0, 0, 0, 0, 0, 0, {{0.25f, 0.5f, 0.75f, 100, 0}}}},
        {"multiply", {1, 1, 0, 0, 64, 0, 0, 0, 0, three}},
        {"add", {1, 2, 0, 0, 64, 0, 0, 0, 0, three}},
        {"screen", {1, 3, 0, 0, 64, 0, 0, 0, 0, three}},
        {"overlay", {1, 4, 0, 0, 64, 0, 0, 0, 0, three}},
        {"replace", {1, 5, 0, 0, 64, 0, 0, 0, 0, three}},
        {"stops out of order", {1, 0, 0, 0, 64, 64, 0, 0, 0, {three[2], three[0], three[1]}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(picture);
        ASSERT_NE(scene.addEffect(layer, params::record("VE_Fill", fillParams(c.fill))), nullptr);
        // Pixels right on the focal point have no direction: left out.
        EXPECT_TRUE(imageNear(drawChecked(scene, 0), fillReference(picture, c.fill), kTolerance, 1));
    }
}

// Red and green share position 50. Only green is left, and a lone stop fills the whole picture:
// the pixel checked has t about 0.06, well before that position.
TEST_F(FillEffectTest, TwoStopsAtOnePositionKeepTheLater) {
    EffectScene scene(8, 8);
    RenderAVLayer* layer = scene.layer(solidPicture(8, 8, 1, 1, 1));
    Fill f{1, 0, 0, 0, 8, 0, 0, 0, 0, {{1, 0, 0, 100, 50}, {0, 1, 0, 100, 50}}};
    auto* fill = dynamic_cast<VEFill*>(scene.addEffect(layer, params::record("VE_Fill", fillParams(f))));
    ASSERT_NE(fill, nullptr);
    Pixels out = drawChecked(scene, 0);
    EXPECT_EQ(fill->stopCount(), 1u);
    EXPECT_TRUE(rgbaNear(out.at(0, 4), Rgba8{0, 255, 0, 255}, kTolerance));
}

// Each used to leave a program that could not build, a stop index past the
// eleven groups, or a division by zero; now a logged line and a sane picture.
TEST_F(FillEffectTest, BadSettingsAreLoggedAndDrawSanely) {
    const Image solid = solidPicture(16, 16, 0.2f, 0.6f, 0.4f);
    const std::vector<Stop> two{{1, 0, 0, 100, 0}, {0, 0, 1, 100, 100}};
    struct Case {
        const char* what;
        std::vector<std::string> params;
        const char* log;       // expected log text, or null
        Rgba8 centre;          // pixel (8, 8)
    };
    using namespace params;
    // Counts and types show the shift by one: type 9 is logged as 8, 1e6 as 1000001 stops and -50
    // as -49. An unknown type leaves the picture's colour (51, 153, 102), an unknown blend mode
    // draws as normal. A linear fill of no length shows its first stop, a radius of 0 its last.
    const Case kCases[] = {
        {"no parameters", {}, "fill type -1 is not known", {51, 153, 102, 255}},
        {"fill type 9", {oneD(1, 9)}, "fill type 8 is not known", {51, 153, 102, 255}},
        {"blend mode 40", {oneD(1, 2), oneD(10, 40), twoD(3, 0, 0), twoD(4, 16, 0), oneD(11, 0),
                           colour(13, 1, 0, 0), oneD(14, 100)},
         "blend mode 39 is not known", {255, 0, 0, 255}},
        // The stops without parameters are white at position 0: the last one stays.
        {"a million stops", {oneD(1, 3), oneD(11, 1e6), twoD(6, 8, 8), oneD(5, 8), colour(13, 0, 1, 0),
                             oneD(14, 100)},
         "1000001 colour stops asked for; 11 used", {255, 255, 255, 255}},
        {"negative stop count", {oneD(1, 4), oneD(11, -50), twoD(9, 8, 8), colour(13, 0, 0, 1), oneD(14, 100)},
         "-49 colour stops asked for; 1 used", {0, 0, 255, 255}},
        {"linear start on its end", {oneD(1, 2), twoD(3, 5, 5), twoD(4, 5, 5), oneD(11, 1), colour(13, 1, 0, 0),
                                     oneD(14, 100), colour(18, 0, 0, 1), oneD(19, 100), oneD(20, 100)},
         nullptr, {255, 0, 0, 255}},
        {"radius 0", {oneD(1, 3), twoD(6, 8, 8), oneD(5, 0), oneD(11, 1), colour(13, 1, 0, 0), oneD(14, 100),
                      colour(18, 0, 0, 1), oneD(19, 100), oneD(20, 100)},
         nullptr, {0, 0, 255, 255}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The recorder has to exist before the effect is loaded and drawn, so that lines from
        // either step are caught.
        LogRecorder log;
        EffectScene scene(16, 16);
        RenderAVLayer* layer = scene.layer(solid);
        auto* fill = dynamic_cast<VEFill*>(scene.addEffect(layer, record("VE_Fill", c.params)));
        ASSERT_NE(fill, nullptr);
        Pixels out = drawChecked(scene, 0);
        if (c.log) { EXPECT_TRUE(log.contains(c.log)) << c.log; }
        EXPECT_LE(fill->stopCount(), size_t(VEFill::kMaxStops));
        // Row 8 from the top is row 16 - 1 - 8 = 7 in the frame read back.
        EXPECT_TRUE(rgbaNear(out.at(8, 7), c.centre, kTolerance));
        // Logged once, not once a frame.
        const size_t lines = log.entries().size();
        drawChecked(scene, 1);
        EXPECT_EQ(log.entries().size(), lines);
    }
}

} // namespace
} // namespace zktest
