#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

// Shader texts are written whole, as raw string literals beside the pass that
// uses them, with named slots "{{NAME}}" where a setting changes the text.
// Filling the slots in one place keeps the texts readable as GLSL.
class ShaderTemplate {
public:
    using Slots = std::vector<std::pair<std::string, std::string>>;

    // Every "{{name}}" of the text is replaced by its value; a slot without a
    // value is left empty, so a missing setting cannot leave braces in GLSL.
    static std::string fill(const char* text, const Slots& slots);
};

} // namespace Core
} // namespace ZKVideoEngine
