/*
 * Holds what a layer hands its style before a draw: the two textures and the filter the input is
 * read through. The drawing itself is left to derived classes.
 */
#include "engine/render/RenderLayerStyle.h"

#include "engine/render/RenderAVLayer.h"

namespace ZKVideoEngine {
namespace Core {

RenderLayerStyle::RenderLayerStyle(RenderAVLayer* layer, unsigned styleOrder)
    : RenderPass(layer, false, 0, 0), mStyleOrder(styleOrder) {}

RenderLayerStyle::RenderLayerStyle(const RenderLayerStyle& other)
    : RenderPass(other),
      mStyleOrder(other.mStyleOrder),
      mLayerTexture(other.mLayerTexture),
      mBackgroundTexture(other.mBackgroundTexture) {}

RenderLayerStyle::~RenderLayerStyle() = default;

void RenderLayerStyle::setLayerTexture(GLTexture layerTexture, GLTexture backgroundTexture) {
    mLayerTexture = layerTexture;
    mBackgroundTexture = backgroundTexture;
}

// The filter is copied, so the caller's own may go; null resets it to an empty one.
void RenderLayerStyle::setInputFilter(const InputFilter* filter) {
    mInputFilter = filter ? *filter : InputFilter();
}

} // namespace Core
} // namespace ZKVideoEngine
