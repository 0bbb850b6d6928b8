#pragma once
// Every media path handed to FFmpeg opens through here. Paths come from
// templates, replace descriptions and projects, so they may only name local
// regular files read by one of the media demuxers: no network source, no
// concat:/subfile: composition, no playlist or manifest, and no second file
// opened by a demuxer on its own (a playlist's segments, a manifest's base
// URL, a movie's data references), wherever it lies.

extern "C" {
#include <libavformat/avformat.h>
}

namespace ZKVideoEngine {
namespace Core {

// avformat_open_input confined as above; same result codes. A path that is
// not a regular file (a named pipe, a device) fails at once with a log line.
int FFOpenLocalInput(AVFormatContext** formatContext, const char* path);

} // namespace Core
} // namespace ZKVideoEngine
