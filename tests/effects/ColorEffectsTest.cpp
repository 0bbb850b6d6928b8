// The colour corrections, colour mappings, the vignette and the edge
// choker on small pictures of one colour, against their formulas worked out
// by hand. GL on llvmpipe; pixels compare within 2/255.

#include "EffectScene.h"

#include "effects/basic/EdgeChokerEffect.h"
#include "effects/basic/LevelAdjustment.h"

#include <functional>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kSize = 8;

Image solid(float r, float g, float b, float a) {
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float* p = img.at(x, y);
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = a;
        }
    return img;
}

Rgba8 bytes(float r, float g, float b, float a) {
    auto c = [](float v) { return static_cast<uint8_t>(std::lround(std::min(std::max(v, 0.f), 1.f) * 255)); };
    return Rgba8{c(r), c(g), c(b), c(a)};
}

// The picture's colour under the default vignette at the pixel the test reads.
Rgba8 vignetteDefault(float r, float g, float b) {
    const float d = std::hypot(4.5f / kSize, 1 - 4.5f / kSize);
    const float t = (d - 0.5f) / 0.5f;
    const float w = t * t * (3 - 2 * t);
    return bytes(r + (1 - r) * w, g + (1 - g) * w, b + (1 - b) * w, 1);
}

class ColorEffectsTest : public GLTest {};

