#pragma once

#include "engine/render/PluginRegistry.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

class RenderAVLayer;
class RenderLayerStyle;

// The registry of layer styles by key. The three keys below are the ones
// templates use; the style catalogue registers its classes under them.
class RenderLayerStyleManager : public PluginRegistry<RenderLayerStyle, RenderAVLayer> {
public:
    static const char* const kStrokeKey;        // "frameFX/enabled"
    static const char* const kDropShadowKey;    // "dropShadow/enabled"
    static const char* const kColorOverlayKey;  // "solidFill/enabled"

    static void registerLayerStyle(std::string key, CreateFunction create, CloneFunction clone);
    // Null when the key is not registered; the caller owns the result.
    static RenderLayerStyle* createLayerStyle(const std::string& key, RenderAVLayer* layer);
    static RenderLayerStyle* cloneLayerStyle(RenderLayerStyle* style, RenderAVLayer* layer);
};

} // namespace Core
} // namespace ZKVideoEngine
