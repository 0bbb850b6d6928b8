#include "audio/AudioTrackManager.h"
#include "audio/ZKAudioPlayer.h"

#include "../AudioFixtures.h"
#include "OboeStandIn.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

using namespace ZKVideoEngine::Audio;

namespace {

// The edit audio manager's pull, over a track manager.
class TrackManagerBlocks : public AudioBlockProvider {
public:
    explicit TrackManagerBlocks(AudioTrackManager& manager) : mManager(manager) {}
    // The arrays are not freed here: they pass to the caller, and coming from malloc they have to
    // be released with free(). The samples are copied because the local buffer is gone on return.
    std::vector<float*> getNextBlock(unsigned long n) override {
        AudioBuffer<float> buffer(2, int(n));
        mManager.getNextAudioBlock(AudioSourceChannelInfo(buffer));
        std::vector<float*> arrays;
        for (int c = 0; c < 2; ++c) {
            auto* a = static_cast<float*>(std::malloc(n * sizeof(float)));
            std::memcpy(a, buffer.getReadPointer(c), n * sizeof(float));
            arrays.push_back(a);
        }
        return arrays;
    }

private:
    // Not owned: the track manager has to outlive this object and any player that pulls from it.
    AudioTrackManager& mManager;
};

// Channel c of frame i is c + i / 100000, so order and interleaving show.
class CountingBlocks : public AudioBlockProvider {
public:
    // inFlight goes up before the delay and comes down last, so a value of 0 means no pull is
    // inside. calls counts finished pulls only. The ramp restarts at 0 with each call, so a
    // callback served by two calls would show a jump.
    std::vector<float*> getNextBlock(unsigned long n) override {
        ++inFlight;
        if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        EXPECT_TRUE(alive.load());
        std::vector<float*> arrays;
        for (int c = 0; c < 2; ++c) {
            auto* a = static_cast<float*>(std::malloc(n * sizeof(float)));
            for (unsigned long i = 0; i < n; ++i) a[i] = float(c) + float(i) / 100000.f;
            arrays.push_back(a);
        }
        ++calls;
        --inFlight;
        return arrays;
    }
    ~CountingBlocks() override { alive = false; }
    // Atomic because the callback thread changes them while the test thread reads them. delayMs is
    // a plain int, so it is set before the stream opens.
    std::atomic<int> calls{0};
    std::atomic<int> inFlight{0};
    std::atomic<bool> alive{true};
    int delayMs = 0;
};

struct ManualStreams : ::testing::Test {
    void SetUp() override { oboe::standin::setManualMode(true); }
    void TearDown() override { oboe::standin::setManualMode(false); }
};

} // namespace

TEST_F(ManualStreams, OpensTheStreamTheEngineNeedsAndLogsIt) {
    zktest::LogRecorder log;
    CountingBlocks blocks;
    ZKAudioPlayer player(&blocks);
    player.openStream();
    oboe::AudioStream* stream = player.stream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->getFormat(), oboe::AudioFormat::Float);
    EXPECT_EQ(stream->getChannelCount(), 2);
    EXPECT_EQ(stream->getSampleRate(), 44100);
    EXPECT_EQ(stream->getState(), oboe::StreamState::Started);
    for (const char* line : {"api: AAudio", "bufferCapacityInFrames: ", "framesPerCallback: 0", "framesPerBurst: ",
                             "deviceId: "})
        EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_EQ(log.entries().front().tag, "oboe player");
}

TEST_F(ManualStreams, SilentWhilePausedOrUnboundAndFullOtherwise) {
    CountingBlocks blocks;
    ZKAudioPlayer player(&blocks);
    player.openStream();
    ASSERT_TRUE(player.isPaused());
    // The stream may ask for any number of frames, so a single frame and a very large block are
    // tried beside a usual one.
    for (int frames : {1, 1024, 6000}) {
        SCOPED_TRACE(frames);
        for (float v : oboe::standin::pump(player.stream(), frames)) ASSERT_EQ(v, 0.f);
    }
    // A paused player must not even ask for blocks; otherwise the sound would run on unheard
    // during the pause.
    EXPECT_EQ(blocks.calls.load(), 0);

    player.setPaused(false);
    for (int frames : {1, 6000}) {
        SCOPED_TRACE(frames);
        std::vector<float> out = oboe::standin::pump(player.stream(), frames);
        ASSERT_EQ(out.size(), size_t(frames) * 2);
        for (int i = 0; i < frames; ++i) {
            // Exact comparison works because both sides compute the same float expression. Frame
            // 3, for example, is 0.00003 at index 6 and 1.00003 at index 7.
            ASSERT_EQ(out[size_t(2 * i)], float(i) / 100000.f) << i;
            ASSERT_EQ(out[size_t(2 * i + 1)], 1.f + float(i) / 100000.f) << i;
        }
    }
    // The player is still unpaused here, so the silence comes from the missing provider alone.
    player.setAudioManager(nullptr);
    for (float v : oboe::standin::pump(player.stream(), 512)) ASSERT_EQ(v, 0.f);
}

