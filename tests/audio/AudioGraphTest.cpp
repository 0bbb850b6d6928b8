#include "audio/AudioReaderSource.h"
#include "audio/AudioTransportSource.h"
#include "audio/MixerAudioSource.h"
#include "audio/ResamplingAudioSource.h"
#include "audio/SonicAudioSource.h"
#include "audio/SonicChannels.h"

#include "AudioFixtures.h"
#include "GraphTestSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace ZKVideoEngine::Audio;
using audiotest::ConstantSource;
using audiotest::FormulaReader;

namespace {
const float kTolerance = 1e-4f;  // the 16-bit time-stretch store
}

TEST(AudioBuffer, ClearedFlagShortCutsKeepSums) {
    AudioBuffer<float> a(2, 8), b(2, 8);
    a.clear();
    b.clear();
    EXPECT_TRUE(a.hasBeenCleared());
    for (int i = 0; i < 8; ++i) b.getWritePointer(0)[i] = float(i);
    EXPECT_FALSE(b.hasBeenCleared());
    // Adding into a cleared buffer copies; adding a cleared buffer does nothing.
    a.addFrom(0, 0, b, 0, 0, 8);
    a.addFrom(0, 0, b, 0, 0, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a.getReadPointer(0)[i], 2.f * i);
    AudioBuffer<float> silent(2, 8);
    silent.clear();
    a.addFrom(0, 0, silent, 0, 0, 8);
    EXPECT_EQ(a.getReadPointer(0)[7], 14.f);
    // Growing with kept content keeps the common samples in place.
    a.setSize(3, 20, true, true);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a.getReadPointer(0)[i], 2.f * i);
    EXPECT_EQ(a.getArrayOfReadPointers()[3], nullptr);
}

TEST(AudioReaderSource, LoopsAroundTheReaderEnd) {
    struct Case {
        int64_t length, from;
        int count;
        int64_t nextPosition;
    };
    // The last case's loop is shorter than the block: it is repeated to fill it.
    const Case kCases[] = {{1000, 900, 200, 100}, {1000, 100, 200, 300}, {150, 100, 400, 50}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.length);
        AudioReaderSource source(new FormulaReader(c.length, 44100, 1, audiotest::rampFormula), true);
        source.setLooping(true);
        source.setNextReadPosition(c.from);
        AudioBuffer<float> buffer(2, c.count);
        source.getNextAudioBlock(AudioSourceChannelInfo(buffer));
        for (int i = 0; i < c.count; ++i) {
            const int64_t s = (c.from + i) % c.length;
            ASSERT_NEAR(buffer.getReadPointer(0)[i], audiotest::rampFormula(s, 0), 1e-6) << i;
            ASSERT_EQ(buffer.getReadPointer(1)[i], buffer.getReadPointer(0)[i]);
        }
        EXPECT_EQ(source.getNextReadPosition(), c.nextPosition);
    }
}

TEST(MixerAudioSource, PassesOneInputAndSumsTwo) {
    MixerAudioSource mixer;
    mixer.prepareToPlay(64, 44100);
    AudioBuffer<float> out(2, 64);
    mixer.getNextAudioBlock(AudioSourceChannelInfo(out));
    EXPECT_TRUE(out.hasBeenCleared());
    mixer.addInputSource(new ConstantSource(0.25f), true);
    mixer.getNextAudioBlock(AudioSourceChannelInfo(out));
    EXPECT_EQ(out.getReadPointer(1)[63], 0.25f);
    mixer.addInputSource(new ConstantSource(0.5f), true);
    mixer.getNextAudioBlock(AudioSourceChannelInfo(out));
    EXPECT_EQ(out.getReadPointer(0)[0], 0.75f);
    EXPECT_EQ(out.getReadPointer(1)[63], 0.75f);
}

