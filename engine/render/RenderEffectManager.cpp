/*
 * Builds and copies effects for a layer through the functions registered under their match names.
 */
#include "engine/render/RenderEffectManager.h"

#include "core/Log.h"
#include "engine/render/RenderEffect.h"

namespace ZKVideoEngine {
namespace Core {

void RenderEffectManager::registerEffect(std::string name, CreateFunction create, CloneFunction clone) {
    add(name, create, clone);
}

RenderEffect* RenderEffectManager::createEffect(const std::string& name, RenderLayer* layer) {
    auto it = constructors().find(name);
    // A name registered with an empty create function is treated like an unknown one, because
    // calling an empty function would fail.
    if (it == constructors().end() || !it->second) {
        androidLogW("Can not find effect named %s", name.c_str());
        return nullptr;
    }
    return it->second(layer);
}

RenderEffect* RenderEffectManager::cloneEffect(RenderEffect* effect, RenderLayer* layer) {
    return clone(effect, layer);
}

} // namespace Core
} // namespace ZKVideoEngine
