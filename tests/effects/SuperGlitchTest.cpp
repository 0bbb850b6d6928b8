// "VE_Super_Glitch": the slice picture holds within one step of its time
// grid and changes at the next, speed 0 freezes it, the scan-line program
// draws the picture as it is where its line count is 0, and types and
// speeds from a data file. GL on llvmpipe; pixels compare within 2/255.

#include "StylizedParams.h"

#include "effects/stylized/SuperGlitch.h"
#include "support/LogRecorder.h"

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kSize = 32;

std::string inlineRecord(int type, double speed) {
    return R"({"name":"VE_Super_Glitch","data":[)" + std::to_string(type) + "," + params::number(speed) + "]}";
}

class SuperGlitchTest : public GLTest {};

TEST_F(SuperGlitchTest, SlicesHoldWithinOneStepOfTheirTimeGrid) {
    // At speed 0.1 a step of 1/36 s of animation time lasts 0.2778 s: frames
    // 0 to 6 at 25 fps, and frame 7 starts the next step.
    EffectScene scene(kSize, kSize);
    const Image picture = testPicture(kSize, kSize);
    ASSERT_NE(scene.addEffect(scene.layer(picture), inlineRecord(1, 0.1)), nullptr);
    const Pixels first = drawChecked(scene, 0);
    EXPECT_FALSE(imageNear(first, picture, kTolerance));
    for (int64_t frame = 1; frame <= 6; ++frame) EXPECT_EQ(drawChecked(scene, frame).rgba, first.rgba) << frame;
    EXPECT_NE(drawChecked(scene, 7).rgba, first.rgba);
}

TEST_F(SuperGlitchTest, SpeedZeroFreezesBothPrograms) {
    const Image picture = testPicture(kSize, kSize);
    for (int type : {1, 2}) {
        SCOPED_TRACE(type);
        EffectScene scene(kSize, kSize);
        ASSERT_NE(scene.addEffect(scene.layer(picture), inlineRecord(type, 0)), nullptr);
        const Pixels first = drawChecked(scene, 3);
        EXPECT_EQ(drawChecked(scene, 17).rgba, first.rgba);
    }
}

// The scan-line count is 0 at time 0 and used to divide: the picture now
// comes back as it is at that instant, and the program glitches later on.
TEST_F(SuperGlitchTest, ScanLinesAtTimeZeroDrawThePicture) {
    const Image picture = testPicture(kSize, kSize);
    EffectScene scene(kSize, kSize);
    ASSERT_NE(scene.addEffect(scene.layer(picture), inlineRecord(2, 1)), nullptr);
    EXPECT_TRUE(imageNear(drawChecked(scene, 0), picture, kTolerance));
    EXPECT_FALSE(imageNear(drawChecked(scene, 5), picture, kTolerance));
}

TEST_F(SuperGlitchTest, TypesAndSpeedsFromADataFile) {
    const Image picture = testPicture(kSize, kSize);
    EffectScene scene(kSize, kSize);
    scene.writeData("glitch.json", R"({"type":{"value":[{"index":0,"value":1},{"index":4,"value":3},
                                        {"index":4,"value":1},{"index":8,"value":-1}]},
                                       "speed":{"index":0,"value":[0,0,0,0,0,0,0,0,0,0,2]}})",
                    true);
    auto* glitch = dynamic_cast<SuperGlitch*>(
        scene.addEffect(scene.layer(picture), R"({"name":"VE_Super_Glitch","data":"glitch.json"})"));
    ASSERT_NE(glitch, nullptr);
    EXPECT_TRUE(glitch->hasAnimation());
    EXPECT_EQ(glitch->type(), 1);
    struct Case {
        int64_t frame;
        int type;
        float speed;
    };
    for (const Case& c : {Case{2, 1, 0}, Case{4, 3, 0}, Case{7, 3, 0}, Case{9, -1, 0}, Case{30, -1, 2}}) {
        SCOPED_TRACE(c.frame);
        drawChecked(scene, c.frame);
        EXPECT_EQ(glitch->type(), c.type);
        EXPECT_EQ(glitch->speed(), c.speed);
    }
    // Types 3 and -1 draw the same scan-line program: frozen at time 0 it is
    // the picture itself.
    EffectScene other(kSize, kSize);
    ASSERT_NE(other.addEffect(other.layer(picture), inlineRecord(-1, 0)), nullptr);
    EXPECT_TRUE(imageNear(drawChecked(other, 9), picture, kTolerance));
    // Broken data: type 1, speed 1, not animated; logged.
    for (const char* data : {R"([2])", R"("missing.json")", R"({"a":1})"}) {
        SCOPED_TRACE(data);
        LogRecorder log;
        EffectScene broken(8, 8);
        auto* g = dynamic_cast<SuperGlitch*>(
            broken.addEffect(broken.layer(picture), std::string(R"({"name":"VE_Super_Glitch","data":)") + data + "}"));
        ASSERT_NE(g, nullptr);
        drawChecked(broken, 0);
        EXPECT_FALSE(g->hasAnimation());
        EXPECT_EQ(g->speed(), 1.f);
    }
}

} // namespace
} // namespace zktest
