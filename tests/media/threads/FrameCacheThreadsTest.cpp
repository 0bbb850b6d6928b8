// The frame cache with its loaders at work: the calling thread plays the GL
// thread. Run under ThreadSanitizer in CI.

#include "media/SourceManager.h"
#include "media/VideoSequenceDelegate.h"

#include "../cache/CacheTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <thread>

using namespace cachetest;
using ZKVideoEngine::Core::AVFileType;
using ZKVideoEngine::Core::Semaphore;
using ZKVideoEngine::Core::SourceTimes;
using ZKVideoEngine::Core::TimeUnit;
using ZKVideoEngine::Core::VideoSequenceData;
using ZKVideoEngine::Core::VideoSequenceDelegate;
using mediatest::fixture;

namespace {
constexpr double kSettle = 30.0;
}

TEST(FrameCacheThreads, CurrentFrameJumpsWhileLoadersWork) {
    SourceManager cache(0);
    ASSERT_NE(addFile(cache, "clip", fixture("long.mp4")), nullptr);
    ASSERT_NE(addFile(cache, "other", fixture("index.mp4")), nullptr);
    ASSERT_NE(addFile(cache, "picture", fixture("quadrants.png")), nullptr);
    SourceManager::SourceInfo seq;
    seq.key = "seq";
    seq.imageSequenceFiles = {fixture("quadrants.png"), fixture("pixel.png"), fixture("square.png")};
    ASSERT_NE(cache.addSource(seq), nullptr);
    cache.setSourceTimeGenerator([](const TimeUnit& t, SourceTimes& times) {
        const int64_t f = t.frame(false);
        times["clip"].push_back(f / kClipFps);
        times["other"].push_back((f % 30) / 15.0);
        times["picture"].push_back(0.0);
        times["seq"].push_back(static_cast<double>(f % 3));
    });
    std::mt19937 random(8);
    std::uniform_int_distribution<int> frame(0, 175);
    for (int i = 0; i < 60; ++i) {
        const int f = frame(random);
        cache.setFrameIndex(f);
        if (i % 6 == 0) {
            cache.setPredictMode(static_cast<ZKVideoEngine::Core::VeAssetTimeSeekPredictMode>(i % 8));
            cache.setPredictIndex(f + 3);
        }
        if (i % 4 == 0) {
            std::shared_ptr<ZKPixelData> shown = cache.getDataFromManager("clip", f / kClipFps);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(longClipIndex(shown.get()), f);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(i % 3));
    }
    ASSERT_TRUE(cache.waitForLoaders(kSettle));
    EXPECT_LE(cache.peakUsedBytes(), cache.budget());
}

TEST(FrameCacheThreads, SourceDeletedWhileItsFramesAreDecoded) {
    SourceManager cache(0);
    showAtEveryFrame(cache, {"clip"});
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        SourceData* entry = addFile(cache, "clip", fixture("long.mp4"));
        ASSERT_NE(entry, nullptr);
        cache.setFrameIndex(round * 12);
        std::this_thread::sleep_for(std::chrono::microseconds(300 * (round % 4)));
        cache.deleteSource("clip");
        ASSERT_TRUE(cache.waitForLoaders(kSettle));
        // Nothing decoded for nobody, and the decoders are gone.
        EXPECT_EQ(cache.usedBytes(), 0);
        EXPECT_EQ(entry->backgroundProvider, nullptr);
        EXPECT_EQ(entry->foregroundProvider, nullptr);
        EXPECT_FALSE(entry->busy.load());
    }
}

namespace {

// Holds a loader inside its decode (the sequence opens its file through the
// delegate) until released.
struct StallingDelegate : VideoSequenceDelegate {
    std::thread::id glThread = std::this_thread::get_id();
    Semaphore entered{0};
    Semaphore release{0};
    std::atomic<bool> stall{true};
    bool fileUsed(const std::string&, double) override {
        if (std::this_thread::get_id() != glThread && stall.exchange(false)) {
            entered.signal();
            release.wait();
        }
        return true;
    }
    void fileUnused(const std::string&) override {}
    void unusedAll() override {}
};

} // namespace

