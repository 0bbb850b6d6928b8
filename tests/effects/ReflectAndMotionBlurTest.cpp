// The reflection (growth to hold the mirrored picture, its fade, its blend
// styles and blur margin, short rows, an area past the grown-area bound
// drawn whole at a lower resolution) and the directional blur (growth by
// half the smear, the large-size warning, a smear along one axis only, its
// rows). GL on llvmpipe; pixels compare within 2/255.

#include "EffectOutput.h"

#include "effects/stylized/DirectionalBlurEffect.h"
#include "effects/stylized/Reflect.h"
#include "engine/render/GrownAreaBudget.h"
#include "support/LogRecorder.h"

#include <string>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;

class ReflectAndMotionBlurTest : public GLTest {};

// The picture above the floor at its bottom edge, its mirror image below
// fading out over `reach` rows.
Image reflected(const Image& in, float reach, bool withPicture) {
    const int w = in.width, h = in.height;
    Image out(w, 2 * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (withPicture) std::copy(in.at(x, y), in.at(x, y) + 4, out.at(x, y));
            const float* c = in.at(x, h - 1 - y);
            float* o = out.at(x, h + y);
            const float fade = std::min(std::max(1 - (y + 0.5f) / reach, 0.f), 1.f);
            for (int k = 0; k < 3; ++k) o[k] = c[k];
            o[3] = c[3] * fade;
        }
    }
    return out;
}

std::string reflectRow(float distance, int blendStyle, float blurAmount = 0) {
    return "[0,30,0," + std::to_string(distance) + ",0.5,0,1,1,1,1,100,1," + std::to_string(blurAmount) + ",0,0.5," +
           std::to_string(blendStyle) + "]";
}

TEST_F(ReflectAndMotionBlurTest, ReflectionAtAngleZeroDoublesTheHeightAndFades) {
    const int w = 40, h = 30;
    const Image in = testPicture(w, h);
    struct Case {
        float distance;
        int blend;
        float reach;
        bool picture;
    };
    for (const Case& c : {Case{100, 1, 30, true}, Case{50, 1, 15, true}, Case{100, 3, 30, false}}) {
        SCOPED_TRACE(reflectRow(c.distance, c.blend));
        EffectScene scene(w, h);
        RenderAVLayer* layer = scene.layer(in);
        RenderEffect* effect = scene.addEffect(
            layer, R"({"name":"VIDEOCOPILOT VCReflect","data":)" + reflectRow(c.distance, c.blend) + "}");
        ASSERT_NE(effect, nullptr);
        const Pixels out = drawEffect(scene, effect, 0);
        EXPECT_EQ(layer->layerSizeExtendData().size, Vec2i(w, 2 * h));
        EXPECT_EQ(layer->layerSizeExtendData().offset, Vec2(0, 0));
        Image expected = reflected(in, c.reach, c.picture);
        // Past the reflection's reach nothing is drawn.
        EXPECT_TRUE(imageNear(out, expected, kTolerance));
        EXPECT_EQ(topDown(out, 5, h + int(c.reach) + 2).a, 0);
    }
}

TEST_F(ReflectAndMotionBlurTest, ReflectionBlurWidensTheAreaAndShortRowsKeepDefaults) {
    const int w = 40, h = 30;
    const Image in = testPicture(w, h);
    {
        EffectScene scene(w, h);
        RenderAVLayer* layer = scene.layer(in);
        RenderEffect* effect =
            scene.addEffect(layer, R"({"name":"VIDEOCOPILOT VCReflect","data":)" + reflectRow(100, 1, 50) + "}");
        ASSERT_NE(effect, nullptr);
        const Pixels out = drawEffect(scene, effect, 0);
        // The blur margin: 2 x 50 % of the 30-pixel reach on every side.
        EXPECT_EQ(layer->layerSizeExtendData().size, Vec2i(w + 60, 2 * h + 60));
        EXPECT_EQ(layer->layerSizeExtendData().offset, Vec2(30, 30));
        ASSERT_EQ(out.width, w + 60);
        // The picture itself stays sharp above the floor.
        EXPECT_TRUE(rgbaNear(topDown(out, 30 + 20, 30 + 10), toRgba8(in.at(20, 10)), kTolerance));
        // Below the floor the blurred reflection, still opaque near the floor.
        EXPECT_GT(topDown(out, 30 + 20, 30 + h + 1).a, 200);
    }
    for (const char* data : {"[0,30]", "[]", "{\"floor_pos\":1}"}) {
        SCOPED_TRACE(data);
        LogRecorder log;
        EffectScene scene(w, h);
        RenderAVLayer* layer = scene.layer(in);
        RenderEffect* effect = scene.addEffect(layer, std::string(R"({"name":"VIDEOCOPILOT VCReflect","data":)") + data + "}");
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(log.contains("VCReflect"));
        const Pixels out = drawEffect(scene, effect, 0);
        ASSERT_EQ(out.height, 2 * h);
        if (std::string(data) == "[0,30]") {
            // The floor given, the rest default: the reflection below the picture.
            EXPECT_TRUE(imageNear(out, reflected(in, h, true), kTolerance));
        } else {
            // The default floor runs along the top edge with the picture's side
            // above it: the picture lies on the reflection's side, so only its
            // mirror image above would show, and that lies past the reach of 0.
            for (int y = 0; y < out.height; y += 3)
                for (int x = 0; x < out.width; x += 3) ASSERT_EQ(out.at(x, y).a, 0) << x << "," << y;
        }
    }
}

