#include "media/FFLocalOutput.h"

#include "core/FileManager.h"

#include <cstring>

namespace ZKVideoEngine {
namespace Core {

int FFAllocLocalOutput(AVFormatContext** formatContext, const char* formatName, const char* path) {
    if (formatContext == nullptr || path == nullptr) return AVERROR(EINVAL);
    *formatContext = nullptr;
    int result = avformat_alloc_output_context2(formatContext, nullptr, formatName, path);
    if (result < 0) return result;
    if (*formatContext == nullptr) return AVERROR(ENOMEM);
    // The muxer's own opens (the faststart rewrite, image sequences) go
    // through io_open, which honours this list.
    av_freep(&(*formatContext)->protocol_whitelist);
    (*formatContext)->protocol_whitelist = av_strdup("file");
    if ((*formatContext)->protocol_whitelist == nullptr) {
        avformat_free_context(*formatContext);
        *formatContext = nullptr;
        return AVERROR(ENOMEM);
    }
    return 0;
}

int FFOpenLocalOutput(AVFormatContext* formatContext) {
    if (formatContext == nullptr || formatContext->oformat == nullptr || formatContext->url == nullptr) {
        return AVERROR(EINVAL);
    }
    if (formatContext->oformat->flags & AVFMT_NOFILE) return 0;
    if (formatContext->pb != nullptr) return 0;
    // A named pipe or a device in the file's place would block the open, or
    // take the export somewhere else: only a regular file, or none yet.
    if (!FileManager::outputPathUsable(formatContext->url)) return AVERROR(EINVAL);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int result = avio_open2(&formatContext->pb, formatContext->url, AVIO_FLAG_WRITE, nullptr, &options);
    av_dict_free(&options);
    return result;
}

void FFCloseLocalOutput(AVFormatContext* formatContext) {
    if (formatContext == nullptr || formatContext->oformat == nullptr) return;
    if (formatContext->oformat->flags & AVFMT_NOFILE) return;
    avio_closep(&formatContext->pb);
}

bool FFIsMovFamily(const AVFormatContext* formatContext) {
    if (formatContext == nullptr || formatContext->oformat == nullptr || formatContext->oformat->name == nullptr) {
        return false;
    }
    const char* name = formatContext->oformat->name;
    const char* const kFamily[] = {"mp4", "mov", "3gp", "3g2", "ipod", "ismv", "f4v", "psp"};
    for (const char* member : kFamily) {
        if (std::strcmp(name, member) == 0) return true;
    }
    return false;
}

} // namespace Core
} // namespace ZKVideoEngine
