// The scene renderer's way into the replaceable content: the configuration's
// replace description applied to every source of the scene.

#include "engine/render/RenderManager.h"

#include "engine/config/Config.h"
#include "replace/ReplaceSourceManager2.h"

#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

void RenderManager::handleConfigReplaceJson(ReplaceTextDrawCallback callback) {
    if (!mConfig) return;
    std::vector<std::string> ids;
    for (const auto& entry : mSources) ids.push_back(entry.first);
    ReplaceSourceManager2::replace(this, std::move(ids), mConfig->replaceJson(), mConfig, callback);
}

} // namespace Core
} // namespace ZKVideoEngine
