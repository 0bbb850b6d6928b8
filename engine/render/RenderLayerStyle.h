#pragma once

#include "engine/render/RenderPass.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class GLShader;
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
    // A program of the last draw did not build: the layer clears what the
    // style left undrawn.
    using RenderPass::programFailed;

    // What a style does to each pixel of its input when that is a function
    // of the pixel alone, for the next style to do as it reads its input
    // instead of in a pass of its own: GLSL that declares its uniforms and
    // vec4 inputFilter(vec4 input) (straight colours), with names of its own,
    // and the setter of those uniforms.
    struct InputFilter {
        std::string glsl;
        std::function<void(GLShader&)> uniforms;
    };
    // Fills the filter of the frame prepared last and answers true when the
    // style can be drawn that way.
    virtual bool inputFilter(InputFilter&) const { return false; }
    // Whether the style can read its input through the style before it.
    virtual bool takesInputFilter() const { return false; }
    // The filter the next draw reads its input through; null for none.
    void setInputFilter(const InputFilter* filter);
    const InputFilter& currentInputFilter() const { return mInputFilter; }
    uint32_t styleOrder() const { return mStyleOrder; }
    GLTexture layerTexture() const { return mLayerTexture; }
    GLTexture backgroundTexture() const { return mBackgroundTexture; }

protected:
    uint32_t mStyleOrder;
    GLTexture mLayerTexture;
    GLTexture mBackgroundTexture;
    InputFilter mInputFilter;
};

} // namespace Core
} // namespace ZKVideoEngine
