#pragma once

namespace ZKVideoEngine {
namespace Core {

// Which matrix maps a layer point into its composition: the composition
// (top-left, y down) form or the centred GL form. Other values map nothing.
enum CoordinateSystemMode : int {
    CoordinateSystemAE = 0,
    CoordinateSystemGL = 1,
};

} // namespace Core
} // namespace ZKVideoEngine
