// The template shipped with the examples, loaded and drawn as the main job
// draws it: every element it shows lands where it should on two frames.
// Solid colours compare within 2/255. At a preview ratio of 50 the picture is
// the full-size one averaged over 2 x 2 blocks: the mean difference per
// channel stays within 1.5/255 and at least 98 % of the pixels within 24/255
// on every channel (edges, resampled pictures and the video differ a little).

#include "../draw/DrawScene.h"

#include "core/RenderSettings.h"
#include "engine/config/Config.h"
#include "engine/render/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kWidth = 1280;
const int kHeight = 720;
const Rgba8 kBackdrop{0x16, 0x21, 0x3A, 255};
const Rgba8 kBand{0x24, 0x47, 0x6B, 255};
const Rgba8 kStar{0xE0, 0x45, 0x7B, 255};
const Rgba8 kDiamond{0x4B, 0xD6, 0xA0, 255};
const Rgba8 kCard{0x3F, 0xB8, 0xC8, 255};
const Rgba8 kGold{0xFF, 0xC8, 0x30, 255};
const Rgba8 kWhite{255, 255, 255, 255};

// The title's gold at 90 % opacity over the backdrop. The text source used
// to blend its glyphs over transparent white, which tinted faded text.
Rgba8 fadedGold() {
    const auto mix = [](int gold, int backdrop) { return uint8_t(std::lround(0.9 * gold + 0.1 * backdrop)); };
    return Rgba8{mix(kGold.r, kBackdrop.r), mix(kGold.g, kBackdrop.g), mix(kGold.b, kBackdrop.b), 255};
}

class ExampleTemplateTest : public GLTest {
protected:
    // The host's font: the template's title names it by file name.
    void SetUp() override {
        GLTest::SetUp();
        RenderSettings::setDefaultFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    }
    // The scene drawn at a preview ratio, frame by frame, read back at its
    // output size.
    std::vector<Pixels> drawExample(int ratio, const std::vector<int>& frames, int& w, int& h);
};

TEST_F(ExampleTemplateTest, DrawsEveryElementOnItsFrames) {
    Config config(std::string(ZK_SOURCE_DIR) + "/examples/template");
    ASSERT_TRUE(config.isValid());
    std::unique_ptr<RenderContext> context(new RenderContext(&config, glContext()->context(), false, 0u, -1));
    ASSERT_TRUE(context->isValid());
    EXPECT_EQ(context->durationFrame(), 60u);

    struct Probe {
        const char* what;
        int x, y;  // composition pixels, y down
        Rgba8 frame0, frame30;
    };
    const Probe kProbes[] = {
        {"backdrop", 640, 350, kBackdrop, kBackdrop},
        {"band", 640, 700, kBand, kBand},
        {"masked star", 1110, 150, kStar, kStar},
        {"outside the star's mask", 1010, 60, kBackdrop, kBackdrop},
        {"video corner outside its matte", 750, 90, kBackdrop, kBackdrop},
        {"nested composition, moved by its data file", 110, 560, kDiamond, kBand},
        {"nested composition at frame 30", 364, 565, kBand, kDiamond},
        {"3D card turned by its data file", 900, 545, kBand, kCard},
        {"title's first half, gold", 515, 377, kGold, kBackdrop},
        {"title's first half risen by its animator", 515, 317, kBackdrop, fadedGold()},
        {"title's second half, unselected", 718, 375, kWhite, kWhite},
    };
    for (int frame : {0, 30}) {
        context->setCurrentCompTime(TimeUnit(int64_t(frame), 30.0));
        context->draw(GLTexture());
        Pixels p = readTexture(context->getOutputTexture().id, kWidth, kHeight);
        for (const Probe& probe : kProbes) {
            SCOPED_TRACE(std::string(probe.what) + " at frame " + std::to_string(frame));
            EXPECT_TRUE(pixelNear(p.at(probe.x, kHeight - 1 - probe.y), frame ? probe.frame30 : probe.frame0,
                                  kTolerance));
        }
        // The picture and the video are not flat colours: they show up as
        // anything but the backdrop.
        EXPECT_FALSE(pixelNear(p.at(170, kHeight - 1 - 170), kBackdrop, 20)) << "picture, frame " << frame;
        EXPECT_FALSE(pixelNear(p.at(470, kHeight - 1 - 120), kBackdrop, 20)) << "video, frame " << frame;
        EXPECT_FALSE(pixelNear(p.at(830, kHeight - 1 - 170), kBackdrop, 20)) << "matted video, frame " << frame;
    }
    context.reset();
}

std::vector<Pixels> ExampleTemplateTest::drawExample(int ratio, const std::vector<int>& frames, int& w, int& h) {
    Config config(std::string(ZK_SOURCE_DIR) + "/examples/template");
    config.getSettings()->setResolutionRatio(ratio);
    std::unique_ptr<RenderContext> context(new RenderContext(&config, glContext()->context(), false, 0u, -1));
    w = context->width(true);
    h = context->height(true);
    std::vector<Pixels> out;
    for (int frame : frames) {
        context->setCurrentCompTime(TimeUnit(int64_t(frame), 30.0));
        context->draw(GLTexture());
        out.push_back(readTexture(context->getOutputTexture().id, w, h));
    }
    return out;
}

// At 50 % only the renderer's own size used to scale: the output was
// 640 x 360 showing the top-left quarter of the full-size scene.
TEST_F(ExampleTemplateTest, HalfPreviewIsTheFullPictureScaledDown) {
    // Frames 0 and 30 show every layer kind of the template: solids, the
    // picture, the video and its track matte, the masked star, the nested
    // composition and the 3D card under the camera.
    const std::vector<int> frames = {0, 30};
    int fullW = 0, fullH = 0, halfW = 0, halfH = 0;
    std::vector<Pixels> full = drawExample(100, frames, fullW, fullH);
    std::vector<Pixels> half = drawExample(50, frames, halfW, halfH);
    ASSERT_EQ(fullW, kWidth);
    ASSERT_EQ(halfW, kWidth / 2);
    ASSERT_EQ(halfH, kHeight / 2);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(frames[i]));
        double sum = 0;
        int far = 0;
        for (int y = 0; y < halfH; ++y) {
            for (int x = 0; x < halfW; ++x) {
                const Rgba8 a = full[i].at(2 * x, 2 * y), b = full[i].at(2 * x + 1, 2 * y);
                const Rgba8 c = full[i].at(2 * x, 2 * y + 1), d = full[i].at(2 * x + 1, 2 * y + 1);
                const Rgba8 got = half[i].at(x, y);
                const int want[4] = {(a.r + b.r + c.r + d.r + 2) / 4, (a.g + b.g + c.g + d.g + 2) / 4,
                                     (a.b + b.b + c.b + d.b + 2) / 4, (a.a + b.a + c.a + d.a + 2) / 4};
                const int have[4] = {got.r, got.g, got.b, got.a};
                int worst = 0;
                for (int k = 0; k < 4; ++k) {
                    const int diff = std::abs(have[k] - want[k]);
                    sum += diff;
                    worst = std::max(worst, diff);
                }
                if (worst > 24) ++far;
            }
        }
        const double pixels = static_cast<double>(halfW) * halfH;
        const double mean = sum / (pixels * 4);
        EXPECT_LE(mean, 1.5) << "mean difference per channel";
        EXPECT_LE(far, static_cast<int>(pixels * 0.02)) << "pixels off by more than 24/255";
    }
}

} // namespace
} // namespace zktest
