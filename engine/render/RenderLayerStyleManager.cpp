#include "engine/render/RenderLayerStyleManager.h"

#include "engine/render/RenderLayerStyle.h"

namespace ZKVideoEngine {
namespace Core {

const char* const RenderLayerStyleManager::kStrokeKey = "frameFX/enabled";
const char* const RenderLayerStyleManager::kDropShadowKey = "dropShadow/enabled";
const char* const RenderLayerStyleManager::kColorOverlayKey = "solidFill/enabled";

std::map<std::string, RenderLayerStyleManager::CreateFunction>& RenderLayerStyleManager::constructors() {
    static std::map<std::string, CreateFunction> map;
    return map;
}

std::map<std::string, RenderLayerStyleManager::CloneFunction>& RenderLayerStyleManager::copyConstructors() {
    static std::map<std::string, CloneFunction> map;
    return map;
}

void RenderLayerStyleManager::registerLayerStyle(std::string key, CreateFunction create, CloneFunction clone) {
    constructors()[key] = create;
    copyConstructors()[key] = clone;
}

RenderLayerStyle* RenderLayerStyleManager::createLayerStyle(const std::string& key, RenderAVLayer* layer) {
    auto it = constructors().find(key);
    if (it == constructors().end() || !it->second) return nullptr;
    return it->second(layer);
}

RenderLayerStyle* RenderLayerStyleManager::cloneLayerStyle(RenderLayerStyle* style, RenderAVLayer* layer) {
    if (!style) return nullptr;
    auto it = copyConstructors().find(style->matchName());
    if (it == copyConstructors().end() || !it->second) return nullptr;
    return it->second(style, layer);
}

} // namespace Core
} // namespace ZKVideoEngine
