// The frame cache without a scene: sources register by file, a generator
// says which source times each scene frame shows, and the loaders decode
// ahead of the current frame.

#include "media/SourceManager.h"
#include "media/VideoSequenceDelegate.h"

#include "CacheTestUtil.h"
#include "media/GifWriter.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

using namespace cachetest;
using ZKVideoEngine::Core::AVFileType;
using ZKVideoEngine::Core::AVSourceType;
using ZKVideoEngine::Core::SourceTimes;
using ZKVideoEngine::Core::TimeUnit;
using ZKVideoEngine::Core::VeAssetTimeSeekPredictMode;
using ZKVideoEngine::Core::VideoSequenceData;
using ZKVideoEngine::Core::VideoSequenceDelegate;
using mediatest::fixture;

namespace {

constexpr double kSettle = 20.0; // seconds the loaders get to finish

std::list<int64_t> keysOfFrames(std::initializer_list<int> frames) {
    std::list<int64_t> keys;
    for (int f : frames) keys.push_back(SourceManager::timeKey(f / kClipFps));
    return keys;
}

} // namespace

TEST(FrameCache, BudgetHasAFloorOf50MiBAndAQuarterReserve) {
    struct Case { int64_t given, budget, reserve; };
    const Case kCases[] = {
        {0, 52428800, 13107200},
        {50 * kMiB, 52428800, 13107200},
        {300 * kMiB, 314572800, 78643200},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.given);
        zktest::LogRecorder log;
        SourceManager cache(c.given);
        EXPECT_EQ(cache.budget(), c.budget);
        EXPECT_EQ(cache.reserve(), c.reserve);
        EXPECT_TRUE(log.contains("SourceManager enabled, cache size : " + std::to_string(c.budget / kMiB) + "M"));
    }
}

TEST(FrameCache, KeysAreWholeMicrosecondsIn64Bits) {
    // Keys used to be 32-bit and overflowed past 2147 s.
    EXPECT_EQ(SourceManager::timeKey(12.5), 12500000);
    EXPECT_EQ(SourceManager::timeKey(12.5000019), 12500001);
    EXPECT_EQ(SourceManager::timeKey(2200.0), 2200000000LL);
    EXPECT_EQ(SourceManager::timeKey(86400.25), 86400250000LL);
}

// After the current frame moves to 100 and the loaders settle, frames 100 to
// 104 come from the cache: not one decode on the calling thread.
TEST(FrameCache, FramesAheadOfTheCurrentFrameAreServedFromTheCache) {
    SourceManager cache(0);
    ASSERT_NE(addFile(cache, "clip", fixture("long.mp4")), nullptr);
    showAtEveryFrame(cache, {"clip"});
    cache.setFrameIndex(100);
    // The window is frames 100..119, each halving the weight from 2^20.
    EXPECT_EQ(cache.weightOf("clip"), 2097150);
    EXPECT_EQ(cache.wantedTimesOf("clip"), keysOfFrames({100, 101, 102, 103, 104}));
    ASSERT_TRUE(cache.waitForLoaders(kSettle));

    for (int f = 100; f <= 104; ++f) {
        SCOPED_TRACE(f);
        std::shared_ptr<ZKPixelData> frame = cache.getDataFromManager("clip", f / kClipFps);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->filled);
        EXPECT_EQ(longClipIndex(frame.get()), f);
        EXPECT_NEAR(frame->time.seconds(), f / kClipFps, 1e-3);
    }
    EXPECT_EQ(cache.synchronousDecodeCount(), 0);
    EXPECT_GE(cache.backgroundDecodeCount(), 5);
    // Frame 105 was not asked for ahead: the lookup decodes it at once.
    std::shared_ptr<ZKPixelData> later = cache.getDataFromManager("clip", 105 / kClipFps);
    EXPECT_EQ(longClipIndex(later.get()), 105);
    EXPECT_EQ(cache.synchronousDecodeCount(), 1);
}

