#include "core/RenderThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace {

// Keeps the worker busy inside one async task until released, so that what is
// queued behind it stays queued.
class Blocker {
public:
    explicit Blocker(RenderThread& thread) {
        std::shared_future<void> release = mRelease.get_future().share();
        std::promise<void>* started = &mStarted;
        thread.async([release, started] {
            started->set_value();
            release.wait();
        }, false);
        mStarted.get_future().wait();
    }
    void release() { mRelease.set_value(); }

private:
    std::promise<void> mStarted;
    std::promise<void> mRelease;
};

// Waits until every task queued before it has run (the queue is first in, first out).
void drain(RenderThread& thread) {
    std::promise<void> done;
    thread.async([&done] { done.set_value(); }, false);
    done.get_future().wait();
}

} // namespace

TEST(RenderThread, SyncRunsOnTheWorkerAndNestsInline) {
    RenderThread thread;
    const pthread_t worker = thread.getThreadID();
    EXPECT_FALSE(pthread_equal(worker, RenderThreadGetThreadID()));

    std::vector<std::string> steps; // touched on the worker only
    bool innerOnWorker = false;
    thread.sync([&] {
        steps.push_back("outer");
        // A sync from a running task runs inline instead of waiting for itself.
        thread.sync([&] {
            steps.push_back("inner");
            innerOnWorker = pthread_equal(RenderThreadGetThreadID(), worker) != 0;
        });
        steps.push_back("after");
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner", "after"}));
    EXPECT_TRUE(innerOnWorker);

    std::promise<bool> nested;
    thread.async([&] {
        bool ran = false;
        thread.sync([&] { ran = true; });
        nested.set_value(ran);
    }, false);
    EXPECT_TRUE(nested.get_future().get());
}

TEST(RenderThread, ClearAsyncQueueDropsOnlyDroppableTasks) {
    RenderThread thread;
    std::string ran; // written on the worker, read after drain()
    Blocker blocker(thread);
    thread.async([&] { ran += "A"; }, true);
    thread.async([&] { ran += "B"; }, false);
    thread.async([&] { ran += "C"; }, true);
    thread.async([&] { ran += "D"; }, false);
    EXPECT_TRUE(thread.hasTask());
    thread.clearAsyncQueue(false);
    EXPECT_TRUE(thread.hasAsyncTasks());
    blocker.release();
    drain(thread);
    EXPECT_EQ(ran, "BD");
    EXPECT_FALSE(thread.hasTask());
}

TEST(RenderThread, ClearAllTaskRemovesEveryQueuedTaskUnrun) {
    RenderThread thread;
    std::atomic<int> ran{0};
    auto token = std::make_shared<int>(0);
    Blocker blocker(thread);
    for (int i = 0; i < 5; ++i) {
        thread.async([&ran, token] { ran.fetch_add(1); }, i % 2 == 0);
    }
    EXPECT_EQ(token.use_count(), 6);
    // From another thread the clear waits for the running task to finish and
    // keeps the next one from starting meanwhile.
    std::atomic<bool> cleared{false};
    std::thread clearer([&] {
        thread.clearAllTask();
        cleared.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(cleared.load());
    blocker.release();
    clearer.join();
    drain(thread);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(thread.hasTask());

    // From inside a sync task the running task itself stays intact: the
    // slot holding it used to be emptied under its feet.
    auto captured = std::make_shared<std::string>("still here");
    std::string seen;
    thread.sync([&, captured] {
        thread.clearAllTask();
        seen = *captured;
    });
    EXPECT_EQ(seen, "still here");

    // From inside a task it empties the queue without waiting for itself.
    ran.store(0);
    Blocker second(thread);
    std::promise<void> clearedInside;
    thread.async([&] {
        thread.clearAllTask();
        clearedInside.set_value();
    }, false);
    thread.async([&] { ran.fetch_add(1); }, false);
    second.release();
    clearedInside.get_future().wait();
    drain(thread);
    EXPECT_EQ(ran.load(), 0);
}

TEST(RenderThread, HasTaskIgnoresAWaitingSyncTask) {
    RenderThread thread;
    Blocker blocker(thread);
    std::atomic<bool> syncRan{false};
    std::thread caller([&] { thread.sync([&] { syncRan.store(true); }); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(thread.hasTask());
    EXPECT_FALSE(syncRan.load());
    blocker.release();
    caller.join();
    EXPECT_TRUE(syncRan.load());
}

TEST(RenderThread, ClearWaitingForTheRunningTask) {
    RenderThread thread;
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};
    thread.async([&] {
        started.store(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        finished.store(true);
    }, false);
    while (!started.load()) {
        std::this_thread::yield();
    }
    thread.clearAsyncQueue(true);
    EXPECT_TRUE(finished.load());
}

TEST(RenderThread, DestroyingRunsAtMostOneQueuedTask) {
    std::atomic<int> ran{0};
    auto token = std::make_shared<int>(0);
    std::thread releaser;
    {
        RenderThread thread;
        auto blocker = std::make_shared<Blocker>(thread);
        for (int i = 0; i < 5; ++i) {
            thread.async([&ran, token] { ran.fetch_add(1); }, false);
        }
        // The destructor waits for the running task; release it meanwhile.
        releaser = std::thread([blocker] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            blocker->release();
        });
    }
    releaser.join();
    EXPECT_LE(ran.load(), 1);
    EXPECT_EQ(token.use_count(), 1);
}

// Producers queue kept and droppable tasks while another thread (and the
// worker itself) drops the droppable ones: the kept ones all run once, in the
// order each producer queued them. The worker used to pop across two queue
// holds, so a clear in between left it reading the front of an empty queue.
TEST(RenderThread, ProducersClearerAndNestedSyncKeepOrder) {
    const int kProducers = 4;
    const int kEach = 1500;
    RenderThread thread;
    const pthread_t worker = thread.getThreadID();
    // Written only on the worker; read after drain().
    std::vector<std::vector<int>> kept(kProducers);
    std::vector<std::vector<int>> dropped(kProducers, std::vector<int>(kEach, 0));
    int offWorker = 0;
    int nestedSyncs = 0;

    std::atomic<bool> producing{true};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i) {
                thread.async([&, p, i] {
                    if (!pthread_equal(RenderThreadGetThreadID(), worker)) ++offWorker;
                    kept[p].push_back(i);
                    if (i % 100 == 0) {
                        thread.sync([&] { ++nestedSyncs; });
                    }
                    // Filtering from the worker while producers queue: the
                    // filter used to run there without the queue lock.
                    if (i % 50 == 25) {
                        thread.clearAsyncQueue(i % 100 == 25);
                    }
                }, false);
                thread.async([&, p, i] { ++dropped[p][i]; }, true);
            }
        });
    }
    std::thread clearer([&] {
        bool wait = false;
        while (producing.load()) {
            thread.clearAsyncQueue(wait);
            thread.hasTask();
            wait = !wait;
        }
    });
    std::thread outsideSync([&] {
        for (int i = 0; i < 200; ++i) {
            thread.sync([&] { if (!pthread_equal(RenderThreadGetThreadID(), worker)) ++offWorker; });
        }
    });
    for (std::thread& t : producers) {
        t.join();
    }
    producing.store(false);
    clearer.join();
    outsideSync.join();
    drain(thread);

    EXPECT_EQ(offWorker, 0);
    EXPECT_EQ(nestedSyncs, kProducers * kEach / 100);
    for (int p = 0; p < kProducers; ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(kept[p].size(), size_t(kEach)); // nothing lost, nothing twice
        for (int i = 0; i < kEach; ++i) {
            ASSERT_EQ(kept[p][i], i);
            ASSERT_LE(dropped[p][i], 1);
        }
    }
}

TEST(RenderThread, ClearAllWhileProducing) {
    RenderThread thread;
    const int kTasks = 2000;
    std::vector<int> runs(kTasks * 2, 0); // worker only
    std::atomic<bool> producing{true};
    std::thread producerA([&] {
        for (int i = 0; i < kTasks; ++i) thread.async([&, i] { ++runs[i]; }, false);
    });
    std::thread producerB([&] {
        for (int i = 0; i < kTasks; ++i) thread.async([&, i] { ++runs[kTasks + i]; }, i % 2 == 0);
    });
    std::thread clearer([&] {
        while (producing.load()) {
            thread.clearAllTask();
            std::this_thread::yield();
        }
    });
    producerA.join();
    producerB.join();
    producing.store(false);
    clearer.join();
    drain(thread);
    for (int i = 0; i < kTasks * 2; ++i) {
        ASSERT_LE(runs[i], 1) << i;
    }
}
