#pragma once

#include "engine/gl/GLTexture.h"
#include "engine/render/BlendMode.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

class GLShader;

// What the passes that mix a layer over the picture beneath with a blend mode
// build alike: the programs fill the same template slots, read the layer on
// unit 0 and the picture beneath on unit 1.
class BlendPassShader {
public:
    // The function a shader calls for the mode. A mode without a function must
    // not compile into something else: the call then names no function, the
    // build fails and is logged, and nothing is drawn.
    static std::string blendCall(BlendMode mode);

    // A new program from the templates: "{{DEFINES}}" in both takes defines,
    // the fragment's "{{BLEND_FUNCTIONS}}" and "{{BLEND}}" the mode's
    // definition text and call; "position" bound to 0, "inCoords" to 1.
    static GLShader* create(const char* vertexTemplate, const char* fragmentTemplate, const std::string& defines,
                            BlendMode mode);

    // With the program in use: "flip_source" and "texture" on unit 0 and, when
    // previous has an id, "flip_previous" and "previousTexture" on unit 1.
    static void setTextures(GLShader* shader, GLTexture texture, GLTexture previous);
};

} // namespace Core
} // namespace ZKVideoEngine
