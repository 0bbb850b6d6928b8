#pragma once
// What a media file is and how large, read the same way for a media source
// that decodes the file itself and for the frame cache that decodes it for
// its sources. A file is classified by its header: a picture (or the first
// picture of a sequence), a GIF, or else a video.

#include "media/AVSourceType.h"
#include "media/ColorFormat.h"

#include <cstddef>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class RenderSettings;
struct VideoSourceMetadata;

struct MediaFileInfo {
    AVFileType kind = AVFileType::None;
    bool valid = false;
    int width = 0;
    int height = 0;
    ColorFormat colorFormat = ColorFormat::Unknown;
    // The settings' record of a video, or of a GIF read whole; null otherwise
    // (a video without settings to read it: not valid, and not logged).
    VideoSourceMetadata* metadata = nullptr;
};

class MediaFileProbe {
public:
    // How far a GIF is read: its header alone (a source that decodes the
    // file itself reads the frames at its first update), or whole through the
    // settings' metadata cache (the frame cache keeps its length and rate).
    enum GifDepth { GifHeader, GifFrames };

    // False, logged as "File not found: %s", when nothing is at the path.
    static bool exists(const std::string& path);
    // A file known to exist; sequence: it heads a picture sequence. Pictures
    // and GIFs that cannot be read are logged here; a video that cannot be
    // read is logged by the caller, each in its own words.
    static MediaFileInfo probe(const std::string& path, bool sequence, RenderSettings* settings, GifDepth gif);
    // An encoded picture in memory (null data is not valid); name is what a
    // failure's log line calls it.
    static MediaFileInfo probePicture(const unsigned char* data, size_t size, const std::string& name);
};

} // namespace Core
} // namespace ZKVideoEngine
