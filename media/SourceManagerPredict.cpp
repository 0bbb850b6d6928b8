// Frame prediction and background loading of the frame cache: the window of
// frames around the predicted frame, the weights it gives the entries, the
// load pass that queues one task per weighted entry, and the task itself.

#include "core/Log.h"
#include "core/SemaphoreLock.h"
#include "engine/config/Config.h"
#include "engine/render/RenderManager.h"
#include "media/BaseVideoSourceProvider.h"
#include "media/ImageLoader.h"
#include "media/SourceManager.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Pictures above this many pixels are only decoded when asked for.
constexpr int32_t kLargestBackgroundPicture = 13107200;
constexpr size_t kHistoryFrames = 20;
// Frames whose times are decoded ahead; the rest of the window only weighs.
constexpr size_t kDecodedFrames = 5;
// A running task gives up once the playhead moved this far past its start.
constexpr int64_t kPlayheadSlack = 5;

// The renderer answers which source times a scene frame shows once it has
// the operation; until then only a generator given to the cache does.
template <typename R, typename = void> struct HasSourceTimes : std::false_type {};
template <typename R>
struct HasSourceTimes<R, decltype(void(std::declval<R&>().generateSourceTime(std::declval<const TimeUnit&>(),
                                                                             std::declval<SourceTimes&>())))>
    : std::true_type {};

template <typename R> void askRenderer(R* renderer, const TimeUnit& time, SourceTimes& times, std::true_type) {
    renderer->generateSourceTime(time, times);
}
template <typename R> void askRenderer(R*, const TimeUnit&, SourceTimes&, std::false_type) {}

// The window of a predict mode around p, in order.
std::vector<int64_t> windowOf(VeAssetTimeSeekPredictMode mode, int64_t p) {
    std::vector<int64_t> frames;
    auto run = [&frames](int64_t first, int64_t count, int64_t step) {
        for (int64_t i = 0; i < count; ++i) frames.push_back(first + i * step);
    };
    switch (mode) {
    case VeAssetTimeSeekPredictForward: run(p, 20, 1); break;
    case VeAssetTimeSeekPredictForwardJump: run(p - 3, 20, 1); break;
    case VeAssetTimeSeekPredictForwardFarJump: run(p - 3, 10, 1); break;
    case VeAssetTimeSeekPredictBackward: run(p, 20, -1); break;
    case VeAssetTimeSeekPredictBackwardJump: run(p + 3, 20, -1); break;
    case VeAssetTimeSeekPredictBackwardFarJump: run(p + 3, 10, -1); break;
    default: break;
    }
    return frames;
}

} // namespace

void SourceManager::setSourceTimeGenerator(SourceTimeGenerator generator) { mGenerator = std::move(generator); }

void SourceManager::sourceTimesOf(int64_t frame, SourceTimes& times) {
    const TimeUnit time(frame, mFrameRate);
    if (mGenerator) {
        mGenerator(time, times);
    } else if (mRenderManager != nullptr) {
        askRenderer(mRenderManager, time, times, HasSourceTimes<RenderManager>());
    }
}

void SourceManager::loadFromManager(RenderManager* manager) {
    mRenderManager = manager;
    if (manager != nullptr && manager->config() != nullptr && manager->config()->frameRate() > 0) {
        mFrameRate = manager->config()->frameRate();
    }
    setFrameIndex(0);
    manageLoadSource();
}

void SourceManager::setFrameIndex(int64_t frame) {
    if (frame == mCurrentFrame.load()) return;
    mPool.removeAllTask();
    mCurrentFrame.store(frame);
    mPredictedFrame = frame;
    {
        SemaphoreLock weights(mWeightsLock);
        mWeightGroups.clear();
        groupWeightSource();
    }
    manageLoadSource();
}

void SourceManager::setPredictIndex(int64_t frame) {
    if (frame == mPredictedFrame) return;
    mPool.removeAllTask();
    mPredictedFrame = frame;
    {
        SemaphoreLock weights(mWeightsLock);
        mWeightGroups.clear();
        groupWeightSource();
    }
    manageLoadSource();
}

void SourceManager::setPredictMode(VeAssetTimeSeekPredictMode mode) { mPredictMode = mode; }

void SourceManager::setRequestRealTime(bool realTime) { mRequestRealTime = realTime; }

void SourceManager::timeChanged() {
    if (mRequestRealTime) return;
    SemaphoreLock weights(mWeightsLock);
    mHistory.clear();
    mHistoryTimes.clear();
}

