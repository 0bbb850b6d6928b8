// Frame prediction of the frame cache: the window of frames around the
// predicted frame, the weights it gives the entries, and the load pass that
// queues one background task (SourceManagerLoad.cpp) per weighted entry.

#include "core/Log.h"
#include "core/SemaphoreLock.h"
#include "engine/config/Config.h"
#include "engine/render/RenderManager.h"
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
