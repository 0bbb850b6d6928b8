#pragma once
// A few threads that run the items of one job side by side with the caller:
// the mixer pulls its tracks' chains on it so that a block takes as long as
// its slowest track rather than the sum of all of them.
//
// Only jobs that come back to back (blocks pulled faster than real time)
// are shared: a paced job (a block every 23 ms) runs on the caller alone,
// with no thread woken and nothing spinning. Between shared jobs the threads
// sleep on a condition variable after looking for the next job for a few
// microseconds.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ZKVideoEngine {
namespace Audio {

class AudioWorkerPool {
public:
    // The threads start with the first shared job.
    explicit AudioWorkerPool(int threads);
    ~AudioWorkerPool();
    AudioWorkerPool(const AudioWorkerPool&) = delete;
    AudioWorkerPool& operator=(const AudioWorkerPool&) = delete;

    // Runs item(i) for every i in [0, count), in order of i as threads come
    // free, the calling thread taking its share (all of it for a paced job);
    // returns once all are done. One job at a time.
    void run(int count, const std::function<void(int)>& item);

    int threads() const { return mThreadCount; }

    // Jobs that start within this long of the previous one's end count as
    // back to back.
    static constexpr std::chrono::microseconds kBackToBack{2000};
    // How long a thread looks for the next job (or the caller for the last
    // items) while jobs come back to back: about the caller's own work
    // between two blocks. A wake-up from sleep costs more than that here
    // (tens of microseconds of the waker's and the sleeper's time).
    static constexpr std::chrono::microseconds kSpin{30};

    // For tests: how many times the pool's threads went to sleep, and how
    // long they spun in all.
    long sleeps() const { return mSleeps.load(); }
    std::chrono::nanoseconds spun() const { return std::chrono::nanoseconds(mSpunNs.load()); }

private:
    void work();
    // Under the mutex: the next item of the current job, if one is left.
    bool claim(int* index, const std::function<void(int)>** item);
    bool hasUnclaimedLocked() const { return mItem != nullptr && mNext < mCount; }
    // Spins up to kSpin while jobs come back to back; true when ready() came true.
    template <typename Ready>
    bool spinWhileBackToBack(Ready&& ready);

    const int mThreadCount;
    std::vector<std::thread> mThreads;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mDone;
    // Written under the mutex; the atomic ones are also read outside it while spinning.
    const std::function<void(int)>* mItem = nullptr;
    int mCount = 0;
    int mNext = 0;
    std::atomic<int> mFinished{0};
    std::atomic<bool> mHasWork{false};
    int mSleepers = 0;
    bool mCallerWaiting = false;
    bool mStop = false;
    std::atomic<bool> mStopping{false};
    std::atomic<bool> mBackToBack{false};
    std::chrono::steady_clock::time_point mLastEnd{};
    std::atomic<long> mSleeps{0};
    std::atomic<int64_t> mSpunNs{0};
};

} // namespace Audio
} // namespace ZKVideoEngine
