// Fuzzes the data readers of the geometry and layer-growing effects: the
// rows of the corner pin, Bezier warp, motion tile and directional blur, and
// the keyed tables of the channel shift, reflection, super mosaic and super
// frame, each read inline and from a template data file. Each effect is put
// on a picture layer of a small scene: its growth is predicted at far
// frames, and a few frames are drawn on llvmpipe within the grown-area
// bounds; the frame also lays out its nine-slice strip.
//
// The first byte of the input picks the data file's form (even: plain, odd:
// packed); the rest is the file's text, also tried as the inline "data".

#include "core/Json.h"
#include "core/Rect.h"
#include "effects/basic/BezierWarpEffect.h"
#include "effects/basic/ChannelShift.h"
#include "effects/basic/CornerPinEffect.h"
#include "effects/basic/MotionTileEffect.h"
#include "effects/stylized/DirectionalBlurEffect.h"
#include "effects/stylized/Reflect.h"
#include "effects/stylized/SuperFrame.h"
#include "effects/stylized/SuperMosaic.h"
#include "engine/config/Config.h"
#include "engine/render/LayerSizeExtendData.h"
#include "fuzz/FuzzEffectScene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;
using zkfuzz::gConfig;

namespace {


const int64_t kPredicted[] = {-1, 0, 1, 7, 1000000};
const std::vector<int64_t> kDrawn = {0, 1, 7};

template <class Effect>
void grow(const rapidjson::Value& record) {
    zkfuzz::DrawScene scene;
    auto* effect = new Effect(scene.layer);
    effect->loadFromJson(record, gConfig.get());
    // The copy is the one drawn: copies must carry every setting.
    scene.layer->addEffect(new Effect(*effect));
    delete effect;
    for (int64_t frame : kPredicted) {
        Mat4 placed;
        scene.layer->calculateFinalSize(TimeUnit(frame, 25.0), placed);
    }
    scene.draw(kDrawn);
}

void readAll(const rapidjson::Value& record) {
    grow<CornerPinEffect>(record);
    grow<BezierWarpEffect>(record);
    grow<MotionTileEffect>(record);
    grow<DirectionalBlurEffect>(record);
    grow<Reflect>(record);
    grow<ChannelShift>(record);
    grow<SuperMosaic>(record);
    SuperFrame frame(static_cast<RenderLayer*>(nullptr));
    frame.loadFromJson(record, gConfig.get());
    std::vector<float> strip;
    frame.calculateVertexAndTextureCoords(Rect(0, 0, 100, 60), Vec2i(50, 40), strip);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zkfuzz::makeDataFolder("zk-fuzz-growing");
    zkfuzz::makeDrawingContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text;
    if (!zkfuzz::writeDataFile(data, size, "data.json", text)) return 0;
    rapidjson::Document record;
    if (Json::parse(R"({"name":"VE_Fuzz","data":"data.json"})", record)) readAll(record);
    // Also the Bezier warp's form, the name under "corner".
    if (Json::parse(R"({"name":"VE_Fuzz","data":{"corner":"data.json"}})", record)) grow<BezierWarpEffect>(record);
    // The text itself as the inline data.
    rapidjson::Document inlineData;
    if (Json::parse(text, inlineData)) {
        rapidjson::Document wrapped;
        wrapped.SetObject();
        wrapped.AddMember("name", "VE_Fuzz", wrapped.GetAllocator());
        wrapped.AddMember("data", rapidjson::Value(inlineData, wrapped.GetAllocator()), wrapped.GetAllocator());
        readAll(wrapped);
    }
    return 0;
}
