/*
 * Caches decoded frames for media sources, with sources that show the same content sharing one
 * entry. A source key leads through mEntryKeys to a cache key, and that through mEntries to the
 * entry, whose frames are keyed by time in microseconds. A look-up returns a filled frame or
 * decodes on the spot, and storeFrame decides what the cache keeps within its byte budget.
 * Eviction and deletion drop frames under the cache locks and merely queue decoders, which
 * releaseDecoders deletes after those locks are let go. Where both are held, mWeightsLock is taken
 * before mEntriesLock.
 */
#include "media/SourceManager.h"

#include "core/Log.h"
#include "core/RenderSettings.h"
#include "core/SemaphoreLock.h"
#include "engine/render/RenderManager.h"
#include "engine/render/RotateRenderPass.h"
#include "media/BaseVideoSourceProvider.h"
#include "media/MediaFileProbe.h"
#include "media/VideoSequenceDelegate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <mutex>

namespace ZKVideoEngine {
namespace Core {

namespace {

constexpr int64_t kMinimumBudget = 52428800; // 50 MiB

// Widening to 64 bits before the products keeps large sizes from overflowing. The larger count
// wins: 100 x 50 RGBA is 20000 bytes packed, but with rows of 448 bytes it counts 22400. A row
// size of 0 falls back to the packed count.
int64_t recordBytes(int width, int height, int rowBytes, ColorFormat format) {
    const int64_t packed = static_cast<int64_t>(width) * height * ZKPixelData::bytesPerPixel(format);
    const int64_t strided = static_cast<int64_t>(rowBytes) * height;
    return std::max(packed, strided);
}

// A list of names as one key, each name length-prefixed so that no two lists
// share a key.
std::string listKey(const std::vector<std::string>& names) {
    // The list must not be empty, since front() is read. The names a and bc give a#2, then 1:a and
    // 2:bc on lines of their own.
    std::string key = names.front();
    key += "#" + std::to_string(names.size());
    for (const std::string& name : names) key += "\n" + std::to_string(name.size()) + ":" + name;
    return key;
}

} // namespace

// Hands the sequence provider's questions to the delegate of a source still
// registered on the entry; with none left it answers for itself. The entry
// owns it, so a decoder made after its sources are gone never reaches a
// freed delegate. No lock is held while the host answers: a look-up on the GL
// thread never waits for a loader that is inside the host's callback. Only
// removing a delegate waits, for the calls into that one delegate that are
// under way, since the host may free it once its source is gone.
class SequenceDelegateRelay : public VideoSequenceDelegate {
public:
    // Setting the same delegate again changes nothing, so it is not told of a release. A different
    // one replaces the old through remove, which takes mLock itself; that is why the lock is
    // dropped in between. A null delegate just unregisters the source.
    void set(const std::string& sourceKey, VideoSequenceDelegate* delegate) {
        {
            std::lock_guard<std::mutex> hold(mLock);
            auto found = mTargets.find(sourceKey);
            if (found != mTargets.end() && found->second->delegate == delegate) return;
        }
        remove(sourceKey);
        if (delegate == nullptr) return;
        std::lock_guard<std::mutex> hold(mLock);
        mTargets[sourceKey] = std::make_shared<Target>(delegate);
    }
    // A leaving delegate that was being told about files hears that they are
    // all released: the decoder may outlive it and can no longer tell it.
    void remove(const std::string& sourceKey) {
        // Must not be reached from inside a callback of the same delegate: the wait below would
        // then be for its own call to end.
        std::shared_ptr<Target> leaving;
        bool wasTold = false;
        {
            std::unique_lock<std::mutex> hold(mLock);
            auto found = mTargets.find(sourceKey);
            if (found == mTargets.end()) return;
            // The first target in key order is the one callFirst currently talks to.
            wasTold = found == mTargets.begin();
            leaving = found->second;
            // Erased before the wait, so that no new call can pick this target and its count can
            // only fall. The shared pointer keeps the Target alive meanwhile, and the wait gives
            // up mLock so that callFirst can take it to count down.
            mTargets.erase(found);
            mIdle.wait(hold, [&leaving] { return leaving->calls == 0; });
        }
        if (wasTold) leaving->delegate->unusedAll();
    }

