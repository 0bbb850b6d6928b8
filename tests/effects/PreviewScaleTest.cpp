// Every effect draws at a preview ratio of 50 % the picture it draws at full
// size, at half the size: the half-size frame is compared with the 2 x 2
// means of the full-size one. Effects whose sizes are in pixels (blurs,
// keys' edges, the choker, the vignette's centre) scale them; the tolerance
// of each case is what resampling a picture of that effect allows.

#include "EffectReference.h"

#include "effects/basic/ChromaKeyEffect.h"
#include "effects/basic/EdgeChokerEffect.h"
#include "effects/basic/LevelAdjustment.h"
#include "effects/basic/MultipleColorKeyEffect.h"

#include <cmath>
#include <functional>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kSize = 64;

// Soft stripes both ways, a green square in the middle and a transparent
// frame of 8 pixels round it all.
Image scalePicture() {
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float* p = img.at(x, y);
            const bool frame = x < 8 || y < 8 || x >= kSize - 8 || y >= kSize - 8;
            const bool square = x >= 24 && x < 40 && y >= 24 && y < 40;
            p[0] = square ? 0 : 0.5f + 0.25f * std::sin(6.2831853f * x / 16);
            p[1] = square ? 1 : 0.5f + 0.25f * std::cos(6.2831853f * y / 16);
            p[2] = square ? 0 : 0.5f;
            p[3] = frame ? 0 : 1;
        }
    }
    return img;
}

// The difference of a half-size pixel from the 2 x 2 mean of the full-size
// block (bx, by): colours weighted by alpha, colour compared only where
// both are mostly opaque.
int blockDifference(const Pixels& full, int bx, int by, Rgba8 h) {
    bx = std::min(std::max(bx, 0), full.width / 2 - 1);
    by = std::min(std::max(by, 0), full.height / 2 - 1);
    float sum[4] = {0, 0, 0, 0};
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            const Rgba8 p = full.at(2 * bx + dx, 2 * by + dy);
            sum[0] += p.r * p.a;
            sum[1] += p.g * p.a;
            sum[2] += p.b * p.a;
            sum[3] += p.a;
        }
    }
    int worst = std::abs(int(std::lround(sum[3] / 4)) - h.a);
    if (sum[3] / 4 < 200 || h.a < 200) return worst;
    const int got[3] = {h.r, h.g, h.b};
    for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(std::lround(sum[c] / sum[3])) - got[c]));
    return worst;
}

// The largest difference over the half-size frame. With slack, a pixel may
// match any neighbouring block: a hard threshold (a key's matte edge) can
// move by one preview pixel when the picture is resampled.
int scaledDifference(const Pixels& full, const Pixels& half, int slack) {
    int worst = 0;
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            int best = 255;
            for (int dy = -slack; dy <= slack; ++dy)
                for (int dx = -slack; dx <= slack; ++dx)
                    best = std::min(best, blockDifference(full, x + dx, y + dy, half.at(x, y)));
            worst = std::max(worst, best);
        }
    }
    return worst;
}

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