TEST(FrameCache, TwoSourcesOnOneFileShareOneEntry) {
    SourceManager cache(0);
    SourceData* a = addFile(cache, "a", fixture("long.mp4"));
    SourceData* b = addFile(cache, "b", fixture("long.mp4"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->sourceKeys.size(), 2u);
    EXPECT_EQ(a->width, 64);
    EXPECT_EQ(a->height, 48);

    std::shared_ptr<ZKPixelData> fromA = cache.getDataFromManager("a", 1.0);
    std::shared_ptr<ZKPixelData> fromB = cache.getDataFromManager("b", 1.0);
    EXPECT_EQ(fromA, fromB);
    EXPECT_EQ(cache.synchronousDecodeCount(), 1);

    cache.deleteSource("a");
    EXPECT_TRUE(cache.isCached("b", 1.0));
    cache.deleteSource("b");
    EXPECT_EQ(a->frames.size(), 0u);
    EXPECT_EQ(a->foregroundProvider, nullptr);
    EXPECT_EQ(cache.usedBytes(), 0);
    // The record handed out outlives its eviction.
    EXPECT_EQ(longClipIndex(fromA.get()), 30);
}

TEST(FrameCache, SourceRegisteredAgainMovesToItsNewEntry) {
    SourceManager cache(0);
    SourceData* first = addFile(cache, "s", fixture("long.mp4"));
    ASSERT_NE(cache.getDataFromManager("s", 0.0), nullptr);
    SourceData* second = addFile(cache, "s", fixture("index.mp4"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->sourceKeys.empty());
    // The old entry keeps its frames until a load pass finds it weighs nothing.
    EXPECT_EQ(first->frames.size(), 1u);
    showAtEveryFrame(cache, {"s"});
    cache.setFrameIndex(0);
    ASSERT_TRUE(cache.waitForLoaders(kSettle));
    EXPECT_EQ(first->frames.size(), 0u);
}

TEST(FrameCache, FailuresAreLoggedAndGiveNothing) {
    zktest::LogRecorder log;
    SourceManager cache(0);
    EXPECT_EQ(addFile(cache, "missing", fixture("no-such-file.mp4")), nullptr);
    EXPECT_TRUE(log.contains("File not found: "));

    SourceData* broken = addFile(cache, "broken", fixture("random.bin"));
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->valid);
    EXPECT_TRUE(log.contains("Video not find or unsupport video format : "));
    EXPECT_EQ(cache.getDataFromManager("broken", 0.0), nullptr);
    EXPECT_TRUE(log.contains("sourceData invaild : "));

    EXPECT_EQ(cache.getDataFromManager("never-registered", 0.0), nullptr);
    EXPECT_TRUE(log.contains("Not Find Key From Source"));

    SourceManager::SourceInfo text;
    text.key = "text";
    text.sourceType = AVSourceType::Text;
    text.mainFile = fixture("long.mp4");
    EXPECT_EQ(cache.addSource(text), nullptr);
}

TEST(FrameCache, PictureSequenceIsAddressedByIndexAndClampedToItsLastPicture) {
    SourceManager cache(0);
    SourceManager::SourceInfo info;
    info.key = "seq";
    info.mainFile = fixture("quadrants.png");
    info.imageSequenceFiles = {fixture("quadrants.png"), fixture("pixel.png"), fixture("square.png")};
    SourceData* entry = cache.addSource(info);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->fileType, 3);
    struct Case { double index; int width; int64_t key; };
    const Case kCases[] = {
        {0, 32, 0},
        {1, 1, 1000000},
        // Reverse playback can ask one past the end.
        {3, 400, 3000000},
        // Past 2147 the index used to overflow its 32-bit key.
        {3000, 400, 3000000000LL},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.index);
        std::shared_ptr<ZKPixelData> frame = cache.getDataFromManager("seq", c.index);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->width, c.width);
        EXPECT_EQ(entry->frames.count(c.key), 1u);
    }
}

TEST(FrameCache, SequencesAreKeyedOnTheirWholeList) {
    // Two lists sharing their first file and their length used to share an
    // entry, and the second showed the first one's pictures.
    SourceManager cache(0);
    SourceManager::SourceInfo one;
    one.key = "one";
    one.imageSequenceFiles = {fixture("quadrants.png"), fixture("pixel.png")};
    SourceManager::SourceInfo two = one;
    two.key = "two";
    two.imageSequenceFiles = {fixture("quadrants.png"), fixture("square.png")};
    EXPECT_NE(cache.addSource(one), cache.addSource(two));
    EXPECT_EQ(cache.getDataFromManager("one", 1)->width, 1);
    EXPECT_EQ(cache.getDataFromManager("two", 1)->width, 400);

    VideoSequenceData first;
    first.items = {{fixture("seq-a.mp4"), 1.0}, {fixture("seq-b.mp4"), 1.0}};
    VideoSequenceData second;
    second.items = {{fixture("seq-a.mp4"), 1.0}, {fixture("seq-c.mp4"), 1.0}};
    SourceManager::SourceInfo v1;
    v1.key = "v1";
    v1.fileType = AVFileType::VideoSequence;
    v1.videoSequence = &first;
    SourceManager::SourceInfo v2 = v1;
    v2.key = "v2";
    v2.videoSequence = &second;
    SourceData* e1 = cache.addSource(v1);
    SourceData* e2 = cache.addSource(v2);
    ASSERT_NE(e1, nullptr);
    EXPECT_NE(e1, e2);
    EXPECT_TRUE(e1->valid);
}

