// Which frame an effect's parameters belong to, on a layer that starts at
// frame 5 and plays its content at half speed (stretch 2): the rows of the
// row-based effects follow the layer's content (row i is frame i of it),
// the indexed parameters of the parameterised effects count composition
// frames from their own start frame; the predicted size of a growing chain
// is the size drawing gives. GL on llvmpipe; within 2/255.

#include "EffectScene.h"

#include "effects/basic/ChromaKeyEffect.h"

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kSize = 8;

Image grey() {
    Image img(kSize, kSize);
    for (float* p = img.rgba.data(); p < img.rgba.data() + img.rgba.size(); p += 4) {
        p[0] = p[1] = p[2] = 0.5f;
        p[3] = 1;
    }
    return img;
}

RenderAVLayer* offsetLayer(EffectScene& scene) {
    RenderAVLayer* layer = scene.layer(grey());
    layer->setLayerStartTime(TimeUnit(int64_t(5), EffectScene::kFps));
    layer->setLayerInPoint(TimeUnit(int64_t(5), EffectScene::kFps));
    layer->setStretch(2);
    return layer;
}

class EffectTimeTest : public GLTest {};

TEST_F(EffectTimeTest, RowsFollowTheLayersContent) {
    EffectScene scene(kSize, kSize);
    // Row i brightens by 5 i percent.
    std::string rows = "[";
    for (int i = 0; i < 10; ++i) rows += std::string(i ? "," : "") + "[1," + std::to_string(5 * i) + "]";
    scene.writeData("rows.json", rows + "]", false);
    RenderAVLayer* layer = offsetLayer(scene);
    ASSERT_NE(scene.addEffect(layer, R"({"name":"VE_Contrast","data":"rows.json"})"), nullptr);
    struct Case {
        int64_t compFrame;
        int row;
    };
    const Case kCases[] = {{5, 0}, {6, 0}, {7, 1}, {9, 2}, {23, 9}, {40, 9}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.compFrame);
        Pixels out = scene.drawFrame(c.compFrame);
        const uint8_t want = static_cast<uint8_t>(std::lround((0.5 + 0.05 * c.row) * 255));
        EXPECT_TRUE(rgbaNear(out.at(4, 4), Rgba8{want, want, want, 255}, kTolerance));
    }
}

TEST_F(EffectTimeTest, IndexedParametersCountCompositionFrames) {
    EffectScene scene(kSize, kSize);
    RenderAVLayer* layer = offsetLayer(scene);
    // Similarity 100 keeps grey; 1000 keys it away.
    auto* key = dynamic_cast<ChromaKeyEffect*>(scene.addEffect(layer, R"({"name":"VE_Chroma_Key","data":[
        {"param_index":2,"type":5,"frames":2,"start_frame":5,"value":[100,1000]}]})"));
    ASSERT_NE(key, nullptr);
    struct Case {
        int64_t compFrame;
        float similarity;
    };
    const Case kCases[] = {{5, 100}, {6, 1000}, {9, 1000}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.compFrame);
        Pixels out = scene.drawFrame(c.compFrame);
        EXPECT_EQ(key->similarity(), c.similarity);
        EXPECT_EQ(out.at(4, 4).a > 250, c.similarity < 500);
    }
}

// Used to go wrong: the prediction asked the rows at the composition frame
// while drawing took them at the content frame, and the directional blur
// grew nothing until it had drawn once.
TEST_F(EffectTimeTest, ThePredictedSizeIsTheSizeDrawingGives) {
    std::string pins = "[";
    std::string smears = "[";
    for (int i = 0; i < 3; ++i) {
        const std::string s = std::to_string(8 + 8 * i);
        pins += std::string(i ? "," : "") + "[0,0," + s + ",0," + s + "," + s + ",0," + s + "]";
        smears += std::string(i ? "," : "") + "[0," + std::to_string(4 * i) + "]";
    }
    struct Case {
        const char* record;
        int64_t compFrame;
    };
    const Case kCases[] = {
        {R"({"name":"VE_Corner_Pin","data":"rows.json"})", 7},
        {R"({"name":"VE_Corner_Pin","data":"rows.json"})", 9},
        {R"({"name":"ADBE Motion Blur","data":"smears.json"})", 7},
        {R"({"name":"ADBE Motion Blur","data":"smears.json"})", 9},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.record << " at " << c.compFrame);
        EffectScene scene(kSize, kSize);
        scene.writeData("rows.json", pins + "]", false);
        scene.writeData("smears.json", smears + "]", false);
        RenderAVLayer* layer = offsetLayer(scene);
        ASSERT_NE(scene.addEffect(layer, c.record), nullptr);
        const TimeUnit t(c.compFrame, EffectScene::kFps);
        Mat4 placed;
        const Vec2i predicted = layer->calculateFinalSize(t, placed).size;
        scene.drawFrame(c.compFrame);
        EXPECT_EQ(predicted, layer->layerSizeExtendData().size);
        EXPECT_GT(predicted.x, kSize);
    }
}

} // namespace
} // namespace zktest