    bool fileUsed(const std::string& path, double seconds) override {
        return callFirst(true, [&](VideoSequenceDelegate* d) { return d->fileUsed(path, seconds); });
    }
    void fileUnused(const std::string& path) override {
        callFirst(true, [&](VideoSequenceDelegate* d) {
            d->fileUnused(path);
            return true;
        });
    }
    void unusedAll() override {
        callFirst(true, [](VideoSequenceDelegate* d) {
            d->unusedAll();
            return true;
        });
    }

private:
    struct Target {
        explicit Target(VideoSequenceDelegate* d) : delegate(d) {}
        VideoSequenceDelegate* delegate;
        int calls = 0; // under mLock
    };

    // The call is counted under the lock, made without it, then counted off again; a remove
    // waiting on mIdle goes on when its target reaches 0. withoutTarget is the answer when no
    // source is registered, so fileUsed then says true.
    template <typename Call> bool callFirst(bool withoutTarget, Call call) {
        std::shared_ptr<Target> target;
        {
            std::lock_guard<std::mutex> hold(mLock);
            if (mTargets.empty()) return withoutTarget;
            target = mTargets.begin()->second;
            ++target->calls;
        }
        const bool result = call(target->delegate);
        {
            std::lock_guard<std::mutex> hold(mLock);
            --target->calls;
        }
        mIdle.notify_all();
        return result;
    }