// Pulled side by side, the inputs are summed in one pass over the block; it
// must give, to the bit, what adding them one after the other in input order
// gives, over blocks of any length and place, with silent inputs (the first
// one too, so that the block starts clear) between sounding ones.
TEST(MixerAudioSource, SideBySideSumIsTheSumInInputOrder) {
    // Input k's sample s of channel c; values of many magnitudes, so that another order rounds otherwise.
    auto value = [](int k, int64_t s, int c) { return float(std::sin(double(s * (k + 2) + c)) * std::pow(10.0, k % 5 - 2)); };
    struct PatternSource : ConstantSource {
        PatternSource(int k, bool silent, float (*f)(int, int64_t, int)) : ConstantSource(0.f), k(k), silent(silent), f(f) {}
        void getNextAudioBlock(const AudioSourceChannelInfo& info) override {
            if (silent) {
                info.clearActiveBufferRegion();
            } else {
                for (int c = 0; c < info.buffer->getNumChannels(); ++c) {
                    float* p = info.buffer->getWritePointer(c, info.startSample);
                    for (int i = 0; i < info.numSamples; ++i) p[i] = f(k, at + i, c);
                }
            }
            at += info.numSamples;
        }
        int k;
        bool silent;
        float (*f)(int, int64_t, int);
        int64_t at = 0;
    };
    const bool kSilent[] = {true, false, true, false, false, false, true, false, false, false};
    const int kInputs = 10;
    MixerAudioSource mixer(1);
    mixer.prepareToPlay(1024, 44100);
    for (int k = 0; k < kInputs; ++k) mixer.addInputSource(new PatternSource(k, kSilent[k], +value), true);
    AudioBuffer<float> out(2, 1100);
    int64_t at = 0;
    // Back to back, so that the later blocks are shared with the worker.
    for (int n : {1024, 333, 17, 1, 1024, 1023}) {
        SCOPED_TRACE(n);
        const int start = n < 1024 ? 7 : 0;
        mixer.getNextAudioBlock(AudioSourceChannelInfo(&out, start, n));
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < n; ++i) {
                float expected = 0.f;
                for (int k = 0; k < kInputs; ++k)
                    if (!kSilent[k]) expected += value(k, at + i, c);
                ASSERT_EQ(out.getReadPointer(c)[start + i], expected) << c << " " << i;
            }
        }
        at += n;
    }
}

TEST(AudioTransportSource, RampsGainStopsAndEnds) {
    ConstantSource source(1.f, 44100);
    AudioTransportSource transport;
    transport.setSource(&source, 0, nullptr, 0, 2);
    transport.prepareToPlay(512, 44100);
    transport.start();
    AudioBuffer<float> out(2, 512);
    transport.getNextAudioBlock(AudioSourceChannelInfo(out));
    EXPECT_NEAR(out.getReadPointer(0)[100], 1.f, kTolerance);

    // From 1 to 0.5 over one block, then flat.
    transport.setGain(0.5f);
    transport.getNextAudioBlock(AudioSourceChannelInfo(out));
    for (int k : {0, 128, 256, 511}) EXPECT_NEAR(out.getReadPointer(0)[k], 1.f - 0.5f * k / 512.f, kTolerance) << k;
    transport.getNextAudioBlock(AudioSourceChannelInfo(out));
    EXPECT_NEAR(out.getReadPointer(1)[0], 0.5f, kTolerance);
    EXPECT_NEAR(out.getReadPointer(1)[511], 0.5f, kTolerance);

    // Stopped: the next block is silent at once.
    transport.stop();
    transport.getNextAudioBlock(AudioSourceChannelInfo(out));
    EXPECT_EQ(audiotest::peak(out.getReadPointer(0), 512), 0.0);

    // Reaching the end of a non-looping source stops it by itself.
    transport.setNextReadPosition(44100 - 100);
    transport.start();
    for (int i = 0; i < 4 && transport.isPlaying(); ++i) transport.getNextAudioBlock(AudioSourceChannelInfo(out));
    EXPECT_FALSE(transport.isPlaying());
    EXPECT_TRUE(transport.hasStreamFinished());
}

