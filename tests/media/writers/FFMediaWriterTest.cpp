/*
 * Encodes generated pictures and audio blocks through FFMediaWriter, then judges the outcome by
 * probing the file, by decoding it back to pixels, or by the log. A writer is used in a fixed
 * order: options such as the encoder name or bit rate factor, then the inputs, start, writes and
 * close, where false from close means success. The later tests break that order or pass unfit
 * sizes, rates and paths, and expect a refusal with a log line. Where a file is examined, its
 * writer sits in an inner scope or helper call and is finished with first.
 */
#include "media/FFMediaWriter.h"

#include "WriterTestKit.h"
#include "support/LogRecorder.h"

extern "C" {
#include <libavutil/log.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <functional>

using ZKVideoEngine::Core::FFMediaWriter;
using ZKVideoEngine::Core::MediaWriter;
using namespace writertest;

namespace {

const int kWidth = 320;
const int kHeight = 240;
const float kFps = 30.f;
const int kFrames = 60;

// Writes kFrames pattern frames and as many 1024-sample blocks as cover them.
bool writeClip(FFMediaWriter& writer, bool withAudio) {
    // Starts at -1, so the check for 0 also proves that addVideoInput sets it on success.
    int error = -1;
    if (!writer.addVideoInput(kWidth, kHeight, kFps, &error) || error != 0) return false;
    if (withAudio && !writer.addAudioInput(128000, 44100, 2, AVRational{1, 44100}, AV_SAMPLE_FMT_S16)) return false;
    if (!writer.start()) return false;
    int64_t samples = 0;
    for (int i = 0; i < kFrames; ++i) {
        const std::vector<uint8_t> pixels = rgbaPattern(kWidth, kHeight, i);
        int got = 0;
        if (writer.writeVideoFrameData(pixels.data(), i, 0, &got) < 0) return false;
        // Audio keeps up with the video, as the export writer interleaves them.
        while (withAudio && samples * kFps < (i + 1) * 44100.0) {
            // After picture i the sound must reach (i + 1) / 30 s. Picture 0 needs 1470 samples
            // and gets two blocks, 2048; picture 1 needs 2940 and gets one more, 3072. At the end
            // 87 blocks, 89088 samples, cover the 88200 of 2 s.
            AVFrame* block = s16StereoBlock(samples);
            const int result = writer.writeAudioFrame(block, 0, &got);
            av_frame_free(&block);
            if (result < 0) return false;
            samples += 1024;
        }
    }
    // A true from close is a failure, so it is turned round to fit this function's own result.
    return !writer.close();
}

TEST(FFMediaWriter, WritesH264AndAacThatDecodeBack) {
    ScratchFolder folder;
    const std::string path = folder.file("clip.mp4");
    {
        FFMediaWriter writer(path);
        ASSERT_TRUE(writeClip(writer, true));
    }
    const std::vector<ProbedStream> streams = probeStreams(path);
    ASSERT_EQ(streams.size(), 2u);
    const ProbedStream& video = text(streams[0], "codec_type") == "video" ? streams[0] : streams[1];
    const ProbedStream& audio = text(streams[0], "codec_type") == "audio" ? streams[0] : streams[1];
    EXPECT_EQ(text(video, "codec_name"), "h264");
    EXPECT_EQ(number(video, "nb_read_frames"), kFrames);
    EXPECT_EQ(text(audio, "codec_name"), "aac");
    EXPECT_EQ(number(audio, "sample_rate"), 44100);
    EXPECT_EQ(number(audio, "channels"), 2);
    const double frame = 1.0 / kFps;
    EXPECT_NEAR(number(video, "duration"), kFrames * frame, frame);
    // The last block overshoots the 2 s by 888 samples, about 20 ms, which fits within the 33 ms
    // allowed.
    EXPECT_NEAR(number(audio, "duration"), kFrames * frame, frame);

    const std::vector<uint8_t> decoded = decodeRgba(path);
    const size_t frameBytes = static_cast<size_t>(kWidth) * kHeight * 4;
    ASSERT_EQ(decoded.size(), frameBytes * kFrames);
    // Samples pictures 0, 7 and so on up to 56; picture i starts at i times 307200 bytes. H.264 as
    // used here is lossy, so the check asks for closeness in dB and not for equal bytes.
    for (int i = 0; i < kFrames; i += 7) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t> written = rgbaPattern(kWidth, kHeight, i);
        EXPECT_GE(psnr(written.data(), decoded.data() + frameBytes * i, frameBytes / 4, false), 35.0);
    }
}

// What FFmpeg's encoders print, for the settings they report at opening.
std::string gFFmpegLog;
// A callback set this way gets messages of every level, as the level filter sits in FFmpeg's
// default callback. Pieces are appended without separators, so a line printed in several calls
// stays whole. A piece longer than 4095 characters is cut.
void recordFFmpegLog(void* avcl, int level, const char* fmt, va_list args) {
    char line[4096];
    vsnprintf(line, sizeof(line), fmt, args);
    gFFmpegLog += line;
}

TEST(FFMediaWriter, EncoderSettingsFollowSizeRateAndFactor) {
    ScratchFolder folder;
    struct Case {
        float fps, factor;
        const char* bitRate; // x264's own report, in kbit/s
        const char* keyInterval;
    };
    // 1280 x 720 at 30 fps with the factor 0.25 asks for 6 912 000 bit/s;
    // 29.97 fps gives a key frame every 29 frames.
    const Case kCases[] = {
        {30.f, 0.25f, "bitrate=6912 ", "keyint=30 "},
        {30.f, 0.5f, "bitrate=13824 ", "keyint=30 "},
        {29.97f, 0.25f, "bitrate=6905 ", "keyint=29 "},
    };
    // The expected rate is width x height x fps x factor: 1280 x 720 x 29.97 x 0.25 is 6905088
    // bit/s, reported as 6905. The key interval is the frame rate with its fraction dropped. The
    // space that ends each expected piece keeps keyint=30 from matching keyint=300.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.bitRate);
        gFFmpegLog.clear();
        // The callback is global to the process, so the default one goes back as soon as the
        // writer is gone.
        av_log_set_callback(recordFFmpegLog);
        {
            FFMediaWriter writer(folder.file("rate.mp4"));
            // The factor has to be set first, since addVideoInput already opens the encoder; its
            // report needs neither start nor a picture.
            writer.setBitrateControl(c.factor);
            int error = -1;
            EXPECT_TRUE(writer.addVideoInput(1280, 720, c.fps, &error));
        }
        av_log_set_callback(av_log_default_callback);
        EXPECT_NE(gFFmpegLog.find(c.bitRate), std::string::npos);
        EXPECT_NE(gFFmpegLog.find(c.keyInterval), std::string::npos);
    }
}

