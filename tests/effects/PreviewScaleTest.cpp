// Every effect draws at a preview ratio of 50 % the picture it draws at full
// size, at half the size: the half-size frame is compared with the 2 x 2
// means of the full-size one. Effects whose sizes are in pixels (blurs,
// keys' edges, the choker, the vignette's centre) scale them; the tolerance
// of each case is what resampling a picture of that effect allows.

#include "EffectReference.h"
#include "PreviewScale.h"

#include "effects/basic/ChromaKeyEffect.h"
#include "effects/basic/EdgeChokerEffect.h"
#include "effects/basic/LevelAdjustment.h"
#include "effects/basic/MultipleColorKeyEffect.h"

#include <cmath>
#include <functional>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

struct Case {
    const char* what;
    // Adds the effect to the layer of the scene.
    std::function<void(EffectScene&, RenderAVLayer*)> add;
    int tolerance;
    int slack = 0;
};

void record(EffectScene& scene, RenderAVLayer* layer, const std::string& json) {
    ASSERT_NE(scene.addEffect(layer, json), nullptr) << json;
}

Pixels render(const Case& c, int ratio) {
    EffectScene scene(kSize, kSize, ratio);
    RenderAVLayer* layer = scene.layer(scalePicture());
    c.add(scene, layer);
    return scene.drawFrame(0);
}

class PreviewScaleTest : public GLTest {};

TEST_F(PreviewScaleTest, EveryEffectDrawsTheSamePictureAtHalfSize) {
    auto json = [](const std::string& text) {
        return [text](EffectScene& s, RenderAVLayer* l) { record(s, l, text); };
    };
    const std::vector<Case> kCases = {
        {"contrast", json(R"({"name":"VE_Contrast","data":[1.5,10]})"), 4},
        {"gamma", json(R"({"name":"VE_Gamma","data":2})"), 4},
        {"hue and saturation", json(R"({"name":"VE_Hue_And_Saturation","data":[90,1.2]})"), 12},
        {"channel adjustment", json(R"({"name":"VE_Color_Channel_Adjustment","data":[0.3,-0.2,0.1,0.8]})"), 4},
        {"levels",
         [](EffectScene& s, RenderAVLayer* l) {
             auto* e = new LevelAdjustment(l);
             e->set(0.2f, 1.5f, 0.9f);
             l->addEffect(e);
         },
         6},
        {"tint", json(R"({"name":"ADBE Tint","data":[1,0,0,1,0,0,1,1,0.7]})"), 6},
        {"tritone", json(R"({"name":"ADBE Tritone","data":[0,0,0.5,1,0.5,0.2,0.2,1,1,1,0,1,0.3]})"), 6},
        {"remove colour matting", json(R"({"name":"ADBE Remove Color Matting","data":[1,1,1,1]})"), 6},
        {"vignette", json(R"({"name":"VE_Vignette","data":[32,32,0,0,0,1,20,60]})"), 6},
        {"edge choker",
         [](EffectScene& s, RenderAVLayer* l) {
             auto* e = new EdgeChokerEffect(l);
             e->setEdgeWidth(4);
             l->addEffect(e);
         },
         8},
        {"Gaussian blur", json(R"({"name":"VE_Gaussian_Blur","data":4})"), 12},
        {"bilateral blur", json(R"({"name":"VE_Bilateral_Blur","data":10})"), 6},
        {"identity look-up",
         [](EffectScene& s, RenderAVLayer* l) {
             s.addPictureSource("lut", reference::identityLookUp());
             RenderAVLayer* lut = s.addPictureLayer("lut", 0, 0);
             lut->setEnabled(false);
             record(s, l, R"({"name":"VE_Look_Up_Image","data":{"layer":")" + lut->layerID() + R"(","type":1}})");
         },
         4},
        // The key's own edge is a threshold: it may move by a preview pixel.
        {"chroma key", json(R"({"name":"VE_Chroma_Key","data":[]})"), 10, 1},
        // Erosion and feather over the key's soft edge resample differently
        // within a pixel of it.
        {"chroma key with thin and feather", json(R"({"name":"VE_Chroma_Key","data":[
             {"param_index":5,"type":5,"frames":1,"value":4},
             {"param_index":6,"type":5,"frames":1,"value":2}]})"), 40, 1},
        {"multiple colour key with thin and feather",
         [](EffectScene& s, RenderAVLayer* l) {
             auto* e = new MultipleColorKeyEffect(l);
             e->setEdgeThin(4);
             e->setEdgeFeather(2);
             l->addEffect(e);
         },
         10, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Pixels full = render(c, 100);
        Pixels half = render(c, 50);
        ASSERT_EQ(half.width, kSize / 2);
        const int difference = scaledDifference(full, half, c.slack);
        EXPECT_LE(difference, c.tolerance);
    }
}

} // namespace
} // namespace zktest
