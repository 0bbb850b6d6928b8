/*
 * Sizes a source-less layer to its composition and has its compositing pass read the screen
 * texture, renewing the size whenever the parent changes or the content is loaded.
 */
#include "engine/render/RenderAdjustmentLayer.h"

#include "engine/render/CompositeRenderPass.h"
#include "engine/render/RenderComp.h"

namespace ZKVideoEngine {
namespace Core {

RenderAdjustmentLayer::RenderAdjustmentLayer(RenderComp* comp) : RenderAVLayer(comp) {
    setLayerType(kTypeAdjustment, true);
    mCompositePass->setUseScreenTexture(true);
}

RenderAdjustmentLayer::RenderAdjustmentLayer(const RenderAdjustmentLayer& other) : RenderAVLayer(other) {
    setLayerType(kTypeAdjustment, true);
    mCompositePass->setUseScreenTexture(true);
}

RenderAdjustmentLayer::~RenderAdjustmentLayer() = default;

void RenderAdjustmentLayer::takeCompSize() {
    // A layer that names a source keeps its own size.
    if (!mSourceID.empty() || !mParentComp) return;
    setWidth(mParentComp->width(false));
    setHeight(mParentComp->height(false));
}

void RenderAdjustmentLayer::setParentComp(RenderComp* comp) {
    RenderAVLayer::setParentComp(comp);
    // Runs after the base call because takeCompSize reads mParentComp.
    takeCompSize();
}

void RenderAdjustmentLayer::contentLoaded() {
    takeCompSize();
    RenderAVLayer::contentLoaded();
}

} // namespace Core
} // namespace ZKVideoEngine
