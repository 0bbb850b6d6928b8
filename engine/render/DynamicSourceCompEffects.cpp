// The two calls a source composition makes into the effect families: the
// strength of the blurred background copy and the layer a Super Frame shows.
// The Super Frame effect is not built into the library yet, so an effect of
// that name is never created and the second call is never reached with one.

#include "engine/render/DynamicComp.h"

#include "effects/basic/GaussianBlurEffect.h"

namespace ZKVideoEngine {
namespace Core {

void DynamicSourceComp::setBlurScale(RenderEffect* blur, float scale) {
    if (GaussianBlurEffect* gaussian = dynamic_cast<GaussianBlurEffect*>(blur)) gaussian->setBlurScale(scale);
}

std::string DynamicSourceComp::superFrameContentId(RenderEffect*) {
    return "";
}

} // namespace Core
} // namespace ZKVideoEngine