TEST_F(ColorEffectsTest, EachEffectGivesItsFormula) {
    struct Case {
        const char* what;
        Image input;
        // A record, or code that adds the effect.
        std::string record;
        std::function<void(RenderAVLayer*)> byCode;
        Rgba8 expected;
    };
    const std::vector<Case> kCases = {
        {"channel push: red halfway up, blue halved", solid(0.5f, 0.5f, 0.5f, 1),
         R"({"name":"VE_Color_Channel_Adjustment","data":[0.5,0,-0.5,1]})", nullptr, bytes(0.75f, 0.5f, 0.25f, 1)},
        {"channel saturation 0: the luminance", solid(1, 0, 0, 1),
         R"({"name":"VE_Color_Channel_Adjustment","data":[0,0,0,0]})", nullptr,
         bytes(0.2125f, 0.2125f, 0.2125f, 1)},
        {"levels 0.2 to 0.8", solid(0.5f, 0.1f, 0.9f, 1), "",
         [](RenderAVLayer* l) {
             auto* e = new LevelAdjustment(l);
             e->set(0.2f, 1, 0.8f);
             l->addEffect(e);
         },
         bytes(0.5f, 0, 1, 1)},
        {"levels of red with a gamma of 2", solid(0.25f, 0.25f, 0.25f, 1), "",
         [](RenderAVLayer* l) {
             auto* e = new LevelAdjustment(l);
             e->setRed(0, 2, 1, 0.1f, 0.9f);
             l->addEffect(e);
         },
         bytes(0.1f + 0.8f * 0.5f, 0.25f, 0.25f, 1)},
        {"contrast 2", solid(0.25f, 0.75f, 0.5f, 1), R"({"name":"VE_Contrast","data":[2,0]})", nullptr,
         bytes(0, 1, 0.5f, 1)},
        {"brightness 10 %", solid(0.25f, 0.5f, 0.75f, 1), R"({"name":"VE_Contrast","data":[1,10]})", nullptr,
         bytes(0.35f, 0.6f, 0.85f, 1)},
        {"gamma 2", solid(0.5f, 0.5f, 0.5f, 0.8f), R"({"name":"VE_Gamma","data":2})", nullptr,
         bytes(0.25f, 0.25f, 0.25f, 0.8f)},
        {"a gamma given as an array is no row", solid(0.5f, 0.5f, 0.5f, 1), R"({"name":"VE_Gamma","data":[2]})",
         nullptr, bytes(0.5f, 0.5f, 0.5f, 1)},
        {"a full turn of hue", solid(0.8f, 0.3f, 0.1f, 1), R"({"name":"VE_Hue_And_Saturation","data":[360,1]})",
         nullptr, bytes(0.8f, 0.3f, 0.1f, 1)},
        {"hue with no saturation: grey", solid(0.8f, 0.3f, 0.1f, 1),
         R"({"name":"VE_Hue_And_Saturation","data":[0,0]})", nullptr,
         bytes(0.2125f * 0.8f + 0.7154f * 0.3f + 0.0721f * 0.1f, 0.2125f * 0.8f + 0.7154f * 0.3f + 0.0721f * 0.1f,
               0.2125f * 0.8f + 0.7154f * 0.3f + 0.0721f * 0.1f, 1)},
        {"tint halfway to a red-to-blue ramp", solid(0.5f, 0.5f, 0.5f, 1),
         R"({"name":"ADBE Tint","data":[1,0,0,1,0,0,1,1,0.5]})", nullptr, bytes(0.5f, 0.25f, 0.5f, 1)},
        {"tritone of mid grey at blend 0: the midtones", solid(0.5f, 0.5f, 0.5f, 1),
         R"({"name":"ADBE Tritone","data":[0,0,0,1, 0.2,0.6,0.4,1, 1,1,1,1, 0]})", nullptr,
         bytes(0.2f, 0.6f, 0.4f, 1)},
        {"tritone at its default blend keeps the picture", solid(0.3f, 0.6f, 0.9f, 1),
         R"({"name":"ADBE Tritone","data":"none.json"})", nullptr, bytes(0.3f, 0.6f, 0.9f, 1)},
        {"white matte removed", solid(0.75f, 0.75f, 0.75f, 0.5f),
         R"({"name":"ADBE Remove Color Matting","data":[1,1,1,1]})", nullptr, bytes(0.5f, 0.5f, 0.5f, 0.5f)},
        // The choker's factor started from the pixel's own alpha, which then
        // counted twice: a half-transparent layer came out at a quarter.
        {"an edge choker never set keeps the alpha", solid(1, 0, 0, 0.5f), "",
         [](RenderAVLayer* l) { l->addEffect(new EdgeChokerEffect(l)); }, bytes(1, 0, 0, 0.5f)},
        {"a choker's clip cuts the bottom band", solid(1, 0, 0, 1), "",
         [](RenderAVLayer* l) {
             auto* e = new EdgeChokerEffect(l);
             e->setClip(0.5f, 0, 0, 0);
             l->addEffect(e);
         },
         bytes(0, 0, 0, 0)},
        {"vignette: the centre keeps its colour", solid(0.2f, 0.4f, 0.6f, 1),
         R"({"name":"VE_Vignette","data":[4,4,0,0,0,1,40,80]})", nullptr, bytes(0.2f, 0.4f, 0.6f, 1)},
        // Without data: centre (0, 0), the top left, white from 50 % to 100 %
        // of the texture; the pixel read lies 0.7126 from it.
        {"vignette without data: its default fall-off", solid(0.2f, 0.4f, 0.6f, 1),
         R"({"name":"VE_Vignette","data":"none.json"})", nullptr, vignetteDefault(0.2f, 0.4f, 0.6f)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(c.input);
        if (c.byCode) {
            c.byCode(layer);
        } else {
            ASSERT_NE(scene.addEffect(layer, c.record), nullptr);
        }
        Pixels out = scene.drawFrame(0);
        // Near the centre (rows count from the bottom); the choker's clip
        // case reads the bottom band.
        const int y = std::string(c.what).find("bottom band") != std::string::npos ? 1 : 4;
        EXPECT_TRUE(pixelNear(out.at(4, y), c.expected, kTolerance));
    }
}

// The vignette's corners: beyond its end distance they take its colour, so
// transparent areas are covered too.
TEST_F(ColorEffectsTest, TheVignetteCoversTheCorners) {
    EffectScene scene(kSize, kSize);
    RenderAVLayer* layer = scene.layer(solid(0, 0, 0, 0));
    ASSERT_NE(scene.addEffect(layer, R"({"name":"VE_Vignette","data":[4,4,1,1,0,1,10,40]})"), nullptr);
    Pixels out = scene.drawFrame(0);
    EXPECT_TRUE(rgbaNear(out.at(0, 0), Rgba8{255, 255, 0, 255}, kTolerance));
    EXPECT_TRUE(rgbaNear(out.at(7, 7), Rgba8{255, 255, 0, 255}, kTolerance));
    EXPECT_LE(out.at(4, 4).a, kTolerance);
}

// Used to go wrong: a layer with an empty 0 x 0 picture had no destination
// for its vignette, which then painted the composition beneath: the red
// layer below turned black.
TEST_F(ColorEffectsTest, AVignetteOnAnEmptyPictureDrawsNothing) {
    EffectScene scene(kSize, kSize);
    scene.layer(solid(1, 0, 0, 1));
    scene.addPictureSource("empty", Image(0, 0));
    RenderAVLayer* empty = scene.addPictureLayer("empty", 0, 0);
    ASSERT_NE(scene.addEffect(empty, R"({"name":"VE_Vignette","data":[4,4,0,0,0,1,10,40]})"), nullptr);
    Pixels out = scene.drawFrame(0);
    for (int y : {0, 4, 7})
        for (int x : {0, 4, 7}) EXPECT_TRUE(rgbaNear(out.at(x, y), Rgba8{255, 0, 0, 255}, kTolerance)) << x << "," << y;
}

} // namespace
} // namespace zktest
