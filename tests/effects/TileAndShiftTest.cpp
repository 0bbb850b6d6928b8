// The motion tile (growth, mirrored neighbours, the stagger, its defaults)
// and the channel shift (displaced, wrapping channels, lightness, keyed
// tracks). GL on llvmpipe; pixels compare within 2/255.

#include "EffectOutput.h"

#include "effects/basic/ChannelShift.h"
#include "effects/basic/MotionTileEffect.h"
#include "support/LogRecorder.h"

#include <functional>
#include <string>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

// Checks two effects at two levels: the numbers they compute, read from an effect object directly,
// and the pixels they draw, read back from a small scene. For the pixel checks each test states
// where an output pixel should come from as a coordinate mapping on the input picture, and
// compares against that instead of a stored image. Tests of bad records also listen to the log
// while the effect is being added, then check that it still draws something defined.
const int kTolerance = 2;

class TileAndShiftTest : public GLTest {};

// Every 5th pixel of the output against the input pixel `source` gives.
::testing::AssertionResult matches(const Pixels& out, const Image& in, int x0, int y0, int w, int h,
                                   const std::function<void(int, int, int&, int&)>& source) {
    // Samples a w by h region whose corner in the output is (x0, y0), rows counted from the top.
    // The mapping gets coordinates relative to that region and must return a pixel inside the
    // input. A 200 by 100 tile takes 800 samples, and the first mismatch is reported in output
    // coordinates.
    for (int y = 0; y < h; y += 5) {
        for (int x = 0; x < w; x += 5) {
            int sx, sy;
            source(x, y, sx, sy);
            ::testing::AssertionResult r = rgbaNear(topDown(out, x0 + x, y0 + y), toRgba8(in.at(sx, sy)), kTolerance);
            if (!r) return r << " at (" << x0 + x << ", " << y0 + y << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(TileAndShiftTest, MotionTileGrowsAroundTheInput) {
    struct Case {
        Vec2i input;
        float outW, outH;
        // True whenever the size changes, so also when the output shrinks, as in the 50 % and 1 %
        // cases.
        bool grows;
        Vec2i size;
        Vec2 offset;
    };
    // Each size is the input times the percentage, cut to whole pixels: 150 % of 101 is 151.5 and
    // gives 151. The offset is half the difference, cut toward zero: (151 - 101) / 2 = 25, and (1
    // - 100) / 2 = -49 in the clamped case.
    const Case kCases[] = {
        {{100, 50}, 100, 100, false, {100, 50}, {0, 0}},   {{100, 50}, 100, 200, true, {100, 100}, {0, 25}},
        {{200, 100}, 300, 300, true, {600, 300}, {200, 100}}, {{101, 10}, 150, 100, true, {151, 10}, {25, 0}},
        {{100, 10}, 50, 100, true, {50, 10}, {-25, 0}},
        // Zero and negative outputs are clamped to 1 %.
        {{200, 100}, 0, -50, true, {2, 1}, {-99, -49}},
    };
    EffectScene scene(200, 100);
    RenderAVLayer* layer = scene.layer(testPicture(200, 100));
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.outW) + " x " + std::to_string(c.outH));
        MotionTileEffect tile(layer);
        rapidjson::Document doc;
        // The fifth and sixth numbers are the output width and height in percent. The data is
        // inline, so the null config passed to loadFromJson is enough.
        ASSERT_TRUE(Json::parse("{\"data\":[0,0,100,100," + std::to_string(c.outW) + "," + std::to_string(c.outH) +
                                    ",0,0,0]}",
                                doc));
        tile.loadFromJson(doc, nullptr);
        // Goes in holding the input size; the call below rewrites its size and offset.
        LayerSizeExtendData d = sizeRecord(c.input.x, c.input.y);
        EXPECT_EQ(tile.willExtendLayerSize(d, 0), c.grows);
        EXPECT_EQ(d.size, c.size);
        EXPECT_EQ(d.offset, c.offset);
    }
    // The phase is the angle over 360, wrapped into a range of two rather than one: -90 gives
    // -0.25 + 2 = 1.75, and 720 gives 2, which wraps to 0.
    EXPECT_FLOAT_EQ(MotionTileEffect::offsetPhase(90), 0.25f);
    EXPECT_FLOAT_EQ(MotionTileEffect::offsetPhase(-90), 1.75f);
    EXPECT_FLOAT_EQ(MotionTileEffect::offsetPhase(720), 0.0f);
}

