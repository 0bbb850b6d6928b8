#pragma once

#include "engine/render/RenderAVLayer.h"

namespace ZKVideoEngine {
namespace Core {

// An AV layer without a source: its effect chain works on the composition's
// picture of everything below it, at the composition's size.
class RenderAdjustmentLayer : public RenderAVLayer {
public:
    explicit RenderAdjustmentLayer(RenderComp* comp);
    RenderAdjustmentLayer(const RenderAdjustmentLayer& other);
    ~RenderAdjustmentLayer() override;

    void contentLoaded() override;
    void setParentComp(RenderComp* comp) override;

private:
    void takeCompSize();
};

} // namespace Core
} // namespace ZKVideoEngine