TEST(FrameCacheThreads, EvictionNeverWaitsForARunningDecode) {
    // Unloading an entry used to wait for its decode while holding the
    // entries lock, so a lookup on the GL thread waited for a whole decode.
    SourceManager cache(0);
    StallingDelegate delegate;
    VideoSequenceData sequence;
    sequence.items = {{fixture("seq-a.mp4"), 1.0}, {fixture("seq-b.mp4"), 1.0}};
    SourceManager::SourceInfo info;
    info.key = "sequence";
    info.fileType = AVFileType::VideoSequence;
    info.videoSequence = &sequence;
    info.videoSequenceDelegate = &delegate;
    SourceData* stalled = cache.addSource(info);
    ASSERT_NE(stalled, nullptr);
    ASSERT_NE(addFile(cache, "clip", fixture("long.mp4")), nullptr);
    ASSERT_NE(cache.getDataFromManager("clip", 0.0), nullptr);

    bool showSequence = true;
    cache.setSourceTimeGenerator([&showSequence](const TimeUnit& t, SourceTimes& times) {
        if (showSequence) times["sequence"].push_back(t.frame(false) / 30.0);
        times["clip"].push_back(0.0);
    });
    cache.setFrameIndex(1);
    ASSERT_TRUE(delegate.entered.wait());

    // A loader is inside the sequence's decode. The sequence leaves the
    // window, so the pass unloads its entry: neither the pass nor a lookup
    // may wait for that decode.
    auto glThreadWork = std::async(std::launch::async, [&] {
        showSequence = false;
        cache.setFrameIndex(2);
        return cache.getDataFromManager("clip", 0.0) != nullptr;
    });
    const bool finished = glThreadWork.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    delegate.release.signal();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(glThreadWork.get());
    ASSERT_TRUE(cache.waitForLoaders(kSettle));
    cache.deleteSource("sequence");
    // The task that owned the decoder deleted it at its next frame.
    EXPECT_EQ(stalled->backgroundProvider, nullptr);
    EXPECT_EQ(stalled->frames.size(), 0u);
}

TEST(FrameCacheThreads, LookupNeverWaitsForAHostCallOnALoader) {
    // The delegate relay used to call the host under its lock: a look-up on
    // the GL thread and deleteSource (holding the weights lock) waited for
    // as long as a loader was inside the host's callback.
    SourceManager cache(0);
    StallingDelegate first;  // told first: its key sorts first
    StallingDelegate second;
    second.stall.store(false);
    VideoSequenceData sequence;
    sequence.items = {{fixture("seq-a.mp4"), 1.0}, {fixture("seq-b.mp4"), 1.0}};
    SourceManager::SourceInfo a;
    a.key = "a";
    a.fileType = AVFileType::VideoSequence;
    a.videoSequence = &sequence;
    a.videoSequenceDelegate = &first;
    SourceManager::SourceInfo b = a;
    b.key = "b";
    b.videoSequenceDelegate = &second;
    SourceData* entry = cache.addSource(a);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(cache.addSource(b), entry);
    cache.setSourceTimeGenerator([](const TimeUnit& t, SourceTimes& times) {
        times["a"].push_back(t.frame(false) / 30.0);
    });
    cache.setFrameIndex(1);
    ASSERT_TRUE(first.entered.wait());

    auto glThreadWork = std::async(std::launch::async, [&] {
        const bool shown = cache.getDataFromManager("b", 0.5) != nullptr;
        cache.deleteSource("b");
        return shown;
    });
    const bool finished = glThreadWork.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    first.release.signal();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(glThreadWork.get());
    ASSERT_TRUE(cache.waitForLoaders(kSettle));
    cache.deleteSource("a");
    EXPECT_EQ(entry->frames.size(), 0u);
}