TEST(FrameCache, SequenceFramesRecordTheirOwnSizeAndRowLength) {
    // A smaller second file used to be recorded at the sequence's size, and
    // readers ran past the end of its pixels.
    SourceManager cache(0);
    VideoSequenceData sequence;
    sequence.items = {{fixture("index.mp4"), 1.0}, {fixture("small.mp4"), 1.0}};
    SourceManager::SourceInfo info;
    info.key = "v";
    info.fileType = AVFileType::VideoSequence;
    info.videoSequence = &sequence;
    SourceData* entry = cache.addSource(info);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->valid);
    EXPECT_EQ(entry->width, 64);

    std::shared_ptr<ZKPixelData> big = cache.getDataFromManager("v", 0.5);
    std::shared_ptr<ZKPixelData> small = cache.getDataFromManager("v", 1.5);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(big->width, 64);
    EXPECT_EQ(small->width, 32);
    EXPECT_EQ(small->height, 24);
    EXPECT_GE(small->rowBytes, 32 * 4);
    EXPECT_EQ(small->byteSize, static_cast<int64_t>(small->rowBytes) * 24);
    EXPECT_EQ(shortClipIndex(small.get()), 7); // 0.5 s into a 15 fps file
}

TEST(FrameCache, MemoryPictureIsCopiedByItsEntry) {
    std::ifstream in(fixture("quadrants.png"), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    unsigned char* owned = static_cast<unsigned char*>(std::malloc(bytes.size()));
    std::memcpy(owned, bytes.data(), bytes.size());

    SourceManager cache(0);
    SourceManager::SourceInfo info;
    info.key = "memory";
    info.imageData = owned;
    info.imageSize = bytes.size();
    SourceData* entry = cache.addSource(info);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->files.front(), "no_path_image_data_1");
    EXPECT_EQ(entry->width, 32);
    // The source's bytes go away; the entry used to keep pointing at them.
    std::memset(owned, 0, bytes.size());
    std::free(owned);
    std::shared_ptr<ZKPixelData> picture = cache.getDataFromManager("memory", 0.0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 32);
    EXPECT_EQ(picture->height, 16);
}

TEST(FrameCache, MemoryPictureEntryGoesWithItsLastSource) {
    // Memory-picture entries used to stay, each with its copy of the bytes:
    // 50 sources made and deleted left 50 entries.
    std::ifstream in(fixture("quadrants.png"), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    SourceManager cache(0);
    cache.setSourceTimeGenerator([](const TimeUnit&, SourceTimes& times) {
        times["memory"].push_back(0.0);
        times["second"].push_back(0.0);
    });
    SourceManager::SourceInfo info;
    info.key = "memory";
    info.imageData = reinterpret_cast<const unsigned char*>(bytes.data());
    info.imageSize = bytes.size();
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NE(cache.addSource(info), nullptr);
        // Loaders queued for the picture while it goes.
        cache.setFrameIndex(round);
        ASSERT_NE(cache.getDataFromManager("memory", 0.0), nullptr);
        cache.deleteSource("memory");
    }
    ASSERT_TRUE(cache.waitForLoaders(kSettle));
    EXPECT_EQ(cache.entryCount(), 0u);
    EXPECT_EQ(cache.usedBytes(), 0);

    // Two sources of one picture each have their entry; one going keeps the other's.
    SourceManager::SourceInfo second = info;
    second.key = "second";
    ASSERT_NE(cache.addSource(info), nullptr);
    ASSERT_NE(cache.addSource(second), nullptr);
    EXPECT_EQ(cache.entryCount(), 2u);
    cache.deleteSource("memory");
    EXPECT_EQ(cache.entryCount(), 1u);
    EXPECT_NE(cache.getDataFromManager("second", 0.0), nullptr);
}

