// The loader pool: priority order, dropping queued work, stop and restart.

#include "media/ThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using ZKVideoEngine::Core::Semaphore;
using ZKVideoEngine::Core::ThreadPool;

namespace {

// Polls about once a millisecond. The condition is tested before the deadline, so one that already
// holds succeeds even with no time left.
bool waitFor(const std::function<bool()>& done, double seconds = 10.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Three tasks that hold every worker until released one by one.
struct Blockers {
    // Starts at zero, so each blocker parks until a signal lets one go. The tasks point back to
    // this object, which the tests destroy before the pool, so the blockers must have finished by
    // then.
    Semaphore gate{0};
    std::atomic<int> running{0};
    void occupy(ThreadPool& pool) {
        for (int i = 0; i < 3; ++i) {
            pool.addTask([this] {
                running.fetch_add(1);
                gate.wait();
            });
        }
        // Without this wait a worker could still be free and take a task the test adds next,
        // before the queue is complete.
        ASSERT_TRUE(waitFor([this] { return running.load() == 3; }));
    }
};

} // namespace

TEST(ThreadPool, LowestPriorityValueRunsFirst) {
    ThreadPool pool;
    pool.start();
    Blockers blockers;
    blockers.occupy(pool);
    std::mutex lock;
    std::vector<int> order;
    auto record = [&](int id) {
        return [&, id] {
            std::lock_guard<std::mutex> hold(lock);
            order.push_back(id);
        };
    };
    for (int i = 1; i <= 5; ++i) pool.addTask(record(i));
    // Added last but expected first, so insertion order alone cannot pass the test.
    pool.addTask(ThreadPool::Task(0, record(0)));
    // One worker free: the heap decides the order alone.
    blockers.gate.signal();
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard<std::mutex> hold(lock);
        return order.size() == 6;
    }));
    // Only the first place is checked; the order of the other five is left open.
    EXPECT_EQ(order.front(), 0);
    // Two blockers are still parked, and the pool cannot become idle until they return.
    blockers.gate.signal(2);
    EXPECT_TRUE(waitFor([&] { return pool.isIdle(); }));
}

TEST(ThreadPool, RemoveAllTaskDropsQueuedWorkAndRunningTasksFinish) {
    ThreadPool pool;
    pool.start();
    Blockers blockers;
    blockers.occupy(pool);
    std::atomic<int> ran{0};
    for (int i = 0; i < 10; ++i) pool.addTask([&ran] { ran.fetch_add(1); });
    EXPECT_FALSE(pool.isIdle());
    pool.removeAllTask();
    // The gate opens only after the queue is emptied; otherwise a freed worker could run a queued
    // task and ran would not stay 0.
    blockers.gate.signal(3);
    ASSERT_TRUE(waitFor([&] { return pool.isIdle(); }));
    // The leftover wake-ups find nothing; new work still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ran.load(), 0);
    pool.addTask([&ran] { ran.fetch_add(1); });
    EXPECT_TRUE(waitFor([&] { return ran.load() == 1; }));
}

TEST(ThreadPool, StopKeepsQueuedTasksAndStartRunsThemOnThreeNewWorkers) {
    ThreadPool pool;
    pool.start();
    pool.start(); // no effect while running
    std::mutex lock;
    std::set<std::thread::id> workers;
    std::atomic<int> ran{0};
    auto task = [&] {
        {
            std::lock_guard<std::mutex> hold(lock);
            workers.insert(std::this_thread::get_id());
        }
        // Keeps each worker busy briefly, so that the others get a share of the 30 tasks.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ran.fetch_add(1);
    };
    for (int i = 0; i < 30; ++i) pool.addTask(task);
    ASSERT_TRUE(waitFor([&] { return ran.load() == 30; }));
    // An upper bound, because a worker may happen to get no task. Extra workers from the second
    // start() could push the count past 3.
    EXPECT_LE(workers.size(), 3u);

    pool.stop();
    EXPECT_FALSE(pool.isRunning());
    pool.addTask(task);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The pause gives any worker still alive time to take the task; a count still at 30 shows that
    // it stayed queued.
    EXPECT_EQ(ran.load(), 30);
    pool.start();
    EXPECT_TRUE(waitFor([&] { return ran.load() == 31; }));
}

TEST(ThreadPool, DestroyedWithQueuedTasksRunsNoneOfThem) {
    std::atomic<int> ran{0};
    {
        ThreadPool pool;
        // The pool is never started, so the tasks are still queued when the scope ends. The
        // counter is declared outside because the tasks refer to it and it must outlive the pool.
        for (int i = 0; i < 5; ++i) pool.addTask([&ran] { ran.fetch_add(1); });
    }
    EXPECT_EQ(ran.load(), 0);
}
