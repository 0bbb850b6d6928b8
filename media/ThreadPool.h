#pragma once
// The frame cache's loader threads: exactly three workers taking tasks from a
// priority heap (lower value first). The owner can drop every queued task at
// once when the work it planned is no longer wanted; running tasks finish.
//
// Locks: threadsLock and queueLock are never held together, and no task runs
// under either; taskCount is an event counter, not a lock.

#include "core/Semaphore.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class ThreadPool {
public:
    // Lower values are taken first.
    typedef int taskPriorityE;
    static constexpr taskPriorityE kDefaultPriority = 2;
    typedef std::pair<taskPriorityE, std::function<void()>> Task;
    // Ranks a below b when its priority value is greater: the heap's top holds
    // the smallest value.
    struct TaskPriorityCmp {
        bool operator()(const Task& a, const Task& b) const { return a.first > b.first; }
    };

    ThreadPool();
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // No effect while running.
    void start();
    // Running tasks finish and the workers are joined; queued tasks stay queued.
    void stop();
    // Joins the workers; only once they were told to stop.
    void removeThread();
    void addTask(const Task& task);
    void addTask(const std::function<void()>& task);
    // Queued tasks are destroyed unrun, outside the queue lock.
    void removeAllTask();
    // The top task when running and the queue holds one, else empty.
    std::function<void()> take();

    bool isRunning() const { return running.load(); }
    // No task queued and none running (tests and benchmarks wait on this).
    bool isIdle();

private:
    static constexpr int kWorkers = 3;
    void threadLoop();

    std::vector<std::thread*> threads;
    std::vector<Task> tasks;
    std::atomic<bool> running{false};
    // Tasks taken and not yet finished; changed with the queue under queueLock.
    std::atomic<int> activeTasks{0};
    Semaphore threadsLock{1};
    Semaphore queueLock{1};
    Semaphore taskCount{0};
};

} // namespace Core
} // namespace ZKVideoEngine
