#pragma once
// What a video reader or frame provider knows of its file. A plain record,
// copied by value; the metadata cache writes derived values back into it.

#include "core/TimeUnit.h"
#include "media/ColorFormat.h"

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

struct VideoSourceMetadata {
    ColorFormat colorFormat = ColorFormat::Unknown;
    bool valid = false;
    int32_t width = 0;
    int32_t height = 0;
    int64_t bitRate = 0;
    int64_t frameCount = 0;
    double fps = 0.0;
    // Degrees the picture is turned for display; the source turns it upright.
    double rotation = 0.0;
    double duration = 0.0;
    TimeUnit timeBase;
    float pixelAspect = 1.0f;
};

} // namespace Core
} // namespace ZKVideoEngine
