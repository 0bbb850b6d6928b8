/*
 * Finds out what a media source is and fills the package's resource data with its type, size and
 * duration. The constructor decides between a JSON sequence description and a file; files are then
 * sorted into video, GIF or still picture by their image type. Probing stops at the first failure
 * without reporting it to the caller, so isValid has to be asked afterwards. The parsed sequence
 * is kept and owned by the package.
 */
#include "edit/ZKMediaFilePackage.h"

#include "core/FileManager.h"
#include "core/Json.h"
#include "core/Log.h"
#include "edit/ZKPackagePath.h"
#include "media/ImageLoader.h"
#include "media/VideoMetadataProbe.h"
#include "media/VideoSequenceData.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace Json = ZKVideoEngine::Core::Json;
using ZKVideoEngine::Core::VideoSequenceData;
using ZKVideoEngine::Core::VideoSourceMetadata;

namespace ZKEdit {

namespace {

// Metadata duration, or frames ÷ rate when the container gave none.
double durationOf(const VideoSourceMetadata& m) {
    // For example, 300 frames at 25 fps without a stated duration give 12 s; with no usable rate
    // or count the result is 0.
    if (m.duration > 0) return m.duration;
    if (m.fps > 0 && m.frameCount > 0) return static_cast<double>(m.frameCount) / m.fps;
    return 0;
}

// One item of a description's "list"; an element that is not an object adds an empty item.
VideoSequenceData::VideoData readItem(const rapidjson::Value& element) {
    // Fields that cannot be read keep the item's defaults.
    VideoSequenceData::VideoData item;
    Json::readString(element, "path", item.path);
    Json::readDouble(element, "duration", item.duration);
    return item;
}

// Null when the text is not an object, or names a file that is not a local path.
VideoSequenceData* parseSequence(const std::string& text) {
    rapidjson::Document doc;
    if (!Json::parse(text, doc) || !doc.IsObject()) return nullptr;
    // Ownership passes to the caller; videoSequenceData stores the pointer and the destructor
    // deletes it.
    VideoSequenceData* seq = new VideoSequenceData();
    // A member of another JSON type is passed over.
    Json::readInt(doc, "width", seq->width);
    Json::readInt(doc, "height", seq->height);
    float fps = 0;
    if (Json::readFloat(doc, "fps", fps)) seq->fps = fps;
    Json::readInt(doc, "rotate", seq->rotate);
    Json::readInt(doc, "channels", seq->channels);
    int64_t rate = 0;
    if (Json::readInt64(doc, "sample_rate", rate)) seq->sampleRate = rate;
    if (const rapidjson::Value* list = Json::member(doc, "list")) {
        const size_t n = Json::size(*list);
        for (size_t i = 0; i < n; ++i) seq->items.push_back(readItem(*Json::at(*list, i)));
    }
    // One refused path rejects the whole sequence, not just its item.
    for (const VideoSequenceData::VideoData& item : seq->items) {
        if (ZKPackagePath::refuseScheme(item.path)) {
            delete seq;
            return nullptr;
        }
    }
    return seq;
}

} // namespace

ZKMediaFilePackage::ZKMediaFilePackage(const std::string& path) : ZKPackage(ZKVE_RESOURCE_MEDIA_FILE) {
    resourceData()->path = path;
    if (isVideoSequenceText(path)) {
        probeSequence();
    } else {
        probeFile();
    }
}

ZKMediaFilePackage::ZKMediaFilePackage(const std::string& sequence, ZKVEVideoSequenceDelegate* delegate)
    : ZKPackage(ZKVE_RESOURCE_MEDIA_FILE) {
    resourceData()->path = sequence;
    // Stored before probing starts; this class does not delete the delegate.
    resourceData()->sequenceDelegate = delegate;
    probeSequence();
}

ZKMediaFilePackage::~ZKMediaFilePackage() { delete mSequence; }

bool ZKMediaFilePackage::isValid() const {
    // The type alone is not enough: probeSequence sets it before the text is parsed, so the size
    // has to be tested as well.
    const ZKResourceData* d = resourceData();
    return d->fileType != ZKVE_MEDIA_FILE_UNKNOWN && d->width != 0 && d->height != 0;
}

bool ZKMediaFilePackage::isVideoSequenceText(const std::string& text) {
    // The empty test comes first because front and back are undefined on an empty string. One
    // brace at either end is enough, so a file path ending in a closing brace is also treated as a
    // sequence.
    return text.empty() || text.front() == '{' || text.back() == '}';
}

VideoSequenceData* ZKMediaFilePackage::videoSequenceData() {
    // Parsed on first use and then reused. A failure leaves the pointer null, so the next call
    // parses again.
    if (mSequence == nullptr) mSequence = parseSequence(resourceData()->path);
    return mSequence;
}

void ZKMediaFilePackage::probeSequence() {
    ZKResourceData* d = resourceData();
    d->fileType = ZKVE_MEDIA_FILE_VIDEO_SEQUENCE;
    VideoSequenceData* seq = videoSequenceData();
    // Only a sequence that parses and counts as valid passes its size, sound format and duration
    // on.
    if (seq == nullptr || !seq->isVideoValid()) return;
    d->width = seq->width;
    d->height = seq->height;
    d->sampleRate = static_cast<double>(seq->sampleRate);
    d->channels = seq->channels;
    d->duration = seq->duration();
}

void ZKMediaFilePackage::probeFile() {
    ZKResourceData* d = resourceData();
    const std::string& path = d->path;
    // The scheme is checked before the file system is touched.
    if (ZKPackagePath::refuseScheme(path) || !ZKVideoEngine::Core::FileManager::exist(path)) return;
    d->description = ZKVideoEngine::Core::FileManager::getFileName(path, true);
    const int imageType = ZKVideoEngine::Core::ImageLoader::instance()->getImageType(path);
    // Whatever is not recognised as an image is tried as a video, and the probe decides whether it
    // is one.
    if (imageType == ZKVideoEngine::Core::kImageTypeNone) {
        d->fileType = ZKVE_MEDIA_FILE_VIDEO;
        const VideoSourceMetadata m = ZKVideoEngine::Core::ProbeVideoFileMetadata(path);
        if (!m.valid) {
            // The type was set ahead of the probe, so a failure has to take it back.
            d->width = d->height = 0;
            d->fileType = ZKVE_MEDIA_FILE_UNKNOWN;
            return;
        }
        d->width = m.width;
        d->height = m.height;
        // A rotation that is not finite counts as none, since converting it to int would be
        // undefined. The second step makes negative turns positive: -90 becomes 270, which falls
        // in the upper range below, so 1920 by 1080 is recorded as 1080 by 1920.
        const int turn = std::isfinite(m.rotation) ? static_cast<int>(std::fmod(m.rotation, 360.0)) : 0;
        const int degrees = (turn % 360 + 360) % 360;
        // A picture shown a quarter turn round is as wide as it is coded high.
        if ((degrees >= 46 && degrees <= 135) || (degrees >= 226 && degrees <= 315)) std::swap(d->width, d->height);
        d->duration = durationOf(m);
    } else if (imageType == ZKVideoEngine::Core::kImageTypeGIF) {
        const VideoSourceMetadata m = ZKVideoEngine::Core::ProbeGifFileMetadata(path);
        // Unlike the video branch, the type is set only after success, so there is nothing to take
        // back here.
        if (!m.valid) return;
        d->width = m.width;
        d->height = m.height;
        d->duration = durationOf(m);
        d->fileType = ZKVE_MEDIA_FILE_GIF;
    } else {
        int width = 0;
        int height = 0;
        ZKVideoEngine::Core::ImageLoader* loader = ZKVideoEngine::Core::ImageLoader::instance();
        if (!loader->getImageInfo(path, width, height)) return;
        // The header alone would pass a picture the loader then refuses (too
        // large, or cut short): decoded once here, as every use of it will.
        int decodedWidth = 0;
        int decodedHeight = 0;
        ZKVideoEngine::Core::ColorFormat format = ZKVideoEngine::Core::ColorFormat::Unknown;
        bool bottomUp = false;
        unsigned char* pixels = loader->load(path, decodedWidth, decodedHeight, format, bottomUp);
        if (pixels == nullptr) {
            androidLogE("ZKMediaFilePackage: picture cannot be used: %s", path.c_str());
            return;
        }
        // The decode only proves that the picture loads; its pixels are dropped and the size
        // recorded is the one getImageInfo gave.
        std::free(pixels);
        d->width = width;
        d->height = height;
        // A still picture has no length of its own, so it gets a fixed one.
        d->duration = kPictureDuration;
        d->fileType = ZKVE_MEDIA_FILE_PICTURE;
    }
}

} // namespace ZKEdit
