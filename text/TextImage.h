#pragma once
// A 32-bit picture in memory: premultiplied 0xAARRGGBB words (bytes B, G, R,
// A in memory), rows top first without padding. Text is drawn into it with
// TextRaster, and it becomes a glyph atlas or a text picture.

#include <cstddef>
#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

class TextImage {
public:
    TextImage() = default;
    ~TextImage();
    TextImage(const TextImage&) = delete;
    TextImage& operator=(const TextImage&) = delete;

    // The largest picture text drawing makes: a side of 16384 pixels and 2^25
    // pixels in all (128 MiB). Larger requests come only from absurd sizes.
    static constexpr int kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = int64_t(1) << 25;

    // False (and the picture left empty) for a size that is not positive or
    // above the limits; otherwise every pixel is the given word.
    bool create(int64_t width, int64_t height, uint32_t word = 0);
    void fill(uint32_t word);
    void reset();

    bool empty() const { return mPixels == nullptr; }
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    int64_t stride() const { return int64_t(mWidth) * 4; }
    uint32_t* pixels() { return mPixels; }
    const uint32_t* pixels() const { return mPixels; }
    // Hands the malloc'd pixels to the caller (who frees them) and leaves
    // the picture empty.
    uint32_t* release();
    uint32_t pixel(int x, int y) const { return mPixels[size_t(y) * size_t(mWidth) + size_t(x)]; }

    // Straight 0xAARRGGBB to premultiplied, and back in place.
    static uint32_t premultiply(uint32_t straight);
    void unpremultiply();

private:
    int mWidth = 0;
    int mHeight = 0;
    uint32_t* mPixels = nullptr;
};

} // namespace Core
} // namespace ZKVideoEngine
