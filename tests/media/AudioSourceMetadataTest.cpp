/*
 * Checks the metadata record probed from an audio file and the arithmetic that turns codec frame
 * numbers into stream timestamps. The probing tests open fixture files and compare the record
 * field by field, while a log recorder tells a refused file from an accepted one. The timestamp
 * test needs no file: it builds a bare stream by hand and fills in the codec fields and clock that
 * the conversions work from.
 */
#include "core/AudioSourceMetadata.h"
#include "core/FFTimeUtils.h"

#include "MediaFixtures.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

using ZKVideoEngine::Core::AudioSourceMetadata;
using ZKVideoEngine::Core::FFTimeUtils;
using mediatest::fixture;

namespace {

TEST(AudioSourceMetadata, ProbesAGoodFile) {
    // Created before the probe, so that it hears what the constructor logs.
    zktest::LogRecorder log;
    AudioSourceMetadata metadata(fixture("tone.mp3").c_str());
    ASSERT_TRUE(metadata.hasAudio());
    EXPECT_GE(metadata.duration(), 1990);
    EXPECT_FLOAT_EQ(metadata.durationInSeconds(), metadata.duration() / 1000.0f);
    EXPECT_EQ(metadata.path(), fixture("tone.mp3"));
    EXPECT_EQ(metadata.sampleRate(), 22050);
    EXPECT_EQ(metadata.sampleSize(), 4);
    EXPECT_EQ(metadata.frameSize(), 576); // MPEG-2 layer III
    EXPECT_EQ(metadata.channelCount(), 1);
    EXPECT_NEAR(metadata.bitRate(), 32000, 1000);
    EXPECT_FALSE(log.contains("invalid music file"));
}

TEST(AudioSourceMetadata, BadFileKeepsTheEmptyRecord) {
    for (const std::string& path : {fixture("missing.mp3"), fixture("index.mp4"), fixture("random.bin")}) {
        SCOPED_TRACE(path);
        zktest::LogRecorder log;
        AudioSourceMetadata metadata(path.c_str());
        EXPECT_FALSE(metadata.hasAudio());
        EXPECT_EQ(metadata.duration(), 0);
        EXPECT_EQ(metadata.sampleRate(), 0);
        EXPECT_TRUE(metadata.path().empty());
        // The record does not keep the refused path, so the log has to name it, and exactly once.
        EXPECT_EQ(log.count("invalid music file " + path), 1u);
    }
}

TEST(FFTimeUtils, RescalesCodecFramesIntoTheStreamClock) {
    struct Case {
        int sampleRate;
        int frameSize;
        AVRational streamBase;
        int64_t frameTicks;    // one frame
        int64_t frame10Ticks;  // start of frame 10
    };
    // The start of frame 10 is scaled from the whole sample count: 10240 / 44100 s is 20897.96
    // ticks of 90 kHz, so 20898. Adding up ten rounded frames of 2090 would give 20900.
    const Case kCases[] = {
        {44100, 1024, {1, 44100}, 1024, 10240},
        // 1024 / 44100 s is 2089.8 ticks of 90 kHz: rounded to the nearest.
        {44100, 1024, {1, 90000}, 2090, 20898},
        {48000, 1152, {1, 1000}, 24, 240},
        {48000, 0, {1, 48000}, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.streamBase.den);
        AVFormatContext* container = avformat_alloc_context();
        AVStream* stream = avformat_new_stream(container, nullptr);
        stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        stream->codecpar->sample_rate = c.sampleRate;
        stream->codecpar->frame_size = c.frameSize;
        stream->time_base = c.streamBase;
        const double tick = av_q2d(c.streamBase);
        EXPECT_EQ(FFTimeUtils::getAudioFrameDuration(stream), c.frameTicks);
        // Seconds follow from the rounded ticks, here 2090 / 90000 and not 1024 / 44100.
        EXPECT_DOUBLE_EQ(FFTimeUtils::getAudioFrameDurationInSeconds(stream), c.frameTicks * tick);
        EXPECT_EQ(FFTimeUtils::getAudioPtsForAudioFrame(stream, 10), c.frame10Ticks);
        EXPECT_DOUBLE_EQ(FFTimeUtils::getAudioPtsInSecondsForAudioFrame(stream, 10), c.frame10Ticks * tick);
        // Frees the stream and its codec parameters too.
        avformat_free_context(container);
    }
    EXPECT_DOUBLE_EQ(FFTimeUtils::convertFFTimeToSeconds(135000, AVRational{1, 90000}), 1.5);
    EXPECT_DOUBLE_EQ(FFTimeUtils::convertFFTimeToSeconds(-3, AVRational{1001, 30000}), -0.1001);
    EXPECT_EQ(FFTimeUtils::getAudioFrameDuration(nullptr), 0);
}

} // namespace
