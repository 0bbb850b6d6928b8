#pragma once

#include "engine/render/LayerResampleMode.h"
#include "engine/render/RenderPass.h"

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

class GLFrameBufferManager;
class RenderComp;
class RenderManager;

// Base of every layer of a composition. A layer is a render pass whose pass
// parent is its composition; it reaches the renderer's frame-buffer stack and
// the renderer itself through that chain, and the renderer, the root of it,
// answers both for itself.
//
// This holds what the passes ask of their layer: its kind bits, resampling
// mode, the frame-buffer stack and the renderer.
class RenderLayer : public RenderPass {
public:
    static const int64_t kTypeAV = 0x1;
    static const int64_t kTypeAdjustment = 0x200;
    static const int64_t kType3D = 0x10000;
    static const int64_t kTypeCollapse = 0x20000;

    RenderLayer(RenderComp* comp, long type, bool useNewDestination);
    RenderLayer(const RenderLayer& other);
    ~RenderLayer() override;

    virtual GLFrameBufferManager* frameBufferManager();
    virtual RenderManager* manager();

    int64_t layerType() const { return mLayerType; }
    // add true ORs the bits into the set; false replaces the set.
    void setLayerType(long bits, bool add);
    bool is3D() const { return (mLayerType & kType3D) != 0; }
    bool isCollapse() const { return (mLayerType & kTypeCollapse) != 0; }
    bool isAdjustmentLayer() const { return (mLayerType & kTypeAdjustment) != 0; }

    LayerResampleMode resampleMode() const { return mResampleMode; }
    void setResampleMode(LayerResampleMode mode) { mResampleMode = mode; }

    RenderComp* parentComp() const { return mParentComp; }

protected:
    RenderComp* mParentComp;
    int64_t mLayerType;
    LayerResampleMode mResampleMode = LayerResamplePlain;
};

} // namespace Core
} // namespace ZKVideoEngine
