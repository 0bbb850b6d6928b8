/*
 * Describes a media file or a picture in memory as a MediaFileInfo. ImageLoader's verdict on the
 * type picks the road in probe: GIFs and non-pictures go to their own helpers, other pictures get
 * their size from getImageInfo. Each road starts from a fresh record that is not valid, so callers
 * check valid before they use the size or colour format.
 */
#include "media/MediaFileProbe.h"

#include "core/FileManager.h"
#include "core/Log.h"
#include "core/RenderSettings.h"
#include "media/GifSourceProvider.h"
#include "media/ImageLoader.h"
#include "media/VideoSourceMetadata.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

MediaFileInfo probeGif(const std::string& path, RenderSettings* settings, MediaFileProbe::GifDepth depth) {
    MediaFileInfo info;
    info.kind = AVFileType::Gif;
    // Without settings, a request for GifFrames falls through to the header road as well, and
    // metadata then stays null.
    if (depth == MediaFileProbe::GifFrames && settings != nullptr) {
        VideoSourceMetadata& m = settings->findGifMetaData(path);
        info.metadata = &m;
        info.valid = m.valid;
        info.width = m.width;
        info.height = m.height;
        info.colorFormat = m.colorFormat;
    } else {
        // This provider lives only to the end of the block, so its values are copied out and no
        // pointer to its metadata is handed on.
        GifSourceProvider header(path, false);
        info.valid = header.getMetadata().valid;
        info.width = header.getMetadata().width;
        info.height = header.getMetadata().height;
        info.colorFormat = header.outputColorFormat();
    }
    if (!info.valid) androidLogE("Gif(%s) not valid", path.c_str());
    return info;
}

MediaFileInfo probeVideo(const std::string& path, RenderSettings* settings) {
    MediaFileInfo info;
    info.kind = AVFileType::Video;
    if (settings == nullptr) return info;
    VideoSourceMetadata& m = settings->findVideoMetaData(path);
    // Set before the valid check: SourceManager::describeFile reads the record's frame rate even
    // for a video that is not valid.
    info.metadata = &m;
    info.valid = m.valid;
    if (!info.valid) return info;
    info.width = m.width;
    info.height = m.height;
    info.colorFormat = ColorFormat::RGBA;
    return info;
}

} // namespace

bool MediaFileProbe::exists(const std::string& path) {
    if (FileManager::exist(path)) return true;
    androidLogE("File not found: %s", path.c_str());
    return false;
}

MediaFileInfo MediaFileProbe::probe(const std::string& path, bool sequence, RenderSettings* settings,
                                    GifDepth gif) {
    const int type = ImageLoader::instance()->getImageType(path);
    if (type == kImageTypeGIF) return probeGif(path, settings, gif);
    if (type == kImageTypeNone) return probeVideo(path, settings);
    MediaFileInfo info;
    info.kind = sequence ? AVFileType::ImageSequence : AVFileType::Image;
    info.valid = ImageLoader::instance()->getImageInfo(path, info.width, info.height);
    if (!info.valid) {
        androidLogE("Could not open file: %s", path.c_str());
        return info;
    }
    info.colorFormat = ColorFormat::RGBA;
    return info;
}

MediaFileInfo MediaFileProbe::probePicture(const unsigned char* data, size_t size, const std::string& name) {
    MediaFileInfo info;
    info.kind = AVFileType::Image;
    // The null test comes first, so getImageInfo is not reached without data.
    info.valid = data != nullptr &&
                 ImageLoader::instance()->getImageInfo(reinterpret_cast<const char*>(data), size, info.width,
                                                       info.height);
    if (!info.valid) {
        androidLogE("Could not open file: %s", name.c_str());
        return info;
    }
    info.colorFormat = ColorFormat::RGBA;
    return info;
}

} // namespace Core
} // namespace ZKVideoEngine
