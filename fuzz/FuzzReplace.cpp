// Fuzzes the readers of replace descriptions of both generations and what
// the replacers do with what they read, on a small scene without GL: two
// solid slots with asset descriptions (a picture slot and a picture-text
// slot) shown by layers with UI keys. The host's text drawing answers no
// picture, so texts stop before rasterising; files named by the input are
// only probed.

#include "core/Json.h"
#include "engine/config/Config.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "platform/LogCapture.h"
#include "replace/ReplaceSourceManager.h"
#include "replace/ReplaceSourceManager2.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

void readAttributes(const rapidjson::Value& value) {
    if (value.IsObject()) {
        ReplaceSourceManager2::MediaAttr::read(value);
        ReplaceSourceManager2::TextAttr::read(value);
        ReplaceAssetData asset;
        ReplaceSourceManager::parseReplaceAssetJson(value, asset);
        for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
            if (it->value.IsObject() || it->value.IsArray()) readAttributes(it->value);
        }
    } else if (value.IsArray()) {
        for (const rapidjson::Value& element : value.GetArray()) readAttributes(element);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zkplatform::setLogEcho(false);
    zkplatform::setLogSink([](const zkplatform::LogEntry&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    rapidjson::Document doc;
    if (Json::parse(text, doc) && Json::depth(doc, 64) < 64) readAttributes(doc);

    Config config(64, 64, 25, 10, "main", 1);
    RenderManager renderer(&config, false, 0u, -1);
    renderer.createSolidSource(Color(1, 0, 0, 1), 32, 32, "photo",
                               R"({"key":"photo","type":1,"ui_key":"photo","size":[32,32],"ui":{}})");
    renderer.createSolidSource(Color(0, 1, 0, 1), 16, 8, "caption",
                               R"({"key":"caption","type":1,"ui_key":"caption","size":[16,8],)"
                               R"("ui":{"type":2,"editSize":[16,8],"default":"x"}})");
    const char* keys[][2] = {{"photo", "photo_l"}, {"photo", "photo_m"}, {"caption", "caption_l"}};
    for (const auto& k : keys) {
        RenderAVLayer* layer = new RenderAVLayer(&renderer);
        layer->setSourceID(k[0], true);
        layer->setUIKey(k[1]);
        renderer.addLayer(layer, false, LayerGroupNormal);
    }
    std::vector<std::string> ids;
    for (const auto& entry : renderer.allSources()) ids.push_back(entry.first);

    ReplaceTextDrawCallback callback = [](const rapidjson::Value&) { return std::make_pair(std::string(), true); };
    ReplaceSourceManager2::replace(&renderer, ids, text, callback);
    renderer.replaceSourceManager()->replace_s(text);
    return 0;
}
