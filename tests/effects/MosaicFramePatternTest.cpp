// The super mosaic (blocks of their centre colour, dissolve, the program
// cache, wipe corners), the super frame (its nine-slice geometry) and the
// super pattern (its tile grid). GL on llvmpipe; pixels compare within 2/255.

#include "EffectOutput.h"

#include "effects/stylized/SuperFrame.h"
#include "effects/stylized/SuperMosaic.h"
#include "effects/stylized/SuperPattern.h"
#include "support/LogRecorder.h"

#include <string>
#include <tuple>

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
        // Whole numbers beyond int were cast unchecked (undefined behaviour).
        R"({"name":"VE_Super_Mosaic","data":[1,1e300,1,0,-1e300,1e300,0,1e300,-1e300,0,1e300,0,1e300]})",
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

// Indexed parameters, one value each: {index, type, value}.
std::string patternParams(std::initializer_list<std::tuple<int, int, std::string>> params) {
    std::string out = "[";
    for (const auto& p : params) {
        if (out.size() > 1) out += ",";
        out += "{\"param_index\":" + std::to_string(std::get<0>(p)) + ",\"type\":" + std::to_string(std::get<1>(p)) +
               ",\"frames\":1,\"value\":" + std::get<2>(p) + "}";
    }
    return out + "]";
}

SuperPattern* addPattern(EffectScene& scene, RenderLayer* layer, const std::string& params) {
    return dynamic_cast<SuperPattern*>(
        scene.addEffect(layer, "{\"name\":\"VE_Super_Pattern\",\"data\":" + params + "}"));
}

TEST_F(MosaicFramePatternTest, PatternGridAndTileSizes) {
    EffectScene scene(40, 40);
    RenderAVLayer* layer = scene.layer(testPicture(40, 40));
    SuperPattern* pattern = addPattern(scene, layer, patternParams({{1, 5, "4"}, {2, 5, "3"}}));
    ASSERT_NE(pattern, nullptr);
    pattern->prepareForFrame(TimeUnit(int64_t(0), EffectScene::kFps));
    pattern->buildGrid(Vec2i(1080, 1920));
    ASSERT_EQ(pattern->tiles().size(), 12u);
    EXPECT_EQ(pattern->shapeSize(Vec2i(1080, 1920)), Vec2i(270, 640));
    const float* first = pattern->tiles()[0].vertices;
    EXPECT_FLOAT_EQ(first[12], 270); // the bottom-right corner of the first tile
    EXPECT_FLOAT_EQ(first[13], 640);

    SuperPattern* seven = addPattern(scene, layer, patternParams({{1, 5, "7"}, {2, 5, "3"}, {39, 5, "1"}, {40, 5, "50"}}));
    ASSERT_NE(seven, nullptr);
    seven->prepareForFrame(TimeUnit(int64_t(0), EffectScene::kFps));
    EXPECT_EQ(seven->shapeSize(Vec2i(1080, 1920)).x, 154);
    seven->buildGrid(Vec2i(1080, 1920));
    // Odd rows start 50 pixels across; the last tile of a row wraps to the left.
    EXPECT_NEAR(seven->tiles()[7].vertices[0], 50, 1e-3f);
    EXPECT_NEAR(seven->tiles()[0].vertices[0], 0, 1e-3f);
    EXPECT_NEAR(seven->tiles()[7].vertices[2 + 0], 0, 1e-3f); // column 0

    struct Mirror {
        int mode;
        Vec2 vector;
    };
    for (const Mirror& m : {Mirror{1, {0, 0}}, Mirror{2, {1, 0}}, Mirror{3, {0, 1}}, Mirror{4, {1, 1}}}) {
        SuperPattern* p = addPattern(scene, layer, patternParams({{8, 5, std::to_string(m.mode)}}));
        ASSERT_NE(p, nullptr);
        p->prepareForFrame(TimeUnit(int64_t(0), EffectScene::kFps));
        EXPECT_EQ(p->mirrorVector(), m.vector) << m.mode;
    }
}