TEST_F(TileAndShiftTest, MotionTileMirrorsNeighboursAndStaggersColumns) {
    const int w = 200, h = 100;
    const Image in = testPicture(w, h);
    {
        SCOPED_TRACE("mirrored");
        EffectScene scene(w, h);
        RenderAVLayer* layer = scene.layer(in);
        // Centre (100, 50) is the middle of the 200 by 100 layer, and 300 % each way gives a 3 by
        // 3 grid with the unmirrored tile starting at (200, 100). The 1 after the output size
        // turns mirroring on.
        RenderEffect* tile = scene.addEffect(layer, R"({"name":"ADBE Tile","data":[100,50,100,100,300,300,1,0,0]})");
        ASSERT_NE(tile, nullptr);
        const Pixels out = drawEffect(scene, tile, 0);
        ASSERT_EQ(out.width, 600);
        ASSERT_EQ(out.height, 300);
        auto same = [](int x, int y, int& sx, int& sy) { sx = x, sy = y; };
        // Column 0 of the neighbour shows input column 199, so equal pixels meet at the seam.
        auto acrossMirrored = [w](int x, int y, int& sx, int& sy) { sx = w - 1 - x, sy = y; };
        auto downMirrored = [h](int x, int y, int& sx, int& sy) { sx = x, sy = h - 1 - y; };
        EXPECT_TRUE(matches(out, in, 200, 100, w, h, same));
        EXPECT_TRUE(matches(out, in, 400, 100, w, h, acrossMirrored));
        EXPECT_TRUE(matches(out, in, 0, 100, w, h, acrossMirrored));
        EXPECT_TRUE(matches(out, in, 200, 200, w, h, downMirrored));
    }
    {
        SCOPED_TRACE("a quarter-tile stagger");
        EffectScene scene(w, h);
        RenderAVLayer* layer = scene.layer(in);
        // Mirroring is off and the phase is 90 degrees, a quarter of a tile. The output is three
        // tiles wide but one high, so the stagger has to wrap within the same 100 rows.
        RenderEffect* tile = scene.addEffect(layer, R"({"name":"ADBE Tile","data":[100,50,100,100,300,100,0,90,0]})");
        ASSERT_NE(tile, nullptr);
        const Pixels out = drawEffect(scene, tile, 0);
        ASSERT_EQ(out.width, 600);
        auto same = [](int x, int y, int& sx, int& sy) { sx = x, sy = y; };
        // Odd columns move down by a quarter of the tile, wrapping.
        auto staggered = [h](int x, int y, int& sx, int& sy) { sx = x, sy = (y - h / 4 + h) % h; };
        // The centre column stays in place while its neighbour moves by 100 / 4 = 25 rows: output
        // row 0 shows input row 75 and row 25 shows row 0. Adding h in the mapping keeps the
        // remainder from going negative.
        EXPECT_TRUE(matches(out, in, 200, 0, w, h, same));
        EXPECT_TRUE(matches(out, in, 400, 0, w, h, staggered));
    }
}

