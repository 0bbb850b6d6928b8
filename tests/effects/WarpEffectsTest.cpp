// The corner pin and the Bezier warp: how they grow their layer, the
// perspective they draw (against a CPU homography), an unwarped patch giving
// the picture back, and their bad rows. GL on llvmpipe; pixels compare
// within 2/255.

#include "EffectOutput.h"

#include "effects/basic/BezierWarpEffect.h"
#include "effects/basic/CornerPinEffect.h"
#include "support/LogRecorder.h"

#include <array>
#include <cmath>
#include <string>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;

// The projective map of the unit square onto a quad (upper-left,
// upper-right, lower-right, lower-left), and its inverse.
struct Homography {
    std::array<double, 9> m;
    Homography(const double q[8]) {
        const double x0 = q[0], y0 = q[1], x1 = q[2], y1 = q[3], x2 = q[4], y2 = q[5], x3 = q[6], y3 = q[7];
        const double dx1 = x1 - x2, dx2 = x3 - x2, dx3 = x0 - x1 + x2 - x3;
        const double dy1 = y1 - y2, dy2 = y3 - y2, dy3 = y0 - y1 + y2 - y3;
        const double den = dx1 * dy2 - dx2 * dy1;
        const double g = (dx3 * dy2 - dx2 * dy3) / den, h = (dx1 * dy3 - dx3 * dy1) / den;
        m = {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1};
    }
    // Square coordinates of a point of the quad.
    void inverse(double x, double y, double& u, double& v) const {
        const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
        const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
        const double D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
        const double G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
        const double w = C * x + F * y + I;
        u = (A * x + D * y + G) / w;
        v = (B * x + E * y + H) / w;
    }
};

class WarpEffectsTest : public GLTest {};

TEST_F(WarpEffectsTest, CornerPinMatchesAHomographyAndKeepsTheLayersSize) {
    const int size = 400;
    const Image picture = checker(size, size);
    EffectScene scene(size, size);
    RenderAVLayer* layer = scene.layer(picture);
    auto* pin = dynamic_cast<CornerPinEffect*>(
        scene.addEffect(layer, R"({"name":"ADBE Corner Pin","data":[100,0,300,0,0,400,400,400]})"));
    ASSERT_NE(pin, nullptr);
    const Pixels out = drawEffect(scene, pin, 0);
    ASSERT_EQ(out.width, size);
    ASSERT_EQ(out.height, size);
    EXPECT_EQ(layer->layerSizeExtendData().size, Vec2i(size, size));
    // The diagonals cross a third of the way down: q 1.5 above, 3 below.
    ASSERT_NE(pin->pinData(), nullptr);
    EXPECT_NEAR(pin->pinData()->texCorners[0].z, 1.5f, 1e-4f);
    EXPECT_NEAR(pin->pinData()->texCorners[2].z, 3.0f, 1e-4f);

    const double quad[8] = {100, 0, 300, 0, 400, 400, 0, 400};
    const Homography H(quad);
    int compared = 0;
    for (int y = 0; y < size; y += 3) {
        for (int x = 0; x < size; x += 3) {
            double u, v;
            H.inverse(x + 0.5, y + 0.5, u, v);
            if (u < 0.01 || u > 0.99 || v < 0.01 || v > 0.99) continue;
            const double sx = u * size, sy = v * size;
            // Interior of a cell only: a sample a pixel off still reads the same colour.
            if (std::fmod(sx, 50) < 2 || std::fmod(sx, 50) > 48 || std::fmod(sy, 50) < 2 || std::fmod(sy, 50) > 48)
                continue;
            ++compared;
            ASSERT_TRUE(rgbaNear(topDown(out, x, y), toRgba8(picture.at(int(sx), int(sy))), kTolerance))
                << x << "," << y;
        }
    }
    EXPECT_GT(compared, 5000);
    // Outside the quad nothing is drawn.
    EXPECT_EQ(topDown(out, 5, 5).a, 0);
    EXPECT_EQ(topDown(out, 394, 5).a, 0);
}

