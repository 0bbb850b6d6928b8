#pragma once

#include "engine/render/RenderLayer.h"

namespace ZKVideoEngine {
namespace Core {

// A layer with a transform and nothing to show: the parent of other layers.
// It is never prepared or drawn.
class RenderNullLayer : public RenderLayer {
public:
    explicit RenderNullLayer(RenderComp* comp);
    RenderNullLayer(const RenderNullLayer& other);
    ~RenderNullLayer() override;

    void drawSelf(GLTexture texture, const TimeUnit& time) override;
    void draw(GLTexture texture, const TimeUnit& time) override;
};

} // namespace Core
} // namespace ZKVideoEngine