// A transport given a gain below 1 before it first sounded used to ramp
// down from full level over its first block.
TEST(AudioTransportSource, FirstBlockPlaysAtTheGainAskedFor) {
    ConstantSource source(1.f);
    AudioTransportSource transport;
    transport.setSource(&source, 0, nullptr, 0, 2);
    transport.prepareToPlay(256, 44100);
    transport.setGain(0.f);
    transport.start();
    AudioBuffer<float> out(2, 256);
    transport.getNextAudioBlock(AudioSourceChannelInfo(out));
    EXPECT_EQ(audiotest::peak(out.getReadPointer(0), 256), 0.0);
}

// A source at the mix rate skips the conversion stage, and plays sample for
// sample; another rate, or a mix rate changed later, gets one.
TEST(AudioTransportSource, ConvertsOnlyWhereTheRatesDiffer) {
    struct Case {
        double sourceRate, mixRate;
        bool converts;
    };
    const Case cases[] = {{44100, 44100, false}, {48000, 44100, true}, {44100, 48000, true}, {0, 44100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceRate << " -> " << c.mixRate);
        AudioReaderSource source(new FormulaReader(100000, 44100, 2, audiotest::rampFormula), true);
        AudioTransportSource transport;
        transport.setSource(&source, 0, nullptr, c.sourceRate, 2);
        transport.prepareToPlay(256, c.mixRate);
        EXPECT_EQ(transport.hasRateConversion(), c.converts);
        if (c.converts) continue;
        transport.start();
        AudioBuffer<float> out(2, 256);
        transport.getNextAudioBlock(AudioSourceChannelInfo(out));
        for (int i = 0; i < 256; ++i) ASSERT_EQ(out.getReadPointer(1)[i], float(audiotest::rampFormula(i, 1))) << i;
    }
    // Prepared again at another mix rate, the chain is built with a conversion.
    AudioReaderSource source(new FormulaReader(100000, 44100, 2, audiotest::rampFormula), true);
    AudioTransportSource transport;
    transport.setSource(&source, 0, nullptr, 44100, 2);
    transport.prepareToPlay(256, 44100);
    transport.prepareToPlay(256, 48000);
    EXPECT_TRUE(transport.hasRateConversion());
}

TEST(AudioTransportSource, PositionsCountSourceSecondsAtTheTrackSpeed) {
    ConstantSource source(0.f);
    AudioTransportSource transport;
    transport.setSource(&source, 0, nullptr, 22050, 2);
    transport.prepareToPlay(512, 44100);
    transport.setSpeed(2.f);
    transport.setPosition(2.0);
    // 176400 output samples, in samples of the 22.05 kHz source.
    EXPECT_EQ(source.getNextReadPosition(), 88200);
    EXPECT_EQ(transport.getNextReadPosition(), 176400);
}

TEST(ResamplingAudioSource, RatioOneIsIdentity) {
    AudioReaderSource input(new FormulaReader(100000, 44100, 1, audiotest::rampFormula), true);
    ResamplingAudioSource resampler(&input, false, 2);
    resampler.setResamplingRatio(1.0);
    resampler.prepareToPlay(256, 44100);
    AudioBuffer<float> out(2, 256);
    for (int block = 0; block < 4; ++block) {
        resampler.getNextAudioBlock(AudioSourceChannelInfo(out));
        for (int i = 0; i < 256; ++i)
            ASSERT_FLOAT_EQ(out.getReadPointer(0)[i], float(audiotest::rampFormula(block * 256 + i, 0)));
    }
    EXPECT_EQ(resampler.samplesInBuffer(), 3);
}

