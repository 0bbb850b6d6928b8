#include "engine/render/RenderLayer.h"

namespace ZKVideoEngine {
namespace Core {

RenderLayer::RenderLayer(RenderComp* comp, long type, bool useNewDestination)
    : RenderPass(nullptr, useNewDestination, 0, 0), mParentComp(comp), mLayerType(type) {}

RenderLayer::RenderLayer(const RenderLayer& other)
    : RenderPass(other),
      mParentComp(other.mParentComp),
      mLayerType(other.mLayerType),
      mResampleMode(other.mResampleMode) {}

RenderLayer::~RenderLayer() = default;

GLFrameBufferManager* RenderLayer::frameBufferManager() {
    // The pass parent is the composition; the chain ends at the renderer.
    return parent() ? parent()->frameBufferManager() : nullptr;
}

RenderManager* RenderLayer::manager() {
    return parent() ? parent()->manager() : nullptr;
}

void RenderLayer::setLayerType(long bits, bool add) {
    mLayerType = add ? (mLayerType | bits) : bits;
}

} // namespace Core
} // namespace ZKVideoEngine
