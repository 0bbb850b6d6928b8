// Decoding one frame of a cache entry, by its file kind. The GL thread's
// look-up and the loaders' background task both decode here; they differ only
// in which of the entry's two decoders (and which lock) they use.

#include "core/Log.h"
#include "core/SemaphoreLock.h"
#include "media/GifSourceProvider.h"
#include "media/ImageLoader.h"
#include "media/SourceManager.h"
#include "media/VideoSequenceProvider.h"
#include "media/VideoSourceProvider.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

BaseVideoSourceProvider* SourceManager::makeProvider(SourceData* entry) {
    switch (entry->fileType) {
    case AVFileType::Video:
        return new VideoSourceProvider(entry->files.front(), nullptr);
    case AVFileType::Gif:
        return new GifSourceProvider(entry->files.front(), true);
    case AVFileType::VideoSequence:
        if (entry->videoSequence == nullptr) return nullptr;
        // Through the entry's relay: the sources' own delegates may be gone.
        return new VideoSequenceProvider(*entry->videoSequence, entry->glContext, entry->videoSequenceDelegate);
    default:
        return nullptr;
    }
}

SourceManager::DecodeResult SourceManager::decodeFrame(SourceData* entry, DecoderSide side, int64_t k,
                                                       const TimeUnit& time, DecodedFrame& frame) {
    DecodeResult result = DecodeResult::NoDecoder;
    switch (entry->fileType) {
    case AVFileType::Video:
    case AVFileType::Gif:
    case AVFileType::VideoSequence:
        result = readProviderFrame(entry, side, time, frame);
        break;
    case AVFileType::Image:
    case AVFileType::ImageSequence:
        result = decodePicture(entry, k, frame);
        break;
    default:
        return DecodeResult::NoDecoder;
    }
    if (result == DecodeResult::Decoded || result == DecodeResult::NoPixels) {
        (side == ForegroundDecoder ? mSyncDecodes : mBackgroundDecodes).fetch_add(1);
    }
    return result;
}

SourceManager::DecodeResult SourceManager::readProviderFrame(SourceData* entry, DecoderSide side,
                                                             const TimeUnit& time, DecodedFrame& frame) {
    const bool background = side == BackgroundDecoder;
    SemaphoreLock decoder(background ? entry->backgroundLock : entry->foregroundLock);
    BaseVideoSourceProvider*& provider = background ? entry->backgroundProvider : entry->foregroundProvider;
    if (background && entry->retireBackground.exchange(false)) {
        // Unloaded meanwhile: this task owned the decoder, so it deletes it.
        delete provider;
        provider = nullptr;
        entry->backgroundBroken.store(false);
        return DecodeResult::Retired;
    }
    if (provider == nullptr) provider = makeProvider(entry);
    if (provider == nullptr || !provider->isValid()) {
        if (entry->fileType == AVFileType::Gif) {
            androidLogE("GIF is invaild : %s", entry->files.front().c_str());
            // The loaders leave a broken GIF alone until it is unloaded.
            if (background) entry->backgroundBroken.store(true);
        } else {
            androidLogE("Video not find or unsupport video format : %s", entry->files.front().c_str());
        }
        return DecodeResult::NoDecoder;
    }
    provider->readFrame(mRenderManager, time);
    frame.pixels = provider->getCurrentFrameData();
    frame.format = entry->colorFormat;
    if (frame.pixels != nullptr && !provider->getCurrentFrameLayout(frame.width, frame.height, frame.rowBytes)) {
        // A decoder that cannot tell its layout delivers the entry's size, rows without gaps.
        frame.width = entry->width;
        frame.height = entry->height;
        frame.rowBytes = frame.width * ZKPixelData::bytesPerPixel(frame.format);
    }
    frame.time = provider->getCurrentTimeStamp();
    return frame.pixels != nullptr ? DecodeResult::Decoded : DecodeResult::NoPixels;
}

SourceManager::DecodeResult SourceManager::decodePicture(SourceData* entry, int64_t k, DecodedFrame& frame) {
    ImageLoader* loader = ImageLoader::instance();
    if (entry->fileType == AVFileType::Image) {
        frame.pixels = entry->imageData != nullptr
                           ? loader->load(entry->imageData, static_cast<unsigned int>(entry->imageSize),
                                          frame.width, frame.height, frame.format, frame.bottomUp)
                           : loader->load(entry->files.front(), frame.width, frame.height, frame.format,
                                          frame.bottomUp);
        // Not decoded again, by either side, until the entry is unloaded.
        if (frame.pixels == nullptr) entry->pictureBroken.store(true);
    } else {
        // A picture sequence is addressed by index; past the end is its last picture.
        const int64_t last = static_cast<int64_t>(entry->files.size()) - 1;
        const int64_t index = std::max<int64_t>(0, std::min<int64_t>(k / 1000000, last));
        frame.pixels = loader->load(entry->files[static_cast<size_t>(index)], frame.width, frame.height,
                                    frame.format, frame.bottomUp);
        frame.time = TimeUnit(k, 1000000.0);
    }
    if (frame.pixels == nullptr) return DecodeResult::NoPixels;
    frame.rowBytes = frame.width * ZKPixelData::bytesPerPixel(frame.format);
    return DecodeResult::Decoded;
}

} // namespace Core
} // namespace ZKVideoEngine
