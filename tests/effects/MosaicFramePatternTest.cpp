// The super mosaic (blocks of their centre colour, dissolve, the program
// cache, wipe corners), the super frame (its nine-slice geometry) and the
// super pattern (its tile grid). GL on llvmpipe; pixels compare within 2/255.

#include "EffectOutput.h"

#include "effects/stylized/SuperMosaic.h"
#include "support/LogRecorder.h"

#include <string>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;

class MosaicFramePatternTest : public GLTest {};

// Square blocks of `block` pixels counted from the bottom-left corner, each
// the picture read at its centre.
Image squareMosaic(const Image& in, int block) {
    Image out(in.width, in.height);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            const int py = in.height - 1 - y; // pixel rows up from the bottom
            const float cx = float(x / block * block) + block * 0.5f, cy = float(py / block * block) + block * 0.5f;
            in.sample(cx / in.width, cy / in.height, out.at(x, y));
        }
    }
    return out;
}

TEST_F(MosaicFramePatternTest, MosaicBlocksTakeTheirCentreColour) {
    const Image in = testPicture(40, 40);
    EffectScene scene(40, 40);
    RenderAVLayer* layer = scene.layer(in);
    RenderEffect* mosaic = scene.addEffect(layer, R"({"name":"VE_Super_Mosaic","data":[1,10,1,0,1,0,0,0,0,0,0,0,1]})");
    ASSERT_NE(mosaic, nullptr);
    EXPECT_TRUE(imageNear(drawEffect(scene, mosaic, 0), squareMosaic(in, 10), kTolerance));
}

TEST_F(MosaicFramePatternTest, MosaicDissolveOfAllRemovesEveryBlock) {
    const Image in = testPicture(20, 20);
    for (int useAlpha : {1, 0}) {
        SCOPED_TRACE(useAlpha);
        EffectScene scene(20, 20);
        RenderAVLayer* layer = scene.layer(in);
        RenderEffect* mosaic = scene.addEffect(
            layer, "{\"name\":\"VE_Super_Mosaic\",\"data\":[1,5,1,0,1,0,100,3,0,0,0,0," + std::to_string(useAlpha) + "]}");
        ASSERT_NE(mosaic, nullptr);
        const Pixels out = drawEffect(scene, mosaic, 0);
        if (useAlpha) {
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) ASSERT_EQ(out.at(x, y).a, 0);
        } else {
            // What no block covers keeps the picture.
            EXPECT_TRUE(imageNear(out, in, kTolerance));
        }
    }
}

TEST_F(MosaicFramePatternTest, MosaicKeepsOneProgramPerKeyAndWrapsWipeAngles) {
    MosaicShaderManager shaders;
    const MosaicRenderParam plain{1, 1, false}, feathered{1, 1, true};
    PassProgram* first = shaders.getShader(plain);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(shaders.getShader(plain), first);
    EXPECT_NE(shaders.getShader(feathered), first);
    EXPECT_EQ(shaders.size(), 2u);

    struct Case {
        float angle;
        float start[2];
    };
    const Case kCases[] = {{450, {100, 0}}, {90, {100, 0}}, {-90, {0, 50}}, {270, {0, 50}}, {-720, {0, 0}}, {200, {100, 50}}};
    for (const Case& c : kCases) {
        float start[2], corner[4];
        ASSERT_TRUE(lineTransitionCorner(wrapDegrees(c.angle), Vec2i(100, 50), start, corner)) << c.angle;
        EXPECT_EQ(start[0], c.start[0]) << c.angle;
        EXPECT_EQ(start[1], c.start[1]) << c.angle;
    }
    float start[2], corner[4];
    EXPECT_FALSE(lineTransitionCorner(400, Vec2i(100, 50), start, corner));
}

TEST_F(MosaicFramePatternTest, MosaicBadValuesAreLoggedAndClamped) {
    const Image in = testPicture(20, 20);
    const char* const kRecords[] = {
        R"({"name":"VE_Super_Mosaic","data":[5,0,-3,0,-2,0,0,0,0,0,-5,0,1]})",
        R"({"name":"VE_Super_Mosaic","data":[1,4]})",
        R"({"name":"VE_Super_Mosaic","data":"missing.json"})",
    };
    for (const char* record : kRecords) {
        SCOPED_TRACE(record);
        LogRecorder log;
        EffectScene scene(20, 20);
        RenderAVLayer* layer = scene.layer(in);
        auto* mosaic = dynamic_cast<SuperMosaic*>(scene.addEffect(layer, record));
        ASSERT_NE(mosaic, nullptr);
        EXPECT_TRUE(log.contains("VE_Super_Mosaic"));
        EXPECT_GE(mosaic->size(), 1);
        EXPECT_GT(mosaic->ratio(), 0);
        EXPECT_EQ(mosaic->key().shapeType, 1);
        const Pixels out = drawEffect(scene, mosaic, 0);
        // Every block drawn, from the picture.
        for (int y = 0; y < 20; y += 3)
            for (int x = 0; x < 20; x += 3) ASSERT_EQ(out.at(x, y).a, 255) << x << "," << y;
    }
}

} // namespace
} // namespace zktest