TEST_F(ReflectAndMotionBlurTest, ReflectionTablesFollowTheirFirstFrame) {
    EffectScene scene(40, 30);
    RenderAVLayer* layer = scene.layer(testPicture(40, 30));
    scene.writeData("reflect.json", R"({"distance":{"index":10,"value":[100,50,25]},"floor_pos":{"value":[[0,30]]}})",
                    false);
    Reflect reflect(layer);
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(R"({"data":"reflect.json"})", doc));
    reflect.loadFromJson(doc, &scene.config());
    EXPECT_TRUE(reflect.hasAnimation());
    for (long frame : {0L, 10L, 11L, 12L, 400L}) {
        LayerSizeExtendData d = sizeRecord(40, 30);
        EXPECT_TRUE(reflect.willExtendLayerSize(d, frame));
        EXPECT_EQ(d.size, Vec2i(40, 60)) << frame;
        EXPECT_FLOAT_EQ(reflect.maxDistance(), 30) << frame;
    }
    // A skew of nearly 90 degrees shears the reflection out without bound:
    // the area stops at the largest picture.
    Reflect steep(layer);
    ASSERT_TRUE(Json::parse(R"({"data":[0,30,0,100,0.5,89.999,1,1,1,1,100,1,0,0,0.5,1]})", doc));
    LogRecorder log;
    steep.loadFromJson(doc, nullptr);
    LayerSizeExtendData d = sizeRecord(40, 30);
    EXPECT_TRUE(steep.willExtendLayerSize(d, 0));
    EXPECT_LE(d.size.x, int(Reflect::kMaxAreaSide));
    EXPECT_LE(d.size.y, int(Reflect::kMaxAreaSide));
    EXPECT_TRUE(log.contains("VCReflect"));
}

TEST_F(ReflectAndMotionBlurTest, MotionBlurGrowsByHalfItsLengthAndWarnsPast4096) {
    EffectScene scene(100, 100);
    RenderAVLayer* layer = scene.layer(testPicture(100, 100));
    struct Case {
        const char* data;
        Vec2i input;
        bool grows;
        Vec2i size;
        bool warns;
    };
    const Case kCases[] = {
        {"[0,1200]", {3000, 2000}, true, {5400, 4400}, true},
        {"[0,0.4]", {100, 100}, false, {100, 100}, false},
        {"[90,10]", {100, 100}, true, {120, 120}, false},
        // A negative length is clamped to none.
        {"[90,-10]", {100, 100}, false, {100, 100}, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.data);
        LogRecorder log;
        DirectionalBlurEffect blur(layer);
        rapidjson::Document doc;
        ASSERT_TRUE(Json::parse(std::string("{\"data\":") + c.data + "}", doc));
        blur.loadFromJson(doc, nullptr);
        blur.pickRow(0);
        LayerSizeExtendData d = sizeRecord(c.input.x, c.input.y);
        EXPECT_EQ(blur.willExtendLayerSize(d, 0), c.grows);
        EXPECT_EQ(d.size, c.size);
        EXPECT_EQ(log.contains("(ADBE Motion Blur extended size:[5400, 4400], Origin Size:[3000, 2000]).It is not "
                               "recommended that the material size exceed 4096."),
                  c.warns);
    }
}

