#pragma once
// Whether a picture file's pixels decode, not only its header: a PNG cut
// after its header, or a picture past the decode bound, reads a size but
// shows nothing. Used before a user's file takes a template's place.

#include <string>

namespace ZKVideoEngine {
namespace Core {

class PictureDecodeCheck {
public:
    // False (logged by the decoder) for a picture whose pixels do not decode;
    // true for anything else, a missing file, a video or a GIF included,
    // which their sources check themselves.
    static bool decodes(const std::string& path);
};

} // namespace Core
} // namespace ZKVideoEngine