TEST_F(ManualStreams, ReopensAfterDisconnectionKeepingItsState) {
    CountingBlocks blocks;
    ZKAudioPlayer player(&blocks);
    player.openStream();
    for (bool paused : {true, false}) {
        SCOPED_TRACE(paused);
        player.setPaused(paused);
        const int opens = oboe::standin::opensCount();
        oboe::standin::injectDisconnect(player.stream());
        // Read straight after the disconnect, so the player must have reopened by then, and
        // exactly once.
        EXPECT_EQ(oboe::standin::opensCount(), opens + 1);
        ASSERT_NE(player.stream(), nullptr);
        EXPECT_EQ(player.stream()->getState(), oboe::StreamState::Started);
        EXPECT_EQ(player.stream()->getSampleRate(), 44100);
        EXPECT_EQ(player.stream()->getChannelCount(), 2);
        EXPECT_EQ(player.isPaused(), paused);
        EXPECT_EQ(player.audioManager(), &blocks);
        std::vector<float> out = oboe::standin::pump(player.stream(), 64);
        // Index 3 is frame 1 of the right channel, 1.00001 when playing.
        EXPECT_EQ(out[3], paused ? 0.f : 1.f + 1.f / 100000.f);
    }
}

TEST_F(ManualStreams, FailedOpenLeavesItSilentUntilALaterOne) {
    zktest::LogRecorder log;
    CountingBlocks blocks;
    ZKAudioPlayer player(&blocks);
    oboe::standin::setFailOpens(true);
    player.openStream();
    // Reset at once, since the switch is global and the second openStream() on the same player has
    // to succeed.
    oboe::standin::setFailOpens(false);
    EXPECT_EQ(player.stream(), nullptr);
    EXPECT_FALSE(log.contains("api: "));
    player.openStream();
    EXPECT_NE(player.stream(), nullptr);
}

TEST_F(ManualStreams, PlaysTheTrackManagerWithoutGrowingMemory) {
    AudioTrackManager manager;
    manager.prepareToPlay(1024, 44100);
    AudioTrackInfo info;
    info.path = audiotest::fixture("tone44k.wav");
    // The pumps below take 10 120 blocks, about 235 s of sound. Looping with an out point at 1000
    // s keeps the short file sounding throughout, so that the mix does not end early.
    info.loop = true;
    info.outPoint = 1000.f;
    ASSERT_FALSE(manager.addTrack(info).empty());
    manager.start();
    TrackManagerBlocks blocks(manager);
    ZKAudioPlayer player(&blocks);
    player.openStream();
    player.setPaused(false);

    std::vector<float> first;
    oboe::standin::pump(player.stream(), 1024, 20, &first);
    // Skips ten callbacks of 1024 stereo frames and looks at the eleventh: a silent stream would
    // make the memory figures meaningless.
    EXPECT_GT(audiotest::peak(first.data() + 2048 * 10, 2048), 0.1);

    oboe::standin::pump(player.stream(), 1024, 100);  // reach a steady state first
    const size_t before = mallinfo2().uordblks;
    oboe::standin::pump(player.stream(), 1024, 10000);
    const size_t after = mallinfo2().uordblks;
    // 10 000 leaked blocks would be 80 MB.
    EXPECT_LT(after > before ? after - before : 0, size_t(1) << 20);
}

// The player used to keep pulling from a manager that had been deleted.
TEST(ZKAudioPlayer, UnbindingWaitsForARunningCallback) {
    // On the heap, so that it can be deleted while the player and its stream live on. The 20 ms
    // delay leaves time to unbind in the middle of a pull.
    auto* blocks = new CountingBlocks();
    blocks->delayMs = 20;
    ZKAudioPlayer player(blocks);
    player.openStream();
    player.setPaused(false);
    while (blocks->calls.load() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    while (blocks->inFlight.load() == 0) std::this_thread::yield();
    // Has to block until the pull seen above has left the provider; the delete below depends on
    // it.
    player.setAudioManager(nullptr);
    EXPECT_EQ(blocks->inFlight.load(), 0);
    delete blocks;
    // The stream keeps running, silent, without the manager.
    const int64_t callbacks = oboe::standin::threadedCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GT(oboe::standin::threadedCallbacks(), callbacks);
}

TEST(ZKAudioPlayer, CallbackThreadRunsAtTheStreamRate) {
    CountingBlocks blocks;
    // Declared after blocks and so destroyed first, while the provider its callback thread pulls
    // from still exists.
    ZKAudioPlayer player(&blocks);
    player.openStream();
    player.setPaused(false);
    const int burst = player.stream()->getFramesPerBurst();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int calls = blocks.calls.load();
    // About one burst per burst period; loosely, as scheduling allows.
    const double expected = 0.3 * 44100 / burst;
    EXPECT_GT(calls, expected * 0.3);
    // With a burst of 441 frames, 30 calls are expected and 10 to 44 pass. The upper bound catches
    // a thread that runs without pacing.
    EXPECT_LT(calls, expected * 1.5);
}