// The tile and output fractions had no value before the first row: a tile
// without rows drew from undefined sizes.
TEST_F(TileAndShiftTest, MotionTileWithoutRowsTilesAtFullSize) {
    // No data, a row cut short, and a full row with a tile width of 0 and height of -10. The short
    // row must not be used in part: its centre (100, 50) lies whole tiles away from the middle
    // (20, 10) of a 40 by 20 layer, so the picture would come back unmoved instead of shifted by
    // half.
    const char* const kRecords[] = {R"({"name":"ADBE Tile"})", R"({"name":"ADBE Tile","data":[100,50,100]})",
                                    R"({"name":"ADBE Tile","data":[100,50,0,-10,100,100,0,0,0]})"};
    const int w = 40, h = 20;
    const Image in = testPicture(w, h);
    for (const char* record : kRecords) {
        SCOPED_TRACE(record);
        // Has to exist before the effect is added, since the message is expected from loading and
        // is checked before anything is drawn.
        LogRecorder log;
        EffectScene scene(w, h);
        RenderAVLayer* layer = scene.layer(in);
        RenderEffect* tile = scene.addEffect(layer, record);
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(log.contains("ADBE Tile"));
        const Pixels out = drawEffect(scene, tile, 0);
        ASSERT_EQ(out.width, w);
        // Picks out the third record, the one with -10 in it. At 1 % its tiles are 0.4 by 0.2
        // pixels, too small for a mapping from pixel to pixel, so the alpha is checked instead.
        if (std::string(record).find("-10") != std::string::npos) {
            // Tiles clamped to 1 %: every pixel still comes from the picture.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) ASSERT_EQ(topDown(out, x, y).a, 255) << x << "," << y;
            continue;
        }
        // Full-size tiles centred on the layer's corner: the picture moved by half.
        auto half = [](int x, int y, int& sx, int& sy) { sx = (x + w / 2) % w, sy = (y + h / 2) % h; };
        EXPECT_TRUE(matches(out, in, 0, 0, w, h, half));
    }
}

TEST_F(TileAndShiftTest, ChannelShiftMovesRedAndBlueApartAndWraps) {
    const int w = 40, h = 20;
    const Image in = testPicture(w, h);
    struct Case {
        const char* data;
        int red, green, blue; // displacement of each channel's image along x
    };
    // The first number selects which channels move and which way, and the third is the distance.
    // In the last case all three channels move together.
    const Case kCases[] = {{"[1,0,10,100,100,100,0,0,0]", 10, 0, -10},
                           {"[4,0,10,100,100,100,0,0,0]", -10, 10, 0},
                           {"[7,0,5,100,100,100,0,0,0]", -5, -5, -5}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.data);
        EffectScene scene(w, h);
        RenderAVLayer* layer = scene.layer(in);
        RenderEffect* shift = scene.addEffect(layer, std::string(R"({"name":"VE_Channel_Shift","data":)") + c.data + "}");
        ASSERT_NE(shift, nullptr);
        const Pixels out = drawEffect(scene, shift, 0);
        ASSERT_EQ(out.width, w);
        // At angle 0 the shift runs along x, so rows are sampled but every column is checked,
        // including those that wrap at the edges.
        for (int y = 0; y < h; y += 3) {
            for (int x = 0; x < w; ++x) {
                // An image moved by dx shows at x what was at x - dx. The remainder of a negative
                // number is negative in C++, hence the added w: x = 3 with dx = 10 gives -7, then
                // 33.
                auto from = [&](int dx, int channel) { return in.at(((x - dx) % w + w) % w, y)[channel]; };
                // Alpha is expected from the unmoved pixel, whatever the colours do.
                const float want[4] = {from(c.red, 0), from(c.green, 1), from(c.blue, 2), in.at(x, y)[3]};
                ASSERT_TRUE(rgbaNear(topDown(out, x, y), toRgba8(want), kTolerance)) << x << "," << y;
            }
        }
    }
}