// The interpolation runs over both channels at once from the ring laid out
// in one piece; it must give what the per-sample walk over the ring gave,
// within float rounding, across the ring's wrap.
TEST(ResamplingAudioSource, InterpolationMatchesThePerSampleWalk) {
    const int size = 60000;  // holds the span of every block below
    std::vector<float> rings[2] = {std::vector<float>(size), std::vector<float>(size)};
    for (int i = 0; i < size; ++i) {
        rings[0][size_t(i)] = float(std::sin(i * 0.37) * 0.8 + std::cos(i * 0.011) * 0.2);
        rings[1][size_t(i)] = float(std::cos(i * 0.23) * 0.5);
    }
    const double kRatios[] = {48000.0 / 44100, 22050.0 / 44100, 16000.0 / 44100, 32000.0 / 44100, 768000.0 / 44100,
                              1.5 * 24000 / 44100};
    for (int channels : {1, 2}) {
        for (double ratio : kRatios) {
            SCOPED_TRACE(testing::Message() << ratio << ", " << channels << " channels");
            int pos = size - 700;  // every block here wraps or starts past the wrap
            double offset = 0.3;
            for (int n : {1024, 1, 333, 192, 1024}) {
                const size_t count = static_cast<size_t>(n);
                std::vector<float> expected[2], got[2], linear[2];
                double referenceOffset = offset;
                int consumed = 0;
                for (int c = 0; c < channels; ++c) {
                    expected[c].resize(count);
                    got[c].resize(count);
                    linear[c].resize(size_t(size));
                    referenceOffset = offset;
                    consumed = ResamplingAudioSource::interpolateReference(rings[c].data(), size, pos, referenceOffset,
                                                                           ratio, expected[c].data(), n);
                    for (int i = 0; i < size; ++i) linear[c][size_t(i)] = rings[c][size_t((pos + i) % size)];
                }
                const float* in[2] = {linear[0].data(), linear[1].data()};
                float* out[2] = {got[0].data(), got[1].data()};
                ResamplingAudioSource::interpolate(in, out, channels, offset, ratio, n);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < n; ++i)
                        ASSERT_NEAR(got[c][size_t(i)], expected[c][size_t(i)], 1e-6) << n << " " << c << " " << i;
                EXPECT_EQ(int(offset + ratio * n), consumed);
                offset = offset + ratio * n - consumed;
                EXPECT_NEAR(offset, referenceOffset, 1e-9);
                pos = (pos + consumed) % size;
            }
        }
    }
}

// The low-pass sums its feedback last and runs two channels side by side: it
// must stay the filter as written within float rounding, for the coefficients
// of down- and up-sampling, an odd channel and blocks of every length.
TEST(ResamplingAudioSource, LowPassMatchesTheFilterAsWritten) {
    auto lowPass = [](double ratio, double* k) {
        const double rate = ratio > 1.0 ? 0.5 / ratio : 0.5 * ratio;
        const double n = 1.0 / std::tan(M_PI * std::max(0.001, rate));
        const double c = 1.0 / (1.0 + std::sqrt(2.0) * n + n * n);
        const double values[6] = {c, 2 * c, c, 1.0, 2 * c * (1.0 - n * n), c * (1.0 - std::sqrt(2.0) * n + n * n)};
        std::copy(values, values + 6, k);
    };
    uint32_t seed = 12345;
    auto noise = [&] {
        seed = seed * 1664525u + 1013904223u;
        return float(int32_t(seed >> 8) - (1 << 23)) / float(1 << 23);
    };
    for (double ratio : {48000.0 / 44100, 768000.0 / 44100, 22050.0 / 44100, 16000.0 / 44100}) {
        SCOPED_TRACE(ratio);
        double k[6];
        lowPass(ratio, k);
        const int channels = 3;
        std::vector<float> fast[channels], slow[channels];
        ResamplingAudioSource::FilterState fastState[channels], slowState[channels];
        for (int n : {1024, 1, 0, 333, 2, 4096}) {
            float* pointers[channels];
            for (int c = 0; c < channels; ++c) {
                slow[c].resize(size_t(n));
                // Hard steps between full scale and silence, and noise.
                for (int i = 0; i < n; ++i) slow[c][size_t(i)] = (i / 50) % 3 == 0 ? (c == 1 ? -1.f : 1.f) : noise();
                fast[c] = slow[c];
                pointers[c] = fast[c].data();
                ResamplingAudioSource::filterReference(k, slow[c].data(), n, slowState[c]);
            }
            ResamplingAudioSource::filter(k, pointers, fastState, channels, 0, n);
            for (int c = 0; c < channels; ++c) {
                for (int i = 0; i < n; ++i) ASSERT_NEAR(fast[c][size_t(i)], slow[c][size_t(i)], 1e-6) << c << " " << i;
                EXPECT_NEAR(fastState[c].y1, slowState[c].y1, 1e-9);
                EXPECT_NEAR(fastState[c].y2, slowState[c].y2, 1e-9);
            }
        }
    }
}

