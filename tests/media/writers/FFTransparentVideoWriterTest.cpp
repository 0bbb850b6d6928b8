/*
 * Numbered RGBA pictures go through the transparent writer to ProRes or VP8 files, then come back
 * through ffmpeg, where colour and alpha are compared apart. Calls run in the order addVideoInput,
 * start, frames, close, and the file is read only after the writer's scope ends. Return senses
 * differ: addVideoInput and start give true on success, close gives true on failure, and a frame
 * write gives a negative number on failure. The second test covers a missing encoder, a close
 * before start and an output that cannot be opened.
 */
#include "media/FFTransparentVideoWriter.h"

#include "WriterTestKit.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

using ZKVideoEngine::Core::FFTransparentVideoWriter;
using ZKVideoEngine::Core::MediaWriter;
using ZKVideoEngine::Core::MediaWriterType;
using namespace writertest;

namespace {

const int kWidth = 96;
const int kHeight = 64;
const int kFrames = 12;

TEST(FFTransparentVideoWriter, AlphaSurvivesBothKinds) {
    struct Case {
        const char* name;
        MediaWriterType kind;
        const char* codec;
        const char* decoder; // VP8's alpha is read only by libvpx's own decoder
        // Floors in dB over a peak of 255: 40 allows a mean squared error of about 6.5, 30 about
        // 65.
        double minColourPsnr, minAlphaPsnr;
    };
    // alpha.MOV holds the rule that the suffix is matched without regard to case.
    const Case kCases[] = {
        {"alpha.mov", MediaWriterType::TransparentMov, "prores", "", 40.0, 45.0},
        {"alpha.MOV", MediaWriterType::TransparentMov, "prores", "", 40.0, 45.0},
        {"alpha.webm", MediaWriterType::TransparentWebm, "vp8", "libvpx", 30.0, 30.0},
        // Every suffix but mov takes the VP8 kind, in the container the suffix names.
        {"alpha.mkv", MediaWriterType::TransparentWebm, "vp8", "libvpx", 30.0, 30.0},
    };
    ScratchFolder folder;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        {
            FFTransparentVideoWriter writer(path);
            // getType gives the same value for both kinds; only getContainerKind follows the
            // suffix.
            EXPECT_EQ(writer.getType(), MediaWriterType::TransparentWebm);
            EXPECT_EQ(writer.getContainerKind(), c.kind);
            // Starts at -1 so that the 0 checked below must have come from the call.
            int error = -1;
            ASSERT_TRUE(writer.addVideoInput(kWidth, kHeight, 25.f, &error));
            EXPECT_EQ(error, 0);
            ASSERT_TRUE(writer.start());
            for (int i = 0; i < kFrames; ++i) {
                const std::vector<uint8_t> pixels = rgbaPattern(kWidth, kHeight, i);
                int got = 0;
                ASSERT_GE(writer.writeVideoFrameData(pixels.data(), i, 0, &got), 0);
            }
            EXPECT_FALSE(writer.close());
            // One packet per frame, counted after close so that packets the encoder held back are
            // in it.
            EXPECT_EQ(writer.getPacketCount(), kFrames);
        }
        const std::vector<ProbedStream> streams = probeStreams(path);
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(text(streams[0], "codec_name"), c.codec);
        const std::vector<uint8_t> decoded = decodeRgba(path, c.decoder);
        const size_t frameBytes = static_cast<size_t>(kWidth) * kHeight * 4;
        // Fatal because the loop below indexes into this buffer: 12 frames of 96 × 64 × 4 = 24576
        // bytes, 294912 in all.
        ASSERT_EQ(decoded.size(), frameBytes * kFrames);
        for (int i = 0; i < kFrames; i += 5) {
            SCOPED_TRACE(i);
            const std::vector<uint8_t> written = rgbaPattern(kWidth, kHeight, i);
            EXPECT_GE(psnr(written.data(), decoded.data() + frameBytes * i, frameBytes / 4, false), c.minColourPsnr);
            EXPECT_GE(psnr(written.data(), decoded.data() + frameBytes * i, frameBytes / 4, true), c.minAlphaPsnr);
        }
    }
}

TEST(FFTransparentVideoWriter, FailuresReportAndLog) {
    ScratchFolder folder;
    {
        zktest::LogRecorder log;
        FFTransparentVideoWriter writer(folder.file("missing.webm"));
        writer.setVideoEncoderName("no-such-encoder");
        int error = 0;
        EXPECT_FALSE(writer.addVideoInput(kWidth, kHeight, 25.f, &error));
        EXPECT_EQ(error, MediaWriter::kSetupFailed);
        EXPECT_TRUE(log.contains("Could not find encoder:  libvpx"));
        int got = 0;
        // With no input set up, a frame write answers -1.
        EXPECT_EQ(writer.writeVideoFrame(nullptr, &got), -1);
    }
    {
        zktest::LogRecorder log;
        FFTransparentVideoWriter writer(folder.file("missing.mov"));
        writer.setVideoEncoderName("no-such-encoder");
        int error = 0;
        EXPECT_FALSE(writer.addVideoInput(kWidth, kHeight, 25.f, &error));
        EXPECT_EQ(error, MediaWriter::kSetupFailed);
        EXPECT_TRUE(log.contains("Could not find encoder: Apple ProRes 444"));
    }
    {
        zktest::LogRecorder log;
        const std::string path = folder.file("closed.mov");
        FFTransparentVideoWriter writer(path);
        int error = 0;
        ASSERT_TRUE(writer.addVideoInput(kWidth, kHeight, 25.f, &error));
        // No header: closing must not claim a finished file.
        EXPECT_TRUE(writer.close());
        EXPECT_TRUE(log.contains("close without a header"));
        // addVideoInput alone creates no file; the output is opened in start.
        EXPECT_FALSE(exists(path));
        const std::vector<uint8_t> pixels = rgbaPattern(kWidth, kHeight, 0);
        int got = 0;
        EXPECT_LT(writer.writeVideoFrameData(pixels.data(), 0, 0, &got), 0);
        EXPECT_TRUE(log.contains("after close"));
    }
    {
        zktest::LogRecorder log;
        FFTransparentVideoWriter writer(folder.file("no-folder/x.webm"));
        int error = 0;
        ASSERT_TRUE(writer.addVideoInput(kWidth, kHeight, 25.f, &error));
        EXPECT_FALSE(writer.start());
        EXPECT_TRUE(log.contains("Could not open output file"));
    }
}

} // namespace
