#include "media/ThreadPool.h"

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
    threadsLock.wait();
    threads.reserve(kWorkers);
    for (int i = 0; i < kWorkers; ++i) threads.push_back(new std::thread(&ThreadPool::threadLoop, this));
    threadsLock.signal();
}

void ThreadPool::stop() {
    running.store(false);
    taskCount.signal(kWorkers);
    removeThread();
}

void ThreadPool::removeThread() {
    threadsLock.wait();
    for (std::thread* t : threads) {
        if (t->joinable()) t->join();
        delete t;
    }
    threads.clear();
    threadsLock.signal();
}

void ThreadPool::addTask(const Task& task) {
    queueLock.wait();
    tasks.push_back(task);
    std::push_heap(tasks.begin(), tasks.end(), TaskPriorityCmp());
    queueLock.signal();
    taskCount.signal();
}

void ThreadPool::addTask(const std::function<void()>& task) { addTask(Task(kDefaultPriority, task)); }

void ThreadPool::removeAllTask() {
    std::vector<Task> dropped;
    queueLock.wait();
    dropped.swap(tasks);
    queueLock.signal();
    // The functions may hold captured state whose destruction takes time.
    dropped.clear();
}

std::function<void()> ThreadPool::take() {
    std::function<void()> result;
    queueLock.wait();
    if (!tasks.empty() && running.load()) {
        std::pop_heap(tasks.begin(), tasks.end(), TaskPriorityCmp());
        result = std::move(tasks.back().second);
        tasks.pop_back();
        activeTasks.fetch_add(1);
        if (!tasks.empty()) taskCount.signal();
    }
    queueLock.signal();
    return result;
}

bool ThreadPool::isIdle() {
    queueLock.wait();
    const bool idle = tasks.empty() && activeTasks.load() == 0;
    queueLock.signal();
    return idle;
}

void ThreadPool::threadLoop() {
    while (running.load()) {
        if (!taskCount.wait()) break;
        std::function<void()> task = take();
        if (!task) continue;
        if (running.load()) task();
        task = nullptr;
        queueLock.wait();
        activeTasks.fetch_sub(1);
        queueLock.signal();
    }
}

} // namespace Core
} // namespace ZKVideoEngine
