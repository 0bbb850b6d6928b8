// The super mosaic (blocks of their centre colour, dissolve, the program
// cache, wipe corners), the super frame (its nine-slice geometry) and the
// super pattern (its tile grid). GL on llvmpipe; pixels compare within 2/255.

#include "EffectOutput.h"

#include "effects/stylized/SuperFrame.h"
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

struct FrameVertex {
    float x, y, u, v;
};

std::vector<FrameVertex> frameLayout(SuperFrame& frame, int kind, int margin, const Rect& rect, Vec2i picture) {
    const int margins[4] = {margin, margin, margin, margin};
    frame.setLayout(kind, margins);
    std::vector<float> list;
    frame.calculateVertexAndTextureCoords(rect, picture, list);
    std::vector<FrameVertex> out;
    for (size_t i = 0; i + 5 < list.size(); i += 6) out.push_back({list[i], list[i + 1], list[i + 3], list[i + 4]});
    return out;
}

TEST_F(MosaicFramePatternTest, FrameNineSliceLayouts) {
    EffectScene scene(100, 60);
    RenderAVLayer* layer = scene.layer(testPicture(100, 60));
    SuperFrame frame(layer);
    // Stretched, over a picture as large as the area: every vertex reads the
    // picture where it lies, so the corners keep their 10 x 10 pixels.
    std::vector<FrameVertex> stretched = frameLayout(frame, 3, 10, Rect(0, 0, 100, 60), Vec2i(100, 60));
    ASSERT_EQ(stretched.size(), 34u);
    for (const FrameVertex& v : stretched) {
        EXPECT_NEAR(v.u * 100, v.x, 1e-3f);
        EXPECT_NEAR((1 - v.v) * 60, v.y, 1e-3f);
    }
    // Repeated both ways: a 30 x 20 centre over 75 x 40 gives 3.5 columns and
    // 3 rows, the last column half a span.
    std::vector<FrameVertex> repeated = frameLayout(frame, 6, 10, Rect(0, 0, 95, 60), Vec2i(50, 40));
    EXPECT_EQ(repeated.size(), 82u);
    bool halfSpan = false;
    for (const FrameVertex& v : repeated) {
        EXPECT_GE(v.x, 0);
        EXPECT_LE(v.x, 95);
        if (std::fabs(v.x - 85) < 1e-3f && std::fabs(v.u - 0.5f) < 1e-5f) halfSpan = true;
    }
    EXPECT_TRUE(halfSpan);
    // A side no longer than its margins, or a centre repeated past the
    // limit, used to give a count that was not positive or unbounded: both
    // draw stretched.
    EXPECT_EQ(frameLayout(frame, 6, 10, Rect(0, 0, 15, 60), Vec2i(50, 40)).size(), 34u);
    EXPECT_EQ(frameLayout(frame, 6, 10, Rect(0, 0, 10000, 60), Vec2i(21, 40)).size(), 34u);
    // One-way repeat over a too-narrow area: the inner columns 0.0001 apart.
    std::vector<FrameVertex> narrow = frameLayout(frame, 4, 10, Rect(0, 0, 20, 60), Vec2i(50, 40));
    EXPECT_EQ(narrow.size(), 8u * 1 + 8u * 1 + 6u + 14u);
}

TEST_F(MosaicFramePatternTest, FrameOfTheLayersOwnPicture) {
    const Image in = testPicture(100, 60);
    EffectScene scene(100, 60);
    RenderAVLayer* layer = scene.layer(in);
    rapidjson::Document id;
    ASSERT_TRUE(Json::parse(R"({"uuid":"pic"})", id));
    layer->RenderLayer::loadFromJson(id, &scene.config());
    RenderEffect* frame =
        scene.addEffect(layer, R"({"name":"VE_Super_Frame","data":[3,"pic","",10,10,10,10,1,0,0,0,0,1]})");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isValid());
    EXPECT_TRUE(imageNear(drawEffect(scene, frame, 0), in, kTolerance));

    // No such layers: not valid; bad rows are logged.
    LogRecorder log;
    RenderEffect* none = scene.addEffect(layer, R"({"name":"VE_Super_Frame","data":[6,"nobody"]})");
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->isValid());
    EXPECT_TRUE(log.contains("VE_Super_Frame"));
    RenderEffect* negative = scene.addEffect(layer, R"({"name":"VE_Super_Frame","data":[6,"pic","",-5,-5,1e9,0,1,0,0,0,0,1]})");
    ASSERT_NE(negative, nullptr);
    EXPECT_GE(log.count("VE_Super_Frame"), 2u);
}

} // namespace
} // namespace zktest
