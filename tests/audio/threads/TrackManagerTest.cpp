#include "audio/AudioFFmpegReader.h"
#include "audio/AudioTrackManager.h"

#include "../AudioFixtures.h"
#include "../GraphTestSources.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace ZKVideoEngine::Audio;
using audiotest::fixture;

namespace {

const int kBlock = 1024;
const double kRate = 44100.0;

// Pulls blocks until the manager stops by itself (or the limit), keeping channel 0 and 1.
struct Mix {
    std::vector<float> left, right;
};
Mix pullAll(AudioTrackManager& manager, int maxBlocks) {
    Mix mix;
    AudioBuffer<float> buffer(2, kBlock);
    for (int b = 0; b < maxBlocks; ++b) {
        manager.getNextAudioBlock(AudioSourceChannelInfo(buffer));
        mix.left.insert(mix.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + kBlock);
        mix.right.insert(mix.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + kBlock);
        if (!manager.isPlaying()) break;
    }
    return mix;
}

} // namespace

TEST(AudioTrackManager, MixesFadesSpeedsAndEnds) {
    AudioTrackManager manager;
    manager.prepareToPlay(kBlock, kRate);
    // Pulled faster than real time, as an export does: late read-ahead is waited for.
    manager.setMaxBlockWait(0.5);

    AudioTrackInfo wav;
    wav.path = fixture("tone48k-stereo.wav");
    wav.startTime = 0.5f;
    wav.inPoint = 0.5f;
    wav.outPoint = 2.5f;
    wav.fadeIn = 0.2f;
    wav.volume = 0.5f;
    ASSERT_FALSE(manager.addTrack(wav).empty());

    AudioTrackInfo aac;
    aac.path = fixture("tone22k.aac");
    aac.startTime = 3.0f;
    aac.inPoint = 3.0f;
    aac.speed = 2.0f;
    const std::string aacId = manager.addTrack(aac);
    ASSERT_FALSE(aacId.empty());
    const double aacLength = double(audiotest::fixtureCount("tone22k.aac.frames")) * 1024 / 22050;
    EXPECT_NEAR(manager.getTrackInfo(aacId)->sourceDuration, aacLength, 1e-4);

    manager.start();
    Mix mix = pullAll(manager, 400);
    EXPECT_FALSE(manager.isPlaying());
    const int total = int(mix.left.size());
    ASSERT_GT(total, int(4.0 * kRate));

    // Exact silence before the first track's in point.
    for (int i = 0; i < int(0.5 * kRate); ++i) ASSERT_EQ(mix.left[size_t(i)], 0.f) << i;

    // The fade-in: the level follows (t - 0.5) / 0.2 x 0.5 within 1 % of full
    // level; measured over whole periods of the tone.
    const double steady = 0.5 * audiotest::kSineAmplitude / std::sqrt(2.0);
    const int window = 1002;  // ten periods of 440 Hz
    for (double t = 0.54; t < 0.68; t += 0.02) {
        const int from = int(t * kRate);
        double expected = 0;
        for (int i = 0; i < window; ++i) {
            const double g = std::min(1.0, ((from + i) / kRate - 0.5) / 0.2);
            expected += g * g;
        }
        expected = std::sqrt(expected / window) * steady;
        EXPECT_NEAR(audiotest::rms(mix.left.data() + from, window), expected, 0.01 * steady) << "at " << t;
    }
    EXPECT_NEAR(audiotest::rms(mix.right.data() + int(1.5 * kRate), window), steady, 0.01 * steady);
    EXPECT_NEAR(audiotest::measureFrequency(mix.left.data() + int(1.0 * kRate), int(kRate), kRate), 440.0, 4.4);

    // Silent between the out point and the second track.
    for (int i = int(2.51 * kRate); i < int(3.0 * kRate) - kBlock / 2; ++i) ASSERT_EQ(mix.left[size_t(i)], 0.f) << i;

    // Speed 2 keeps the pitch and halves the length.
    EXPECT_NEAR(audiotest::measureFrequency(mix.left.data() + int(3.15 * kRate), int(0.7 * kRate), kRate), 440.0,
                4.4);
    int last = total - 1;
    while (last > 0 && std::fabs(mix.left[size_t(last)]) < 1e-3f) --last;
    EXPECT_NEAR(last / kRate, 3.0 + aacLength / 2, double(kBlock) / kRate + 0.005);
}