TEST_F(WarpEffectsTest, CornerPinGrowsToTheQuadsBoundsRoundedUp) {
    struct Case {
        const char* data;
        long frame;
        Vec2i size;
        Vec2 offset;
        bool grows;
    };
    const Case kCases[] = {
        {"[0,0,100,0,0,100,100,100]", 0, {100, 100}, {0, 0}, false},
        {"[-50,-20,100,0,0,100,100,100]", 0, {150, 120}, {50, 20}, true},
        // Truncated, 100.4 clipped the last column: the size rounds up.
        {"[0,0,100.4,0,0,100,100,100]", 0, {101, 100}, {0, 0}, true},
        // Corners far out grow the layer no further than the largest picture.
        {"[0,0,1e7,0,0,100,100,100]", 0, {WarpMesh::kMaxGrownSide, 100}, {0, 0}, true},
        // A row of two quads: frame -1 takes the first, frame 7 the last.
        {"[[0,0,100,0,0,100,100,100],[0,0,200,0,0,100,200,100]]", 7, {200, 100}, {0, 0}, true},
        {"[[0,0,100,0,0,100,100,100],[0,0,200,0,0,100,200,100]]", -1, {100, 100}, {0, 0}, false},
    };
    EffectScene scene(100, 100);
    RenderAVLayer* layer = scene.layer(testPicture(100, 100));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.data);
        std::string data = c.data;
        if (data.compare(0, 2, "[[") == 0) {
            scene.writeData("pin.json", data, false);
            data = "\"pin.json\"";
        }
        CornerPinEffect pin(layer);
        rapidjson::Document doc;
        ASSERT_TRUE(Json::parse("{\"data\":" + data + "}", doc));
        pin.loadFromJson(doc, &scene.config());
        LayerSizeExtendData d = sizeRecord(100, 100);
        EXPECT_EQ(pin.willExtendLayerSize(d, c.frame), c.grows);
        EXPECT_EQ(d.size, c.size);
        EXPECT_EQ(d.offset, c.offset);
        EXPECT_EQ(d.stepOffset, c.offset);
    }
}

// The quad's vertices were rebuilt only when the row changed: a preview
// ratio changed between two frames of one row kept the full-size quad.
TEST_F(WarpEffectsTest, CornerPinRebuildsItsQuadWhenThePreviewRatioChanges) {
    const int size = 100;
    const Image picture = checker(size, size, 25);
    EffectScene scene(size, size);
    RenderAVLayer* layer = scene.layer(picture);
    RenderEffect* pin = scene.addEffect(layer, R"({"name":"VE_Corner_Pin","data":[0,0,50,0,0,50,50,50]})");
    ASSERT_NE(pin, nullptr);
    Pixels full = drawEffect(scene, pin, 0);
    ASSERT_EQ(full.width, 50);
    scene.renderer().getSettings()->setResolutionRatio(50);
    Pixels half = drawEffect(scene, pin, 1);
    ASSERT_EQ(half.width, 25);
    // At half size the whole picture lands in 25 x 25 pixels: its bottom-right
    // cell shows at (20, 20).
    EXPECT_TRUE(rgbaNear(topDown(half, 20, 20), toRgba8(picture.at(90, 90)), kTolerance));
    EXPECT_TRUE(rgbaNear(topDown(half, 3, 3), toRgba8(picture.at(10, 10)), kTolerance));
}

// 24 numbers: an unwarped patch, every handle a third along its edge,
// optionally with the right edge bulged out by `bulge` at its middle.
std::string patchRow(float w, float h, float bulge = 0) {
    const float k = bulge / 0.75f;
    const float p[24] = {0,         0, w / 3, 0,         2 * w / 3, 0,         w,     0,
                         w + k,     h / 3, w + k, 2 * h / 3, w,     h,         2 * w / 3, h,
                         w / 3,     h, 0,     h,         0,         2 * h / 3, 0,     h / 3};
    std::string s = "[";
    for (int i = 0; i < 24; ++i) s += (i ? "," : "") + std::to_string(p[i]);
    return s + "]";
}

TEST_F(WarpEffectsTest, AnUnwarpedPatchGivesThePictureBack) {
    const int w = 60, h = 40;
    const Image picture = testPicture(w, h);
    EffectScene scene(w, h);
    RenderAVLayer* layer = scene.layer(picture);
    auto* warp = dynamic_cast<BezierWarpEffect*>(
        scene.addEffect(layer, "{\"name\":\"ADBE BEZMESH\",\"data\":{\"corner\":" + patchRow(w, h) + "}}"));
    ASSERT_NE(warp, nullptr);
    const Pixels out = drawEffect(scene, warp, 0);
    ASSERT_EQ(out.width, w);
    ASSERT_EQ(out.height, h);
    EXPECT_EQ(layer->layerSizeExtendData().size, Vec2i(w, h));
    EXPECT_NEAR(warp->meshVertices()[4], 2.0f, 1e-4f); // q of the first cell corner
    // Inside the one-pixel outline band the picture comes back as it was.
    EXPECT_TRUE(imageNear(out, picture, kTolerance, 1));
}

