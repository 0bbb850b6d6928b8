#include "core/Semaphore.h"
#include "core/SemaphoreLock.h"

#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

void waitUntil(const std::atomic<int>& value, int target) {
    while (value.load() < target) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

TEST(Semaphore, CountsSignalsAcrossThreads) {
    Semaphore events(0);
    std::atomic<int> passed{0};
    std::thread waiter([&] {
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(events.wait());
            passed.fetch_add(1);
        }
    });
    events.signal(0);
    events.signal(-1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(passed.load(), 0);
    events.signal(3);
    waitUntil(passed, 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(passed.load(), 3);
    events.signal(1);
    waiter.join();
    EXPECT_EQ(passed.load(), 4);
}

TEST(Semaphore, CountOneIsALock) {
    Semaphore lock(1);
    long long counter = 0; // guarded by the lock alone
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                ASSERT_TRUE(lock.wait());
                ++counter;
                lock.signal(1);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 6 * 5000);
}

TEST(Semaphore, FailedWaitIsNotTaken) {
    // A count beyond what the system allows leaves no semaphore to wait on.
    // Such a wait used to return as if the unit had been taken.
    zktest::LogRecorder rec;
    Semaphore broken(0xFFFFFFFFFFUL);
    EXPECT_FALSE(broken.wait());
    broken.signal(1);
    EXPECT_FALSE(broken.wait());
    EXPECT_TRUE(rec.contains("Semaphore:"));
}

namespace {

// Takes the lock and leaves early while holding it.
bool countUnlessOdd(Semaphore& lock, int value, int& counter) {
    SemaphoreLock hold(lock);
    if (value % 2 != 0) return false;
    ++counter;
    return true;
}

} // namespace

TEST(SemaphoreLock, EarlyReturnGivesTheUnitBackOnce) {
    Semaphore lock(1);
    int counter = 0;
    for (int i = 0; i < 6; ++i) countUnlessOdd(lock, i, counter);
    EXPECT_EQ(counter, 3);
    // Exactly one unit is left: while this guard holds it, nobody else passes.
    SemaphoreLock first(lock);
    ASSERT_TRUE(first.held());
    std::atomic<int> passed{0};
    std::thread other([&] {
        SemaphoreLock hold(lock);
        passed.fetch_add(1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(passed.load(), 0);
    first.unlock();
    EXPECT_FALSE(first.held());
    other.join();
    EXPECT_EQ(passed.load(), 1);
    EXPECT_TRUE(first.lock());
}

TEST(SemaphoreLock, StartsEmptyWhenAsked) {
    Semaphore lock(1);
    {
        SemaphoreLock later(lock, false);
        EXPECT_FALSE(later.held());
        // Not taken: the unit is still there for another holder.
        SemaphoreLock other(lock);
        EXPECT_TRUE(other.held());
    }
    SemaphoreLock again(lock);
    EXPECT_TRUE(again.held());
}

TEST(SemaphoreLock, FailedWaitHoldsNothing) {
    zktest::LogRecorder rec;
    Semaphore broken(0xFFFFFFFFFFUL);
    SemaphoreLock hold(broken);
    EXPECT_FALSE(hold.held());
    EXPECT_FALSE(hold.lock());
    hold.unlock();
    EXPECT_FALSE(hold.held());
}