TEST(FFMediaWriter, AudioOnlyWhenTheVideoSetUpFails) {
    struct Case {
        const char* name;
        const char* encoder;
        int width;
        const char* logged;
    };
    const Case kCases[] = {
        {"missing encoder", "no-such-encoder", kWidth, "Could not find encoder: libx264"},
        // The encoder refuses the size: its stream must not stay behind empty.
        {"size refused", "", kWidth + 1, "Fail to avcodec_open2 video_codec"},
    };
    ScratchFolder folder;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file("audio-only.mp4");
        zktest::LogRecorder log;
        {
            FFMediaWriter writer(path);
            writer.setVideoEncoderName(c.encoder);
            int error = 0;
            EXPECT_FALSE(writer.addVideoInput(c.width, kHeight, kFps, &error));
            EXPECT_EQ(error, MediaWriter::kSetupFailed);
            EXPECT_TRUE(log.contains(c.logged));
            ASSERT_TRUE(writer.addAudioInput(128000, 44100, 2, AVRational{1, 44100}, AV_SAMPLE_FMT_S16));
            // The has-video flag used to stay set here, and start built a scaler from a null encoder.
            ASSERT_TRUE(writer.start());
            const std::vector<uint8_t> pixels = rgbaPattern(kWidth, kHeight, 0);
            int got = 0;
            EXPECT_EQ(writer.writeVideoFrameData(pixels.data(), 0, 0, &got), -1);
            EXPECT_EQ(writer.writeVideoFrame(nullptr, &got), -1);
            // 44 blocks, just over 1 s, show that sound still gets through after the picture calls
            // were refused.
            for (int64_t s = 0; s < 44100; s += 1024) {
                AVFrame* block = s16StereoBlock(s);
                EXPECT_GE(writer.writeAudioFrame(block, 0, &got), 0);
                av_frame_free(&block);
            }
            EXPECT_FALSE(writer.close());
        }
        const std::vector<ProbedStream> streams = probeStreams(path);
        // A video stream left over from the failed set-up would make this 2.
        ASSERT_EQ(streams.size(), 1u);
        EXPECT_EQ(text(streams[0], "codec_type"), "audio");
    }
}

