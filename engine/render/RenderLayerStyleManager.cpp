/*
 * Gives the layer styles a typed front over the generic plugin registry: registration stores a
 * create and a clone function under a key, and later requests pass through to the base, so a style
 * must be registered before it can be made.
 */
#include "engine/render/RenderLayerStyleManager.h"

#include "engine/render/RenderLayerStyle.h"

namespace ZKVideoEngine {
namespace Core {

const char* const RenderLayerStyleManager::kStrokeKey = "frameFX/enabled";
const char* const RenderLayerStyleManager::kDropShadowKey = "dropShadow/enabled";
const char* const RenderLayerStyleManager::kColorOverlayKey = "solidFill/enabled";

void RenderLayerStyleManager::registerLayerStyle(std::string key, CreateFunction create, CloneFunction clone) {
    add(key, create, clone);
}

RenderLayerStyle* RenderLayerStyleManager::createLayerStyle(const std::string& key, RenderAVLayer* layer) {
    return create(key, layer);
}

RenderLayerStyle* RenderLayerStyleManager::cloneLayerStyle(RenderLayerStyle* style, RenderAVLayer* layer) {
    return clone(style, layer);
}

} // namespace Core
} // namespace ZKVideoEngine
