/*
 * Packets demuxed from a fixture clip, and a generated tone, go through the muxer into MP4 files
 * that ffprobe and ffmpeg then read back. muxClip holds the order the muxer wants: streams, extra
 * data, header, interleaved packets, audio drain. Tests run it inside an inner block, because the
 * muxer's destructor finishes the file and nothing can be probed before that. Cases differ in
 * whether audio and decoding times are passed, and refused packets are counted rather than
 * asserted so that one test can expect them. The last test breaks the order on purpose and checks
 * return values and log lines.
 */
#include "media/FFMuxer.h"

#include "EncodedClip.h"
#include "WriterTestKit.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdarg>
#include <fstream>
#include <sstream>
#include <vector>

using namespace writertest;

namespace {

// Offsets of the top-level boxes of an MP4 file, by type.
std::vector<std::pair<std::string, uint64_t>> topLevelBoxes(const std::string& path) {
    // Each box starts with a big-endian 32-bit size and a four-character type, so hopping by size
    // visits the top level alone and never descends into a box. Seeking past the end can succeed,
    // but the read after it fails and ends the loop.
    std::vector<std::pair<std::string, uint64_t>> boxes;
    std::ifstream in(path, std::ios::binary);
    uint64_t offset = 0;
    unsigned char header[16];
    while (in.seekg(static_cast<std::streamoff>(offset)) && in.read(reinterpret_cast<char*>(header), 8)) {
        uint64_t size = (uint64_t(header[0]) << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
        // A size of 1 means the real size is in the 64 bits after the type, as happens when the
        // media data passes 4 GB.
        if (size == 1 && in.read(reinterpret_cast<char*>(header + 8), 8)) {
            size = 0;
            for (int i = 8; i < 16; ++i) size = (size << 8) | header[i];
        }
        boxes.emplace_back(std::string(reinterpret_cast<char*>(header + 4), 4), offset);
        // A size of 0 means the box runs to the end of the file, and under 8 is shorter than its
        // own header. Either way there is no next offset; adding 0 would read the same box
        // forever. The box itself is already recorded.
        if (size < 8) break;
        offset += size;
    }
    return boxes;
}

// Writes the clip (and, with audio, as many 1024-sample blocks as its
// length needs) the way the export loop interleaves them.
void muxClip(FFMuxer& muxer, const EncodedClip& clip, bool withAudio, bool passDts, int* refused) {
    ASSERT_TRUE(muxer.addVideoStream(clip.width, clip.height));
    if (withAudio) {
        ASSERT_TRUE(muxer.addAudioStream(128000, 44100, 2, AV_SAMPLE_FMT_S16));
    }
    // Extra data has to be in place before the header, which is where the stream's parameters are
    // settled.
    ASSERT_TRUE(muxer.setVideoExtraData(clip.extraData.data(), static_cast<unsigned>(clip.extraData.size())));
    ASSERT_TRUE(muxer.writeHeader());
    ASSERT_TRUE(muxer.haveHeader());
    int64_t samples = 0;
    for (const EncodedClip::Packet& p : clip.packets) {
        // Without passDts the muxer gets AV_NOPTS_VALUE and has to find a decoding time itself. A
        // refusal is counted, and later packets are still offered.
        if (!muxer.writeVideoFrame(p.bytes.data(), static_cast<int>(p.bytes.size()), p.key, p.ptsUs,
                                   passDts ? p.dtsUs : AV_NOPTS_VALUE)) {
            ++*refused;
        }
        // Keeps audio one video frame (66667 µs at 15 fps) ahead of the packet's dts. Both sides
        // are cross-multiplied so the comparison stays in integers: at dts 0 the limit is 2940
        // samples, so blocks start at 0, 1024 and 2048 and the count stops at 3072.
        while (withAudio && samples * 1000000 < (p.dtsUs + 66667) * 44100) {
            AVFrame* block = s16StereoBlock(samples);
            // The result says whether the encoder is drained, not whether the block was taken, so
            // false is right for a block with samples.
            EXPECT_FALSE(muxer.encodeAudioFrame(block));
            av_frame_free(&block);
            samples += 1024;
        }
    }
    // Audio to the end of the clip's last frame (2 s), in whole blocks.
    while (withAudio && samples < 2 * 44100) {
        AVFrame* block = s16StereoBlock(samples);
        EXPECT_FALSE(muxer.encodeAudioFrame(block));
        av_frame_free(&block);
        samples += 1024;
    }
    if (withAudio) {
        // A null frame drains the encoder step by step until it returns true. The cap turns a
        // drain that never ends into a failed check instead of a hang.
        int calls = 0;
        while (!muxer.encodeAudioFrame(nullptr) && ++calls < 100) {
        }
        EXPECT_LT(calls, 100);
    }
}

TEST(FFMuxer, MuxesVideoPacketsAndEncodedAudioWithTheIndexFirst) {
    const EncodedClip clip = demuxFixture();
    ASSERT_EQ(clip.packets.size(), 30u);
    ASSERT_TRUE(clip.hasBFrames);
    ScratchFolder folder;
    const std::string path = folder.file("export.mp4");
    int refused = 0;
    {
        FFMuxer muxer(path.c_str());
        muxClip(muxer, clip, true, true, &refused);
    }
    EXPECT_EQ(refused, 0);
    const std::vector<ProbedStream> streams = probeStreams(path);
    ASSERT_EQ(streams.size(), 2u);
    const ProbedStream& video = text(streams[0], "codec_type") == "video" ? streams[0] : streams[1];
    const ProbedStream& audio = text(streams[0], "codec_type") == "audio" ? streams[0] : streams[1];
    EXPECT_EQ(text(video, "codec_name"), "h264");
    EXPECT_EQ(number(video, "nb_read_frames"), 30);
    EXPECT_EQ(text(audio, "codec_name"), "aac");
    EXPECT_EQ(number(audio, "sample_rate"), 44100);
    EXPECT_EQ(number(audio, "channels"), 2);
    // Packets come without durations: the last frame's used to be missing,
    // and the video ended a frame early, where that frame starts.
    const double frame = 1.0 / 15;
    EXPECT_NEAR(number(video, "duration"), 2.0, frame);
    EXPECT_NEAR(number(audio, "duration"), 2.0, frame);
    EXPECT_NEAR(number(audio, "duration"), number(video, "duration"), frame);

    // Fast start: the index comes before the media data.
    int64_t moov = -1, mdat = -1;
    for (const auto& box : topLevelBoxes(path)) {
        if (box.first == "moov") moov = static_cast<int64_t>(box.second);
        if (box.first == "mdat") mdat = static_cast<int64_t>(box.second);
    }
    ASSERT_GE(moov, 0);
    ASSERT_GE(mdat, 0);
    EXPECT_LT(moov, mdat);

    // The packets went in untouched: the frames decode as the source's do.
    const std::vector<uint8_t> decoded = decodeRgba(path);
    EXPECT_EQ(decoded.size(), static_cast<size_t>(clip.width) * clip.height * 4 * 30);
    EXPECT_TRUE(decoded == decodeRgba(clip.path));
}

TEST(FFMuxer, VideoOnlyFilePlays) {
    const EncodedClip clip = demuxFixture();
    ScratchFolder folder;
    const std::string path = folder.file("video-only.mp4");
    int refused = 0;
    {
        FFMuxer muxer(path.c_str());
        muxClip(muxer, clip, false, true, &refused);
    }
    EXPECT_EQ(refused, 0);
    const std::vector<ProbedStream> streams = probeStreams(path);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(number(streams[0], "nb_read_frames"), 30);
    // Tighter than the test with audio: losing the last frame's duration would give 29/15, about
    // 1.933 s, far outside a millisecond.
    EXPECT_NEAR(number(streams[0], "duration"), 2.0, 1e-3);
    int status = -1;
    // ffmpeg can exit with 0 after logging decode errors, so standard error is folded into the
    // output and must be empty too.
    const std::string errors = run("ffmpeg -v error -nostdin -i " + shellQuoted(path) + " -f null - 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(errors, "");
}

TEST(FFMuxer, BFramesNeedTheirDecodingTimes) {
    // Packets used to go in without their dts: the muxer then takes pts for
    // dts, which runs backwards at every B-frame, and refuses the packet.
    const EncodedClip clip = demuxFixture();
    // Declared before the muxer, so the folder is removed only after the destructor has finished
    // with the file.
    ScratchFolder folder;
    int refused = 0;
    zktest::LogRecorder log;
    {
        FFMuxer muxer(folder.file("no-dts.mp4").c_str());
        muxClip(muxer, clip, false, false, &refused);
    }
    EXPECT_GT(refused, 0);
    EXPECT_TRUE(log.contains("av_interleaved_write_frame failed"));
}

// What FFmpeg logs while a test runs.
std::string gFFmpegLog;
void recordFFmpegLog(void*, int level, const char* fmt, va_list args) {
    if (level > AV_LOG_WARNING) return;
    char line[4096];
    vsnprintf(line, sizeof(line), fmt, args);
    gFFmpegLog += line;
}

TEST(FFMuxer, PacketsWithoutDecodingTimesDecodeInOrder) {
    // Without B-frames the export passes no dts: it used to stay unset, and
    // FFmpeg warned of unset timestamps on every export.
    const EncodedClip clip = demuxFixture(false);
    ASSERT_FALSE(clip.hasBFrames);
    ScratchFolder folder;
    const std::string path = folder.file("no-dts.mp4");
    int refused = 0;
    gFFmpegLog.clear();
    // The callback is process-wide. It covers the muxer's whole life, including the trailer its
    // destructor writes, and is put back before an assertion further down can leave the test.
    av_log_set_callback(recordFFmpegLog);
    {
        FFMuxer muxer(path.c_str());
        muxClip(muxer, clip, false, false, &refused);
    }
    av_log_set_callback(av_log_default_callback);
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(gFFmpegLog.find("Timestamps are unset"), std::string::npos) << gFFmpegLog;
    // Every packet decodes when it shows.
    const std::string times = run("ffprobe -v error -select_streams v:0 -show_entries packet=pts,dts -of csv=p=0 " +
                                  shellQuoted(path));
    std::istringstream lines(times);
    std::string line;
    int packets = 0;
    while (std::getline(lines, line)) {
        const size_t comma = line.find(',');
        ASSERT_NE(comma, std::string::npos) << line;
        EXPECT_EQ(line.substr(0, comma), line.substr(comma + 1));
        ++packets;
    }
    // Without the count, empty ffprobe output would skip the loop and pass.
    EXPECT_EQ(packets, 30);
}

TEST(FFMuxer, BadUseFailsWithALogLine) {
    const EncodedClip clip = demuxFixture();
    const uint8_t* bytes = clip.packets[0].bytes.data();
    const int size = static_cast<int>(clip.packets[0].bytes.size());
    ScratchFolder folder;
    {
        SCOPED_TRACE("unwritable path");
        zktest::LogRecorder log;
        const std::string path = folder.file("no-folder/x.mp4");
        {
            FFMuxer muxer(path.c_str());
            EXPECT_TRUE(log.contains("avio_open failed"));
            EXPECT_TRUE(muxer.addVideoStream(64, 48));
            EXPECT_FALSE(muxer.writeHeader());
            EXPECT_FALSE(muxer.haveHeader());
            EXPECT_FALSE(muxer.writeVideoFrame(bytes, size, true, 0));
        }
        EXPECT_FALSE(exists(path));
    }
    {
        SCOPED_TRACE("other protocols");
        zktest::LogRecorder log;
        // pipe:1 is FFmpeg's URL for standard output, which would be a valid target for avio_open
        // if every protocol were allowed.
        FFMuxer muxer("pipe:1");
        EXPECT_TRUE(log.contains("avio_open failed"));
        EXPECT_TRUE(muxer.addVideoStream(64, 48));
        EXPECT_FALSE(muxer.writeHeader());
    }
    {
        // The header flag used to be set even when the header failed, and the
        // destructor then wrote a trailer without a header.
        SCOPED_TRACE("failed header");
        zktest::LogRecorder log;
        FFMuxer muxer(folder.file("no-streams.mp4").c_str());
        EXPECT_FALSE(muxer.writeHeader());
        EXPECT_TRUE(log.contains("avformat_write_header failed"));
        EXPECT_FALSE(muxer.haveHeader());
        EXPECT_FALSE(muxer.addVideoStream(0, 48));
        EXPECT_FALSE(muxer.writeVideoFrame(bytes, size, true, 0));
        AVFrame* block = s16StereoBlock(0);
        EXPECT_FALSE(muxer.encodeAudioFrame(block));
        av_frame_free(&block);
        // Nothing to drain: the export loop's drain ends at once.
        EXPECT_TRUE(muxer.encodeAudioFrame(nullptr));
    }
    {
        SCOPED_TRACE("calls out of order and empty packets");
        zktest::LogRecorder log;
        FFMuxer muxer(folder.file("order.mp4").c_str());
        EXPECT_FALSE(muxer.setVideoExtraData(clip.extraData.data(), 4)); // no video stream yet
        ASSERT_TRUE(muxer.addVideoStream(clip.width, clip.height));
        EXPECT_FALSE(muxer.addVideoStream(clip.width, clip.height));
        EXPECT_FALSE(muxer.setVideoExtraData(nullptr, 4));
        EXPECT_FALSE(muxer.writeVideoFrame(bytes, size, true, 0)); // before the header
        ASSERT_TRUE(muxer.setVideoExtraData(clip.extraData.data(), static_cast<unsigned>(clip.extraData.size())));
        ASSERT_TRUE(muxer.writeHeader());
        EXPECT_FALSE(muxer.writeHeader());
        EXPECT_FALSE(muxer.addAudioStream(128000, 44100, 2, AV_SAMPLE_FMT_S16));
        // Null data and zero size are each refused, and the good packet after them still goes in.
        EXPECT_FALSE(muxer.writeVideoFrame(nullptr, 10, true, 0));
        EXPECT_FALSE(muxer.writeVideoFrame(bytes, 0, true, 0));
        EXPECT_TRUE(muxer.writeVideoFrame(bytes, size, true, 0));
        EXPECT_TRUE(log.contains("empty video packet"));
    }
    {
        SCOPED_TRACE("missing encoder");
        zktest::LogRecorder log;
        FFMuxer muxer(folder.file("no-encoder.mp4").c_str());
        // Has to be set before addAudioStream, which looks the encoder up.
        muxer.setAudioEncoderName("no-such-encoder");
        EXPECT_FALSE(muxer.addAudioStream(128000, 44100, 2, AV_SAMPLE_FMT_S16));
        EXPECT_TRUE(log.contains("Could not find audio encoder: 86018"));
        EXPECT_TRUE(muxer.encodeAudioFrame(nullptr));
    }
    {
        SCOPED_TRACE("bad audio settings");
        zktest::LogRecorder log;
        FFMuxer muxer(folder.file("bad-audio.mp4").c_str());
        // A sample rate of 0 gets past the lookup and is stopped when the encoder is opened.
        EXPECT_FALSE(muxer.addAudioStream(128000, 0, 2, AV_SAMPLE_FMT_S16));
        EXPECT_TRUE(log.contains("Failed to open audio encoder"));
    }
}

} // namespace