TEST(FFMediaWriter, BadUseFailsWithALogLine) {
    ScratchFolder folder;
    struct Case {
        const char* name;
        const char* logged;
        // Runs the case on a writer of folder/<name>.mp4; true when it failed as it should.
        std::function<bool(FFMediaWriter&, const std::string&)> failed;
        // True for just those cases that get as far as start; adding an input alone creates no
        // file.
        bool fileLeft;
    };
    const std::vector<uint8_t> pixels = rgbaPattern(kWidth, kHeight, 0);
    auto ready = [&](FFMediaWriter& w) {
        int error = 0;
        return w.addVideoInput(kWidth, kHeight, kFps, &error) && w.start();
    };
    const Case kCases[] = {
        {"write-after-close", "after close",
         [&](FFMediaWriter& w, const std::string&) {
             int got = 0;
             if (!ready(w) || w.close()) return false;
             // Both calls must fail: the write, and a second close after the one that finished the
             // file.
             return w.writeVideoFrameData(pixels.data(), 1, 0, &got) < 0 && w.close();
         },
         true},
        {"trailer-without-header", "close without a header",
         [&](FFMediaWriter& w, const std::string&) {
             int error = 0;
             return w.addVideoInput(kWidth, kHeight, kFps, &error) && w.close();
         },
         false},
        {"write-before-start", "before start",
         [&](FFMediaWriter& w, const std::string&) {
             int error = 0, got = 0;
             return w.addVideoInput(kWidth, kHeight, kFps, &error) &&
                    w.writeVideoFrameData(pixels.data(), 0, 0, &got) < 0;
         },
         false},
        {"frame-of-wrong-size", "does not fit the encoder",
         [&](FFMediaWriter& w, const std::string&) {
             if (!ready(w)) return false;
             AVFrame* small = av_frame_alloc();
             small->format = AV_PIX_FMT_YUV420P;
             small->width = kWidth / 2;
             small->height = kHeight / 2;
             av_frame_get_buffer(small, 0);
             int got = 0;
             // The result is kept so that the frame can be freed before returning. The close after
             // it must still succeed, as a refused frame does not spoil the file.
             const bool refused = w.writeVideoFrame(small, &got) < 0;
             av_frame_free(&small);
             return refused && !w.close();
         },
         true},
        {"audio-block-too-long", "does not fit the encoder",
         [&](FFMediaWriter& w, const std::string&) {
             if (!w.addAudioInput(128000, 44100, 2, AVRational{1, 44100}, AV_SAMPLE_FMT_S16) || !w.start()) return false;
             // Four times the 1024 samples that an AAC frame takes.
             AVFrame* block = s16StereoBlock(0, 4096);
             int got = 0;
             const bool refused = w.writeAudioFrame(block, 0, &got) < 0;
             av_frame_free(&block);
             return refused && !w.close();
         },
         true},
        {"zero-frame-rate", "Fail to avcodec_open2",
         [&](FFMediaWriter& w, const std::string&) {
             int error = 0;
             return !w.addVideoInput(kWidth, kHeight, 0.f, &error) && error == MediaWriter::kSetupFailed;
         },
         false},
        {"negative-size", "Fail to avcodec_open2",
         [&](FFMediaWriter& w, const std::string&) {
             int error = 0;
             return !w.addVideoInput(-4, 7, kFps, &error) && error == MediaWriter::kSetupFailed;
         },
         false},
        // 4:2:0 needs even sides.
        {"odd-size", "Fail to avcodec_open2",
         [&](FFMediaWriter& w, const std::string&) {
             int error = 0;
             return !w.addVideoInput(321, 240, kFps, &error) && error == MediaWriter::kSetupFailed;
         },
         false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Declared outside the writer's scope, so it is still there when the writer is destroyed.
        zktest::LogRecorder log;
        const std::string path = folder.file(std::string(c.name) + ".mp4");
        {
            FFMediaWriter writer(path);
            EXPECT_TRUE(c.failed(writer, path));
        }
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(exists(path), c.fileLeft);
    }
}

TEST(FFMediaWriter, OutputPathsOnlyNameLocalFiles) {
    ScratchFolder folder;
    struct Case {
        std::string path;
        const char* logged;
    };
    // The pipe and http paths end in .mp4 so that a container format can be told from the suffix
    // and the failure comes at opening the output. The last path has a suffix that names no
    // format, so it fails a step earlier, with a different log line.
    const Case kCases[] = {
        {folder.file("missing-folder/clip.mp4"), "Could not open output file"},
        // Other protocols are not opened: the write would leave the machine or
        // go to a pipe instead of the file.
        {"pipe:1.mp4", "Could not open output file"},
        {"http://127.0.0.1:9/clip.mp4", "Could not open output file"},
        {folder.file("clip.unknownsuffix"), "Could not create output context"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        zktest::LogRecorder log;
        FFMediaWriter writer(c.path);
        int error = 0;
        // The result is left unchecked; what counts is that start refuses and that close then
        // reports failure.
        writer.addVideoInput(kWidth, kHeight, kFps, &error);
        EXPECT_FALSE(writer.start());
        EXPECT_TRUE(writer.close());
        EXPECT_TRUE(log.contains(c.logged));
    }
}

} // namespace
