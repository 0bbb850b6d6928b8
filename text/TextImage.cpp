#include "text/TextImage.h"

#include <new>

namespace ZKVideoEngine {
namespace Core {

bool TextImage::create(int64_t width, int64_t height, uint32_t word) {
    reset();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) {
        return false;
    }
    try {
        mPixels.assign(size_t(width * height), word);
    } catch (const std::bad_alloc&) {
        mPixels.clear();
        return false;
    }
    mWidth = static_cast<int>(width);
    mHeight = static_cast<int>(height);
    return true;
}

void TextImage::fill(uint32_t word) {
    for (uint32_t& p : mPixels) p = word;
}

void TextImage::reset() {
    std::vector<uint32_t>().swap(mPixels);
    mWidth = 0;
    mHeight = 0;
}

uint32_t TextImage::premultiply(uint32_t straight) {
    const uint32_t a = straight >> 24;
    auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (channel((straight >> 16) & 0xFF) << 16) | (channel((straight >> 8) & 0xFF) << 8) |
           channel(straight & 0xFF);
}

void TextImage::unpremultiply() {
    for (uint32_t& p : mPixels) {
        const uint32_t a = p >> 24;
        if (a == 0 || a == 255) continue;
        auto channel = [a](uint32_t c) {
            const uint32_t v = (c * 255 + a / 2) / a;
            return v > 255 ? 255u : v;
        };
        p = (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF);
    }
}

} // namespace Core
} // namespace ZKVideoEngine
