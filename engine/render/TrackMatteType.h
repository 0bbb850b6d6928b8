#pragma once

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

// Which channel of the matte layer shows the layer, and whether inverted.
enum TrackMatteType : int32_t {
    TrackMatteNone = 0,
    TrackMatteAlpha = 1,
    TrackMatteAlphaInverted = 2,
    TrackMatteLuma = 3,
    TrackMatteLumaInverted = 4,
};

} // namespace Core
} // namespace ZKVideoEngine
