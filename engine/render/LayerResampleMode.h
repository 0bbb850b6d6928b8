#pragma once

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

// How the compositing pass samples a layer picture.
enum LayerResampleMode : int32_t {
    LayerResamplePlain = 0,
    LayerResampleBilinear = 1,
    LayerResampleBicubicTriangular = 2,
    LayerResampleBicubicBell = 3,
};

} // namespace Core
} // namespace ZKVideoEngine