    std::mutex mLock;
    std::condition_variable mIdle;
    std::map<std::string, std::shared_ptr<Target>> mTargets;
};

SourceData::SourceData() = default;

SourceData::~SourceData() {
    // Frames and providers go first: a sequence's provider was built while the entry's delegate
    // pointed at the relay, so the relay has to outlive it.
    frames.clear();
    delete backgroundProvider;
    delete foregroundProvider;
    delete rotatePass;
    delete videoSequence;
    delete relay;
    std::free(imageData);
}

SourceManager::SourceManager(int64_t bytes) {
    // A smaller request is raised to the minimum: 10 MiB asked for gives 52428800 bytes, a reserve
    // of a quarter, 13107200, and 50M in the log.
    mBudget = bytes > kMinimumBudget ? bytes : kMinimumBudget;
    mReserve = mBudget >> 2;
    androidLogI("SourceManager enabled, cache size : %lldM", static_cast<long long>(mBudget / 1048576));
}

SourceManager::~SourceManager() {
    mPool.removeAllTask();
    mPool.stop();
    {
        SemaphoreLock entries(mEntriesLock);
        for (auto& e : mEntries) delete e.second;
        mEntries.clear();
        mToRelease.clear();
    }
    delete mOwnSettings;
}

int64_t SourceManager::timeKey(double seconds) {
    // Whole microseconds, cut toward zero: 1.5 gives 1500000 and 0.0000019 gives 1. NaN and values
    // near or past the 64-bit range are caught first, because converting them to an integer is
    // undefined; an infinite time ends at one of the limits.
    const double us = seconds * 1000000.0;
    if (std::isnan(us)) return 0;
    if (us >= 9.2e18) return INT64_MAX;
    if (us <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(us);
}

RenderSettings* SourceManager::settings() {
    if (mRenderManager != nullptr) return mRenderManager->getSettings();
    if (mOwnSettings == nullptr) mOwnSettings = new RenderSettings();
    return mOwnSettings;
}

// ---- registration ----

SourceData* SourceManager::addSource(const SourceInfo& info) {
    SequenceDelegateRelay* left = nullptr;
    SourceData* entry = nullptr;
    {
        SemaphoreLock entries(mEntriesLock);
        entry = updateSourceDataFromAVSource(info, &left);
    }
    // It may wait for a host call under way into the leaving delegate.
    if (left != nullptr) left->remove(info.key);
    if (entry != nullptr && entry->relay != nullptr) entry->relay->set(info.key, info.videoSequenceDelegate);
    return entry;
}

// Needs mEntriesLock held. It works out the file list and the cache key, finds or creates the
// entry, then moves the source's registration over. Null means nothing was registered: not a file
// source, nothing at the path, or no content given. In that case an earlier registration under the
// same key stays as it was.
SourceData* SourceManager::updateSourceDataFromAVSource(const SourceInfo& info, SequenceDelegateRelay** leftRelay) {
    *leftRelay = nullptr;
    if (info.sourceType != AVSourceType::File) return nullptr;
    std::vector<std::string> files;
    std::string cacheKey;
    if (!info.imageSequenceFiles.empty()) {
        files = info.imageSequenceFiles;
    } else if (info.fileType == AVFileType::VideoSequence) {
        const VideoSequenceData* sequence = info.videoSequence;
        if (sequence != nullptr && !sequence->items.empty() && !sequence->items.front().path.empty()) {
            files.push_back(sequence->items.front().path);
            // Keyed on every item: two sequences that only share their first
            // file and their length are different content.
            std::vector<std::string> items;
            for (const VideoSequenceData::VideoData& item : sequence->items) {
                items.push_back(item.path + "@" + std::to_string(item.duration));
            }
            cacheKey = "videos_" + listKey(items);
        }
    } else if (info.mainFile.empty()) {
        if (info.imageData != nullptr && info.imageSize > 0) {
            // The counter makes the name new for each registration, so two pictures in memory
            // never share an entry even when their bytes are equal.
            ++mMemoryPictureCount;
            files.push_back("no_path_image_data_" + std::to_string(mMemoryPictureCount));
        }
    } else if (!MediaFileProbe::exists(info.mainFile)) {
        return nullptr;
    } else {
        files.push_back(info.mainFile);
    }
    if (files.empty()) return nullptr;
    if (cacheKey.empty()) cacheKey = files.size() > 1 ? listKey(files) : files.front();

    // The reference lets a new entry land straight in the map. An entry that turned out not valid
    // stays there too, and a later source with the same key gets it without a new probe.
    SourceData*& slot = mEntries[cacheKey];
    if (slot == nullptr) slot = createEntry(info, files);
    SourceData* entry = slot;

    auto previous = mEntryKeys.find(info.key);
    // Only a source whose content changed leaves its old entry; a repeat with the same content
    // keeps its place. The old entry's relay goes back to addSource, which takes the delegate out
    // once the lock is released.
    if (previous != mEntryKeys.end() && previous->second != cacheKey) {
        auto old = mEntries.find(previous->second);
        if (old != mEntries.end() && old->second != nullptr) {
            old->second->sourceKeys.erase(info.key);
            *leftRelay = old->second->relay;
            if (old->second->sourceKeys.empty()) old->second->orphaned.store(true);
        }
    }
    mEntryKeys[info.key] = cacheKey;
    entry->sourceKeys[info.key] = 1;
    entry->orphaned.store(false);
    return entry;
}

SourceData* SourceManager::createEntry(const SourceInfo& info, const std::vector<std::string>& files) {
    SourceData* entry = new SourceData();
    entry->files = files;
    entry->frameRate = static_cast<float>(info.frameRate != 0 ? info.frameRate : mFrameRate);
    entry->glContext = mRenderManager != nullptr ? mRenderManager->glContext() : nullptr;
    if (info.mainFile.empty() && info.imageData != nullptr && info.imageSize > 0 &&
        info.fileType != AVFileType::VideoSequence && info.imageSequenceFiles.empty()) {
        describeMemoryPicture(entry, info);
    } else if (info.fileType == AVFileType::VideoSequence && info.videoSequence != nullptr) {
        describeVideoSequence(entry, info);
    } else {
        describeFile(entry);
    }
    return entry;
}

void SourceManager::describeMemoryPicture(SourceData* entry, const SourceInfo& info) {
    // The source may be freed while a loader still decodes its picture.
    entry->imageData = static_cast<unsigned char*>(std::malloc(info.imageSize));
    // If the copy cannot be allocated, imageData stays null and probePicture answers not valid;
    // the entry exists but shows nothing.
    if (entry->imageData != nullptr) {
        std::memcpy(entry->imageData, info.imageData, info.imageSize);
        entry->imageSize = info.imageSize;
    }
    const MediaFileInfo picture =
        MediaFileProbe::probePicture(entry->imageData, entry->imageSize, entry->files.front());
    entry->fileType = AVFileType::Image;
    entry->valid = picture.valid;
    if (!picture.valid) return;
    entry->width = picture.width;
    entry->height = picture.height;
    entry->colorFormat = picture.colorFormat;
}

void SourceManager::describeVideoSequence(SourceData* entry, const SourceInfo& info) {
    entry->fileType = AVFileType::VideoSequence;
    entry->videoSequence = new VideoSequenceData(*info.videoSequence);
    entry->relay = new SequenceDelegateRelay();
    entry->videoSequenceDelegate = entry->relay;
    entry->backgroundProvider = makeProvider(entry);
    entry->valid = entry->backgroundProvider->isValid();
    if (!entry->valid) return;
    VideoSourceMetadata& m = entry->backgroundProvider->getMetadata();
    prepareRotatePass(entry, m);
    entry->colorFormat = ColorFormat::RGBA;
    entry->duration = m.duration;
    entry->pixelAspect = 1.0f;
}

void SourceManager::describeFile(SourceData* entry) {
    const std::string& first = entry->files.front();
    const MediaFileInfo file =
        MediaFileProbe::probe(first, entry->files.size() > 1, settings(), MediaFileProbe::GifFrames);
    entry->fileType = file.kind;
    entry->valid = file.valid;
    VideoSourceMetadata* m = file.metadata;
    switch (file.kind) {
    case AVFileType::Video:
        if (!file.valid) {
            androidLogE("Video not find or unsupport video format : %s", first.c_str());
        } else {
            prepareRotatePass(entry, *m);
            entry->colorFormat = file.colorFormat;
            entry->duration = m->duration;
            entry->pixelAspect = m->pixelAspect;
        }
        // Runs for a video that is not valid as well, whose record probeVideo still hands over. A
        // rate of 0 is worked out from the length: 120 frames in 4 seconds give 30. The result is
        // written back into the settings' record, so later readers see it too.
        if (m->fps == 0 && m->duration > 0) m->fps = static_cast<double>(m->frameCount) / m->duration;
        entry->frameRate = static_cast<float>(m->fps);
        return;
    case AVFileType::Gif:
        if (!file.valid) return;
        entry->width = file.width;
        entry->height = file.height;
        entry->colorFormat = file.colorFormat;
        entry->duration = m->duration;
        if (m->fps == 0 && m->duration > 0) m->fps = static_cast<double>(m->frameCount) / m->duration;
        entry->frameRate = static_cast<float>(m->fps);
        return;
    default:
        if (!file.valid) return;
        entry->width = file.width;
        entry->height = file.height;
        entry->colorFormat = file.colorFormat;
        return;
    }
}

void SourceManager::prepareRotatePass(SourceData* entry, VideoSourceMetadata& metadata) {
    entry->width = metadata.width;
    entry->height = metadata.height;
    if (entry->rotatePass != nullptr) return;
    const RotationType type = RotateRenderPass::rotationTypeForDegrees(static_cast<int>(metadata.rotation));
    if (type != RotationNone) entry->rotatePass = new RotateRenderPass(entry->width, entry->height, type);
}

void SourceManager::deleteSource(std::string sourceKey) {
    auto key = mEntryKeys.find(sourceKey);
    if (key == mEntryKeys.end()) return;
    // A copy, because key->second goes away with the erase below while retireEntry still needs the
    // name.
    const std::string cacheKey = key->second;
    auto found = mEntries.find(cacheKey);
    bool retire = false;
    if (found != mEntries.end() && found->second != nullptr) {
        SourceData* entry = found->second;
        {
            SemaphoreLock weights(mWeightsLock);
            entry->sourceKeys.erase(sourceKey);
            if (entry->sourceKeys.empty()) {
                // Tasks queued before the deletion would decode for nobody.
                entry->orphaned.store(true);
                SemaphoreLock entries(mEntriesLock);
                unloadSource(entry);
                // No later source can show the same memory picture: its name is
                // made up per source, so the entry and its copy of the bytes go.
                retire = entry->imageData != nullptr;
            }
        }
        // Outside the cache locks: it may wait for a host call under way into
        // this source's delegate.
        if (entry->relay != nullptr) entry->relay->remove(sourceKey);
    }
    mEntryKeys.erase(sourceKey);
    releaseDecoders();
    if (retire) retireEntry(cacheKey);
}

void SourceManager::retireEntry(const std::string& cacheKey) {
    SourceData* entry = nullptr;
    {
        SemaphoreLock weights(mWeightsLock);
        SemaphoreLock entries(mEntriesLock);
        auto found = mEntries.find(cacheKey);
        if (found == mEntries.end()) return;
        entry = found->second;
        mEntries.erase(found);
        // The weight groups and the release list hold plain pointers, so the entry is taken out of
        // both before it may be deleted.
        if (entry != nullptr) {
            for (auto& group : mWeightGroups) group.second.remove(entry);
            mToRelease.erase(std::remove(mToRelease.begin(), mToRelease.end(), entry), mToRelease.end());
        }
    }
    if (entry != nullptr) letGo(entry);
}

void SourceManager::letGo(SourceData* entry) {
    // The entry goes with its last hold. fetch_sub returns the count before the subtraction, so
    // whoever finds 1 is the last: from 2, the first letGo leaves the entry and the second deletes
    // it.
    if (entry->holds.fetch_sub(1) == 1) delete entry;
}

// ---- lookup and synchronous decode ----

std::shared_ptr<ZKPixelData> SourceManager::getDataFromManager(std::string sourceKey, double seconds) {
    auto key = mEntryKeys.find(sourceKey);
    if (key == mEntryKeys.end()) {
        androidLogE("Not Find Key From Source");
        return nullptr;
    }
    auto found = mEntries.find(key->second);
    if (found == mEntries.end() || found->second == nullptr) {
        androidLogE("Not Find Path From Source");
        return nullptr;
    }
    SourceData* entry = found->second;
    if (!entry->valid) {
        androidLogE("sourceData invaild : %s", entry->files.front().c_str());
        return nullptr;
    }
    // A still picture has one frame, stored at 0 whatever the time.
    const int64_t k = entry->fileType == AVFileType::Image ? 0 : timeKey(seconds);
    {
        // A record without pixels yet does not count as a hit. The lock ends before the decode, so
        // loaders can store frames meanwhile.
        SemaphoreLock entries(mEntriesLock);
        auto frame = entry->frames.find(k);
        if (frame != entry->frames.end() && frame->second->filled) return frame->second;
    }
    return synLoadPixelData(entry, TimeUnit(seconds, 1000000.0));
}

std::shared_ptr<ZKPixelData> SourceManager::synLoadPixelData(SourceData* entry, TimeUnit time) {
    if (entry == nullptr) return nullptr;
    if (!entry->valid) {
        androidLogE("sourceData invaild : %s", entry->files.front().c_str());
        return nullptr;
    }
    const bool still = entry->fileType == AVFileType::Image;
    // Saves decoding a broken picture at each look-up; unloadSource clears the flag, so it gets
    // another try afterwards.
    if (still && entry->pictureBroken.load()) return nullptr;
    const int64_t k = still ? 0 : timeKey(time.seconds());
    DecodedFrame frame;
    if (decodeFrame(entry, ForegroundDecoder, k, time, frame) != DecodeResult::Decoded) return nullptr;
    bool overBudget = false;
    // overBudget is not looked at: in StoreForeground mode the frame comes back even when the
    // cache has no room for it.
    return storeFrame(entry, k, frame, StoreForeground, &overBudget);
}

// ---- records ----

void SourceManager::setPixelData(ZKPixelData* record, unsigned char* data, int width, int height, ColorFormat format,
                                 TimeUnit time, bool bottomUp, int rowBytes) {
    // A filled record is left alone, because its bytes are already counted. Otherwise the record
    // takes over the pixel block as it is, without a copy.
    if (record == nullptr || data == nullptr || record->filled) return;
    record->data = data;
    record->width = width;
    record->height = height;
    record->colorFormat = format;
    record->rowBytes = rowBytes > 0 ? rowBytes : width * ZKPixelData::bytesPerPixel(format);
    record->byteSize = recordBytes(width, height, record->rowBytes, format);
    record->bottomUp = bottomUp;
    record->time = time;
    record->filled = true;
    updateUseLength(record->byteSize);
}

void SourceManager::updateUseLength(int64_t n) {
    // A negative n gives bytes back. The peak is raised in a loop since another thread may move it
    // in between: a failed exchange loads the new value into peak, and the loop ends once that is
    // no longer below now.
    const int64_t now = mUsedBytes.fetch_add(n) + n;
    int64_t peak = mPeakBytes.load();
    while (now > peak && !mPeakBytes.compare_exchange_weak(peak, now)) {
    }
}

std::shared_ptr<ZKPixelData> SourceManager::storeFrame(SourceData* entry, int64_t k, const DecodedFrame& frame,
                                                       StoreMode mode, bool* overBudget) {
    *overBudget = false;
    // The pixels are taken over on every path: they end up in a record or are freed.
    // StoreForeground may create its record; the other modes fill one that was put in the map
    // beforehand and give up when it is gone.
    unsigned char* pixels = frame.pixels;
    SemaphoreLock entries(mEntriesLock);
    auto found = entry->frames.find(k);
    std::shared_ptr<ZKPixelData> record = found != entry->frames.end() ? found->second : nullptr;
    // Cleared whatever the outcome, a failed decode included, so that the picture does not look as
    // if it were still loading.
    if (record != nullptr && mode == StorePicture) record->loading = false;
    // An entry whose last source went is unloaded under this lock after it is
    // marked: a loader that got past its own check keeps nothing there, or
    // the bytes would stay counted once the entry is deleted.
    const bool unwanted = mode != StoreForeground && (record == nullptr || entry->orphaned.load());
    if (pixels == nullptr || unwanted) {
        // Trimmed or unloaded while decoding: the frame is no longer wanted.
        entries.unlock();
        std::free(pixels);
        return nullptr;
    }
    if (record != nullptr && record->filled) {
        // Decoded twice (the GL thread and a loader): the first stays.
        entries.unlock();
        std::free(pixels);
        return record;
    }
    const int64_t bytes = recordBytes(frame.width, frame.height, frame.rowBytes, frame.format);
    // The count covers the frames of all entries. With the minimum of 52428800 bytes, six 1920 x
    // 1080 RGBA frames of 8294400 bytes make 49766400 and fit; a seventh would make 58060800 and
    // is refused.
    if (mUsedBytes.load() + bytes > mBudget) {
        *overBudget = true;
        entries.unlock();
        if (mode != StoreForeground) {
            std::free(pixels);
            return nullptr;
        }
        // The GL thread still shows its frame; the cache does not keep it.
        std::shared_ptr<ZKPixelData> loose = std::make_shared<ZKPixelData>();
        // This record is neither in the frame map nor in mUsedBytes, so it goes with the caller's
        // last pointer and no count has to be given back.
        loose->data = pixels;
        loose->width = frame.width;
        loose->height = frame.height;
        loose->colorFormat = frame.format;
        loose->rowBytes = frame.rowBytes;
        loose->byteSize = bytes;
        loose->bottomUp = frame.bottomUp;
        loose->time = frame.time;
        loose->filled = true;
        return loose;
    }
    if (record == nullptr) {
        record = std::make_shared<ZKPixelData>();
        entry->frames[k] = record;
    }
    setPixelData(record.get(), pixels, frame.width, frame.height, frame.format, frame.time, frame.bottomUp,
                 frame.rowBytes);
    return record;
}

// Needs mEntriesLock held. A null keep drops the lot, otherwise the times listed stay. A reader
// who still holds a frame's shared pointer keeps its record, though it no longer counts as used.
// Records not filled yet were never counted, so nothing is taken off for them.
void SourceManager::removeFrames(SourceData* entry, const std::list<int64_t>* keep) {
    for (auto it = entry->frames.begin(); it != entry->frames.end();) {
        if (keep != nullptr && std::find(keep->begin(), keep->end(), it->first) != keep->end()) {
            ++it;
            continue;
        }
        if (it->second->filled) updateUseLength(-it->second->byteSize);
        it = entry->frames.erase(it);
    }
}

void SourceManager::unloadSourceDataWithMultiplePixel(SourceData* entry, std::list<int64_t>& keep) {
    removeFrames(entry, &keep);
}

void SourceManager::unloadSource(SourceData* entry) {
    // Needs mEntriesLock held. Decoders are only queued here, because deleting them takes the
    // decoder locks, and waiting for those under the cache locks would hold up look-ups.
    removeFrames(entry, nullptr);
    entry->pictureBroken.store(false);
    // Pictures and picture sequences decode without decoders of their own.
    if (entry->fileType == AVFileType::Image || entry->fileType == AVFileType::ImageSequence) return;
    if (std::find(mToRelease.begin(), mToRelease.end(), entry) == mToRelease.end()) mToRelease.push_back(entry);
}

void SourceManager::releaseDecoders() {
    std::vector<SourceData*> pending;
    {
        SemaphoreLock entries(mEntriesLock);
        pending.swap(mToRelease);
    }
    for (SourceData* entry : pending) {
        releaseBackground(entry);
        SemaphoreLock decoder(entry->foregroundLock);
        delete entry->foregroundProvider;
        entry->foregroundProvider = nullptr;
    }
}

void SourceManager::releaseBackground(SourceData* entry) {
    entry->retireBackground.store(true);
    drainRetired(entry);
}

void SourceManager::drainRetired(SourceData* entry) {
    // The flag is read again after busy is given up: a request that came while this thread held
    // busy found it taken and returned, so this thread has to serve it. backgroundBroken is
    // cleared with the delete so that a new decoder starts afresh.
    while (entry->retireBackground.load()) {
        // A task owns the decoder: it deletes it at its next frame or its end.
        if (entry->busy.exchange(true)) return;
        if (entry->retireBackground.exchange(false)) {
            SemaphoreLock decoder(entry->backgroundLock);
            delete entry->backgroundProvider;
            entry->backgroundProvider = nullptr;
            entry->backgroundBroken.store(false);
        }
        entry->busy.store(false);
    }
}

// ---- eviction ----

bool SourceManager::keepMemorySize(int64_t need) {
    bool result = true;
    {
        SemaphoreLock weights(mWeightsLock);
        // With room enough, just a last group of weight 0 is unloaded. Otherwise the groups are
        // walked from the back of the map until need fits or the groups run out.
        if (mUsedBytes.load() + need <= mBudget) {
            if (!mWeightGroups.empty() && mWeightGroups.rbegin()->first == 0) {
                SemaphoreLock entries(mEntriesLock);
                for (SourceData* entry : mWeightGroups.rbegin()->second) unloadSource(entry);
            }
        } else {
            bool done = false;
            for (auto group = mWeightGroups.rbegin(); group != mWeightGroups.rend() && !done; ++group) {
                const int64_t weight = group->first;
                SemaphoreLock entries(mEntriesLock);
                for (SourceData* entry : group->second) {
                    bool unload = false;
                    if (entry->fileType == AVFileType::Image) {
                        // Larger pictures need more weight to stay: 2^18 up to
                        // 3 megapixels, 2^17 up to 6, and so on.
                        const int32_t pixels = static_cast<int32_t>(static_cast<uint32_t>(entry->width) *
                                                                    static_cast<uint32_t>(entry->height));
                        const int c = static_cast<int>(std::ceil(pixels / 1000.0 / 1000.0 / 3.0));
                        const uint32_t m = 1u << ((20 - (c + 1)) & 31);
                        unload = weight <= 0 || weight < static_cast<int64_t>(m);
                    } else if (weight < 524288) {
                        unload = true;
                    } else {
                        // From 524288 (2^19) up, a video, GIF or sequence gives up just the frames
                        // outside wantedTimes and keeps its decoders; at 524287 it is unloaded
                        // whole.
                        removeFrames(entry, &entry->wantedTimes);
                    }
                    if (unload) {
                        unloadSource(entry);
                        // Weights of 1 and more stop at the first unload after which need fits.
                        // Groups of 0 or less never set done, so all their entries go even when
                        // fewer would do.
                        if (weight >= 1 && mUsedBytes.load() + need < mBudget) {
                            done = true;
                            break;
                        }
                    }
                }
            }
        }
        result = mUsedBytes.load() <= mBudget;
    }
    releaseDecoders();
    return result;
}

void SourceManager::cleanLoadSource() {
    // Drops the frames of every entry but leaves entries, registrations and decoders, so a later
    // look-up decodes again without a new addSource.
    mPool.removeAllTask();
    SemaphoreLock entries(mEntriesLock);
    for (auto& e : mEntries) {
        if (e.second != nullptr) removeFrames(e.second, nullptr);
    }
}

void SourceManager::removeAllSource() {
    mPool.removeAllTask();
    mPool.stop();
    {
        SemaphoreLock entries(mEntriesLock);
        for (auto& e : mEntries) delete e.second;
        mEntries.clear();
        mEntryKeys.clear();
        mToRelease.clear();
    }
    mCurrentFrame.store(0);
    // Set outright instead of through updateUseLength: the entries went with their frames, without
    // removeFrames counting them off. The peak stays.
    mUsedBytes.store(0);
    SemaphoreLock weights(mWeightsLock);
    mWeightGroups.clear();
}

// ---- observation ----

size_t SourceManager::entryCount() {
    SemaphoreLock entries(mEntriesLock);
    return mEntries.size();
}

SourceData* SourceManager::entryOf(const std::string& sourceKey) {
    auto key = mEntryKeys.find(sourceKey);
    if (key == mEntryKeys.end()) return nullptr;
    auto found = mEntries.find(key->second);
    return found != mEntries.end() ? found->second : nullptr;
}

bool SourceManager::isCached(const std::string& sourceKey, double seconds) {
    SourceData* entry = entryOf(sourceKey);
    if (entry == nullptr) return false;
    // The same key rule as in getDataFromManager, so a still picture answers alike for each time;
    // a record still waiting for its pixels answers false.
    const int64_t k = entry->fileType == AVFileType::Image ? 0 : timeKey(seconds);
    SemaphoreLock entries(mEntriesLock);
    auto frame = entry->frames.find(k);
    return frame != entry->frames.end() && frame->second->filled;
}

int64_t SourceManager::weightOf(const std::string& sourceKey) {
    SourceData* entry = entryOf(sourceKey);
    if (entry == nullptr) return 0;
    SemaphoreLock weights(mWeightsLock);
    return entry->weight;
}

std::list<int64_t> SourceManager::wantedTimesOf(const std::string& sourceKey) {
    SourceData* entry = entryOf(sourceKey);
    if (entry == nullptr) return {};
    SemaphoreLock weights(mWeightsLock);
    // Returns a copy made while the lock is still held, so the caller can walk it without the
    // lock.
    return entry->wantedTimes;
}

} // namespace Core
} // namespace ZKVideoEngine
