#pragma once

#include "engine/render/RenderPass.h"

#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class RenderAVLayer;

// Base of the layer styles of an AV layer (stroke, colour overlay, drop
// shadow). A style draws around the layer's own picture over the picture
// beneath it; a layer draws its styles in ascending style order.
class RenderLayerStyle : public RenderPass {
public:
    RenderLayerStyle(RenderAVLayer* layer, unsigned styleOrder);
    RenderLayerStyle(const RenderLayerStyle& other);
    ~RenderLayerStyle() override;

    // The key the style is registered under.
    virtual std::string matchName() const = 0;

    void setLayerTexture(GLTexture layerTexture, GLTexture backgroundTexture);
    // Whether the next draw writes every pixel of its destination, blending
    // off, so that the layer need not clear the destination first. Asked
    // after setLayerTexture.
    virtual bool writesEveryPixel() const { return false; }
    uint32_t styleOrder() const { return mStyleOrder; }
    GLTexture layerTexture() const { return mLayerTexture; }
    GLTexture backgroundTexture() const { return mBackgroundTexture; }

protected:
    uint32_t mStyleOrder;
    GLTexture mLayerTexture;
    GLTexture mBackgroundTexture;
};

} // namespace Core
} // namespace ZKVideoEngine
