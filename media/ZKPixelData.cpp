/*
 * Creates an empty frame record, frees its pixels at the end and gives pixel sizes.
 */
#include "media/ZKPixelData.h"

#include <cstdlib>

namespace ZKVideoEngine {
namespace Core {

ZKPixelData::ZKPixelData() : time(0.0, 30.0) {}

ZKPixelData::~ZKPixelData() { std::free(data); }

int ZKPixelData::bytesPerPixel(ColorFormat format) { return format == ColorFormat::RGB ? 3 : 4; }

} // namespace Core
} // namespace ZKVideoEngine
