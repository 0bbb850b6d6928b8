#pragma once
// How the render settings' metadata cache reads a media file's metadata: a
// video through a video provider without a GL context, a GIF through a GIF
// provider with all frames read (for its frame count, rate and duration),
// each open only long enough to copy its record. A file that cannot be read
// gives the provider's empty record (not valid).

#include "media/VideoSourceMetadata.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

VideoSourceMetadata ProbeVideoFileMetadata(const std::string& path);
VideoSourceMetadata ProbeGifFileMetadata(const std::string& path);

} // namespace Core
} // namespace ZKVideoEngine
