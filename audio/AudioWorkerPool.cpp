/*
 * Hands out a job's indices from one counter under a mutex, so that each index is run once,
 * whichever thread takes it. run() publishes a job, wakes sleeping workers and claims items beside
 * them, then waits until the finished count reaches the total. Items run outside the mutex.
 * Spinning threads watch atomics without the mutex, but what they see is only a hint: it is
 * checked again under the lock.
 */
#include "audio/AudioWorkerPool.h"

#include "audio/Thread.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Audio {

AudioWorkerPool::AudioWorkerPool(int threads) : mThreadCount(std::max(0, threads)) {}

AudioWorkerPool::~AudioWorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Set under the mutex so that a worker about to sleep cannot miss the wake-up; mStopping
        // tells the spinning ones.
        mStop = true;
        mStopping = true;
    }
    mWake.notify_all();
    for (std::thread& t : mThreads) t.join();
}

template <typename Ready>
bool AudioWorkerPool::spinWhileBackToBack(Ready&& ready) {
    if (!mBackToBack.load(std::memory_order_relaxed)) return ready();
    const auto start = std::chrono::steady_clock::now();
    bool found = false;
    for (int i = 0;; ++i) {
        if (ready()) {
            found = true;
            break;
        }
        // The clock is read on every 16th pass only, to keep the checks of ready() cheap.
        if ((i & 15) == 15 && std::chrono::steady_clock::now() - start >= kSpin) break;
    }
    mSpunNs.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count(),
                      std::memory_order_relaxed);
    return found;
}

bool AudioWorkerPool::claim(int* index, const std::function<void(int)>** item) {
    if (!hasUnclaimedLocked()) return false;
    *index = mNext++;
    *item = mItem;
    // The last claim lowers the flag, so spinning workers stop seeing work although items may
    // still be running.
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
            spinWhileBackToBack([&] { return mHasWork.load() || mStopping.load(); });
            lock.lock();
            // Work may have come or gone during the spin. Counting sleepers under the mutex lets
            // run() skip the notify when nobody sleeps.
            if (!mStop && !hasUnclaimedLocked()) {
                ++mSleepers;
                mSleeps.fetch_add(1, std::memory_order_relaxed);
                mWake.wait(lock, [&] { return mStop || hasUnclaimedLocked(); });
                --mSleepers;
            }
        }
        // Comes before index and item are used: stopping can end the loop above without a claim.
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
    const auto now = std::chrono::steady_clock::now();
    // Measured from the last job's end to this one's start: a 1 ms gap is shared, a 23 ms gap is
    // not. The first job has no predecessor and counts as paced.
    mBackToBack = mLastEnd.time_since_epoch().count() != 0 && now - mLastEnd < kBackToBack;
    if (!mBackToBack) {
        // Paced jobs (a live stream's blocks) have time to spare: the caller
        // runs them alone, and no thread is woken for them.
        lock.unlock();
        for (int i = 0; i < count; ++i) item(i);
        lock.lock();
        mLastEnd = std::chrono::steady_clock::now();
        return;
    }
    // New threads block on the mutex held here until the job is published.
    if (mThreads.empty())
        for (int t = 0; t < mThreadCount; ++t) mThreads.emplace_back([this] { work(); });
    mItem = &item;
    mCount = count;
    mNext = 0;
    mFinished = 0;
    mHasWork = true;
    const bool wake = mSleepers > 0;
    lock.unlock();
    // Woken outside the mutex, so that they do not wake only to wait for it.
    if (wake) mWake.notify_all();
    lock.lock();
    int index;
    const std::function<void(int)>* claimed;
    while (claim(&index, &claimed)) {
        lock.unlock();
        item(index);
        lock.lock();
        ++mFinished;
    }
    // Nothing is left to claim, but workers may still be inside their items, and those use the
    // caller's function object, so run() must not return yet.
    if (mFinished < mCount) {
        lock.unlock();
        spinWhileBackToBack([&] { return mFinished.load() >= count; });
        lock.lock();
        // Set under the mutex, so the worker that finishes last either sees it and notifies, or
        // has already made the condition true.
        mCallerWaiting = true;
        mDone.wait(lock, [&] { return mFinished >= mCount; });
        mCallerWaiting = false;
    }
    // Only now may a worker find the job gone: every item it claimed is done.
    mItem = nullptr;
    mLastEnd = std::chrono::steady_clock::now();
}

} // namespace Audio
} // namespace ZKVideoEngine
