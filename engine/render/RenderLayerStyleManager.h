#pragma once

#include <map>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class RenderAVLayer;
class RenderLayerStyle;

// The registry of layer styles by key. The three keys below are the ones
// templates use; the style catalogue registers its classes under them.
class RenderLayerStyleManager {
public:
    typedef RenderLayerStyle* (*CreateFunction)(RenderAVLayer* layer);
    typedef RenderLayerStyle* (*CloneFunction)(RenderLayerStyle* style, RenderAVLayer* layer);

    static const char* const kStrokeKey;        // "frameFX/enabled"
    static const char* const kDropShadowKey;    // "dropShadow/enabled"
    static const char* const kColorOverlayKey;  // "solidFill/enabled"

    static std::map<std::string, CreateFunction>& constructors();
    static std::map<std::string, CloneFunction>& copyConstructors();

    static void registerLayerStyle(std::string key, CreateFunction create, CloneFunction clone);
    // Null when the key is not registered; the caller owns the result.
    static RenderLayerStyle* createLayerStyle(const std::string& key, RenderAVLayer* layer);
    static RenderLayerStyle* cloneLayerStyle(RenderLayerStyle* style, RenderAVLayer* layer);
};

} // namespace Core
} // namespace ZKVideoEngine
