#pragma once
// Every media path handed to FFmpeg opens through here. Paths come from
// templates, replace descriptions and projects, so they may only name local
// files: no network source and no concat:/subfile: composition, also not for
// the nested opens of playlist-like demuxers.

extern "C" {
#include <libavformat/avformat.h>
}

namespace ZKVideoEngine {
namespace Core {

// avformat_open_input restricted to the "file" protocol; same result codes.
int FFOpenLocalInput(AVFormatContext** formatContext, const char* path);

} // namespace Core
} // namespace ZKVideoEngine
