#include "engine/render/RenderEffectManager.h"

#include "core/Log.h"
#include "engine/render/RenderEffect.h"

namespace ZKVideoEngine {
namespace Core {

// Function-local statics: made on first use, which may come from another
// translation unit's static registration; C++11 makes that first use safe.
std::map<std::string, RenderEffectManager::CreateFunction>& RenderEffectManager::constructors() {
    static std::map<std::string, CreateFunction> map;
    return map;
}

std::map<std::string, RenderEffectManager::CloneFunction>& RenderEffectManager::copyConstructors() {
    static std::map<std::string, CloneFunction> map;
    return map;
}

void RenderEffectManager::registerEffect(std::string name, CreateFunction create, CloneFunction clone) {
    constructors()[name] = create;
    copyConstructors()[name] = clone;
}

RenderEffect* RenderEffectManager::createEffect(const std::string& name, RenderLayer* layer) {
    auto it = constructors().find(name);
    if (it == constructors().end() || !it->second) {
        androidLogW("Can not find effect named %s", name.c_str());
        return nullptr;
    }
    return it->second(layer);
}

RenderEffect* RenderEffectManager::cloneEffect(RenderEffect* effect, RenderLayer* layer) {
    if (!effect) return nullptr;
    auto it = copyConstructors().find(effect->matchName());
    if (it == copyConstructors().end() || !it->second) return nullptr;
    return it->second(effect, layer);
}

} // namespace Core
} // namespace ZKVideoEngine
