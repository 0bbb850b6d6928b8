/*
 * Owns one C-allocated block of pixels, and converts colours between straight and premultiplied
 * form. The pointer and both sides change together, so an empty picture has zero size and the
 * pixel loops do nothing on it.
 */
#include "text/TextImage.h"

#include <cstdlib>

namespace ZKVideoEngine {
namespace Core {

bool TextImage::create(int64_t width, int64_t height, uint32_t word) {
    reset();
    // The sides are tested before they are multiplied, so the product can't overflow. 16384 x 2048
    // is exactly the pixel limit and passes. A refused request has already dropped the old
    // picture.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
        return false;
    }
    // calloc: a transparent picture costs no writes of its own.
    mPixels = static_cast<uint32_t*>(std::calloc(size_t(width * height), sizeof(uint32_t)));
    if (mPixels == nullptr) return false;
    mWidth = static_cast<int>(width);
    mHeight = static_cast<int>(height);
    if (word != 0) fill(word);
    return true;
}

TextImage::~TextImage() {
    std::free(mPixels);
}

void TextImage::fill(uint32_t word) {
    for (size_t i = 0, n = size_t(mWidth) * size_t(mHeight); i < n; ++i) mPixels[i] = word;
}

void TextImage::reset() {
    std::free(mPixels);
    mPixels = nullptr;
    mWidth = 0;
    mHeight = 0;
}

uint32_t* TextImage::release() {
    uint32_t* pixels = mPixels;
    // Without this the destructor would free pixels the caller now owns.
    mPixels = nullptr;
    mWidth = 0;
    mHeight = 0;
    return pixels;
}

uint32_t TextImage::premultiply(uint32_t straight) {
    const uint32_t a = straight >> 24;
    // Rounds to nearest: 0x80FF0000 becomes 0x80800000.
    auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (channel((straight >> 16) & 0xFF) << 16) | (channel((straight >> 8) & 0xFF) << 8) |
           channel(straight & 0xFF);
}

void TextImage::unpremultiply() {
    for (size_t i = 0, n = size_t(mWidth) * size_t(mHeight); i < n; ++i) {
        uint32_t& p = mPixels[i];
        const uint32_t a = p >> 24;
        // Zero alpha would divide by zero, and full alpha changes nothing.
        if (a == 0 || a == 255) continue;
        auto channel = [a](uint32_t c) {
            const uint32_t v = (c * 255 + a / 2) / a;
            // A colour above its alpha would exceed a byte and spill into the next channel.
            return v > 255 ? 255u : v;
        };
        p = (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF);
    }
}

} // namespace Core
} // namespace ZKVideoEngine
