/*
 * Workers sleep on taskCount and, once woken, call take(), which pops the heap's top under
 * queueLock; the task then runs with no lock held. A signal is only a hint to look: dropped tasks
 * leave their counts behind, so a wake-up may find nothing. stop() clears the running flag before
 * it wakes and joins the workers.
 */
#include "media/ThreadPool.h"

#include "core/SemaphoreLock.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

constexpr ThreadPool::taskPriorityE ThreadPool::kDefaultPriority;
constexpr int ThreadPool::kWorkers;

ThreadPool::ThreadPool() = default;

ThreadPool::~ThreadPool() {
    if (running.load()) stop();
    removeThread();
}

void ThreadPool::start() {
    if (running.exchange(true)) return;
    SemaphoreLock hold(threadsLock);
    threads.reserve(kWorkers);
    for (int i = 0; i < kWorkers; ++i) threads.push_back(new std::thread(&ThreadPool::threadLoop, this));
}

void ThreadPool::stop() {
    running.store(false);
    // One count per worker, so that those blocked in wait() wake, see the flag cleared and leave
    // their loop.
    taskCount.signal(kWorkers);
    removeThread();
}

void ThreadPool::removeThread() {
    SemaphoreLock hold(threadsLock);
    for (std::thread* t : threads) {
        if (t->joinable()) t->join();
        delete t;
    }
    threads.clear();
}

void ThreadPool::addTask(const Task& task) {
    {
        SemaphoreLock hold(queueLock);
        tasks.push_back(task);
        std::push_heap(tasks.begin(), tasks.end(), TaskPriorityCmp());
    }
    taskCount.signal();
}

void ThreadPool::addTask(const std::function<void()>& task) { addTask(Task(kDefaultPriority, task)); }

void ThreadPool::removeAllTask() {
    std::vector<Task> dropped;
    {
        SemaphoreLock hold(queueLock);
        dropped.swap(tasks);
    }
    // The functions may hold captured state whose destruction takes time.
    dropped.clear();
}

std::function<void()> ThreadPool::take() {
    std::function<void()> result;
    SemaphoreLock hold(queueLock);
    if (!tasks.empty() && running.load()) {
        std::pop_heap(tasks.begin(), tasks.end(), TaskPriorityCmp());
        result = std::move(tasks.back().second);
        tasks.pop_back();
        // Counted under the same lock as the pop, so isIdle() can't see an empty queue while a
        // taken task is still uncounted.
        activeTasks.fetch_add(1);
        if (!tasks.empty()) taskCount.signal();
    }
    return result;
}

bool ThreadPool::isIdle() {
    SemaphoreLock hold(queueLock);
    return tasks.empty() && activeTasks.load() == 0;
}

void ThreadPool::threadLoop() {
    while (running.load()) {
        if (!taskCount.wait()) break;
        std::function<void()> task = take();
        if (!task) continue;
        if (running.load()) task();
        // The task's captured state is destroyed before the count drops, so it is gone by the time
        // isIdle() answers true.
        task = nullptr;
        SemaphoreLock hold(queueLock);
        activeTasks.fetch_sub(1);
    }
}

} // namespace Core
} // namespace ZKVideoEngine