void SourceManager::groupWeightSource() {
    for (auto& e : mEntries) {
        if (e.second == nullptr) continue;
        e.second->weight = 0;
        e.second->wantedTimes.clear();
    }
    const int64_t current = mCurrentFrame.load();
    const int64_t p = mPredictedFrame;
    std::vector<int64_t> frames;
    std::vector<int64_t> window = windowOf(mPredictMode, p);
    // The current frame is always in the list: without it a window that
    // names no frame (no movement) would unload every entry each frame, and
    // every decoder would reopen and seek.
    if (current != p || window.empty()) frames.push_back(current);
    frames.insert(frames.end(), window.begin(), window.end());

    for (size_t i = 0; i < frames.size(); ++i) {
        const int64_t f = frames[i];
        SourceTimes times;
        if (mRequestRealTime) {
            sourceTimesOf(f, times);
        } else {
            auto known = mHistoryTimes.find(f);
            if (known != mHistoryTimes.end()) {
                times = known->second;
                mHistory.erase(std::remove(mHistory.begin(), mHistory.end(), f), mHistory.end());
                mHistory.push_back(f);
            } else {
                sourceTimesOf(f, times);
                mHistory.push_back(f);
                mHistoryTimes[f] = times;
            }
        }
        const int64_t d = f > p ? f - p : p - f;
        // Farther than 20 frames weighs nothing, except the current frame,
        // which always keeps its entries out of the group dropped each pass.
        int64_t add = d <= 20 ? (int64_t(1) << (20 - d)) : 0;
        if (f == current && add < 1) add = 1;
        for (const auto& shown : times) {
            auto key = mEntryKeys.find(shown.first);
            if (key == mEntryKeys.end()) continue;
            auto found = mEntries.find(key->second);
            if (found == mEntries.end() || found->second == nullptr) continue;
            SourceData* entry = found->second;
            if (i < kDecodedFrames) {
                for (double t : shown.second) entry->wantedTimes.push_back(timeKey(t));
            }
            entry->weight += add;
        }
    }
    while (mHistory.size() > kHistoryFrames) {
        mHistoryTimes.erase(mHistory.front());
        mHistory.erase(mHistory.begin());
    }
    for (auto& e : mEntries) {
        SourceData* entry = e.second;
        if (entry == nullptr) continue;
        entry->wantedTimes.sort();
        entry->wantedTimes.unique();
        mWeightGroups[entry->weight].push_back(entry);
    }
}

void SourceManager::manageLoadSource() {
    if (!keepMemorySize(mReserve)) return;
    mPool.start();
    SemaphoreLock weights(mWeightsLock);
    for (auto& group : mWeightGroups) {
        if (group.first < 1) continue;
        for (SourceData* entry : group.second) {
            const int32_t pixels =
                static_cast<int32_t>(static_cast<uint32_t>(entry->width) * static_cast<uint32_t>(entry->height));
            if (entry->fileType == AVFileType::Image && pixels > kLargestBackgroundPicture) continue;
            std::list<int64_t> times = entry->wantedTimes;
            // The task keeps the entry: a memory picture's entry may leave
            // the cache while the task is queued or running.
            entry->holds.fetch_add(1);
            std::shared_ptr<SourceData> hold(entry, &SourceManager::letGo);
            mPool.addTask([this, hold, times]() { loadSource(hold.get(), times); });
        }
    }
}

void SourceManager::finishBackground(SourceData* entry) {
    entry->busy.store(false);
    drainRetired(entry);
}

