#pragma once
// A few threads that run the items of one job side by side with the caller:
// the mixer pulls its tracks' chains on it so that a block takes as long as
// its slowest track rather than the sum of all of them.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ZKVideoEngine {
namespace Audio {

class AudioWorkerPool {
public:
    // The threads start with the first job that has more than one item.
    explicit AudioWorkerPool(int threads);
    ~AudioWorkerPool();
    AudioWorkerPool(const AudioWorkerPool&) = delete;
    AudioWorkerPool& operator=(const AudioWorkerPool&) = delete;

    // Runs item(i) for every i in [0, count), in order of i as threads come
    // free, the calling thread taking its share; returns once all are done.
    // One job at a time.
    void run(int count, const std::function<void(int)>& item);

    int threads() const { return mThreadCount; }

private:
    void work();
    // Under the mutex: the next item of the current job, if one is left.
    bool claim(int* index, const std::function<void(int)>** item);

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
};

} // namespace Audio
} // namespace ZKVideoEngine
