#include "media/FFLocalInput.h"

namespace ZKVideoEngine {
namespace Core {

int FFOpenLocalInput(AVFormatContext** formatContext, const char* path) {
    if (path == nullptr) return AVERROR(EINVAL);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int result = avformat_open_input(formatContext, path, nullptr, &options);
    av_dict_free(&options);
    return result;
}

} // namespace Core
} // namespace ZKVideoEngine