TEST_F(ReflectAndMotionBlurTest, MotionBlurSmearsAlongItsDirectionOnly) {
    const int w = 40, h = 20;
    Image in(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float* p = in.at(x, y);
            p[0] = p[1] = p[2] = x == 20 ? 1.f : 0.f;
            p[3] = 1;
        }
    EffectScene scene(w, h);
    RenderAVLayer* layer = scene.layer(in);
    RenderEffect* blur = scene.addEffect(layer, R"({"name":"ADBE Motion Blur","data":[90,10]})");
    ASSERT_NE(blur, nullptr);
    const Pixels out = drawEffect(scene, blur, 0);
    ASSERT_EQ(out.width, w + 20);
    ASSERT_EQ(out.height, h + 20);
    const int row = 10 + h / 2, column = 10 + 20;
    // Spread across by up to half the length, never down.
    EXPECT_LT(topDown(out, column, row).r, 250);
    EXPECT_GT(topDown(out, column - 3, row).r, 10);
    EXPECT_GT(topDown(out, column + 3, row).r, 10);
    EXPECT_EQ(topDown(out, column - 8, row).r, 0);
    EXPECT_EQ(topDown(out, column, 5).a, 0);
    EXPECT_EQ(topDown(out, column, 10 + h + 5).a, 0);
    // The picture's sides smear out into the margin.
    EXPECT_GT(topDown(out, 8, row).a, 0);
    EXPECT_EQ(topDown(out, 8, row).r, 0);
}

// At a 50 % preview the effects grow the layer as at full size and draw
// into half the area.
TEST_F(ReflectAndMotionBlurTest, HalfPreviewDrawsHalfTheGrownArea) {
    struct Case {
        const char* record;
        Vec2i full;
    };
    const Case kCases[] = {
        {R"({"name":"VE_Corner_Pin","data":[-50,-20,40,0,0,20,40,20]})", {90, 40}},
        {R"({"name":"ADBE Tile","data":[20,10,100,100,300,300,0,0,0]})", {120, 60}},
        {R"({"name":"VIDEOCOPILOT VCReflect","data":[0,20,0,100,0.5,0,1,1,1,1,100,1,0,0,0.5,1]})", {40, 40}},
        {R"({"name":"ADBE Motion Blur","data":[90,10]})", {60, 40}},
        {R"({"name":"VE_Bezier_Warp","data":{"corner":[0,0,13.3,0,26.7,0,40,0,40,6.7,40,13.3,40,20,26.7,20,13.3,20,-20,20,0,13.3,0,6.7]}})", {60, 20}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.record);
        EffectScene scene(40, 20, 50);
        RenderAVLayer* layer = scene.layer(testPicture(40, 20));
        RenderEffect* effect = scene.addEffect(layer, c.record);
        ASSERT_NE(effect, nullptr);
        const Pixels out = drawEffect(scene, effect, 0);
        EXPECT_EQ(layer->layerSizeExtendData().size, c.full);
        EXPECT_EQ(out.width, c.full.x / 2);
        EXPECT_EQ(out.height, c.full.y / 2);
    }

    // The smear reaches half as many preview pixels: the direction used to
    // take the full-size length over the preview size, smearing twice as far.
    Image column(40, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            float* p = column.at(x, y);
            p[0] = p[1] = p[2] = x == 20 || x == 21 ? 1.f : 0.f;
            p[3] = 1;
        }
    EffectScene half(40, 20, 50);
    RenderAVLayer* layer = half.layer(column);
    RenderEffect* blur = half.addEffect(layer, R"({"name":"ADBE Motion Blur","data":[90,10]})");
    ASSERT_NE(blur, nullptr);
    const Pixels out = drawEffect(half, blur, 0);
    ASSERT_EQ(out.width, 30);
    const int centre = 5 + 10, row = 10;
    EXPECT_GT(topDown(out, centre + 1, row).r, 10);
    EXPECT_EQ(topDown(out, centre + 5, row).r, 0);
    EXPECT_EQ(topDown(out, centre - 5, row).r, 0);
}

