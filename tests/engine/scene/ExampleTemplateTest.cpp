// The template shipped with the examples, loaded and drawn as the main job
// draws it: every element it shows lands where it should on two frames.
// Solid colours compare within 2/255.

#include "../draw/DrawScene.h"

#include "engine/config/Config.h"
#include "engine/render/RenderContext.h"

#include <memory>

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

class ExampleTemplateTest : public GLTest {};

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

} // namespace
} // namespace zktest
