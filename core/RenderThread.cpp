#include "core/RenderThread.h"

#include "core/Log.h"
#include "core/SemaphoreLock.h"

namespace ZKVideoEngine {
namespace Core {

pthread_t RenderThreadGetThreadID() {
    return pthread_self();
}

RenderThread::RenderThread()
    : mGate(nullptr), mWorker(), mSyncDone(0), mSlotLock(1), mSyncCallerLock(1), mQueueLock(1),
      mRunLock(1), mWork(0), mPopLock(1) {
    mGate = new StartGate;
    mGate->owner = this;
    int result = pthread_create(&mWorker, nullptr, &RenderThread::threadFunctionS, mGate);
    if (result != 0) {
        androidLogE("RenderThread: cannot start the worker thread (%d)", result);
        mJoined = true;
        mGate->failed.store(true);
        mGate->startSemaphore.signal(1);
    }
}

RenderThread::~RenderThread() {
    mStop.store(true);
    mWork.signal(1);
    join();
    delete mGate;
    mGate = nullptr;
    mQueue.clear();
    mSyncSlot = nullptr;
}

void* RenderThread::threadFunctionS(void* gate) {
    StartGate* startGate = static_cast<StartGate*>(gate);
    startGate->workerId = pthread_self();
    startGate->started.store(true);
    startGate->startSemaphore.signal(1);
    startGate->owner->run();
    return nullptr;
}

bool RenderThread::passGate() {
    if (!mGate->started.load()) {
        // Every early caller passes: each one hands the unit on to the next.
        mGate->startSemaphore.wait();
        mGate->startSemaphore.signal(1);
    }
    return mGate->started.load() && !mGate->failed.load();
}

bool RenderThread::onWorker() {
    return pthread_equal(pthread_self(), mGate->workerId) != 0;
}

void RenderThread::run() {
    while (!mStop.load()) {
        if (!mWork.wait()) {
            break;
        }
        if (mSyncPending.load()) {
            mSyncSlot();
            mSyncSlot = nullptr;
            mSyncPending.store(false);
            mSyncDone.signal(1);
            mSlotLock.signal(1);
        } else {
            std::function<void()> task;
            // Check, pop and start happen under the pop lock: a clearing
            // thread sees the task either queued or running, never between.
            SemaphoreLock running(mRunLock, false);
            {
                SemaphoreLock pop(mPopLock);
                if (pop.held()) {
                    SemaphoreLock queue(mQueueLock);
                    if (queue.held() && !mQueue.empty()) {
                        task = std::move(mQueue.front().first);
                        mQueue.pop_front();
                    }
                    queue.unlock();
                    if (task) {
                        running.lock();
                    }
                }
            }
            if (task) {
                task();
            }
            running.unlock();
        }
    }
}

void RenderThread::sync(const std::function<void()>& task) {
    if (!task) {
        androidLogE("RenderThread: sync with an empty task");
        return;
    }
    if (!passGate()) {
        androidLogE("RenderThread: no worker thread, sync task dropped");
        return;
    }
    if (onWorker()) {
        task();
        return;
    }
    SemaphoreLock caller(mSyncCallerLock);
    // The slot lock is given back by the worker once the task has run.
    if (!caller.held() || !mSlotLock.wait()) {
        return;
    }
    mSyncSlot = task;
    mSyncPending.store(true);
    mWork.signal(1);
    mSyncDone.wait();
}

void RenderThread::async(const std::function<void()>& task, bool droppable) {
    if (!task) {
        androidLogE("RenderThread: async with an empty task");
        return;
    }
    SemaphoreLock queue(mQueueLock);
    if (!queue.held()) {
        return;
    }
    mQueue.emplace_back(task, droppable);
    queue.unlock();
    mWork.signal(1);
}

bool RenderThread::hasTask() {
    SemaphoreLock queue(mQueueLock);
    return queue.held() && !mQueue.empty();
}

bool RenderThread::hasAsyncTasks() {
    return hasTask();
}

void RenderThread::clearAsyncQueue(bool waitForRunning) {
    if (!passGate()) {
        return;
    }
    Queue removed;
    {
        // On the worker the run lock is the worker's own; only the queue is
        // taken. Waiting for the running task, the pop lock keeps the next
        // one from starting.
        const bool waiting = waitForRunning && !onWorker();
        SemaphoreLock pop(mPopLock, waiting);
        SemaphoreLock running(mRunLock, waiting && pop.held());
        if (waiting && !running.held()) {
            return;
        }
        SemaphoreLock queue(mQueueLock);
        if (!queue.held()) {
            return;
        }
        Queue kept;
        for (auto& item : mQueue) {
            (item.second ? removed : kept).push_back(std::move(item));
        }
        mQueue.swap(kept);
    }
    // The removed tasks are destroyed here, unrun and outside the locks.
}

void RenderThread::clearAllTask() {
    if (!passGate()) {
        return;
    }
    Queue taken;
    if (onWorker()) {
        // Called from a task: the slot (maybe the running task itself) stays.
        SemaphoreLock queue(mQueueLock);
        if (queue.held()) {
            taken.swap(mQueue);
        }
        return;
    }
    // A sync task already handed over holds the slot lock until it has run.
    SemaphoreLock slot(mSlotLock);
    if (!slot.held()) {
        return;
    }
    SemaphoreLock pop(mPopLock);
    SemaphoreLock running(mRunLock, pop.held());
    if (!running.held()) {
        return;
    }
    SemaphoreLock queue(mQueueLock);
    if (queue.held()) {
        taken.swap(mQueue);
    }
    queue.unlock();
    running.unlock();
    pop.unlock();
    slot.unlock();
}

pthread_t RenderThread::getThreadID() {
    passGate();
    return mGate->workerId;
}

void RenderThread::threadJoin() {
    join();
}

void RenderThread::join() {
    std::lock_guard<std::mutex> lock(mJoinMutex);
    if (!mJoined) {
        pthread_join(mWorker, nullptr);
        mJoined = true;
    }
}

} // namespace Core
} // namespace ZKVideoEngine
