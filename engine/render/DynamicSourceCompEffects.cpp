// The two calls a source composition makes into the effect families: the
// strength of the blurred background copy and the layer a Super Frame shows.

#include "engine/render/DynamicComp.h"

#include "effects/basic/GaussianBlurEffect.h"
#include "effects/stylized/SuperFrame.h"

namespace ZKVideoEngine {
namespace Core {

void DynamicSourceComp::setBlurScale(RenderEffect* blur, float scale) {
    if (GaussianBlurEffect* gaussian = dynamic_cast<GaussianBlurEffect*>(blur)) gaussian->setBlurScale(scale);
}

std::string DynamicSourceComp::superFrameContentId(RenderEffect* frame) {
    SuperFrame* superFrame = dynamic_cast<SuperFrame*>(frame);
    return superFrame ? superFrame->contentId() : std::string();
}

} // namespace Core
} // namespace ZKVideoEngine
