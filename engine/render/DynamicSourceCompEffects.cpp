// The two calls a source composition makes into the effect families: the
// strength of the blurred background copy and the layer a Super Frame shows.
// Until those families are built into the library an effect of either name
// is never created, so neither call is reached with one.

#include "engine/render/DynamicComp.h"

#include "engine/render/RenderEffect.h"

namespace ZKVideoEngine {
namespace Core {

void DynamicSourceComp::setBlurScale(RenderEffect*, float) {}

std::string DynamicSourceComp::superFrameContentId(RenderEffect*) {
    return "";
}

} // namespace Core
} // namespace ZKVideoEngine
