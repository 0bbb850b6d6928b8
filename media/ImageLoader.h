#pragma once
// Turns picture files and encoded pictures in memory into 32-bit RGBA pixels,
// tells a picture's type and size without decoding it, and saves pixels as
// PNG. Files decode through the platform's bitmap decoder (rows top first,
// turned by their Exif orientation); pictures in memory and files at a given
// size through FreeImage (rows bottom first). Stateless: every operation may
// run on any thread at once.
//
// Pixel blocks come from malloc, width * height * 4 bytes without row
// padding; the caller frees them.

#include "media/ColorFormat.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

// Result of getImageType.
enum ImageType : int {
    kImageTypeNone = 0, // not a picture: the media sources probe it as video
    kImageTypeJPEG = 1,
    kImageTypeJP2 = 2,
    kImageTypeBMP = 3,
    kImageTypeGIF = 4,
    kImageTypePNG = 5,
    kImageTypeOther = 6, // J2K code stream and every other known format
};

class ImageLoader {
public:
    static ImageLoader* instance();
    virtual ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    int getImageType(const std::string& path);
    bool getImageInfo(const std::string& path, int& width, int& height);
    bool getImageInfo(const char* data, unsigned long size, int& width, int& height);

    // The platform road.
    unsigned char* load(const std::string& path, int& width, int& height, ColorFormat& format, bool& bottomUp);
    // FreeImage from memory; JPEGs are turned by their Exif orientation.
    unsigned char* load(unsigned char* data, unsigned int size, int& width, int& height, ColorFormat& format,
                        bool& bottomUp);
    // FreeImage from a file, scaled and centre-cropped to fill width x height.
    unsigned char* load(const std::string& path, ColorFormat& format, int width, int height, bool& bottomUp);

    void convertPixel(unsigned char* destination, unsigned char* source, int width, int height, int unused);
    // RGBA rows top first, pitch bytes apart.
    bool saveToPng(unsigned char* data, int width, int height, int pitch, const std::string& path);
    // RGB rows top first, pitch bytes apart; JPEG takes no alpha.
    bool saveToJpeg(const unsigned char* data, int width, int height, int pitch, const std::string& path);

    static ImageLoader* m_inst;

private:
    ImageLoader() = default;
};

} // namespace Core
} // namespace ZKVideoEngine