TEST(AudioTrackManager, StopReturnsWithinABlockAndFadesOut) {
    AudioTrackManager manager;
    manager.prepareToPlay(kBlock, kRate);
    ASSERT_FALSE(manager.addTrack(fixture("tone44k.wav"), 0.f).empty());
    manager.start();

    // A pulling thread at the stream's pace, as an output callback would.
    std::atomic<bool> run{true};
    std::vector<std::vector<float>> blocks;
    std::mutex blocksMutex;
    std::thread puller([&] {
        AudioBuffer<float> buffer(2, kBlock);
        while (run.load()) {
            manager.getNextAudioBlock(AudioSourceChannelInfo(buffer));
            {
                std::lock_guard<std::mutex> lock(blocksMutex);
                blocks.emplace_back(buffer.getReadPointer(0), buffer.getReadPointer(0) + kBlock);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(int(1e6 * kBlock / kRate)));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    size_t stopAt;
    {
        std::lock_guard<std::mutex> lock(blocksMutex);
        stopAt = blocks.size();
    }
    const auto before = std::chrono::steady_clock::now();
    manager.stop();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    run = false;
    puller.join();

    // One block period plus the pull's own time, with room for a loaded
    // machine; not the second that stop() waits at most.
    EXPECT_LT(waited, 3.0 * kBlock / kRate);
    // The first block after stop: a ramp over 256 samples, then silence, and silence after.
    size_t faded = stopAt;
    while (faded < blocks.size() && audiotest::peak(blocks[faded].data() + 256, kBlock - 256) > 0) ++faded;
    ASSERT_LT(faded, blocks.size());
    const std::vector<float>& ramp = blocks[faded];
    EXPECT_GT(audiotest::peak(ramp.data(), 64), 0.05);
    for (int k = 0; k < 256; ++k)
        ASSERT_LE(std::fabs(ramp[size_t(k)]), (1.0 - k / 256.0) * audiotest::kSineAmplitude + 1e-3) << k;
    for (size_t b = faded + 1; b < blocks.size(); ++b) EXPECT_EQ(audiotest::peak(blocks[b].data(), kBlock), 0.0);
}

TEST(AudioTrackManager, BadInputIsLoggedAndSilent) {
    zktest::LogRecorder log;
    AudioTrackManager manager;
    manager.prepareToPlay(kBlock, kRate);

    struct Case {
        const char* name;
        const char* file;
        float speed, volume, in, out, clipStart, clipEnd;
    };
    const Case kCases[] = {
        {"missing file", "no-such.wav", 1, 1, 0, 0, -1, -1},
        {"random bytes", "random.mp3", 1, 1, 0, 0, -1, -1},
        {"cut header", "truncated.wav", 1, 1, 0, 0, -1, -1},
        {"speed 0", "tone44k.wav", 0, 1, 0, 0, -1, -1},
        {"negative speed", "tone44k.wav", -2, 1, 0, 0, -1, -1},
        {"negative volume", "tone44k.wav", 1, -0.5f, 0, 0, -1, -1},
        {"out before in", "tone44k.wav", 1, 1, 1.5f, 1.0f, -1, -1},
        {"clip end at clip start", "tone44k.wav", 1, 1, 0, 0, 2, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        log.clear();
        AudioTrackInfo info;
        info.path = fixture(c.file);
        info.speed = c.speed;
        info.volume = c.volume;
        info.inPoint = c.in;
        info.outPoint = c.out;
        info.clipStart = c.clipStart;
        info.clipEnd = c.clipEnd;
        EXPECT_TRUE(manager.addTrack(info).empty());
        EXPECT_GE(log.entries().size(), 1u);
    }
    EXPECT_TRUE(manager.allTracks()->empty());
    EXPECT_TRUE(manager.addTrack(fixture("random.mp3"), 0.f).empty());
    EXPECT_TRUE(log.contains("++ invalid audio source"));

    // Negative fades used to give negative gains, inverting the signal: they count as none.
    {
        AudioTrackManager plain;
        plain.prepareToPlay(kBlock, kRate);
        plain.setMaxBlockWait(0.5);
        AudioTrackInfo info;
        info.path = fixture("tone44k.wav");
        info.fadeIn = -1.f;
        info.fadeOut = -0.5f;
        ASSERT_FALSE(plain.addTrack(info).empty());
        plain.start();
        Mix mix = pullAll(plain, 8);
        AudioFFmpegReader file(fixture("tone44k.wav").c_str());
        std::vector<float> expected(8 * kBlock);
        float* dest[1] = {expected.data()};
        file.read(dest, 1, 0, 8 * kBlock);
        for (int i = 0; i < 8 * kBlock; ++i) ASSERT_NEAR(mix.left[size_t(i)], expected[size_t(i)], 1e-5) << i;
    }

    // A muted track is kept (it may be turned up), said, and silent.
    log.clear();
    AudioTrackInfo muted;
    muted.path = fixture("tone44k.wav");
    muted.volume = 0.f;
    const std::string mutedId = manager.addTrack(muted);
    ASSERT_FALSE(mutedId.empty());
    EXPECT_TRUE(log.contains("volume 0, silent"));
    manager.start();
    Mix silent = pullAll(manager, 10);
    EXPECT_EQ(audiotest::peak(silent.left.data(), int(silent.left.size())), 0.0);
    ASSERT_TRUE(manager.removeTrack(mutedId));
    manager.setPosition(0.f);

    // Refused settings on a good track log, change nothing and keep it sounding.
    const std::string id = manager.addTrack(fixture("tone44k.wav"), 0.f);
    ASSERT_FALSE(id.empty());
    log.clear();
    EXPECT_FALSE(manager.setTrackSpeed(id, 0.f));
    EXPECT_FALSE(manager.setTrackSpeed(id, -1.f));
    EXPECT_FALSE(manager.setTrackGain(id, -1.f));
    EXPECT_FALSE(manager.setTrackPitch(id, 0.f));
    EXPECT_EQ(log.entries().size(), 4u);
    EXPECT_EQ(manager.getTrackSpeed(id), 1.f);
    manager.start();
    Mix mix = pullAll(manager, 20);
    EXPECT_GT(audiotest::peak(mix.left.data() + 4096, 8192), 0.1);
}

// Operations that matched no track used to report success; speed changes
// turned a missing out point into a real one; split and copied tracks
// shared their source's id.
TEST(AudioTrackManager, TrackEditsKeepIdsAndPointsSound) {
    AudioTrackManager manager;
    AudioTrackInfo info;
    info.path = fixture("tone44k.wav");
    info.startTime = 1.f;
    info.inPoint = 1.f;
    const std::string id = manager.addTrack(info);
    ASSERT_FALSE(id.empty());

    EXPECT_FALSE(manager.updateTrackInfo("nope", info));
    EXPECT_FALSE(manager.removeTrack("nope"));
    EXPECT_FALSE(manager.setTrackLoop("nope", true));
    EXPECT_FALSE(manager.setTrackSpeed("nope", 2.f));
    EXPECT_EQ(manager.getTrackSpeed("nope"), 0.f);
    EXPECT_EQ(manager.getTrackPitch("nope"), 1.f);

    // No out point stays none; the start is re-timed about the in point.
    ASSERT_TRUE(manager.setTrackSpeed(id, 2.f));
    EXPECT_EQ(manager.getTrackInfo(id)->outPoint, 0.f);
    EXPECT_FLOAT_EQ(manager.getTrackInfo(id)->startTime, 1.f);
    EXPECT_NEAR(manager.getMaxOutPoint(), 1.f + 2.f / 2, 1e-3);
    // With an out point it is re-timed.
    ASSERT_TRUE(manager.setTrackOutPoint(id, 3.f));
    ASSERT_TRUE(manager.setTrackSpeed(id, 1.f));
    EXPECT_FLOAT_EQ(manager.getTrackInfo(id)->outPoint, 1.f + 2.f * 2.f / 1.f);

    // Split: refused without room, else a new id continuing the file.
    EXPECT_TRUE(manager.splitTrack(id, 0.f).empty());
    EXPECT_TRUE(manager.splitTrack(id, 4.f).empty());
    const std::string second = manager.splitTrack(id, 1.5f);
    ASSERT_FALSE(second.empty());
    EXPECT_NE(second, id);
    EXPECT_FLOAT_EQ(manager.getTrackInfo(id)->outPoint, 2.5f);
    EXPECT_FLOAT_EQ(manager.getTrackInfo(second)->inPoint, 2.5f);
    EXPECT_FLOAT_EQ(manager.getTrackInfo(second)->outPoint, 5.f);
    // A move keeps the length and what plays at the in point.
    ASSERT_TRUE(manager.moveTrackTo(second, 4.f));
    EXPECT_FLOAT_EQ(manager.getTrackInfo(second)->inPoint, 4.f);
    EXPECT_FLOAT_EQ(manager.getTrackInfo(second)->outPoint, 6.5f);
    EXPECT_FLOAT_EQ(manager.getTrackInfo(second)->startTime, 2.5f);
    const std::string copy = manager.copyTrack(id);
    ASSERT_FALSE(copy.empty());
    EXPECT_NE(copy, id);
    EXPECT_NE(copy, second);
    EXPECT_EQ(manager.allTracks()->size(), 3u);
    EXPECT_TRUE(manager.removeTrack(copy));
    EXPECT_EQ(manager.allTracks()->size(), 2u);
}

TEST(AudioTrackManager, SilentWithoutTracksAndUntilTheTotalLength) {
    AudioTrackManager manager;
    manager.prepareToPlay(kBlock, kRate);
    manager.start();
    Mix none = pullAll(manager, 5);
    EXPECT_EQ(none.left.size(), size_t(kBlock));
    EXPECT_FALSE(manager.isPlaying());
    EXPECT_TRUE(manager.hasEndReached());

    manager.setTotalLength(0.5f);
    manager.setPosition(0.f);
    manager.start();
    Mix half = pullAll(manager, 100);
    EXPECT_NEAR(double(half.left.size()), 0.5 * kRate, kBlock * 2.0);
    EXPECT_EQ(audiotest::peak(half.left.data(), int(half.left.size())), 0.0);
}

TEST(AudioTrackManager, ProbesFiles) {
    float seconds = -1;
    EXPECT_TRUE(AudioTrackManager::isAudioValid(fixture("tone44k.wav"), &seconds));
    EXPECT_NEAR(seconds, 2.0, 1e-3);
    seconds = -1;
    EXPECT_FALSE(AudioTrackManager::isAudioValid(fixture("video-silent.mp4"), &seconds));
    EXPECT_EQ(seconds, -1.f);
}

// A faded-in track used to play its first block flat at the block's end
// gain (a click); a faded start ramps from 0 along the fade.
TEST(AudioTrackManager, FadedStartRampsFromSilence) {
    const int block = 192;
    const int fade = int(0.03 * kRate);
    for (float inPoint : {0.f, 0.5f}) {
        SCOPED_TRACE(inPoint);
        AudioTrackManager manager;
        manager.prepareToPlay(block, kRate);
        manager.setMaxBlockWait(0.5);
        AudioTrackInfo info;
        info.path = "constant";
        info.startTime = inPoint;
        info.inPoint = inPoint;
        info.fadeIn = 0.03f;
        ASSERT_FALSE(
            manager.addTrack(info, new audiotest::FormulaReader(44100, kRate, 1, audiotest::constantHalf)).empty());
        manager.setPosition(inPoint);
        manager.start();
        AudioBuffer<float> buffer(2, block);
        std::vector<float> left;
        for (int b = 0; b < 2 * fade / block; ++b) {
            manager.getNextAudioBlock(AudioSourceChannelInfo(buffer));
            left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + block);
        }
        // Gains are set per block, so the block where the fade ends is left out.
        for (int i = 0; i < fade / block * block; ++i) ASSERT_NEAR(left[size_t(i)], 0.5 * i / fade, 1e-3) << i;
        EXPECT_NEAR(left[size_t(fade + block)], 0.5, 1e-3);
    }
}

// The block that crosses a track's end used to be left out of the mix
// whole: every track end lost up to a block of sound.
TEST(AudioTrackManager, BlockAcrossATrackEndSoundsUpToItsLastSample) {
    // The end falls 500 samples into the fourth block.
    const int end = 3 * kBlock + 500;
    struct Case {
        const char* name;
        int64_t readerLength;
        bool loop;
        float outPoint;
        int fourthBlock;  // samples pulled in the block that crosses the end
        float mixLength;  // 0: the mix ends with the track
    };
    const Case cases[] = {
        {"file end", end, false, 0.f, kBlock, 0.f},
        {"file end, the mix goes on", end, false, 0.f, kBlock, 1.f},
        {"out point of a looped track", 1000, true, float(end / kRate), kBlock, 0.f},
        // An export's last block is shorter than the others.
        {"short last block", end, false, 0.f, 600, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioTrackManager manager;
        manager.prepareToPlay(kBlock, kRate);
        manager.setMaxBlockWait(5.0);
        if (c.mixLength > 0) manager.setTotalLength(c.mixLength);
        AudioTrackInfo info;
        info.path = "tone";
        info.loop = c.loop;
        info.outPoint = c.outPoint;
        ASSERT_FALSE(
            manager.addTrack(info, new audiotest::FormulaReader(c.readerLength, kRate, 2, audiotest::sineStereo))
                .empty());
        manager.start();
        std::vector<float> left, right;
        AudioBuffer<float> buffer(2, kBlock);
        for (int n : {kBlock, kBlock, kBlock, c.fourthBlock, kBlock}) {
            manager.getNextAudioBlock(AudioSourceChannelInfo(&buffer, 0, n));
            left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
            right.insert(right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + n);
        }
        // The looped reader is 1000 samples, ten periods of the tone: it plays on unbroken.
        for (int i = 0; i < end; ++i) {
            ASSERT_NEAR(left[size_t(i)], audiotest::sineStereo(i, 0), 1e-4) << i;
            ASSERT_NEAR(right[size_t(i)], audiotest::sineStereo(i, 1), 1e-4) << i;
        }
        for (size_t i = size_t(end); i < left.size(); ++i) {
            ASSERT_EQ(left[i], 0.f) << i;
            ASSERT_EQ(right[i], 0.f) << i;
        }
    }
}

// The fade-out's level used to subtract the block's offset in the caller's
// buffer from its mix position: pulled into a region that starts at 512,
// the fade sounded 512 samples further on than the mix position.
TEST(AudioTrackManager, FadeOutFollowsTheMixPositionWhereverTheBlockLands) {
    const int length = int(2.0 * kRate);
    const float fadeOut = 0.5f;
    auto pull = [&](int offset) {
        AudioTrackManager manager;
        manager.prepareToPlay(kBlock, kRate);
        manager.setMaxBlockWait(5.0);
        AudioTrackInfo info;
        info.path = "constant";
        info.fadeOut = fadeOut;
        EXPECT_FALSE(
            manager.addTrack(info, new audiotest::FormulaReader(length, kRate, 1, audiotest::constantHalf)).empty());
        manager.start();
        AudioBuffer<float> buffer(2, offset + kBlock);
        std::vector<float> left;
        for (int b = 0; b < length / kBlock; ++b) {
            manager.getNextAudioBlock(AudioSourceChannelInfo(&buffer, offset, kBlock));
            left.insert(left.end(), buffer.getReadPointer(0) + offset, buffer.getReadPointer(0) + offset + kBlock);
        }
        return left;
    };
    const std::vector<float> atStart = pull(0), atOffset = pull(512);
    ASSERT_EQ(atStart.size(), atOffset.size());
    for (size_t i = 0; i < atStart.size(); ++i) ASSERT_EQ(atStart[i], atOffset[i]) << i;
    // Each block ramps to the level at its start: 0.5 x (end - pos) / fade-out samples.
    const int fade = int(fadeOut * kRate);
    const int pos = (length - fade) / kBlock * kBlock + 4 * kBlock;
    EXPECT_NEAR(atStart[size_t(pos + kBlock - 1)], 0.5 * double(length - pos) / fade, 2e-3);
}

// copyTrack and splitTrack used to open the file and wait for its first
// read-ahead under the mix lock: the mix stalled for that long.
TEST(AudioTrackManager, CopyAndSplitNeverStallTheMix) {
    struct Blocker : TimeSliceClient {
        std::atomic<bool> inside{false};
        int useTimeSlice() override {
            inside = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            return -1;
        }
    };
    for (const char* what : {"copy", "split"}) {
        SCOPED_TRACE(what);
        AudioTrackManager manager;
        manager.prepareToPlay(kBlock, kRate);
        const std::string id = manager.addTrack(fixture("tone44k.wav"), 0.f);
        ASSERT_FALSE(id.empty());
        manager.start();
        std::atomic<bool> run{true};
        std::atomic<double> worst{0};
        std::thread puller([&] {
            AudioBuffer<float> buffer(2, kBlock);
            while (run.load()) {
                const auto t0 = std::chrono::steady_clock::now();
                manager.getNextAudioBlock(AudioSourceChannelInfo(buffer));
                const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                if (took > worst.load()) worst = took;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        // The read-ahead thread is busy for 400 ms, so the new chain's first
        // read-ahead is that late.
        Blocker blocker;
        manager.readAheadThread()->addTimeSliceClient(&blocker);
        while (!blocker.inside.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::string added = std::string(what) == "copy" ? manager.copyTrack(id) : manager.splitTrack(id, 1.f);
        run = false;
        puller.join();
        EXPECT_FALSE(added.empty());
        // Waiting for the read-ahead under the lock took 300 ms or more.
        EXPECT_LT(worst.load(), 0.15);
    }
}

// Hostile values of a description or project: a volume of 3e38 used to give
// mix peaks of 4e37, and huge times were cast to sample counts unchecked
// (a fade-in of 1e30 s played at full volume, a clip end of 1e30 s played
// nothing).
TEST(AudioTrackManager, HostileGainsAndTimesAreBoundedOrRefused) {
    enum Expect { kRefused, kSilent, kLikePlain, kBoundedPeak };
    struct Case {
        const char* name;
        void (*set)(AudioTrackInfo&);
        Expect expect;
    };
    const Case kCases[] = {
        {"volume 3e38", [](AudioTrackInfo& i) { i.volume = 3e38f; }, kBoundedPeak},
        {"fade-in 1e30", [](AudioTrackInfo& i) { i.fadeIn = 1e30f; }, kSilent},
        {"in point 1e30", [](AudioTrackInfo& i) { i.startTime = i.inPoint = 1e30f; }, kSilent},
        {"clip end 1e30", [](AudioTrackInfo& i) { i.clipEnd = 1e30f; }, kLikePlain},
        {"clip start 1e30", [](AudioTrackInfo& i) { i.clipStart = 1e30f; i.clipEnd = 3e30f; }, kSilent},
        {"out point 1e30", [](AudioTrackInfo& i) { i.outPoint = 1e30f; }, kLikePlain},
        {"fade-out 1e30", [](AudioTrackInfo& i) { i.fadeOut = 1e30f; }, kSilent},
        {"NaN in point", [](AudioTrackInfo& i) { i.inPoint = NAN; }, kRefused},
        {"infinite out point", [](AudioTrackInfo& i) { i.outPoint = INFINITY; }, kRefused},
        {"NaN clip end", [](AudioTrackInfo& i) { i.clipEnd = NAN; }, kRefused},
    };
    const int blocks = 8;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        AudioTrackManager manager;
        manager.prepareToPlay(kBlock, kRate);
        manager.setMaxBlockWait(0.5);
        AudioTrackInfo info;
        info.path = "constant";
        c.set(info);
        const std::string id =
            manager.addTrack(info, new audiotest::FormulaReader(44100, kRate, 1, audiotest::constantHalf));
        if (c.expect == kRefused) {
            EXPECT_TRUE(id.empty());
            continue;
        }
        ASSERT_FALSE(id.empty());
        manager.start();
        Mix mix = pullAll(manager, blocks);
        // A clip past the file's end is an empty track: its mix ends at once.
        if (c.expect != kSilent) {
            ASSERT_EQ(mix.left.size(), size_t(blocks * kBlock));
        }
        const double p = audiotest::peak(mix.left.data(), int(mix.left.size()));
        if (c.expect == kSilent) {
            EXPECT_LT(p, 1e-4);
        } else if (c.expect == kLikePlain) {
            EXPECT_NEAR(audiotest::rms(mix.left.data() + kBlock, kBlock), 0.5, 1e-3);
        } else {
            EXPECT_LE(p, 0.5 * AudioTrackManager::kMaxGain + 1e-3);
            EXPECT_GT(p, 0.5);
        }
    }

    // The same bounds for values set later.
    AudioTrackManager manager;
    manager.prepareToPlay(kBlock, kRate);
    const std::string id = manager.addTrack(fixture("tone44k.wav"), 0.f);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(manager.setTrackGain(id, 3e38f));
    EXPECT_EQ(manager.getTrackGain(id), AudioTrackManager::kMaxGain);
    EXPECT_FALSE(manager.setTrackVolumeRange(id, 0.f, 1.f, NAN));
    EXPECT_FALSE(manager.setTrackVolumeRange(id, NAN, 1.f, 1.f));
    EXPECT_FALSE(manager.setTrackInPoint(id, NAN));
    EXPECT_FALSE(manager.setTrackFadeInTime(id, INFINITY));
    AudioTrackInfo update = *manager.getTrackInfo(id);
    update.volume = 1e30f;
    ASSERT_TRUE(manager.updateTrackInfo(id, update));
    EXPECT_EQ(manager.getTrackGain(id), AudioTrackManager::kMaxGain);
    manager.setPosition(NAN);
    EXPECT_EQ(manager.getCurrentPosition(), 0.0);
}

// Eight tracks of different rates, formats and speeds, pulled side by side on
// the mix workers, give the sum of each track mixed alone, added in track
// order, and no silent block under a pull faster than real time.
TEST(AudioTrackManager, TracksMixedSideBySideSumAsEachAlone) {
    struct Track {
        const char* file;
        float start, speed, volume, fadeIn;
    };
    const Track tracks[] = {
        {"tone48k-stereo.wav", 0.f, 1.f, 0.3f, 0.f},  {"tone22k.aac", 0.2f, 1.f, 0.5f, 0.1f},
        {"tone4608.flac", 0.35f, 1.f, 0.25f, 0.f},    {"tone.mp3", 0.f, 1.f, 0.4f, 0.f},
        {"tone44k.wav", 0.5f, 1.f, 0.2f, 0.3f},        {"tone.m4a", 0.1f, 1.f, 0.6f, 0.f},
        {"tone48k-stereo.wav", 0.25f, 1.5f, 0.35f, 0.f}, {"tone4608.flac", 0.f, 1.5f, 0.45f, 0.05f},
    };
    const int blocks = int(2.0 * kRate / kBlock);
    auto mixOf = [&](const std::vector<const Track*>& list) {
        AudioTrackManager manager;
        manager.prepareToPlay(kBlock, kRate);
        // An export's pull: late read-ahead is waited for.
        manager.setMaxBlockWait(5.0);
        manager.setTotalLength(3.f);
        for (const Track* t : list) {
            AudioTrackInfo info;
            info.path = fixture(t->file);
            info.startTime = t->start;
            info.inPoint = t->start;
            info.speed = t->speed;
            info.volume = t->volume;
            info.fadeIn = t->fadeIn;
            EXPECT_FALSE(manager.addTrack(info).empty()) << t->file;
        }
        manager.start();
        Mix mix;
        AudioBuffer<float> buffer(2, kBlock);
        for (int b = 0; b < blocks; ++b) {
            manager.getNextAudioBlock(AudioSourceChannelInfo(buffer));
            mix.left.insert(mix.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + kBlock);
            mix.right.insert(mix.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + kBlock);
        }
        return mix;
    };
    std::vector<const Track*> all;
    for (const Track& t : tracks) all.push_back(&t);
    const Mix together = mixOf(all);

    Mix sum;
    for (const Track& t : tracks) {
        const Mix alone = mixOf({&t});
        if (sum.left.empty()) {
            sum = alone;
            continue;
        }
        for (size_t i = 0; i < sum.left.size(); ++i) {
            sum.left[i] += alone.left[i];
            sum.right[i] += alone.right[i];
        }
    }
    ASSERT_EQ(together.left.size(), sum.left.size());
    double worst = 0;
    for (size_t i = 0; i < sum.left.size(); ++i)
        worst = std::max({worst, double(std::fabs(together.left[i] - sum.left[i])),
                          double(std::fabs(together.right[i] - sum.right[i]))});
    EXPECT_LE(worst, 1e-6);
    // The first track sounds from 0 to the end of the pull: every block holds sound.
    for (int b = 0; b < blocks; ++b)
        EXPECT_GT(audiotest::peak(together.left.data() + size_t(b) * kBlock, kBlock), 0.01) << "block " << b;
}

// The mix decides under its lock and pulls the chains outside it: asking the
// manager while a track's block waits for a slow file used to wait for the
// whole block.
TEST(AudioTrackManager, QuestionsDuringABlockWaitForNoTrack) {
    struct SlowSource : audiotest::FormulaReader {
        SlowSource() : FormulaReader(10 * 44100, 44100, 1, audiotest::sine441) {}
        bool readSamples(int** dest, int destCount, int offset, int64_t start, int n) override {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            return FormulaReader::readSamples(dest, destCount, offset, start, n);
        }
    };
    AudioTrackManager manager;
    manager.prepareToPlay(kBlock, kRate);
    // Every block waits for the slow file's read-ahead as an export would.
    manager.setMaxBlockWait(2.0);
    AudioTrackInfo info;
    info.path = "slow";
    const std::string id = manager.addTrack(info, new SlowSource());
    ASSERT_FALSE(id.empty());
    manager.setPosition(5.f);
    manager.start();
    std::atomic<bool> inBlock{false}, run{true};
    std::thread puller([&] {
        AudioBuffer<float> buffer(2, kBlock);
        while (run.load()) {
            inBlock = true;
            manager.getNextAudioBlock(AudioSourceChannelInfo(buffer));
        }
    });
    while (!inBlock.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    double worst = 0;
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(manager.getTrackGain(id), 1.f);
        manager.setTrackGain(id, 1.f);
        worst = std::max(worst, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    run = false;
    puller.join();
    // A block waiting for the file takes up to 400 ms.
    EXPECT_LT(worst, 0.1);
}