TEST_F(ReflectAndMotionBlurTest, MotionBlurRowsAndBadInput) {
    EffectScene scene(16, 16);
    RenderAVLayer* layer = scene.layer(testPicture(16, 16));
    scene.writeData("blur.json", "[[0,2],[0,4],[0,8]]", false);
    DirectionalBlurEffect blur(layer);
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(R"({"data":"blur.json"})", doc));
    blur.loadFromJson(doc, &scene.config());
    EXPECT_TRUE(blur.hasAnimation());
    // Frames before the first row used to index before the rows.
    for (auto [frame, length] : {std::pair<int64_t, float>{-5, 2}, {0, 2}, {1, 4}, {10, 8}}) {
        blur.pickRow(frame);
        EXPECT_EQ(blur.length(), length) << frame;
    }

    // Transparent everywhere: a blur with no alpha to divide by stays
    // transparent black.
    Image clear(16, 16);
    EffectScene empty(16, 16);
    RenderAVLayer* emptyLayer = empty.layer(clear);
    RenderEffect* smear = empty.addEffect(emptyLayer, R"({"name":"ADBE Motion Blur","data":[30,6]})");
    ASSERT_NE(smear, nullptr);
    const Pixels out = drawEffect(empty, smear, 0);
    for (int y = 0; y < out.height; y += 2)
        for (int x = 0; x < out.width; x += 2) ASSERT_TRUE(rgbaNear(out.at(x, y), Rgba8{0, 0, 0, 0}, 0));

    for (const char* record : {R"({"name":"ADBE Motion Blur","data":[90]})", R"({"name":"ADBE Motion Blur"})"}) {
        SCOPED_TRACE(record);
        LogRecorder log;
        EffectScene bad(16, 16);
        RenderAVLayer* badLayer = bad.layer(testPicture(16, 16));
        RenderEffect* effect = bad.addEffect(badLayer, record);
        ASSERT_NE(effect, nullptr);
        EXPECT_TRUE(log.contains("ADBE Motion Blur"));
        EXPECT_TRUE(imageNear(drawEffect(bad, effect, 0), testPicture(16, 16), kTolerance));
    }
}

// A reflection whose grown area is past the bound of one grown area is drawn
// whole at the lower resolution the bound grants: the same picture as the
// unbounded one averaged over 2 x 2 pixels (premultiplied), with and without
// its blur passes.
TEST_F(ReflectAndMotionBlurTest, ReflectionPastTheGrownAreaBoundIsDrawnSmaller) {
    const int w = 64, h = 48;
    const Image in = testPicture(w, h);
    for (const char* row : {"[0,48,0,100,0.5,0,1,1,1,1,100,1,0,0,0.5,1]", "[0,48,0,100,0.5,0,1,1,1,1,100,1,50,0,0.5,1]",
                            "[0,48,0,100,0.5,0,1,1,1,1,100,2,50,0,0.5,1]"}) {
        SCOPED_TRACE(row);
        const std::string record = std::string(R"({"name":"VIDEOCOPILOT VCReflect","data":)") + row + "}";
        auto draw = [&](bool bounded) {
            EffectScene scene(w, h);
            RenderAVLayer* layer = scene.layer(in);
            RenderEffect* effect = scene.addEffect(layer, record);
            EXPECT_NE(effect, nullptr);
            if (!effect) return Pixels();
            if (bounded) {
                Pixels whole = drawEffect(scene, effect, 0);
                const int64_t area = int64_t(whole.width) * whole.height;
                scene.renderer().grownAreas().setLimits(area / 4, 4 * area);
            }
            return drawEffect(scene, effect, 1);
        };
        const Pixels full = draw(false), half = draw(true);
        ASSERT_EQ(half.width, full.width / 2);
        ASSERT_EQ(half.height, full.height / 2);
        double sum = 0;
        int far = 0, alphaSeen = 0;
        for (int y = 0; y < half.height; ++y)
            for (int x = 0; x < half.width; ++x) {
                float expected[4] = {}, got[4];
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const Rgba8 p = full.at(2 * x + dx, 2 * y + dy);
                        const float a = p.a / 255.f;
                        expected[0] += p.r / 255.f * a / 4, expected[1] += p.g / 255.f * a / 4;
                        expected[2] += p.b / 255.f * a / 4, expected[3] += a / 4;
                    }
                const Rgba8 q = half.at(x, y);
                got[3] = q.a / 255.f;
                got[0] = q.r / 255.f * got[3], got[1] = q.g / 255.f * got[3], got[2] = q.b / 255.f * got[3];
                float worst = 0;
                for (int k = 0; k < 4; ++k) worst = std::max(worst, std::fabs(got[k] - expected[k]));
                sum += worst;
                far += worst > 12 / 255.f;
                alphaSeen += q.a > 0;
            }
        const int n = half.width * half.height;
        EXPECT_GT(alphaSeen, n / 8);
        EXPECT_LT(sum / n, 2 / 255.0);
        EXPECT_LT(far, n / 50);
    }
}

} // namespace
} // namespace zktest
