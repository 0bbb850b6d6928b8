// What the two video writers share through their encoder: the video input's
// set-up, its frame rate and bit rate, and writing RGBA frames.
#include "media/FFAudioWriter.h"
#include "media/FFMediaWriter.h"
#include "media/FFMuxer.h"
#include "media/FFRgbaVideoEncoder.h"
#include "media/FFTransparentVideoWriter.h"

#include "WriterTestKit.h"
#include "support/LogRecorder.h"
#include "support/PipeGuard.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <memory>

using ZKVideoEngine::Core::FFMediaWriter;
using ZKVideoEngine::Core::FFRgbaVideoEncoder;
using ZKVideoEngine::Core::FFTransparentVideoWriter;
using ZKVideoEngine::Core::MediaWriter;
using namespace writertest;

namespace {

// Gives both writers behind one interface so a test body can run over each; the caller owns the
// result. Only the flag picks the class, not the path's suffix.
std::unique_ptr<MediaWriter> makeWriter(bool transparent, const std::string& path) {
    if (transparent) return std::unique_ptr<MediaWriter>(new FFTransparentVideoWriter(path));
    return std::unique_ptr<MediaWriter>(new FFMediaWriter(path));
}

TEST(VideoWriters, ASecondVideoInputChangesNothing) {
    // The refusal used to free the first input's encoder and keep its flag:
    // the next frame crashed, in both writers, before and after start.
    struct Case {
        const char* name;
        bool transparent;
        bool afterStart;
    };
    // Each writer meets the refused call on both sides of start.
    const Case kCases[] = {
        {"clip.mp4", false, false},
        {"clip-started.mp4", false, true},
        {"clip.webm", true, false},
        {"clip-started.webm", true, true},
    };
    const int kWidth = 64, kHeight = 48, kFrames = 6;
    ScratchFolder folder;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        {
            zktest::LogRecorder log;
            std::unique_ptr<MediaWriter> writer = makeWriter(c.transparent, path);
            int error = -1;
            ASSERT_TRUE(writer->addVideoInput(kWidth, kHeight, 25.f, &error));
            if (c.afterStart) {
                ASSERT_TRUE(writer->start());
            }
            // Cleared so that kSetupFailed can only come from the second call.
            error = 0;
            // Size and rate are doubled so that anything taken from this call shows in the probe
            // below, as 128,96 or 50/1.
            EXPECT_FALSE(writer->addVideoInput(kWidth * 2, kHeight * 2, 50.f, &error));
            EXPECT_EQ(error, MediaWriter::kSetupFailed);
            if (!c.afterStart) {
                ASSERT_TRUE(writer->start());
            }
            // Frames keep the first input's size, 64 × 48 × 4 bytes; an input switched to the
            // doubled size would read past the end of pixels.
            for (int i = 0; i < kFrames; ++i) {
                const std::vector<uint8_t> pixels = rgbaPattern(kWidth, kHeight, i);
                int got = 0;
                ASSERT_GE(writer->writeVideoFrameData(pixels.data(), i, 0, &got), 0);
            }
            EXPECT_FALSE(writer->close());
        }
        // The file is the first input's: its size, rate and every frame.
        const std::string shown = run("ffprobe -v error -select_streams v:0 -show_entries stream=width,height,r_frame_rate "
                                      "-of csv=p=0 " + shellQuoted(path));
        // ffprobe prints r_frame_rate as a fraction, so the rate is compared exactly.
        EXPECT_EQ(shown, "64,48,25/1\n");
        const std::vector<ProbedStream> streams = probeStreams(path);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(number(streams[0], "nb_read_frames"), kFrames);
    }
}

TEST(VideoWriters, FrameRatesAreExactRationals) {
    struct Case {
        float fps;
        int num, den;
    };
    // The short decimals of NTSC rates stand for n × 1000/1001: 29.97 has to give 30000/1001, not
    // 2997/100. Other rates reduce to lowest terms, so 12.5 gives 25/2 and 7.3 gives 73/10,
    // although a float holds neither 7.3 nor 29.97 exactly.
    const Case kCases[] = {
        {30.f, 30, 1},           {25.f, 25, 1},          {29.97f, 30000, 1001}, {23.976f, 24000, 1001},
        {59.94f, 60000, 1001},   {119.88f, 120000, 1001}, {14.985f, 15000, 1001}, {12.5f, 25, 2},
        {7.3f, 73, 10},          {0.5f, 1, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fps);
        const AVRational rate = FFRgbaVideoEncoder::frameRateOf(c.fps);
        EXPECT_EQ(rate.num, c.num);
        EXPECT_EQ(rate.den, c.den);
    }
    // A numerator of 0 marks a refusal. 0.0001 is positive yet refused, so checking the sign alone
    // is not enough.
    const float kRefused[] = {0.f, -30.f, 0.0001f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), 1e30f};
    for (float fps : kRefused) {
        SCOPED_TRACE(fps);
        EXPECT_EQ(FFRgbaVideoEncoder::frameRateOf(fps).num, 0);
    }
}

