// Fuzzes the reader of layer-style rows: each of the three row widths the
// styles read, inline and from a template data file, plain or packed; then
// the three styles themselves, loaded from the same record and drawn at a
// few frames over a picture layer on llvmpipe, as the layer draws them.
//
// The first byte of the input picks the data file's form (even: plain, odd:
// packed); the rest is the file's text, also tried as the inline "data".

#include "core/Json.h"
#include "effects/stylized/LayerStyleRows.h"
#include "engine/config/Config.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/RenderLayerStyle.h"
#include "engine/render/RenderLayerStyleManager.h"
#include "fuzz/FuzzEffectScene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;
using zkfuzz::gConfig;

namespace {


const int64_t kFrames[] = {-1, 0, 1, 7, 1000000};

// Each style into a destination of the composition's size, the one before
// as its input, as a layer draws its styles.
void drawStyles(const rapidjson::Value& record) {
    zkfuzz::DrawScene scene;
    GLFrameBufferManager* frameBuffers = scene.renderer->frameBufferManager();
    if (!frameBuffers) return;
    for (const char* name : {"solidFill/enabled", "dropShadow/enabled", "frameFX/enabled"}) {
        std::unique_ptr<RenderLayerStyle> style(RenderLayerStyleManager::createLayerStyle(name, scene.layer));
        if (!style) continue;
        style->loadFromJson(record, gConfig.get());
        GLRenderDestination target(32, 32, -1, true, -1);
        for (int64_t frame : {0, 1, 7}) {
            frameBuffers->pushDestination(&target);
            style->setLayerTexture(GLTexture(zkfuzz::gPicture), GLTexture(zkfuzz::gPicture));
            style->draw(GLTexture(zkfuzz::gPicture), TimeUnit(frame, 25.0));
            frameBuffers->popDestination(false);
        }
        style->unprepare();
    }
}

void readAll(const rapidjson::Value& record) {
    for (size_t width : {5u, 7u, 8u}) {
        LayerStyleRows rows("fuzz", std::vector<float>(width, 1.0f));
        rows.load(record, gConfig.get());
        for (int64_t frame : kFrames) {
            if (const float* row = rows.row(frame)) {
                volatile float sum = 0;
                for (size_t k = 0; k < rows.width(); ++k) sum = sum + row[k];
                volatile int mode = LayerStyleRows::blendMode(row);
                (void)mode;
            }
        }
    }
    drawStyles(record);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zkfuzz::makeDataFolder("zk-fuzz-styles");
    zkfuzz::makeDrawingContext();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text;
    if (!zkfuzz::writeDataFile(data, size, "style.json", text)) return 0;
    rapidjson::Document record;
    if (Json::parse(R"({"name":"frameFX/enabled","data":"style.json"})", record)) readAll(record);
    rapidjson::Document inlineData;
    if (Json::parse(text, inlineData)) {
        rapidjson::Document wrapped;
        wrapped.SetObject();
        wrapped.AddMember("data", rapidjson::Value(inlineData, wrapped.GetAllocator()), wrapped.GetAllocator());
        readAll(wrapped);
    }
    return 0;
}
