#pragma once
// Byte sizes of pixel buffers whose dimensions come from file headers. They
// are computed in size_t with overflow checks, and a picture larger than any
// the engine can show is refused instead of being given a buffer too small.

#include <cstddef>
#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

// 1 GiB: a 16384 x 16384 RGBA picture, far beyond any texture a device takes.
constexpr size_t kMaxPixelBufferBytes = size_t(1) << 30;
// The longest picture side decoded: no device takes a longer texture side.
constexpr unsigned kMaxPictureSide = 16384;

// rows x rowBytes, or false when either is not positive, the product
// overflows or it exceeds kMaxPixelBufferBytes.
inline bool PixelBufferBytes(int64_t rows, int64_t rowBytes, size_t& bytes) {
    bytes = 0;
    if (rows <= 0 || rowBytes <= 0) return false;
    const uint64_t r = static_cast<uint64_t>(rows);
    const uint64_t b = static_cast<uint64_t>(rowBytes);
    if (b > kMaxPixelBufferBytes || r > kMaxPixelBufferBytes / b) return false;
    bytes = static_cast<size_t>(r * b);
    return true;
}

// width x height pixels of bytesPerPixel bytes each, checked as above.
inline bool PixelBufferBytes(int64_t width, int64_t height, int bytesPerPixel, size_t& bytes) {
    bytes = 0;
    if (width <= 0 || bytesPerPixel <= 0) return false;
    if (static_cast<uint64_t>(width) > kMaxPixelBufferBytes / static_cast<uint64_t>(bytesPerPixel)) return false;
    return PixelBufferBytes(height, width * bytesPerPixel, bytes);
}

} // namespace Core
} // namespace ZKVideoEngine
