#pragma once

#include "engine/render/PluginRegistry.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

class RenderEffect;
class RenderLayer;

// The registry of image effects by match name. It is filled by the start-up
// registration of the effect catalogue and only read afterwards.
class RenderEffectManager : public PluginRegistry<RenderEffect, RenderLayer> {
public:
    // A later registration of a name replaces both functions.
    static void registerEffect(std::string name, CreateFunction create, CloneFunction clone);
    // Null, with the log line "Can not find effect named %s", when the name
    // is not registered; the caller owns the result.
    static RenderEffect* createEffect(const std::string& name, RenderLayer* layer);
    // Null when the effect's matchName() has no clone function.
    static RenderEffect* cloneEffect(RenderEffect* effect, RenderLayer* layer);
};

} // namespace Core
} // namespace ZKVideoEngine
