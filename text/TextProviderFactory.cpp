#include "text/TextProviderFactory.h"

#include "core/Log.h"

namespace ZKVideoEngine {
namespace Core {

BaseVideoSourceProvider* TextProviderFactory::createTextProvider(const std::string& path, RenderManager*, bool) {
    androidLogW("No text layout to draw %s", path.c_str());
    return nullptr;
}

} // namespace Core
} // namespace ZKVideoEngine
