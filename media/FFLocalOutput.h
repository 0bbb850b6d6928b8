#pragma once
// Every output file the writers and the muxer make opens through here. The
// path is the caller's, but it may only name a local file: a name such as
// "pipe:1" or "http://host/x" must not turn the write into something else,
// neither for the first open nor for the second pass of "faststart".

extern "C" {
#include <libavformat/avformat.h>
}

namespace ZKVideoEngine {
namespace Core {

// avformat_alloc_output_context2 (format chosen by name, or by the path's
// suffix when the name is null) with its later opens limited to "file".
int FFAllocLocalOutput(AVFormatContext** formatContext, const char* formatName, const char* path);

// Opens the context's file for writing when its format needs one; same codes
// as avio_open, and AVERROR(EINVAL) when something other than a regular file
// is at the path.
int FFOpenLocalOutput(AVFormatContext* formatContext);

// Closes what FFOpenLocalOutput opened; safe to call more than once.
void FFCloseLocalOutput(AVFormatContext* formatContext);

// Whether the format is of the mp4 / mov family (wants "faststart" and global headers).
bool FFIsMovFamily(const AVFormatContext* formatContext);

} // namespace Core
} // namespace ZKVideoEngine