namespace {

struct CountingDelegate : VideoSequenceDelegate {
    int used = 0, unusedAllCalls = 0;
    bool fileUsed(const std::string&, double) override { return ++used > 0; }
    void fileUnused(const std::string&) override {}
    void unusedAll() override { ++unusedAllCalls; }
};

} // namespace

TEST(FrameCache, SequenceAndDelegateOfAFreedSourceAreNeverReached) {
    // The entry used to keep the source's sequence and delegate pointers and
    // its decoders read them after the source was gone.
    SourceManager cache(0);
    VideoSequenceData* sequence = new VideoSequenceData();
    sequence->items = {{fixture("seq-a.mp4"), 1.0}, {fixture("seq-b.mp4"), 1.0}};
    SourceManager::SourceInfo info;
    info.key = "v";
    info.fileType = AVFileType::VideoSequence;
    info.videoSequence = sequence;
    CountingDelegate* delegate = new CountingDelegate();
    info.videoSequenceDelegate = delegate;
    SourceData* entry = cache.addSource(info);
    ASSERT_NE(entry, nullptr);
    delete sequence;
    info.videoSequence = nullptr;
    ASSERT_NE(cache.getDataFromManager("v", 0.2), nullptr);
    EXPECT_GE(delegate->used, 1);
    cache.deleteSource("v");
    EXPECT_GE(delegate->unusedAllCalls, 1);
    // The delegate goes with its source; decoders made later used to call it.
    delete delegate;
    EXPECT_NE(cache.synLoadPixelData(entry, TimeUnit(1.2, 1000000.0)), nullptr);
}

TEST(FrameCache, WeightsAndWantedTimesFollowThePredictMode) {
    struct Case {
        VeAssetTimeSeekPredictMode mode;
        int64_t current, predicted, weight;
        std::initializer_list<int> wanted;
    };
    const Case kCases[] = {
        {ZKVideoEngine::Core::VeAssetTimeSeekPredictForward, 100, 100, 2097150, {100, 101, 102, 103, 104}},
        // The current frame comes first, then p-3 .. p+16.
        {ZKVideoEngine::Core::VeAssetTimeSeekPredictForwardJump, 100, 110, 1024 + 917504 + 1048576 + 1048560,
         {100, 107, 108, 109, 110}},
        {ZKVideoEngine::Core::VeAssetTimeSeekPredictBackward, 100, 100, 2097150, {96, 97, 98, 99, 100}},
        // No movement: the current frame alone; it used to be left out and
        // every entry was unloaded each frame.
        {ZKVideoEngine::Core::VeAssetTimeSeekPredictNone, 100, 100, 1048576, {100}},
        // A current frame 100 frames off weighs 1 (2^(20 - d) is undefined there).
        {ZKVideoEngine::Core::VeAssetTimeSeekPredictForward, 100, 200, 2097151, {100, 200, 201, 202, 203}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SourceManager cache(0);
        ASSERT_NE(addFile(cache, "clip", fixture("long.mp4")), nullptr);
        showAtEveryFrame(cache, {"clip"});
        cache.setPredictMode(c.mode);
        cache.setFrameIndex(c.current);
        cache.setPredictIndex(c.predicted);
        EXPECT_EQ(cache.weightOf("clip"), c.weight);
        EXPECT_EQ(cache.wantedTimesOf("clip"), keysOfFrames(c.wanted));
        ASSERT_TRUE(cache.waitForLoaders(kSettle));
        // The current frame is always among the wanted ones.
        EXPECT_TRUE(cache.isCached("clip", c.current / kClipFps));
    }
}

TEST(FrameCache, NoMovementKeepsTheCurrentFrameAndItsDecoder) {
    // With no movement every entry used to be unloaded each frame, so every
    // decoder reopened and sought.
    SourceManager cache(0);
    SourceData* entry = addFile(cache, "clip", fixture("long.mp4"));
    showAtEveryFrame(cache, {"clip"});
    cache.setPredictMode(ZKVideoEngine::Core::VeAssetTimeSeekPredictNone);
    for (int f = 10; f < 14; ++f) {
        cache.setFrameIndex(f);
        ASSERT_TRUE(cache.waitForLoaders(kSettle));
        EXPECT_TRUE(cache.isCached("clip", f / kClipFps));
        EXPECT_NE(entry->backgroundProvider, nullptr);
    }
    EXPECT_EQ(cache.synchronousDecodeCount(), 0);
}

TEST(FrameCache, EvictionKeepsTheHeaviestEntriesWithinTheBudget) {
    SourceManager cache(0);
    // Six full-HD pictures, shown at frames 100..104 and 110: weights 2^20 down to 2^16, then 2^10.
    const int shownAt[] = {100, 101, 102, 103, 104, 110};
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(addFile(cache, "p" + std::to_string(i), fixture("big-" + std::to_string(i) + ".png")), nullptr);
    }
    cache.setSourceTimeGenerator([&shownAt](const TimeUnit& t, SourceTimes& times) {
        for (int i = 0; i < 6; ++i) {
            if (t.frame(false) == shownAt[i]) times["p" + std::to_string(i)].push_back(0.0);
        }
    });
    for (int i = 0; i < 6; ++i) ASSERT_NE(cache.getDataFromManager("p" + std::to_string(i), 0.0), nullptr);
    EXPECT_EQ(cache.usedBytes(), 6 * 8294400);

    cache.setFrameIndex(100);
    ASSERT_TRUE(cache.waitForLoaders(kSettle));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cache.isCached("p" + std::to_string(i), 0.0), i < 4);
    }
    EXPECT_LE(cache.usedBytes() + cache.reserve(), cache.budget());
    EXPECT_LE(cache.peakUsedBytes(), cache.budget());
}

