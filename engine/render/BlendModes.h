#pragma once

#include "engine/render/BlendMode.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

// The GLSL side of the blend modes. Each definition text declares the mode's
// function, vec3 Name(vec3 base, vec3 blend), with every helper it calls, so
// one definition can be pasted alone into a shader. A mode outside 0..28
// answers empty texts.
class BlendModes {
public:
    static std::string GetBlendName(BlendMode mode);
    static std::string GetBlendDefineStr(BlendMode mode);
    static std::string GetBlendDisplayName(BlendMode mode);
};

} // namespace Core
} // namespace ZKVideoEngine
