#pragma once
// One decoded frame, shared through std::shared_ptr by the frame cache and
// the media sources that show it; the last holder frees the pixels. A record
// is filled once (under the cache's entries lock) and never refilled, so a
// filled record may be read from any thread without a lock.

#include "core/TimeUnit.h"
#include "media/ColorFormat.h"

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

class ZKPixelData {
public:
    // An empty placeholder: every field zero, the time 0 s at 30 fps.
    ZKPixelData();
    ~ZKPixelData();
    ZKPixelData(const ZKPixelData&) = delete;
    ZKPixelData& operator=(const ZKPixelData&) = delete;

    // Bytes per pixel of a colour format: 3 for RGB, 4 for every other.
    static int bytesPerPixel(ColorFormat format);

    // From malloc; freed with the record.
    unsigned char* data = nullptr;
    bool filled = false;
    // A background task is decoding a picture into this record.
    bool loading = false;
    int32_t width = 0;
    int32_t height = 0;
    int64_t byteSize = 0;
    ColorFormat colorFormat = ColorFormat::Unknown;
    // Rows stored bottom row first; the uploader flips by its negation.
    bool bottomUp = false;
    TimeUnit time;
    // Bytes from the start of one row to the next (decoders may pad rows);
    // uploads set the unpack row length from it.
    int32_t rowBytes = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
