// The stylised effects draw at a preview ratio of 50 % the picture they draw
// at full size, at half the size: pixel sizes (radii, widths, cells, the
// blur's path) scale, fractions do not. The tolerance of each case is what
// resampling a picture of that effect allows; effects with hard edges
// (stripes, cut-outs, slices, cells, dots) may miss it on the pixels along
// an edge, which no half-size pixel can split: a share of pixels says how
// many. An effect that did not scale a size misses it nearly everywhere.

#include "PreviewScale.h"
#include "StylizedParams.h"

#include "effects/stylized/MultiColorAdjustEffect.h"

#include <functional>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

struct ScaleCase {
    const char* what;
    std::string record; // empty: the multi colour-adjust, set by code
    int tolerance;
    int slack = 0;
    float edgeShare = 0; // of the half-size pixels, those on hard edges
};

// The half-size pixels that differ by more than the tolerance from every
// neighbouring block within the slack.
int pixelsOff(const Pixels& full, const Pixels& half, int slack, int tolerance) {
    int off = 0;
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            int best = 255;
            for (int dy = -slack; dy <= slack; ++dy)
                for (int dx = -slack; dx <= slack; ++dx)
                    best = std::min(best, blockDifference(full, x + dx, y + dy, half.at(x, y)));
            if (best > tolerance) ++off;
        }
    }
    return off;
}

Pixels renderAt(const ScaleCase& c, int ratio) {
    EffectScene scene(kSize, kSize, ratio);
    RenderAVLayer* layer = scene.layer(scalePicture());
    if (c.record.empty()) {
        auto* effect = new MultiColorAdjustEffect(layer);
        effect->setValueForSetting(MultiColorAdjustEffect::Contrast, 0.4f);
        effect->setValueForSetting(MultiColorAdjustEffect::Hue, 0.2f);
        layer->addEffect(effect);
    } else {
        EXPECT_NE(scene.addEffect(layer, c.record), nullptr) << c.record;
    }
    return drawChecked(scene, 3);
}

class StylizedPreviewScaleTest : public GLTest {};

TEST_F(StylizedPreviewScaleTest, EveryEffectDrawsTheSamePictureAtHalfSize) {
    using namespace params;
    const std::vector<ScaleCase> kCases = {
        {"linear fill", record("VE_Fill", {oneD(1, 2), oneD(10, 1), twoD(3, 8, 8), twoD(4, 56, 40), oneD(11, 1),
                                           colour(13, 1, 0, 0), oneD(14, 100), colour(18, 0, 0, 1), oneD(19, 100),
                                           oneD(20, 100)}),
         6},
        {"radial fill", record("VE_Fill", {oneD(1, 3), oneD(10, 4), twoD(6, 30, 34), oneD(5, 20), oneD(7, 30),
                                           oneD(8, 40), oneD(11, 1), colour(13, 1, 1, 0), oneD(14, 100),
                                           colour(18, 0, 1, 1), oneD(19, 70), oneD(20, 100)}),
         8},
        // The samples are a pixel apart at either size: half as many at half
        // size, which shows along the square's and the frame's hard edges.
        {"zoom blur", record("CC Radial Blur", {oneD(1, 1), oneD(2, 30), oneD(3, 100), twoD(4, 32, 32)}), 32, 1, 0.02f},
        {"rotation blur", record("CC Radial Blur", {oneD(1, 5), oneD(2, 20), oneD(3, 100), twoD(4, 32, 32)}), 32, 1,
         0.02f},
        {"skin beauty", record("VE_Face_Touch", {oneD(1, 9), oneD(3, 40), oneD(4, 30)}), 12},
        {"shape echo", record("VE_Shape_Echo", {oneD(1, 1), oneD(2, 12), twoD(4, 32, 32), oneD(12, 0), oneD(18, 3),
                                                oneD(23, 20), oneD(24, 20)}),
         24, 1, 0.05f},
        {"venetian blinds", R"({"name":"ADBE Venetian Blinds","data":[40,30,12,0]})", 8, 1, 0.08f},
        {"slice glitch", R"({"name":"VE_Super_Glitch","data":[1,1]})", 24, 1, 0.05f},
        {"multi colour-adjust", "", 8},
        {"displacement cells", record("VE_Displacement_Map", {oneD(2, 1), oneD(4, 6), oneD(5, 6), oneD(25, 5)}),
         24, 1, 0.05f},
        {"halftone", record("VE_Half_Tone", {oneD(1, 8), oneD(7, 1), oneD(8, 100)}), 24, 1, 0.1f},
        {"bricks", record("VE_Lego", {oneD(1, 8)}), 24, 1, 0.1f},
        {"engraving", record("VE_Money_Filter", {oneD(1, 8), oneD(2, 3), oneD(3, 60)}), 24, 1, 0.15f},
    };
    for (const ScaleCase& c : kCases) {
        SCOPED_TRACE(c.what);
        Pixels full = renderAt(c, 100);
        Pixels half = renderAt(c, 50);
        ASSERT_EQ(half.width, kSize / 2);
        const int off = pixelsOff(full, half, c.slack, c.tolerance);
        EXPECT_LE(off, int(c.edgeShare * half.width * half.height)) << "of " << half.width * half.height;
    }
}

// Used to go wrong: these drew a half preview that was not the full picture
// scaled: the Gaussian's radius and its cap on sigma were taken in preview
// pixels, the mosaic's and the pattern's random draws hashed preview
// positions, the pattern wipe's feather was not scaled, and the scan lines
// were laid out in preview pixels. On the mean they now meet what the other
// effects meet. The pattern's tiles have hard edges a half-size pixel cannot
// split: its cases are held to the plain pattern's own difference.
TEST_F(StylizedPreviewScaleTest, ScaleDependentEffectsMatchOnTheMean) {
    using namespace params;
    auto pattern = [](std::vector<std::string> more) {
        std::vector<std::string> all = {oneD(1, 4), oneD(2, 4), oneD(3, 6), oneD(6, 3), oneD(33, 100)};
        all.insert(all.end(), more.begin(), more.end());
        return record("VE_Super_Pattern", all);
    };
    const std::string plainPattern = pattern({oneD(10, 0), oneD(12, 0)});
    struct MeanCase {
        const char* what;
        std::string record;
        std::string baseline; // empty: none
    };
    const MeanCase kCases[] = {
        {"large Gaussian blur", R"({"name":"VE_Gaussian_Blur","data":80})", ""},
        {"mosaic dissolve", R"({"name":"VE_Super_Mosaic","data":[1,8,1,0,1,0,50,3,0,0,0,0,1]})", ""},
        {"scan lines", R"({"name":"VE_Super_Glitch","data":[2,1]})", ""},
        {"pattern dissolve", pattern({oneD(10, 0), oneD(12, 50)}), plainPattern},
        {"pattern wipe with feather", pattern({oneD(10, 1), oneD(11, 40), oneD(12, 50), oneD(13, 60)}), plainPattern},
    };
    auto difference = [](const std::string& record) {
        const ScaleCase scale{"", record, 0};
        Pixels full = renderAt(scale, 100);
        Pixels half = renderAt(scale, 50);
        EXPECT_EQ(half.width, kSize / 2);
        return meanDifference(full, half);
    };
    for (const MeanCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const double allowed = 2.0 + (c.baseline.empty() ? 0.0 : difference(c.baseline));
        EXPECT_LE(difference(c.record), allowed);
    }
}

} // namespace
} // namespace zktest