TEST_F(WarpEffectsTest, ABulgingPatchGrowsTheLayerRoundedUp) {
    const int w = 60, h = 40;
    EffectScene scene(w, h);
    RenderAVLayer* layer = scene.layer(testPicture(w, h));
    RenderEffect* warp =
        scene.addEffect(layer, "{\"name\":\"VE_Bezier_Warp\",\"data\":{\"corner\":" + patchRow(w, h, 50.7f) + "}}");
    ASSERT_NE(warp, nullptr);
    const Pixels out = drawEffect(scene, warp, 0);
    // Truncated, the width was w + 50 and the bulge's last column clipped.
    EXPECT_EQ(layer->layerSizeExtendData().size, Vec2i(w + 51, h));
    EXPECT_EQ(layer->layerSizeExtendData().offset, Vec2(0, 0));
    ASSERT_EQ(out.width, w + 51);
    EXPECT_GT(topDown(out, w + 45, h / 2).a, 200);
    EXPECT_EQ(topDown(out, w + 45, 1).a, 0);

    // A patch wholly at negative coordinates: the area is just the patch.
    BezierWarpEffect away(layer);
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(R"({"data":{"corner":[-300,-200,-233.33,-200,-166.67,-200,-100,-200,
        -100,-150,-100,-100,-100,-50,-166.67,-50,-233.33,-50,-300,-50,-300,-100,-300,-150]}})", doc));
    away.loadFromJson(doc, nullptr);
    LayerSizeExtendData d = sizeRecord(w, h);
    EXPECT_TRUE(away.willExtendLayerSize(d, 0));
    EXPECT_EQ(d.size, Vec2i(200, 150));
    EXPECT_EQ(d.offset, Vec2(300, 200));
}

TEST_F(WarpEffectsTest, BadRowsAreLoggedAndLeaveTheLayerAlone) {
    const char* const kRecords[] = {
        R"({"name":"VE_Corner_Pin","data":[0,0,100,0,0,100]})",
        R"({"name":"VE_Corner_Pin","data":[0,0,100,0,0,100,"x",100]})",
        R"({"name":"VE_Corner_Pin","data":"missing.json"})",
        R"({"name":"VE_Bezier_Warp","data":{"corner":[0,0,1,2,3]}})",
        R"({"name":"VE_Bezier_Warp","data":[1,2,3]})",
        R"({"name":"VE_Bezier_Warp"})",
    };
    for (const char* record : kRecords) {
        SCOPED_TRACE(record);
        LogRecorder log;
        EffectScene scene(40, 30);
        RenderAVLayer* layer = scene.layer(testPicture(40, 30));
        RenderEffect* effect = scene.addEffect(layer, record);
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(log.contains(effect->matchName())) << effect->matchName();
        const Pixels out = drawEffect(scene, effect, 0);
        EXPECT_EQ(layer->layerSizeExtendData().size, Vec2i(40, 30));
        LayerSizeExtendData d = sizeRecord(40, 30);
        EXPECT_FALSE(effect->willExtendLayerSize(d, 0));
        EXPECT_EQ(d.size, Vec2i(40, 30));
        // Nothing drawn; the destination stays transparent.
        ASSERT_EQ(out.width, 40);
        EXPECT_EQ(topDown(out, 20, 15).a, 0);
    }
}

TEST_F(WarpEffectsTest, ClonesKeepTheRowsAndDrawTheSame) {
    EffectScene scene(100, 100);
    RenderAVLayer* layer = scene.layer(testPicture(100, 100));
    RenderEffect* pin = scene.addEffect(layer, R"({"name":"CC Power Pin","data":[-50,-20,100,0,0,100,100,100]})");
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->matchName(), "VE_Corner_Pin");
    std::unique_ptr<RenderEffect> copy(RenderEffectManager::cloneEffect(pin, layer));
    ASSERT_NE(copy, nullptr);
    LayerSizeExtendData a = sizeRecord(100, 100), b = sizeRecord(100, 100);
    EXPECT_EQ(pin->willExtendLayerSize(a, 0), copy->willExtendLayerSize(b, 0));
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.offset, b.offset);
}

} // namespace
} // namespace zktest
