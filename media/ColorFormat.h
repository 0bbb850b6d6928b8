#pragma once
// The pixel layout in which a reader or frame provider delivers its frames.

namespace ZKVideoEngine {
namespace Core {

enum class ColorFormat : int {
    Unknown = 0, // the decoder's own layout is kept
    RGB = 1,     // packed 8-bit R, G, B
    RGBA = 2,    // packed 8-bit R, G, B, A
    YUV420P = 3, // planar Y, U, V with 2x2 chroma subsampling
};

} // namespace Core
} // namespace ZKVideoEngine
