#include "audio/AudioFFmpegReader.h"
#include "audio/AudioSequenceReader.h"
#include "audio/AudioSubsectionReader.h"
#include "audio/SampleCount.h"

#include "AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Audio;
using audiotest::fixture;

namespace {

// Reads [start, start + n) of a reader into a stereo buffer.
std::vector<std::vector<float>> readStereo(AudioReader& reader, int64_t start, int n) {
    AudioBuffer<float> buffer(2, n);
    buffer.clear();
    reader.read(&buffer, 0, n, start, true, true);
    return {std::vector<float>(buffer.getReadPointer(0), buffer.getReadPointer(0) + n),
            std::vector<float>(buffer.getReadPointer(1), buffer.getReadPointer(1) + n)};
}

double maxError(const std::vector<float>& samples, int64_t firstSample, double rate, double frequency) {
    double worst = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(firstSample + int64_t(i)) / rate;
        const double expected = audiotest::kSineAmplitude * std::sin(2 * M_PI * frequency * t);
        worst = std::max(worst, std::fabs(samples[i] - expected));
    }
    return worst;
}

} // namespace

TEST(AudioFFmpegReader, AdtsLengthIsFramesTimesFrameSize) {
    AudioFFmpegReader reader(fixture("tone22k.aac").c_str());
    ASSERT_TRUE(reader.valid());
    EXPECT_EQ(reader.sampleRate, 22050);
    EXPECT_EQ(reader.numChannels, 1);
    EXPECT_EQ(reader.lengthInSamples, audiotest::fixtureCount("tone22k.aac.frames") * 1024);
}

