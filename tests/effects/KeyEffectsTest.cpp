// The chroma key and the multiple colour key: what is keyed and kept, the
// setters' clamps, which edge passes run, and a feather too wide for any
// kernel. GL on llvmpipe; pixels compare within 2/255.

#include "EffectScene.h"

#include "effects/basic/ChromaKeyEffect.h"
#include "effects/basic/MultipleColorKeyEffect.h"
#include "support/LogRecorder.h"

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kSize = 24;

// Left third green, middle third red, right third blue.
Image thirds() {
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float* p = img.at(x, y);
            p[x < 8 ? 1 : x < 16 ? 0 : 2] = 1;
            p[3] = 1;
        }
    }
    return img;
}

class KeyEffectsTest : public GLTest {};

TEST_F(KeyEffectsTest, GreenIsKeyedAndRedKept) {
    EffectScene scene(kSize, kSize);
    RenderAVLayer* layer = scene.layer(thirds());
    ASSERT_NE(scene.addEffect(layer, R"({"name":"VE_Chroma_Key","data":[]})"), nullptr);
    Pixels out = scene.drawFrame(0);
    for (int y = 2; y < kSize - 2; ++y) {
        EXPECT_LE(out.at(3, y).a, kTolerance);
        EXPECT_TRUE(rgbaNear(out.at(12, y), Rgba8{255, 0, 0, 255}, kTolerance));
    }
}

TEST_F(KeyEffectsTest, SettersClamp) {
    EffectScene scene(kSize, kSize);
    ChromaKeyEffect key(&scene.renderer(), true);
    EXPECT_NEAR(key.keyCbCr().x, 0.163389f, 1e-5f);
    EXPECT_NEAR(key.keyCbCr().y, 0.103019f, 1e-5f);
    key.setSimilarity(0.5f);
    EXPECT_EQ(key.similarity(), 1.f);
    key.setSimilarity(5000);
    EXPECT_EQ(key.similarity(), 1000.f);
    key.setEdgeThin(-2);
    EXPECT_EQ(key.edgeThin(), 0.f);
    key.setEdgeFeather(25);
    EXPECT_EQ(key.edgeFeather(), 10.f);
}

// Which destinations the edge settings take, and that each way still keys.
TEST_F(KeyEffectsTest, EdgePassesRunAsTheSettingsAsk) {
    struct Case {
        float thin;
        int feather;
        bool keyed, eroded;
    };
    const Case kCases[] = {{0, 0, false, false}, {0.05f, 0, false, false}, {3, 0, true, false},
                           {0, 4, true, false},  {3, 4, true, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.thin) + " / " + std::to_string(c.feather));
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(thirds());
        auto* key = dynamic_cast<ChromaKeyEffect*>(scene.addEffect(layer, R"({"name":"VE_Chroma_Key","data":[]})"));
        ASSERT_NE(key, nullptr);
        key->setEdgeThin(c.thin);
        key->setEdgeFeather(c.feather);
        Pixels out = scene.drawFrame(0);
        EXPECT_EQ(key->edgePasses().hasKeyedDestination(), c.keyed);
        EXPECT_EQ(key->edgePasses().hasErodedDestination(), c.eroded);
        // The feather spreads the bands' alpha (radius 10 over bands of 8).
        EXPECT_LE(out.at(1, 12).a, c.feather ? 30 : kTolerance);
        EXPECT_GE(out.at(12, 12).a, c.feather ? 150 : 250);
        EXPECT_GE(out.at(12, 12).r, 250);
    }
}

// A feather whose kernel came out empty (103 px and more) drew nothing,
// so the whole layer vanished; now the widest kernel feathers it.
TEST_F(KeyEffectsTest, AFeatherTooWideForAKernelStillShowsTheLayer) {
    Image red(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) red.at(x, y)[0] = red.at(x, y)[3] = 1;
    for (int feather : {103, 150, 100000}) {
        SCOPED_TRACE(feather);
        LogRecorder log;
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(red);
        ASSERT_NE(scene.addEffect(layer, R"({"name":"VE_Chroma_Key","data":[
            {"param_index":6,"type":5,"frames":1,"value":)" + std::to_string(feather) + "}]}"),
                  nullptr);
        Pixels out = scene.drawFrame(0);
        EXPECT_TRUE(rgbaNear(out.at(12, 12), Rgba8{255, 0, 0, 255}, kTolerance));
        EXPECT_TRUE(log.contains("key settings out of range"));
    }
}

TEST_F(KeyEffectsTest, MultipleKeysTakeUpToThreeColoursEachPixelOnItsOwn) {
    const Color green(0, 1, 0, 1), blue(0, 0, 1, 1), red(1, 0, 0, 1);
    struct Case {
        const char* what;
        std::vector<Color> colours;
        bool greenKept, redKept, blueKept;
    };
    const Case kCases[] = {
        {"green and blue", {green, blue}, false, true, false},
        {"only the first three of four", {green, green, green, red}, false, true, true},
        {"none: the picture as it is", {}, true, true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(thirds());
        auto* key = new MultipleColorKeyEffect(layer);
        layer->addEffect(key);
        key->setKeyColor(c.colours);
        EXPECT_LE(key->keyColors().size(), 3u);
        Pixels out = scene.drawFrame(0);
        EXPECT_EQ(out.at(3, 12).a > 250, c.greenKept);
        EXPECT_EQ(out.at(12, 12).a > 250, c.redKept);
        EXPECT_EQ(out.at(20, 12).a > 250, c.blueKept);
        if (c.redKept) {
            EXPECT_TRUE(rgbaNear(out.at(12, 12), Rgba8{255, 0, 0, 255}, kTolerance));
        }
    }
    // A one-pixel green speck in red is keyed on its own.
    Image speck(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) speck.at(x, y)[0] = speck.at(x, y)[3] = 1;
    speck.at(10, 10)[0] = 0;
    speck.at(10, 10)[1] = 1;
    EffectScene scene(kSize, kSize);
    RenderAVLayer* layer = scene.layer(speck);
    layer->addEffect(new MultipleColorKeyEffect(layer));
    Pixels out = scene.drawFrame(0);
    EXPECT_LE(out.at(10, kSize - 1 - 10).a, kTolerance);
    EXPECT_GE(out.at(11, kSize - 1 - 10).a, 250);
}

} // namespace
} // namespace zktest