TEST_F(TileAndShiftTest, ChannelShiftLightnessAndKeyedTracks) {
    Image grey(8, 8);
    for (float& v : grey.rgba) v = 0.2f;
    // The loop above filled alpha with 0.2 as well; this makes the picture opaque again.
    for (int i = 3; i < 8 * 8 * 4; i += 4) grey.rgba[i] = 1;
    EffectScene scene(8, 8);
    RenderAVLayer* layer = scene.layer(grey);
    RenderEffect* shift = scene.addEffect(layer, R"({"name":"VE_Channel_Shift","data":[1,0,0,100,100,100,100,-100,50]})");
    ASSERT_NE(shift, nullptr);
    const Pixels out = drawEffect(scene, shift, 0);
    // The distance is 0, so the last three numbers, the lightness of each channel, act alone. Plus
    // 100 takes red to white and minus 100 takes green to black; plus 50 takes blue halfway to
    // white, 0.2 + 0.8 * 0.5 = 0.6, which is 153.
    EXPECT_TRUE(rgbaNear(topDown(out, 4, 4), Rgba8{255, 0, 153, 255}, kTolerance));

    // The angle track starts at frame 10, so its first value holds up to and including that frame
    // and 90 follows at frame 11. Past its end a track keeps its last value, as frame 500 shows.
    scene.writeData("shift.json",
                    R"({"order":2,"angle":{"index":10,"value":[0,90]},"distance":{"index":10.0,"value":[10,20]}})", false);
    ChannelShift keyed(layer);
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(R"({"data":"shift.json"})", doc));
    keyed.loadFromJson(doc, &scene.config());
    EXPECT_TRUE(keyed.hasAnimation());
    EXPECT_EQ(keyed.order(), 2);
    struct Step {
        int64_t frame;
        float angle, distance;
    };
    // "index" written as 10.0 is not an integer: the distance starts at 0.
    for (const Step& s : {Step{0, 0, 10}, Step{10, 0, 20}, Step{11, 90, 20}, Step{500, 90, 20}}) {
        keyed.prepareForFrame(TimeUnit(s.frame, EffectScene::kFps));
        EXPECT_EQ(keyed.angle(), s.angle) << s.frame;
        EXPECT_EQ(keyed.distance(), s.distance) << s.frame;
    }
    // Angle 90: the displacement turns and its y enters negated.
    keyed.composeTransform(Vec2i(8, 8));
    // The loop ended at frame 500, so the transform was composed with angle 90 and distance 20.
    // For order 2 red moves by minus the distance before the turn.
    Vec2 v(-20, 0);
    v.rotate(90);
    EXPECT_NEAR(keyed.redTransform().m02, v.x, 1e-4f);
    EXPECT_NEAR(keyed.redTransform().m12, -v.y, 1e-4f);
    // Makes sure the turn really carried the length from x into y; with v.y near 0 the sign check
    // above would prove nothing.
    EXPECT_GT(std::fabs(v.y), 19.0f);
}

TEST_F(TileAndShiftTest, ChannelShiftBadDataIsLoggedAndDrawsThePicture) {
    const Image in = testPicture(16, 8);
    // An array that is too short, an object with an order but no distance, and no data at all. In
    // each case the effect must still be created, so that the layer keeps drawing.
    const char* const kRecords[] = {R"({"name":"VE_Channel_Shift","data":[2,0]})",
                                    R"({"name":"VE_Channel_Shift","data":{"order":2}})",
                                    R"({"name":"VE_Channel_Shift"})"};
    for (const char* record : kRecords) {
        SCOPED_TRACE(record);
        // Recording starts before the effect is added, because the complaint is expected while the
        // record is read.
        LogRecorder log;
        EffectScene scene(16, 8);
        RenderAVLayer* layer = scene.layer(in);
        RenderEffect* shift = scene.addEffect(layer, record);
        ASSERT_NE(shift, nullptr);
        EXPECT_TRUE(log.contains("VE_Channel_Shift"));
        // No distance: every channel where it was.
        EXPECT_TRUE(imageNear(drawEffect(scene, shift, 0), in, kTolerance));
    }
}

} // namespace
} // namespace zktest
