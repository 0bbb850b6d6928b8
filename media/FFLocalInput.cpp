#include "media/FFLocalInput.h"

#include "core/FileManager.h"
#include "core/Log.h"

#include <cstring>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Demuxers of the media the system reads. Playlists (hls), manifests (dash),
// concat lists and picture sequences (image2) are left out: each opens
// further files by names it reads.
const char* const kMediaFormats =
    "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,mpegts,avi,flv,h264,hevc,m4v,h263,aac,mp3,wav,flac,ogg";

typedef int (*IoOpen)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);

// The one open an input may make: its own file, through FFmpeg's default.
struct MainOpen {
    IoOpen open = nullptr;
    bool done = false;
};

int openMainFileOnly(AVFormatContext* context, AVIOContext** pb, const char* url, int flags,
                     AVDictionary** options) {
    MainOpen* main = static_cast<MainOpen*>(context->opaque);
    if (main == nullptr || main->done || main->open == nullptr) {
        androidLogE("Refused to open %s from inside a media file", url != nullptr ? url : "");
        return AVERROR(EPERM);
    }
    main->done = true;
    return main->open(context, pb, url, flags, options);
}

} // namespace

int FFOpenLocalInput(AVFormatContext** formatContext, const char* path) {
    if (formatContext == nullptr || path == nullptr) return AVERROR(EINVAL);
    // Opening a named pipe blocks until someone writes to it. FFmpeg reads
    // a "file:" prefix as the file protocol's name.
    const char* file = std::strncmp(path, "file:", 5) == 0 ? path + 5 : path;
    if (FileManager::exist(file) && !FileManager::isFile(file)) {
        androidLogE("Not a regular file: %s", path);
        return AVERROR(EINVAL);
    }
    AVFormatContext* context = *formatContext != nullptr ? *formatContext : avformat_alloc_context();
    if (context == nullptr) return AVERROR(ENOMEM);
    // The protocol whitelist alone lets a demuxer open any local file it names.
    MainOpen main;
    main.open = context->io_open;
    context->opaque = &main;
    context->io_open = openMainFileOnly;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kMediaFormats, 0);
    const int result = avformat_open_input(&context, path, nullptr, &options);
    av_dict_free(&options);
    if (result < 0) {
        // avformat_open_input freed the context.
        *formatContext = nullptr;
        return result;
    }
    // From now on every open is a nested one.
    context->opaque = nullptr;
    *formatContext = context;
    return result;
}

} // namespace Core
} // namespace ZKVideoEngine
