#include "audio/AudioWorkerPool.h"

#include "audio/Thread.h"

#include <algorithm>
#include <chrono>

namespace ZKVideoEngine {
namespace Audio {

namespace {

// Jobs come a block apart (a fraction of a millisecond when pulled faster
// than real time): a thread looks for the next one this long before it
// sleeps, as a wake-up on a busy machine can cost more than the block.
constexpr auto kSpin = std::chrono::microseconds(200);

template <typename Ready>
bool spinFor(Ready&& ready) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (int i = 0;; ++i) {
        if (ready()) return true;
        if ((i & 15) == 15) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::yield();
        }
    }
}

} // namespace

AudioWorkerPool::AudioWorkerPool(int threads) : mThreadCount(std::max(0, threads)) {}

AudioWorkerPool::~AudioWorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStop = true;
        mStopping = true;
    }
    mWake.notify_all();
    for (std::thread& t : mThreads) t.join();
}

bool AudioWorkerPool::claim(int* index, const std::function<void(int)>** item) {
    if (mItem == nullptr || mNext >= mCount) return false;
    *index = mNext++;
    *item = mItem;
    if (mNext >= mCount) mHasWork = false;
    return true;
}

void AudioWorkerPool::work() {
    Thread::setCurrentThreadName("audio mix");
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        int index;
        const std::function<void(int)>* item;
        while (!mStop && !claim(&index, &item)) {
            lock.unlock();
            const bool found = spinFor([&] { return mHasWork.load() || mStopping.load(); });
            lock.lock();
            if (!found && !mStop && !(mItem != nullptr && mNext < mCount)) {
                ++mSleepers;
                mWake.wait(lock);
                --mSleepers;
            }
        }
        if (mStop) return;
        lock.unlock();
        (*item)(index);
        lock.lock();
        if (++mFinished == mCount && mCallerWaiting) mDone.notify_one();
    }
}

void AudioWorkerPool::run(int count, const std::function<void(int)>& item) {
    if (count <= 0) return;
    if (count == 1 || mThreadCount == 0) {
        for (int i = 0; i < count; ++i) item(i);
        return;
    }
    std::unique_lock<std::mutex> lock(mMutex);
    if (mThreads.empty())
        for (int t = 0; t < mThreadCount; ++t) mThreads.emplace_back([this] { work(); });
    mItem = &item;
    mCount = count;
    mNext = 0;
    mFinished = 0;
    mHasWork = true;
    if (mSleepers > 0) mWake.notify_all();
    int index;
    const std::function<void(int)>* claimed;
    while (claim(&index, &claimed)) {
        lock.unlock();
        item(index);
        lock.lock();
        ++mFinished;
    }
    if (mFinished < mCount) {
        lock.unlock();
        spinFor([&] { return mFinished.load() >= count; });
        lock.lock();
        mCallerWaiting = true;
        mDone.wait(lock, [&] { return mFinished >= mCount; });
        mCallerWaiting = false;
    }
    // Only now may a worker find the job gone: every item it claimed is done.
    mItem = nullptr;
}

} // namespace Audio
} // namespace ZKVideoEngine