TEST(ResamplingAudioSource, HoldsWhatTheRatioNeeds) {
    AudioReaderSource input(new FormulaReader(100000, 48000, 1, audiotest::rampFormula), true);
    ResamplingAudioSource resampler(&input, false, 2);
    resampler.setResamplingRatio(48000.0 / 44100.0);
    resampler.prepareToPlay(1024, 44100);
    AudioBuffer<float> out(2, 1024);
    resampler.getNextAudioBlock(AudioSourceChannelInfo(out));
    // 1024 x 1.0884 = 1114, + 3: all read before interpolating.
    EXPECT_EQ(input.getNextReadPosition(), 1117);
}

// The ring used to grow by copying its wrapped content as it lay, so the
// samples after the wrap came out of order.
TEST(ResamplingAudioSource, GrowingWhileWrappedKeepsOrder) {
    AudioReaderSource input(new FormulaReader(100000, 44100, 1, audiotest::rampFormula), true);
    ResamplingAudioSource resampler(&input, false, 1);
    resampler.setResamplingRatio(1.0);
    resampler.prepareToPlay(100, 44100);
    AudioBuffer<float> small(1, 100), large(1, 1000);
    int64_t at = 0;
    for (int block = 0; block < 7; ++block, at += 100) resampler.getNextAudioBlock(AudioSourceChannelInfo(small));
    const int before = resampler.ringSize();
    resampler.getNextAudioBlock(AudioSourceChannelInfo(large));
    EXPECT_GT(resampler.ringSize(), before);
    for (int i = 0; i < 1000; ++i)
        ASSERT_FLOAT_EQ(large.getReadPointer(0)[i], float(audiotest::rampFormula(at + i, 0))) << i;
    // And a flush after a seek starts cleanly at the new place.
    input.setNextReadPosition(50000);
    resampler.flushBuffers();
    EXPECT_EQ(resampler.subSampleOffset(), 0.0);
    resampler.getNextAudioBlock(AudioSourceChannelInfo(small));
    EXPECT_FLOAT_EQ(small.getReadPointer(0)[0], float(audiotest::rampFormula(50000, 0)));
}

TEST(SonicChannels, StoresSixteenBitSamples) {
    sonicStream mono = sonicCreateStream(44100, 1);
    // Values far past full scale used to be cast unchecked, and flipped sign.
    const float in[5] = {1.f, -1.f, 0.5f, 1e30f, -3e38f};
    ASSERT_EQ(sonicWriteChannelsToStream(mono, in, nullptr, 5), 1);
    sonicFlushStream(mono);
    short raw[5];
    ASSERT_EQ(sonicReadShortFromStream(mono, raw, 5), 5);
    EXPECT_EQ(raw[0], 32767);
    EXPECT_EQ(raw[1], -32768);
    EXPECT_EQ(raw[2], 16384);
    EXPECT_EQ(raw[3], 32767);
    EXPECT_EQ(raw[4], -32768);
    // Reading 32767 back gives exactly 1; a mono stream copies into right.
    ASSERT_EQ(sonicWriteShortToStream(mono, raw, 1), 1);
    sonicFlushStream(mono);
    float left[4] = {}, right[4] = {};
    ASSERT_EQ(sonicReadChannelsFromStream(mono, left, right, 4), 1);
    EXPECT_EQ(left[0], 1.f);
    EXPECT_EQ(right[0], 1.f);
    EXPECT_EQ(sonicReadChannelsFromStream(mono, left, right, 4), 0);
    sonicDestroyStream(mono);
}

