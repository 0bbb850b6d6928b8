#pragma once

#include "engine/gl/GLTexture.h"
#include "engine/render/BlendMode.h"
#include "engine/render/RenderPass.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

class GLShader;

// What the passes that mix a layer over the picture beneath with a blend mode
// share: the shader stages but for the placement of the quad, the layer on
// unit 0 and the picture beneath on unit 1.
class BlendPassShader {
public:
    // Switches of the fragment stage, written into the defines.
    enum Variant {
        HasPrevious = 0x1,
        // A transparent layer pixel is written as it is, the picture beneath
        // left out of it.
        KeepTransparentLayer = 0x2,
        // The output alpha is the layer's after its opacity, or before it,
        // instead of the combined alpha.
        LayerAlphaOut = 0x4,
        SourceAlphaOut = 0x8,
    };

    // The function a shader calls for the mode. A mode without a function must
    // not compile into something else: the call then names no function, the
    // build fails and is logged, and nothing is drawn.
    static std::string blendCall(BlendMode mode);

    // The shared vertex and fragment stages for the variant and the mode.
    // placement is the pass's GLSL that puts the quad on screen: its
    // uniforms and vec4 place(vec2 position), the clip position of a corner.
    static ShaderSource source(const char* placement, int variant, BlendMode mode);

    // "texture" and, when previous has an id, "previousTexture".
    static PassTextures textures(GLTexture texture, GLTexture previous);
    // "flip_source" and "flip_previous".
    static void setFlips(GLShader& shader, GLTexture texture, GLTexture previous);
};

} // namespace Core
} // namespace ZKVideoEngine