TEST(FrameCache, ByteTotalNeverPassesTheBudget) {
    // A decode on the calling thread used to be stored whatever the total.
    SourceManager cache(0);
    for (int i = 0; i < 6; ++i) addFile(cache, "p" + std::to_string(i), fixture("big-" + std::to_string(i) + ".png"));
    SourceManager::SourceInfo seq;
    seq.key = "seq";
    seq.imageSequenceFiles = {fixture("big-0.png"), fixture("big-1.png")};
    ASSERT_NE(cache.addSource(seq), nullptr);
    for (int i = 0; i < 6; ++i) cache.getDataFromManager("p" + std::to_string(i), 0.0);
    std::shared_ptr<ZKPixelData> seventh = cache.getDataFromManager("seq", 1);
    ASSERT_NE(seventh, nullptr);
    EXPECT_TRUE(seventh->filled);
    EXPECT_EQ(seventh->width, 1920);
    EXPECT_FALSE(cache.isCached("seq", 1));
    EXPECT_LE(cache.usedBytes(), cache.budget());
    EXPECT_LE(cache.peakUsedBytes(), cache.budget());

    // Loaders stop at the budget too.
    cache.setSourceTimeGenerator([](const TimeUnit& t, SourceTimes& times) {
        times["seq"].push_back(static_cast<double>(t.frame(false) % 2));
        for (int i = 0; i < 6; ++i) times["p" + std::to_string(i)].push_back(0.0);
    });
    cache.setFrameIndex(0);
    ASSERT_TRUE(cache.waitForLoaders(kSettle));
    EXPECT_LE(cache.peakUsedBytes(), cache.budget());
}

TEST(FrameCache, GifFramesAreDecodedAhead) {
    using namespace mediatest;
    GifPlan plan;
    plan.width = 2;
    plan.height = 2;
    plan.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    plan.frames = {solidFrame(0, 0, 2, 2, 1, 10), solidFrame(0, 0, 2, 2, 2, 10), solidFrame(0, 0, 2, 2, 3, 20)};
    const std::string path = std::string(ZK_TEST_BUILD_DIR) + "/cache-rgb.gif";
    ASSERT_TRUE(writeBytes(path, encodeGif(plan).data));

    SourceManager cache(0);
    SourceData* entry = addFile(cache, "gif", path);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->fileType, 4);
    cache.setSourceTimeGenerator([](const TimeUnit& t, SourceTimes& times) {
        times["gif"].push_back(t.frame(false) * 0.1);
    });
    cache.setFrameIndex(0);
    ASSERT_TRUE(cache.waitForLoaders(kSettle));
    struct Case { double seconds; unsigned char r, g, b; };
    const Case kCases[] = {{0.0, 255, 0, 0}, {0.1, 0, 255, 0}, {0.3, 0, 0, 255}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.seconds);
        std::shared_ptr<ZKPixelData> frame = cache.getDataFromManager("gif", c.seconds);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->data[0], c.r);
        EXPECT_EQ(frame->data[1], c.g);
        EXPECT_EQ(frame->data[2], c.b);
    }
    EXPECT_EQ(cache.synchronousDecodeCount(), 0);
}
