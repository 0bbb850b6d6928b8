// The loaders' background task: the wanted frames of one entry decoded into
// the cache by its file kind, then the eviction check. A video, GIF or video
// sequence is decoded by one task at a time (busy), since its decoder moves
// from frame to frame; pictures are claimed record by record (loading).

#include "core/Log.h"
#include "core/SemaphoreLock.h"
#include "media/SourceManager.h"

#include <memory>

namespace ZKVideoEngine {
namespace Core {

namespace {

// A running task gives up once the playhead moved this far past its start.
constexpr int64_t kPlayheadSlack = 5;

} // namespace

void SourceManager::loadSource(SourceData* entry, std::list<int64_t> times) {
    if (entry == nullptr || !entry->valid) return;
    if (entry->orphaned.load()) {
        evictAfterTask();
        return;
    }
    times.sort();
    times.unique();
    bool evict = true;
    switch (entry->fileType) {
    case AVFileType::Video:
    case AVFileType::Gif:
    case AVFileType::VideoSequence:
        evict = loadDecoderFrames(entry, times);
        break;
    case AVFileType::Image:
        evict = loadPicture(entry);
        break;
    case AVFileType::ImageSequence:
        loadPictureSequence(entry, times);
        break;
    default:
        break;
    }
    if (evict) evictAfterTask();
}

void SourceManager::evictAfterTask() {
    if (!keepMemorySize(mReserve)) mPool.removeAllTask();
}

void SourceManager::trimFrames(SourceData* entry, const std::list<int64_t>& times) {
    SemaphoreLock entries(mEntriesLock);
    removeFrames(entry, &times);
}

bool SourceManager::reserveRecord(SourceData* entry, int64_t t) {
    SemaphoreLock entries(mEntriesLock);
    std::shared_ptr<ZKPixelData>& slot = entry->frames[t];
    if (slot == nullptr) slot = std::make_shared<ZKPixelData>();
    return slot->filled;
}

bool SourceManager::claimPicture(SourceData* entry, int64_t t) {
    SemaphoreLock entries(mEntriesLock);
    std::shared_ptr<ZKPixelData>& slot = entry->frames[t];
    if (slot == nullptr) slot = std::make_shared<ZKPixelData>();
    if (slot->filled || slot->loading) return false;
    slot->loading = true;
    return true;
}

void SourceManager::finishBackground(SourceData* entry) {
    entry->busy.store(false);
    drainRetired(entry);
}

bool SourceManager::loadDecoderFrames(SourceData* entry, const std::list<int64_t>& times) {
    const bool gif = entry->fileType == AVFileType::Gif;
    trimFrames(entry, times);
    if (gif && entry->backgroundBroken.load()) return false;
    if (entry->busy.exchange(true)) return false;
    const int64_t start = mCurrentFrame.load();
    const int64_t expected =
        static_cast<int64_t>(entry->width) * entry->height * ZKPixelData::bytesPerPixel(entry->colorFormat);
    for (int64_t t : times) {
        // A GIF's task watches neither the budget nor the playhead.
        if (!gif && mUsedBytes.load() + expected > mBudget) {
            mPool.removeAllTask();
            break;
        }
        if (reserveRecord(entry, t)) continue;
        if (!gif && mCurrentFrame.load() > start + kPlayheadSlack) break;
        if (entry->orphaned.load()) break;

        DecodedFrame frame;
        const DecodeResult result = decodeFrame(entry, BackgroundDecoder, t, TimeUnit(t, 1000000.0), frame);
        if (result == DecodeResult::Retired || result == DecodeResult::NoDecoder) {
            finishBackground(entry);
            return false;
        }
        if (result == DecodeResult::NoPixels) {
            androidLogE("load data error %s", entry->files.front().c_str());
            continue;
        }
        bool overBudget = false;
        storeFrame(entry, t, frame, StoreBackground, &overBudget);
        if (overBudget) {
            mPool.removeAllTask();
            break;
        }
    }
    finishBackground(entry);
    return true;
}

bool SourceManager::loadPicture(SourceData* entry) {
    if (entry->pictureBroken.load()) return false;
    if (!claimPicture(entry, 0)) return false;
    DecodedFrame frame;
    decodeFrame(entry, BackgroundDecoder, 0, TimeUnit(0.0, 30.0), frame);
    // Stored with or without pixels: the store also lets go of the claim.
    bool overBudget = false;
    storeFrame(entry, 0, frame, StorePicture, &overBudget);
    if (!overBudget) return true;
    mPool.removeAllTask();
    return false;
}

void SourceManager::loadPictureSequence(SourceData* entry, const std::list<int64_t>& times) {
    trimFrames(entry, times);
    const int64_t expected = static_cast<int64_t>(entry->width) * entry->height * 4;
    for (int64_t t : times) {
        if (entry->orphaned.load()) break;
        if (mUsedBytes.load() + expected > mBudget) {
            mPool.removeAllTask();
            break;
        }
        if (!claimPicture(entry, t)) continue;
        DecodedFrame frame;
        decodeFrame(entry, BackgroundDecoder, t, TimeUnit(t, 1000000.0), frame);
        bool overBudget = false;
        storeFrame(entry, t, frame, StorePicture, &overBudget);
        if (overBudget) {
            mPool.removeAllTask();
            break;
        }
    }
}

} // namespace Core
} // namespace ZKVideoEngine