// Writing and reading four samples at a time must convert as one sample at
// a time does, in both channels, for every value from past -full scale to
// past +full scale and the awkward ones between.
TEST(SonicChannels, BlockConversionStoresWhatEachSampleWould) {
    auto expected = [](float x) {
        const int v = int((std::clamp(x, -1.f, 1.f) + 1.0f) * 32768.0f);
        return short(v < 0 ? -32768 : v >= 65535 ? 32767 : v - 32768);
    };
    std::vector<float> left, right;
    for (int i = -70000; i <= 70000; ++i) left.push_back(float(i) / 65536.f);
    for (float x : {-1.f, 1.f, 0.f, -0.f, 1.0000001f, 0.99998474f, -0.99998474f, 3e38f, -3e38f, 1e-30f})
        left.push_back(x);
    const int n = int(left.size());
    for (int i = 0; i < n; ++i) right.push_back(-left[size_t(n - 1 - i)]);
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        sonicStream stream = sonicCreateStream(44100, channels);
        ASSERT_EQ(sonicWriteChannelsToStream(stream, left.data(), right.data(), n), 1);
        sonicFlushStream(stream);
        std::vector<short> raw(size_t(n) * size_t(channels));
        ASSERT_EQ(sonicReadShortFromStream(stream, raw.data(), n), n);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(raw[size_t(i * channels)], expected(left[size_t(i)])) << i;
            if (channels == 2) {
                ASSERT_EQ(raw[size_t(i * 2 + 1)], expected(right[size_t(i)])) << i;
            }
        }
        // And back: each stored sample over 32767, left and right apart.
        ASSERT_EQ(sonicWriteShortToStream(stream, raw.data(), n), 1);
        sonicFlushStream(stream);
        std::vector<float> readLeft(static_cast<size_t>(n)), readRight(static_cast<size_t>(n));
        ASSERT_EQ(sonicReadChannelsFromStream(stream, readLeft.data(), readRight.data(), n), n);
        for (int i = 0; i < n; ++i) {
            const short l = raw[size_t(i * channels)], r = raw[size_t(i * channels + channels - 1)];
            ASSERT_EQ(readLeft[size_t(i)], float(l) * (1.0f / 32767.0f)) << i;
            ASSERT_EQ(readRight[size_t(i)], float(r) * (1.0f / 32767.0f)) << i;
        }
        sonicDestroyStream(stream);
    }
}

// The installed Sonic leaves the pitch of two-channel streams wrong; the
// stage must shift mono and stereo alike and keep the duration.
TEST(SonicAudioSource, SpeedAndPitchOnMonoAndStereo) {
    struct Case {
        int channels;
        float speed, pitch;
    };
    const Case kCases[] = {
        {1, 2.f, 1.f}, {2, 2.f, 1.f}, {1, 1.f, 2.f}, {2, 1.f, 2.f}, {2, 1.f, 0.5f}, {2, 1.5f, 1.f}, {2, 0.5f, 1.5f},
    };
    const int64_t inputLength = 4 * 44100;
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, speed " << c.speed << ", pitch " << c.pitch);
        AudioReaderSource input(new FormulaReader(inputLength, 44100, c.channels, audiotest::sineStereo), true);
        SonicAudioSource stage(&input, false, 2);
        stage.setSpeed(c.speed);
        stage.setPitch(c.pitch);
        stage.prepareToPlay(1024, 44100);
        const int outputLength = int(inputLength / c.speed);
        AudioBuffer<float> out(2, outputLength - 8192);
        stage.getNextAudioBlock(AudioSourceChannelInfo(out));
        const int n = out.getNumSamples() - 8192;
        const double left = audiotest::measureFrequency(out.getReadPointer(0, 4096), n, 44100);
        const double right = audiotest::measureFrequency(out.getReadPointer(1, 4096), n, 44100);
        EXPECT_NEAR(left, 441.0 * c.pitch, 441.0 * c.pitch * 0.01);
        if (c.channels == 2)
            EXPECT_NEAR(right, 661.5 * c.pitch, 661.5 * c.pitch * 0.01);
        else
            EXPECT_NEAR(right, left, 1e-9);
        // The duration follows the speed alone: what was read matches it.
        EXPECT_NEAR(double(input.getNextReadPosition()), double(out.getNumSamples()) * c.speed,
                    0.03 * inputLength + 2048);
    }
}