TEST(VideoWriters, NtscExportEndsOnTime) {
    // 29.97 used to become 29969/1000 (and 23.976 23975/1000): 10 ms late
    // after 300 s. A tiny picture keeps the 300 s quick to encode.
    struct Case {
        float fps;
        int frames;
        double seconds; // frames × 1001 / (rate × 1001 / 1000), exactly
    };
    // 8991 × 1001 / 30000 is 299.9997 s, while at 29969/1000 the same frames take about 300.010 s.
    // Only a clip this long makes the gap ten times the 1 ms tolerance.
    const Case kCases[] = {
        {29.97f, 8991, 8991 * 1001 / 30000.0},
        {23.976f, 7193, 7193 * 1001 / 24000.0},
    };
    const int kSide = 16;
    ScratchFolder folder;
    // One picture serves each frame, as only the timing is measured.
    const std::vector<uint8_t> pixels = rgbaPattern(kSide, kSide, 0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fps);
        // Both cases reuse one path; each is probed before the next writer opens it.
        const std::string path = folder.file("ntsc.mp4");
        {
            FFMediaWriter writer(path);
            int error = -1;
            ASSERT_TRUE(writer.addVideoInput(kSide, kSide, c.fps, &error));
            ASSERT_TRUE(writer.start());
            for (int i = 0; i < c.frames; ++i) {
                int got = 0;
                ASSERT_GE(writer.writeVideoFrameData(pixels.data(), i, 0, &got), 0);
            }
            EXPECT_FALSE(writer.close());
        }
        const std::string end = run("ffprobe -v error -select_streams v:0 -show_entries stream=duration "
                                    "-of csv=p=0 " + shellQuoted(path));
        // atof gives 0 for empty output, so a failed probe fails the check.
        EXPECT_NEAR(std::atof(end.c_str()), c.seconds, 0.001);
    }
}

TEST(VideoWriters, NonFiniteOrHugeRatesAreRefusedBeforeAnyCast) {
    // A NaN or huge fps or factor went through an int cast before the check.
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    ScratchFolder folder;
    for (bool transparent : {false, true}) {
        // 1e30 is finite but far above the largest int, so a check for finiteness alone would let
        // it through.
        for (float fps : {kNaN, kInf, -kInf, 1e30f}) {
            SCOPED_TRACE(fps);
            std::unique_ptr<MediaWriter> writer = makeWriter(transparent, folder.file("x.mp4"));
            int error = 0;
            EXPECT_FALSE(writer->addVideoInput(64, 48, fps, &error));
            EXPECT_EQ(error, MediaWriter::kSetupFailed);
        }
    }
    // A factor that is not a positive number keeps the one before; a huge one
    // asks for the largest bit rate an encoder takes.
    EXPECT_EQ(FFRgbaVideoEncoder::bitRateOf(1280, 720, 30.f, 1e30), std::numeric_limits<int>::max());
    EXPECT_EQ(FFRgbaVideoEncoder::bitRateOf(1280, 720, 30.f, kNaN), 0);
    // 1280 × 720 × 30 × 0.25 = 6912000: one pixel of one frame gets the factor in bits.
    EXPECT_EQ(FFRgbaVideoEncoder::bitRateOf(1280, 720, 30.f, 0.25), 6912000);
    struct Factor {
        float value;
        bool refused;
    };
    // A refused factor is logged and does not stop the set-up, since the one before it stays in
    // use. 1e30 is accepted without that log line and limited later, in the bit rate.
    for (const Factor& f : {Factor{kNaN, true}, Factor{kInf, true}, Factor{-1.f, true}, Factor{0.f, true},
                            Factor{1e30f, false}}) {
        SCOPED_TRACE(f.value);
        zktest::LogRecorder log;
        FFMediaWriter writer(folder.file("factor.mp4"));
        writer.setBitrateControl(f.value);
        int error = -1;
        EXPECT_TRUE(writer.addVideoInput(64, 48, 30.f, &error));
        EXPECT_EQ(error, 0);
        EXPECT_EQ(log.contains("bit-rate factor"), f.refused);
    }
}

} // namespace

namespace {

TEST(WriterOutputs, OnlyARegularFileOrNothingIsWritten) {
    // A named pipe at the output path blocked the writer in its open; a link
    // to a device took the export and reported success.
    ScratchFolder folder;
    const std::string pipe = folder.file("pipe.mp4");
    // Opening a named pipe for writing waits until a reader opens the other end.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string device = folder.file("null.mp4");
    ASSERT_EQ(symlink("/dev/null", device.c_str()), 0);
    for (const std::string& path : {pipe, device}) {
        SCOPED_TRACE(path);
        zktest::LogRecorder log;
        // Starts true, so a body that never reaches the assignment fails the check.
        bool started = true;
        EXPECT_TRUE(zktest::returnsWithoutBlocking(pipe, [&] {
            FFMediaWriter video(path);
            int error = 0;
            video.addVideoInput(64, 48, 25.f, &error);
            FFTransparentVideoWriter alpha(path);
            alpha.addVideoInput(64, 48, 25.f, &error);
            ZKVideoEngine::Core::FFAudioWriter audio(path);
            audio.addAudioInput(96000, 44100, 2, AVRational{1, 44100}, AV_SAMPLE_FMT_S16);
            // The || stops at the first true, so each start runs only when those before it were
            // refused; the count of 3 below depends on that.
            started = video.start() || alpha.start() || audio.start();
            // The muxer opens its output in the constructor, so building it is the whole test. Its
            // message differs from the writers' and is checked apart.
            FFMuxer muxer(path.c_str());
        })) << "blocked on the pipe";
        EXPECT_FALSE(started);
        EXPECT_EQ(log.count("Could not open output file"), 3u);
        EXPECT_TRUE(log.contains("avio_open failed"));
    }
}

} // namespace