TEST_F(MosaicFramePatternTest, PatternDrawsTilesAndFadesAffectedOnes) {
    EffectScene scene(40, 40);
    RenderAVLayer* layer = scene.layer(testPicture(40, 40));
    SuperPattern* squares = addPattern(
        scene, layer, patternParams({{1, 5, "2"}, {2, 5, "2"}, {3, 5, "6"}, {4, 6, "[1,0,0,1]"}, {6, 5, "3"}}));
    ASSERT_NE(squares, nullptr);
    const Pixels out = drawEffect(scene, squares, 0);
    for (int y : {5, 10, 30, 35})
        for (int x : {5, 10, 30, 35}) EXPECT_TRUE(rgbaNear(topDown(out, x, y), Rgba8{255, 0, 0, 255}, kTolerance)) << x << "," << y;

    // Every tile affected by a whole dissolve fades out completely.
    EffectScene faded(40, 40);
    RenderAVLayer* fadedLayer = faded.layer(testPicture(40, 40));
    SuperPattern* gone = addPattern(faded, fadedLayer,
                                    patternParams({{1, 5, "2"}, {2, 5, "2"}, {3, 5, "6"}, {6, 5, "3"}, {10, 5, "2"},
                                                   {12, 5, "100"}, {33, 5, "100"}}));
    ASSERT_NE(gone, nullptr);
    const Pixels none = drawEffect(faded, gone, 0);
    for (int y = 0; y < 40; y += 4)
        for (int x = 0; x < 40; x += 4) ASSERT_EQ(none.at(x, y).a, 0) << x << "," << y;
}

// A wipe angle outside 0 .. 360 left the wipe's start point unset.
TEST_F(MosaicFramePatternTest, PatternWipeAnglesWrap) {
    Pixels drawn[2];
    const char* angles[2] = {"40", "400"};
    for (int i = 0; i < 2; ++i) {
        EffectScene scene(40, 40);
        RenderAVLayer* layer = scene.layer(testPicture(40, 40));
        SuperPattern* wipe = addPattern(scene, layer,
                                        patternParams({{1, 5, "4"}, {2, 5, "4"}, {3, 5, "6"}, {6, 5, "3"}, {10, 5, "1"},
                                                       {11, 5, angles[i]}, {12, 5, "50"}, {13, 5, "5"}, {33, 5, "100"}}));
        ASSERT_NE(wipe, nullptr);
        drawn[i] = drawEffect(scene, wipe, 0);
    }
    ASSERT_EQ(drawn[0].rgba.size(), drawn[1].rgba.size());
    int faded = 0;
    for (size_t i = 0; i < drawn[0].rgba.size(); ++i) {
        ASSERT_NEAR(drawn[0].rgba[i], drawn[1].rgba[i], kTolerance) << i;
        if (i % 4 == 3 && drawn[0].rgba[i] < 128) ++faded;
    }
    // Part of the pattern is wiped, part is not.
    EXPECT_GT(faded, 40);
    EXPECT_LT(faded, 40 * 40 - 40);
}

TEST_F(MosaicFramePatternTest, PatternWithoutParametersOrWithHugeCountsIsSane) {
    for (const char* params : {"[]", "\"missing.json\"", "COUNTS"}) {
        SCOPED_TRACE(params);
        LogRecorder log;
        EffectScene scene(30, 30);
        RenderAVLayer* layer = scene.layer(testPicture(30, 30));
        const std::string data = std::string(params) == "COUNTS"
                                     ? patternParams({{1, 5, "1e9"}, {2, 5, "-4"}, {3, 5, "42"}, {6, 5, "9"}})
                                     : std::string(params);
        SuperPattern* pattern = addPattern(scene, layer, data);
        ASSERT_NE(pattern, nullptr);
        const Pixels out = drawEffect(scene, pattern, 0);
        EXPECT_TRUE(log.contains("VE_Super_Pattern"));
        EXPECT_LE(pattern->columns(), SuperPattern::kMaxSide);
        EXPECT_GE(pattern->rows(), 0);
        if (std::string(params) != "COUNTS") {
            // The defaults: 3 x 3 white circles; a tile's centre is white.
            EXPECT_TRUE(rgbaNear(topDown(out, 5, 5), Rgba8{255, 255, 255, 255}, kTolerance));
        }
    }
}

// Used to go wrong: the clamped shape and fit mode were written where the
// next frame's change test compared, so every frame rebuilt the program
// (and logged the clamp again).
TEST_F(MosaicFramePatternTest, AnOutOfRangeShapeIsClampedOnceNotEveryFrame) {
    EffectScene scene(30, 30);
    RenderAVLayer* layer = scene.layer(testPicture(30, 30));
    SuperPattern* pattern = addPattern(scene, layer, patternParams({{3, 5, "42"}, {6, 5, "9"}}));
    ASSERT_NE(pattern, nullptr);
    LogRecorder log;
    drawEffect(scene, pattern, 0);
    for (int64_t frame : {1, 2, 3}) {
        SCOPED_TRACE(frame);
        pattern->prepareForFrame(TimeUnit(frame, EffectScene::kFps));
        EXPECT_FALSE(pattern->needsRebuild());
        drawEffect(scene, pattern, frame);
    }
    EXPECT_EQ(log.count("out of range; clamped"), 1u);
}

} // namespace
} // namespace zktest
