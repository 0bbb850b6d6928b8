// An effect that writes every pixel of its own destination skips the clear
// before it draws; when its program does not build it draws nothing, and the
// destination must not keep what an earlier frame left there.
// Read-back channels are compared exactly: the effect writes one solid colour.
#include "engine/gl/Driver.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/RenderEffect.h"
#include "support/BreakableSolidProgram.h"
#include "support/GLTestEnv.h"
#include "support/LogRecorder.h"
#include "RenderTestHost.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZKVideoEngine::Core;

namespace {

constexpr int kSide = 8;

// Opted in as the colour effects are (once there is an input); its fragment
// text can be made one that does not compile.
class SolidEffect : public RenderEffect {
public:
    explicit SolidEffect(RenderManager* renderer) : RenderEffect(renderer, true) {
        setWidth(kSide);
        setHeight(kSide);
    }
    using RenderPass::programFailed;
    std::string matchName() const override { return "test.solid"; }
    bool writesEveryPixel() const override { return mSourceTexture.id != 0; }
    void drawSelf(GLTexture texture, const TimeUnit&) override {
        if (texture.id == 0) return;
        drawFullScreen(mSolid.program, mSolid.quad, texture, false, nullptr);
    }
    void setBroken(bool broken) { mSolid.setBroken(broken); }

private:
    zktest::BreakableSolidProgram mSolid;
};

class UnbuiltProgramDestinationTest : public zktest::GLTest {};

zktest::Rgba8 centre(RenderEffect& effect) {
    return zktest::readTexture(effect.getOutputTexture().id, kSide, kSide).at(kSide / 2, kSide / 2);
}

} // namespace

// Used to keep the red of the frame before when the program then failed:
// the skipped clear was never made up for.
TEST_F(UnbuiltProgramDestinationTest, AFailedProgramLeavesNothingOfTheFrameBefore) {
    zktest::HostComposition comp(kSide, kSide);
    const uint32_t input = zktest::makeSolidTexture(kSide, kSide, {0, 0, 255, 255});
    zktest::LogRecorder quiet;
    SolidEffect effect(&comp.renderer);
    effect.draw(GLTexture(input), TimeUnit());
    ASSERT_EQ(centre(effect).r, 255);
    EXPECT_FALSE(effect.programFailed());

    effect.setBroken(true);
    // The failing frame (cleared after it drew nothing) and the one after
    // (cleared first, as the program fails again until rebuilt).
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        effect.draw(GLTexture(input), TimeUnit());
        EXPECT_TRUE(effect.programFailed());
        const zktest::Rgba8 p = centre(effect);
        EXPECT_EQ(p.a, 0);
        EXPECT_EQ(p.r, 0);
    }
    // Mended, the effect draws again.
    effect.setBroken(false);
    effect.draw(GLTexture(input), TimeUnit());
    EXPECT_FALSE(effect.programFailed());
    EXPECT_EQ(centre(effect).r, 255);
    zktest::deleteTexture(input);
}