void SourceManager::loadSource(SourceData* entry, std::list<int64_t> times) {
    if (entry == nullptr || !entry->valid) return;
    if (entry->orphaned.load()) {
        if (!keepMemorySize(mReserve)) mPool.removeAllTask();
        return;
    }
    times.sort();
    times.unique();
    const AVFileType type = entry->fileType;
    const std::string& first = entry->files.front();

    if (type == AVFileType::Video || type == AVFileType::Gif || type == AVFileType::VideoSequence) {
        const bool gif = type == AVFileType::Gif;
        {
            SemaphoreLock entries(mEntriesLock);
            removeFrames(entry, &times);
        }
        if (gif && entry->backgroundBroken.load()) return;
        if (entry->busy.exchange(true)) return;
        const int64_t start = mCurrentFrame.load();
        const int64_t expected = static_cast<int64_t>(entry->width) * entry->height *
                                 ZKPixelData::bytesPerPixel(entry->colorFormat);
        for (int64_t t : times) {
            if (!gif && mUsedBytes.load() + expected > mBudget) {
                mPool.removeAllTask();
                break;
            }
            bool filled = false;
            {
                SemaphoreLock entries(mEntriesLock);
                std::shared_ptr<ZKPixelData>& slot = entry->frames[t];
                if (slot == nullptr) slot = std::make_shared<ZKPixelData>();
                filled = slot->filled;
            }
            if (filled) continue;
            if (!gif && mCurrentFrame.load() > start + kPlayheadSlack) break;
            if (entry->orphaned.load()) break;

            SemaphoreLock decoder(entry->backgroundLock);
            if (entry->retireBackground.exchange(false)) {
                // Unloaded meanwhile: this task owned the decoder, so it deletes it.
                delete entry->backgroundProvider;
                entry->backgroundProvider = nullptr;
                entry->backgroundBroken.store(false);
                decoder.unlock();
                finishBackground(entry);
                return;
            }
            if (entry->backgroundProvider == nullptr) entry->backgroundProvider = makeProvider(entry);
            BaseVideoSourceProvider* provider = entry->backgroundProvider;
            if (provider == nullptr || !provider->isValid()) {
                if (gif) {
                    androidLogE("GIF is invaild : %s", first.c_str());
                    entry->backgroundBroken.store(true);
                } else {
                    androidLogE("Video not find or unsupport video format : %s", first.c_str());
                }
                decoder.unlock();
                finishBackground(entry);
                return;
            }
            provider->readFrame(mRenderManager, TimeUnit(t, 1000000.0));
            unsigned char* pixels = provider->getCurrentFrameData();
            int width = entry->width, height = entry->height;
            int rowBytes = width * ZKPixelData::bytesPerPixel(entry->colorFormat);
            if (pixels != nullptr) provider->getCurrentFrameLayout(width, height, rowBytes);
            const TimeUnit stamp = provider->getCurrentTimeStamp();
            decoder.unlock();
            mBackgroundDecodes.fetch_add(1);
            if (pixels == nullptr) {
                androidLogE("load data error %s", first.c_str());
                continue;
            }
            bool overBudget = false;
            storeFrame(entry, t, pixels, width, height, rowBytes, entry->colorFormat, stamp, false, StoreBackground,
                       &overBudget);
            if (overBudget) {
                mPool.removeAllTask();
                break;
            }
        }
        finishBackground(entry);
        if (!keepMemorySize(mReserve)) mPool.removeAllTask();
        return;
    }

    if (type == AVFileType::Image) {
        if (entry->pictureBroken.load()) return;
        {
            SemaphoreLock entries(mEntriesLock);
            std::shared_ptr<ZKPixelData>& slot = entry->frames[0];
            if (slot == nullptr) slot = std::make_shared<ZKPixelData>();
            if (slot->filled || slot->loading) return;
            slot->loading = true;
        }
        int width = 0, height = 0;
        ColorFormat format = ColorFormat::RGBA;
        bool bottomUp = false;
        unsigned char* pixels =
            entry->imageData != nullptr
                ? ImageLoader::instance()->load(entry->imageData, static_cast<unsigned int>(entry->imageSize), width,
                                                height, format, bottomUp)
                : ImageLoader::instance()->load(first, width, height, format, bottomUp);
        mBackgroundDecodes.fetch_add(1);
        if (pixels == nullptr) entry->pictureBroken.store(true);
        bool overBudget = false;
        storeFrame(entry, 0, pixels, width, height, width * ZKPixelData::bytesPerPixel(format), format,
                   TimeUnit(0.0, 30.0), bottomUp, StorePicture, &overBudget);
        if (overBudget || !keepMemorySize(mReserve)) mPool.removeAllTask();
        return;
    }

    if (type == AVFileType::ImageSequence) {
        {
            SemaphoreLock entries(mEntriesLock);
            removeFrames(entry, &times);
        }
        const int64_t expected = static_cast<int64_t>(entry->width) * entry->height * 4;
        const int64_t last = static_cast<int64_t>(entry->files.size()) - 1;
        for (int64_t t : times) {
            if (entry->orphaned.load()) break;
            if (mUsedBytes.load() + expected > mBudget) {
                mPool.removeAllTask();
                break;
            }
            {
                SemaphoreLock entries(mEntriesLock);
                std::shared_ptr<ZKPixelData>& slot = entry->frames[t];
                if (slot == nullptr) slot = std::make_shared<ZKPixelData>();
                if (slot->filled || slot->loading) continue;
                slot->loading = true;
            }
            const int64_t index = std::max<int64_t>(0, std::min<int64_t>(t / 1000000, last));
            int width = 0, height = 0;
            ColorFormat format = ColorFormat::RGBA;
            bool bottomUp = false;
            unsigned char* pixels = ImageLoader::instance()->load(entry->files[static_cast<size_t>(index)], width,
                                                                  height, format, bottomUp);
            mBackgroundDecodes.fetch_add(1);
            bool overBudget = false;
            storeFrame(entry, t, pixels, width, height, width * ZKPixelData::bytesPerPixel(format), format,
                       TimeUnit(t, 1000000.0), bottomUp, StorePicture, &overBudget);
            if (overBudget) {
                mPool.removeAllTask();
                break;
            }
        }
        if (!keepMemorySize(mReserve)) mPool.removeAllTask();
        return;
    }

    if (!keepMemorySize(mReserve)) mPool.removeAllTask();
}

bool SourceManager::waitForLoaders(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!mPool.isIdle()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace Core
} // namespace ZKVideoEngine
