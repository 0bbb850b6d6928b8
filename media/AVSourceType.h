#pragma once
// The kind of a media source and of a file source: plain enumerations of
// int, each in a namespace of its own so that the short names stay out of the
// engine's namespace. Compare with the names (AVSourceType::File,
// AVFileType::Video), never with the numbers.

namespace ZKVideoEngine {
namespace Core {

namespace AVSourceTypes {
enum AVSourceType : int {
    File = 1,           // a file, a file list or an encoded picture in memory
    Texture = 2,        // a GL texture supplied from outside
    Comp = 3,           // a composition drawn on demand
    Solid = 4,          // a solid colour
    CustomProvider = 5, // an outside frame provider
    Text = 6,           // a text drawn by a text provider
};
} // namespace AVSourceTypes
using AVSourceTypes::AVSourceType;

// The kind of a file source; None for every other kind of source, and for a
// cache entry not classified yet.
namespace AVFileTypes {
enum AVFileType : int {
    None = 0,
    Video = 1,
    Image = 2,
    ImageSequence = 3,
    Gif = 4,
    VideoSequence = 5,
};
} // namespace AVFileTypes
using AVFileTypes::AVFileType;

} // namespace Core
} // namespace ZKVideoEngine
