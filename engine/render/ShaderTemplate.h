#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

// Shader texts are written whole, as raw string literals beside the pass that
// uses them, with named slots "{{NAME}}" where a setting changes the text.
// Filling the slots in one place keeps the texts readable as GLSL.
//
// The GLSL every pass shares is written once, here, and included by name:
//   {{OVER}}  straight (not premultiplied) colours:
//             bool isTransparent(float alpha), the zero-alpha guard;
//             vec4 over(vec4 layer, vec3 blended, vec4 beneath, float cover),
//             the layer over the picture beneath, showing as `blended` (its
//             blend mode's colour) where that picture is opaque; the picture
//             keeps (1 - cover) of its alpha (cover is the layer's alpha for
//             an ordinary layer). With no alpha left it is transparent black.
class ShaderTemplate {
public:
    using Slots = std::vector<std::pair<std::string, std::string>>;

    // Every "{{name}}" of the text is replaced by its value, or by the
    // shared GLSL of that name; any other slot is left empty, so a missing
    // setting cannot leave braces in GLSL.
    static std::string fill(const char* text, const Slots& slots);

    // The vertex stage of a pass drawn over the whole viewport from a quad of
    // x, y, u, v: "position" and "inCoords" in, "textureCoords" out, read the
    // other way up when the uniform "flip" is negative.
    static const char* fullScreenVertex();
};

} // namespace Core
} // namespace ZKVideoEngine
