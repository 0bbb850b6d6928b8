#include "audio/AudioWorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using ZKVideoEngine::Audio::AudioWorkerPool;

// Jobs of every size, back to back as blocks come: each item runs once per
// job, the job is over when run() returns, and the items share the threads.
TEST(AudioWorkerPool, RunsEveryItemOnceAndReturnsWhenAllAreDone) {
    AudioWorkerPool pool(3);
    std::vector<std::atomic<int>> runs(9);
    for (int job = 0; job < 3000; ++job) {
        const int count = job % 10;
        for (auto& r : runs) r = 0;
        pool.run(count, [&](int i) { runs[size_t(i)].fetch_add(1); });
        for (int i = 0; i < 9; ++i) ASSERT_EQ(runs[size_t(i)].load(), i < count ? 1 : 0) << "job " << job;
    }

    // Slow items: four of them end in about the time of one, on four threads.
    std::mutex idsMutex;
    std::set<std::thread::id> ids;
    const auto t0 = std::chrono::steady_clock::now();
    pool.run(4, [&](int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::lock_guard<std::mutex> lock(idsMutex);
        ids.insert(std::this_thread::get_id());
    });
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0.1);
    EXPECT_GE(ids.size(), 2u);
    EXPECT_TRUE(ids.count(std::this_thread::get_id()) == 1);

    // No workers: the caller runs the items in order.
    AudioWorkerPool none(0);
    std::vector<int> order;
    none.run(5, [&](int i) { order.push_back(i); });
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

// Blocks pulled at a real-time pace (here 5 ms apart) used to keep every
// worker spinning for 200 us after each: now the caller runs them alone, no
// thread is woken and nothing spins; only jobs that come back to back are
// shared, and their waits spin briefly.
TEST(AudioWorkerPool, PacedJobsWakeNoThreadAndOnlyBackToBackJobsSpin) {
    AudioWorkerPool pool(2);
    std::mutex idsMutex;
    std::set<std::thread::id> ids;
    auto busy = [&](int) {
        {
            std::lock_guard<std::mutex> lock(idsMutex);
            ids.insert(std::this_thread::get_id());
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
        while (std::chrono::steady_clock::now() < until) {}
    };
    for (int job = 0; job < 20; ++job) {
        pool.run(3, busy);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ids, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(pool.spun().count(), 0);
    EXPECT_EQ(pool.sleeps(), 0);

    const int jobs = 300;
    for (int job = 0; job < jobs; ++job) pool.run(3, busy);
    EXPECT_GE(ids.size(), 2u);
    EXPECT_GT(pool.spun().count(), 0);
    // No wait spins much past its bound (generous for a loaded machine).
    const double perWait = double(pool.spun().count()) / (jobs * 3.0);
    EXPECT_LT(perWait, 20.0 * std::chrono::nanoseconds(AudioWorkerPool::kSpin).count());
}