// Frames of 4608 samples used to overrun arrays sized for the announced frame size.
TEST(AudioFFmpegReader, ReadsWholeFilesWithoutLossOrOverrun) {
    struct Case {
        const char* file;
        const char* counted;
        double tolerance;
    };
    const Case kCases[] = {
        {"tone4608.flac", "tone4608.flac.samples", 1e-3},
        {"tone.mp3", "tone.mp3.samples", 0.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        AudioFFmpegReader reader(fixture(c.file).c_str());
        ASSERT_TRUE(reader.valid());
        EXPECT_EQ(reader.sampleRate, 44100);
        // Read in odd-sized steps so reads straddle decoded frames.
        const int64_t total = reader.lengthInSamples;
        std::vector<float> all;
        for (int64_t at = 0; at < total;) {
            const int n = int(std::min<int64_t>(997, total - at));
            auto block = readStereo(reader, at, n);
            all.insert(all.end(), block[0].begin(), block[0].end());
            at += n;
        }
        ASSERT_EQ(int64_t(all.size()), total);
        EXPECT_NEAR(double(total), double(audiotest::fixtureCount(c.counted)), 1152.0 * 2);
        if (c.tolerance > 0) {
            EXPECT_LT(maxError(all, 0, 44100, 440), c.tolerance);
        } else {
            // A lossy coder: the tone's pitch and level survive.
            EXPECT_NEAR(audiotest::measureFrequency(all.data() + 4410, 44100, 44100), 440.0, 2.0);
            EXPECT_NEAR(audiotest::rms(all.data() + 4410, 44100), audiotest::kSineAmplitude / std::sqrt(2.0), 0.01);
        }
    }
}

TEST(AudioFFmpegReader, MonoIntoStereoAndNegativeStartAndPastTheEnd) {
    AudioFFmpegReader reader(fixture("tone44k.wav").c_str());
    ASSERT_TRUE(reader.valid());
    auto block = readStereo(reader, -100, 1000);
    EXPECT_EQ(block[0], block[1]);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(block[0][size_t(i)], 0.f);
    std::vector<float> body(block[0].begin() + 100, block[0].end());
    EXPECT_LT(maxError(body, 0, 44100, 440), 1e-4);

    // Past the end: silence, and the read still succeeds.
    float left[256], right[256];
    float* dest[2] = {left, right};
    EXPECT_TRUE(reader.read(dest, 2, reader.lengthInSamples + 10, 256));
    for (float v : left) ASSERT_EQ(v, 0.f);
}

TEST(AudioFFmpegReader, SeeksLandOnTheSampleAskedFor) {
    struct Case {
        const char* file;
        double tolerance;
    };
    const Case kCases[] = {{"tone44k.wav", 1e-4}, {"tone4608.flac", 1e-3}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        AudioFFmpegReader reader(fixture(c.file).c_str());
        ASSERT_TRUE(reader.valid());
        for (int64_t at : {int64_t(30000), int64_t(5000), int64_t(61234), int64_t(0)}) {
            auto block = readStereo(reader, at, 2000);
            EXPECT_LT(maxError(block[0], at, 44100, 440), c.tolerance) << "at " << at;
        }
    }
}

// The first AAC frame (time stamp 0) used to be dropped, shifting everything by 1024 samples.
TEST(AudioFFmpegReader, AacKeepsItsFirstFrameAndTheDecoderTrimsPriming) {
    AudioFFmpegReader m4a(fixture("tone.m4a").c_str());
    ASSERT_TRUE(m4a.valid());
    // The container records the encoder delay; with it trimmed the tone
    // starts at sample 0 in phase with the formula.
    auto block = readStereo(m4a, 0, 4096);
    double correlation = 0, energy = 0;
    for (int i = 1024; i < 4096; ++i) {
        const double expected = std::sin(2 * M_PI * 440 * i / 44100.0);
        correlation += block[0][size_t(i)] * expected;
        energy += expected * expected;
    }
    EXPECT_GT(correlation / energy, 0.8 * audiotest::kSineAmplitude);

    // Raw ADTS has no such record: every decoded frame is kept.
    AudioFFmpegReader adts(fixture("tone22k.aac").c_str());
    auto start = readStereo(adts, 0, 4096);
    EXPECT_GT(audiotest::peak(start[0].data() + 2048, 2048), 0.05);
}

TEST(AudioFFmpegReader, MaxLevelsSpanTheTone) {
    AudioFFmpegReader reader(fixture("tone4608.flac").c_str());
    Range<float> levels[2];
    reader.readMaxLevels(1000, 20000, levels, 2);
    for (const Range<float>& r : levels) {
        EXPECT_NEAR(r.minimum, -audiotest::kSineAmplitude, 1e-3);
        EXPECT_NEAR(r.maximum, audiotest::kSineAmplitude, 1e-3);
    }
    reader.readMaxLevels(0, 0, levels, 2);
    EXPECT_EQ(levels[0].minimum, 0.f);
    EXPECT_EQ(levels[1].maximum, 0.f);
}

TEST(AudioFFmpegReader, BadFilesAreNotValid) {
    // A rate of 2147483647 Hz used to be taken, and sized every buffer of its track.
    for (const char* name :
         {"random.mp3", "truncated.wav", "empty.wav", "no-such-file.wav", "rate-huge.wav", "rate-tiny.wav"}) {
        SCOPED_TRACE(name);
        AudioFFmpegReader reader(fixture(name).c_str());
        EXPECT_FALSE(reader.valid());
        float left[64];
        float* dest[1] = {left};
        EXPECT_FALSE(reader.read(dest, 1, 0, 64));
        for (float v : left) ASSERT_EQ(v, 0.f);
    }
    // A damaged middle decodes as far as it can and never overruns.
    AudioFFmpegReader damaged(fixture("damaged.mp3").c_str());
    if (damaged.valid()) {
        for (int64_t at = 0; at < damaged.lengthInSamples; at += 4096) readStereo(damaged, at, 4096);
    }
}

TEST(AudioSubsectionReader, ClearsWhatLiesPastItsEnd) {
    AudioFFmpegReader* file = new AudioFFmpegReader(fixture("tone44k.wav").c_str());
    AudioSubsectionReader sub(file, 1000, 1000, true);
    EXPECT_EQ(sub.lengthInSamples, 1000);
    auto block = readStereo(sub, 900, 200);
    std::vector<float> head(block[0].begin(), block[0].begin() + 100);
    EXPECT_LT(maxError(head, 1900, 44100, 440), 1e-4);
    for (int i = 100; i < 200; ++i) ASSERT_EQ(block[0][size_t(i)], 0.f);
    for (int i = 100; i < 200; ++i) ASSERT_EQ(block[1][size_t(i)], 0.f);
}

TEST(AudioSequenceReader, StartsAndLength) {
    AudioSequenceData data;
    data.sampleRate = 44100;
    data.channels = 1;
    data.items = {{2.0, fixture("seq-a.wav")}, {0.0, fixture("seq-b.wav")}, {3.0, fixture("seq-c.wav")}};
    AudioSequenceReader reader(data);
    ASSERT_TRUE(reader.valid());
    ASSERT_EQ(reader.starts().size(), 2u);
    EXPECT_EQ(reader.starts().begin()->first, 0);
    EXPECT_EQ(std::next(reader.starts().begin())->first, 2 * 44100);
    EXPECT_EQ(reader.lengthInSamples, 5 * 44100);

    AudioSequenceData empty;
    EXPECT_FALSE(AudioSequenceReader(empty).valid());
}

// Reads used to be served wholly by the item where they start, and items
// of other rates played at the wrong speed.
TEST(AudioSequenceReader, PlaysContinuouslyAcrossItemsOfDifferentRates) {
    AudioSequenceData data;
    data.items = {{1.0, fixture("seq-a.wav")}, {1.0, fixture("seq-b.wav")}, {1.0, fixture("seq-c.wav")}};
    AudioSequenceReader reader(data);
    ASSERT_TRUE(reader.valid());
    EXPECT_EQ(reader.sampleRate, 44100);
    std::vector<float> all;
    for (int64_t at = 0; at < reader.lengthInSamples; at += 1000) {
        auto block = readStereo(reader, at, int(std::min<int64_t>(1000, reader.lengthInSamples - at)));
        all.insert(all.end(), block[0].begin(), block[0].end());
    }
    ASSERT_EQ(int64_t(all.size()), 3 * 44100);
    // The whole tone, boundaries included, follows the formula; the 22.05 kHz
    // item is interpolated, so it gets a looser bound.
    std::vector<float> firstTwo(all.begin(), all.begin() + 2 * 44100 - 2);
    EXPECT_LT(maxError(firstTwo, 0, 44100, 440), 2e-3);
    std::vector<float> last(all.begin() + 2 * 44100 + 2, all.end() - 2);
    EXPECT_LT(maxError(last, 2 * 44100 + 2, 44100, 440), 6e-3);
}

TEST(AudioSequenceReader, MissingItemIsSilentAndTheRestPlays) {
    AudioSequenceData data;
    data.sampleRate = 44100;
    data.channels = 1;
    data.items = {{1.0, fixture("seq-a.wav")}, {1.0, fixture("no-such.wav")}, {1.0, fixture("random.mp3")},
                  {1.0, fixture("seq-a.wav")}};
    AudioSequenceReader reader(data);
    ASSERT_TRUE(reader.valid());
    // One read over all four items.
    std::vector<float> left(size_t(reader.lengthInSamples)), right(left.size());
    float* dest[2] = {left.data(), right.data()};
    EXPECT_FALSE(reader.read(dest, 2, 0, int(left.size())));
    EXPECT_GT(audiotest::peak(left.data(), 44100), 0.1);
    EXPECT_EQ(audiotest::peak(left.data() + 44100, 2 * 44100), 0.0);
    EXPECT_GT(audiotest::peak(left.data() + 3 * 44100, 44100), 0.1);
}

// Lossy files used to lose 18-74 ms after a seek: the decoder had no lead-in,
// so the samples after a seek were late or missing against a straight read.
TEST(AudioFFmpegReader, LossySeeksMatchAStraightRead) {
    struct Case {
        const char* name;
        double tolerance;
    };
    // AAC's noise substitution draws from a generator a seek cannot rewind:
    // a trace of difference (-60 dB) remains where it is used.
    const Case kCases[] = {{"tone.mp3", 1e-4}, {"tone.m4a", 1e-3}, {"tone22k.aac", 1e-3}};
    for (const Case& c : kCases) {
        const char* name = c.name;
        SCOPED_TRACE(name);
        AudioFFmpegReader straight(fixture(name).c_str());
        ASSERT_TRUE(straight.valid());
        const int64_t total = straight.lengthInSamples;
        const std::vector<float> all = readStereo(straight, 0, int(total))[0];
        AudioFFmpegReader reader(fixture(name).c_str());
        for (int64_t at : {total / 2, int64_t(3000), total / 3 + 77, int64_t(1), total - 5000}) {
            const int n = 4000;
            auto block = readStereo(reader, at, n)[0];
            double worst = 0;
            for (int i = 0; i < n; ++i) worst = std::max(worst, double(std::fabs(block[size_t(i)] - all[size_t(at + i)])));
            EXPECT_LT(worst, c.tolerance) << "at " << at;
        }
    }
}

// Only the front pair of a 5.1 file used to be played: its centre and
// surrounds were lost.
TEST(AudioFFmpegReader, MultichannelIsMixedDownToStereo) {
    const double k = std::sqrt(0.5);  // centre and surrounds at -3 dB
    for (const char* name : {"surround51.wav", "surround51.m4a"}) {
        SCOPED_TRACE(name);
        AudioFFmpegReader reader(fixture(name).c_str());
        ASSERT_TRUE(reader.valid());
        EXPECT_EQ(reader.numChannels, 2);
        auto block = readStereo(reader, 4410, 22050);
        // Right: the centre alone; left: the centre and the back left (660 Hz).
        EXPECT_NEAR(audiotest::measureFrequency(block[1].data(), 22050, 44100), 440.0, 2.0);
        EXPECT_NEAR(audiotest::rms(block[1].data(), 22050), k * audiotest::kSineAmplitude / std::sqrt(2.0), 2e-3);
        EXPECT_NEAR(audiotest::rms(block[0].data(), 22050), k * audiotest::kSineAmplitude, 2e-3);
        if (std::string(name).find(".wav") == std::string::npos) continue;
        double worst = 0;
        for (int i = 0; i < 22050; ++i) {
            const double t = (4410 + i) / 44100.0;
            const double c = audiotest::kSineAmplitude * std::sin(2 * M_PI * 440 * t);
            const double bl = audiotest::kSineAmplitude * std::sin(2 * M_PI * 660 * t);
            worst = std::max(worst, std::fabs(block[0][size_t(i)] - k * (c + bl)));
            worst = std::max(worst, std::fabs(block[1][size_t(i)] - k * c));
        }
        EXPECT_LT(worst, 1e-4);
    }
}

// NaN and infinite samples of a float file used to reach the mix.
TEST(AudioFFmpegReader, NonFiniteSamplesBecomeSilence) {
    AudioFFmpegReader reader(fixture("nonfinite.wav").c_str());
    ASSERT_TRUE(reader.valid());
    auto block = readStereo(reader, 0, int(reader.lengthInSamples));
    for (size_t i = 0; i < block[0].size(); ++i) {
        ASSERT_TRUE(std::isfinite(block[0][i])) << i;
        const bool spoilt = (i >= 10000 && i < 10100) || (i >= 20000 && i < 20100);
        if (spoilt) {
            ASSERT_EQ(block[0][i], 0.f) << i;
        }
    }
    std::vector<float> good(block[0].begin() + 10100, block[0].begin() + 20000);
    EXPECT_LT(maxError(good, 10100, 44100, 440), 1e-4);
}

// The sequence reader's probe used to open items with a plain fopen, which
// blocks on a named pipe put in a file's place until a writer comes.
TEST(AudioSequenceReader, NamedPipeItemIsRefusedWithoutBlocking) {
    const std::string pipe = fixture("sequence-pipe");
    ::unlink(pipe.c_str());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    AudioSequenceData data;
    data.sampleRate = 44100;
    data.channels = 1;
    data.items = {{1.0, fixture("seq-a.wav")}, {1.0, pipe}, {1.0, fixture("seq-a.wav")}};
    AudioSequenceReader reader(data);
    ASSERT_TRUE(reader.valid());
    std::vector<float> left(size_t(reader.lengthInSamples));
    auto reading = std::async(std::launch::async, [&] {
        float* dest[1] = {left.data()};
        return reader.read(dest, 1, 0, int(left.size()));
    });
    const bool finished = reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!finished) {
        // Let a blocked open go, so the test ends.
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    EXPECT_TRUE(finished);
    EXPECT_FALSE(reading.get());
    ::unlink(pipe.c_str());
    EXPECT_GT(audiotest::peak(left.data(), 44100), 0.1);
    EXPECT_EQ(audiotest::peak(left.data() + 44100, 44100), 0.0);
    EXPECT_GT(audiotest::peak(left.data() + 2 * 44100, 44100), 0.1);
}

// Durations and rates of a description are checked before they become
// sample counts: NaN, infinite and huge values used to be cast unchecked.
TEST(AudioSequenceReader, HostileDurationsAndRates) {
    struct Case {
        const char* name;
        double rate;
        int channels;
        double duration;
        bool valid;
        int64_t length;
    };
    const Case kCases[] = {
        {"rate 2147483647", 2147483647.0, 1, 1.0, false, 0},
        {"rate 10", 10.0, 1, 1.0, false, 0},
        {"1000 channels", 44100, 1000, 1.0, false, 0},
        {"NaN duration", 44100, 1, std::nan(""), false, 0},
        {"infinite duration", 44100, 1, INFINITY, false, 0},
        {"huge duration", 44100, 1, 1e300, true, kMaxSampleCount},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        AudioSequenceData data;
        data.sampleRate = c.rate;
        data.channels = c.channels;
        data.items = {{c.duration, fixture("seq-a.wav")}};
        AudioSequenceReader reader(data);
        EXPECT_EQ(reader.valid(), c.valid);
        EXPECT_EQ(reader.lengthInSamples, c.length);
    }
    // A NaN item among good ones is left out; the others keep their places.
    AudioSequenceData data;
    data.sampleRate = 44100;
    data.channels = 1;
    data.items = {{1.0, fixture("seq-a.wav")}, {std::nan(""), fixture("seq-b.wav")}, {1.0, fixture("seq-a.wav")}};
    AudioSequenceReader reader(data);
    EXPECT_EQ(reader.lengthInSamples, 2 * 44100);
    ASSERT_EQ(reader.starts().size(), 2u);
    EXPECT_EQ(std::next(reader.starts().begin())->first, 44100);
}
