/*
 * Decodes a still picture in full and throws the pixels away, keeping just the answer.
 */
#include "media/PictureDecodeCheck.h"

#include "media/ImageLoader.h"

#include <cstdlib>

namespace ZKVideoEngine {
namespace Core {

bool PictureDecodeCheck::decodes(const std::string& path) {
    ImageLoader* loader = ImageLoader::instance();
    const int type = loader->getImageType(path);
    if (type == kImageTypeNone || type == kImageTypeGIF) return true;
    int width = 0;
    int height = 0;
    ColorFormat format = ColorFormat::Unknown;
    bool bottomUp = false;
    unsigned char* pixels = loader->load(path, width, height, format, bottomUp);
    if (!pixels) return false;
    std::free(pixels);
    // A block with a zero side holds no pixels, so it counts as a failure.
    return width > 0 && height > 0;
}

} // namespace Core
} // namespace ZKVideoEngine
