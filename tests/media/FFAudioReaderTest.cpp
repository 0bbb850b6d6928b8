#include "media/FFAudioReader.h"

#include "MediaFixtures.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
}

using ZKVideoEngine::Core::FFAudioReader;
using mediatest::fixture;
using mediatest::fixtureCount;

namespace {

const char* const kFormats[] = {"tone.aac", "tone.m4a", "tone.wav", "tone.mp3", "tone.flac"};

// The samples of the first channel of a decoded frame, as floats in -1..1.
std::vector<double> firstChannel(const AVFrame* frame) {
    std::vector<double> values;
    const auto format = static_cast<AVSampleFormat>(frame->format);
    const int step = av_sample_fmt_is_planar(format) ? 1 : frame->ch_layout.nb_channels;
    for (int i = 0; i < frame->nb_samples; ++i) {
        switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_FLT: values.push_back(reinterpret_cast<const float*>(frame->extended_data[0])[i * step]); break;
        case AV_SAMPLE_FMT_S16: values.push_back(reinterpret_cast<const int16_t*>(frame->extended_data[0])[i * step] / 32768.0); break;
        case AV_SAMPLE_FMT_S32: values.push_back(reinterpret_cast<const int32_t*>(frame->extended_data[0])[i * step] / 2147483648.0); break;
        default: ADD_FAILURE() << "sample format " << format; return values;
        }
    }
    return values;
}

double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return 1e9;
    double largest = 0;
    for (size_t i = 0; i < a.size(); ++i) largest = std::max(largest, std::fabs(a[i] - b[i]));
    return largest;
}

TEST(FFAudioReader, DescribesEveryFormat) {
    const int64_t adtsMs = fixtureCount("tone.aac.frames") * 23220 / 1000;
    struct Case {
        const char* file;
        int32_t sampleRate;
        int32_t sampleSize;
        int64_t frameSize;
        AVCodecID codec;
        int64_t minMs, maxMs;
    };
    const Case kCases[] = {
        // Raw AAC: the ADTS frame headers are walked, 1024 samples each.
        {"tone.aac", 44100, 4, 1024, AV_CODEC_ID_AAC, adtsMs, adtsMs},
        {"tone.m4a", 44100, 4, 1024, AV_CODEC_ID_AAC, 1990, 2100},
        // PCM and FLAC give no frame size: they used to be refused as having no audio.
        {"tone.wav", 8000, 2, 0, AV_CODEC_ID_PCM_S16LE, 2000, 2000},
        {"tone.mp3", 22050, 4, 576, AV_CODEC_ID_MP3, 1990, 2100},
        {"tone.flac", 8000, 2, 0, AV_CODEC_ID_FLAC, 2000, 2000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        FFAudioReader reader(fixture(c.file).c_str());
        ASSERT_TRUE(reader.hasAudio());
        EXPECT_EQ(reader.getSampleRate(), c.sampleRate);
        EXPECT_EQ(reader.getSampleSize(), c.sampleSize);
        EXPECT_EQ(reader.getFrameSize(), c.frameSize);
        EXPECT_EQ(reader.getChannelCount(), 1);
        EXPECT_EQ(reader.getChannelLayout(), static_cast<uint64_t>(AV_CH_LAYOUT_MONO));
        EXPECT_EQ(reader.getCodecID(), c.codec);
        EXPECT_GE(reader.getDurationMilliSeconds(), c.minMs);
        EXPECT_LE(reader.getDurationMilliSeconds(), c.maxMs);
        EXPECT_FLOAT_EQ(reader.getDurationSeconds(), reader.getDurationMilliSeconds() / 1000.0f);
        EXPECT_EQ(reader.getFilePath(), fixture(c.file));
        EXPECT_GT(reader.getTimeBase().den, 0);
    }
}

TEST(FFAudioReader, AdtsWalkNeedsAdtsUpToTheEnd) {
    // Inside MP4 the walk finds no header at byte 0 and the container's duration is taken.
    FFAudioReader m4a(fixture("tone.m4a").c_str());
    EXPECT_EQ(m4a.getAACDurationMs(), 0);

    // A trailing tag stops the walk: the container's duration again.
    const std::string tagged = std::string(ZK_TEST_FIXTURE_DIR) + "/tagged-test.aac";
    {
        std::ifstream in(fixture("tone.aac"), std::ios::binary);
        std::ofstream out(tagged, std::ios::binary);
        out << in.rdbuf() << "TAG" << std::string(125, ' ');
    }
    FFAudioReader reader(tagged.c_str());
    ASSERT_TRUE(reader.hasAudio());
    EXPECT_EQ(reader.getAACDurationMs(), 0);
    EXPECT_GT(reader.getDurationMilliSeconds(), 1900);
    // The walk rewinds: decoding still starts at the first frame.
    ASSERT_TRUE(reader.readNextAudioFrame());
    EXPECT_NEAR(reader.getDecodeResult()->seconds, 0.0, 0.03);
    std::remove(tagged.c_str());
}

TEST(FFAudioReader, AdtsFrameLengthChecksTheHeader) {
    // Header bytes: sync, then frame length L spread over bytes 3 to 5.
    auto header = [](bool crc, int length, uint8_t first = 0xFF) {
        std::vector<uint8_t> h = {first, static_cast<uint8_t>(crc ? 0xF0 : 0xF1), 0x50,
                                  static_cast<uint8_t>(0x80 | ((length >> 11) & 3)),
                                  static_cast<uint8_t>((length >> 3) & 0xFF),
                                  static_cast<uint8_t>(((length & 7) << 5) | 0x1F), 0xFC, 0, 0};
        return h;
    };
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t length;
        int32_t headerSize;
    };
    const Case kCases[] = {
        {header(false, 7), 7, 7},   {header(false, 6), 0, 0},  {header(true, 9), 9, 9},
        {header(true, 8), 0, 0},    {header(false, 371), 371, 7},
        {header(false, 371, 0xFE), 0, 0},                       // broken sync word
        {{0xFF, 0xF1, 0x50, 0x80}, 0, 0},                       // cut short
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.length);
        const size_t size = c.bytes.size();
        uint8_t* buffer = static_cast<uint8_t*>(av_malloc(size));
        std::memcpy(buffer, c.bytes.data(), size);
        struct Memory {
            const std::vector<uint8_t>* bytes;
            int64_t position;
        } memory{&c.bytes, 0};
        auto read = [](void* opaque, uint8_t* to, int n) -> int {
            auto* m = static_cast<Memory*>(opaque);
            const int64_t left = static_cast<int64_t>(m->bytes->size()) - m->position;
            const int count = static_cast<int>(std::min<int64_t>(n, left));
            if (count <= 0) return AVERROR_EOF;
            std::memcpy(to, m->bytes->data() + m->position, count);
            m->position += count;
            return count;
        };
        auto seek = [](void* opaque, int64_t offset, int whence) -> int64_t {
            auto* m = static_cast<Memory*>(opaque);
            if (whence & AVSEEK_SIZE) return static_cast<int64_t>(m->bytes->size());
            m->position = offset;
            return offset;
        };
        AVIOContext* io = avio_alloc_context(buffer, static_cast<int>(size), 0, &memory, read, nullptr, seek);
        AVFormatContext* container = avformat_alloc_context();
        container->pb = io;
        int32_t headerSize = 0;
        EXPECT_EQ(FFAudioReader::getAdtsFrameLength(container, 0, &headerSize), c.length);
        EXPECT_EQ(headerSize, c.headerSize);
        container->pb = nullptr;
        avformat_free_context(container);
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
}

TEST(FFAudioReader, DecodesEveryFrameToTheEnd) {
    // The decoder was never drained at the end of the file, losing what it still held.
    for (const char* file : kFormats) {
        SCOPED_TRACE(file);
        FFAudioReader reader(fixture(file).c_str());
        int64_t samples = 0;
        double last = -1;
        while (reader.readNextAudioFrame()) {
            const auto* result = reader.getDecodeResult();
            EXPECT_TRUE(result->hasFrame);
            EXPECT_GT(result->seconds, last);
            last = result->seconds;
            samples += result->frame->nb_samples;
        }
        EXPECT_FALSE(reader.getDecodeResult()->hasFrame);
        EXPECT_EQ(samples, fixtureCount(std::string(file) + ".samples"));
        EXPECT_FALSE(reader.readNextAudioFrame());
    }
}

TEST(FFAudioReader, SeekStartsFromAFreshDecoderState) {
    // Without a flush the decoder carried the state of the old position into
    // the first frame after a seek. Lossless formats then match a fresh
    // reader exactly; the transform codecs keep a little state that a flush
    // does not reset (within 0.06 here, against about 0.13 without the flush).
    struct Case {
        const char* file;
        double tolerance;
    };
    const Case kCases[] = {{"tone.aac", 0.06}, {"tone.m4a", 0.06}, {"tone.mp3", 0.06}, {"tone.wav", 0}, {"tone.flac", 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        FFAudioReader fresh(fixture(c.file).c_str());
        ASSERT_TRUE(fresh.seekAudioFrame(1000));
        ASSERT_TRUE(fresh.readNextAudioFrame());
        const double seconds = fresh.getDecodeResult()->seconds;
        EXPECT_NEAR(seconds, 1.0, 0.1);
        const std::vector<double> expected = firstChannel(fresh.getDecodeResult()->frame);

        FFAudioReader used(fixture(c.file).c_str());
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(used.readNextAudioFrame());
        ASSERT_TRUE(used.seekAudioFrame(1000));
        ASSERT_TRUE(used.readNextAudioFrame());
        EXPECT_DOUBLE_EQ(used.getDecodeResult()->seconds, seconds);
        EXPECT_LE(largestDifference(firstChannel(used.getDecodeResult()->frame), expected), c.tolerance);
    }
}

TEST(FFAudioReader, ClipWindowLimitsTheRead) {
    struct Case {
        int64_t start;  // negated start offset
        int64_t end;    // after the clip start, 0: none
        double first;   // seconds of the first frame
        double last;    // the read stops here; 0: at the end of the file (2 s and a little)
    };
    const Case kCases[] = {
        {-500, 1000, 0.5, 1.5},
        {1500, 0, 0.0, 0},      // a positive start counts as 0
        {-1500, 300, 1.5, 1.8},
        {0, 600, 0.0, 0.6},
    };
    for (const char* file : kFormats) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(file);
            SCOPED_TRACE(c.start);
            FFAudioReader reader(fixture(file).c_str());
            reader.setClipStart(c.start);
            reader.setClipEnd(c.end);
            ASSERT_TRUE(reader.readNextAudioFrame());
            EXPECT_NEAR(reader.getDecodeResult()->seconds, c.first, 0.1);
            double start = 0, end = 0;
            do {
                const auto* result = reader.getDecodeResult();
                start = result->seconds;
                end = start + double(result->frame->nb_samples) / reader.getSampleRate();
            } while (reader.readNextAudioFrame());
            // The last frame starts by the clip end (to the millisecond) and reaches it.
            if (c.last > 0) {
                EXPECT_LT(start, c.last + 0.001);
            }
            EXPECT_GT(end, (c.last > 0 ? c.last : 2.0) - 0.001);
        }
        // Far-off positions neither overflow nor leave the reader unusable.
        FFAudioReader reader(fixture(file).c_str());
        reader.seekAudioFrame(std::numeric_limits<int64_t>::max());
        reader.setClipStart(std::numeric_limits<int64_t>::min());
        reader.setClipEnd(std::numeric_limits<int64_t>::max());
        reader.seekAudioFrame(0);
        EXPECT_TRUE(reader.readNextAudioFrame());
    }
}

TEST(FFAudioReader, ReadsTheAudioOfAVideoFile) {
    // MPEG-TS starts its clock near 1.4 s: taking that off the container's
    // duration once more left nothing of a 1 s file.
    for (const char* file : {"av.mp4", "av.ts"}) {
        SCOPED_TRACE(file);
        FFAudioReader reader(fixture(file).c_str());
        ASSERT_TRUE(reader.hasAudio());
        EXPECT_EQ(reader.getSampleRate(), 22050);
        EXPECT_NEAR(reader.getDurationMilliSeconds(), 1000, 100);
        int frames = 0;
        while (reader.readNextAudioFrame()) ++frames;
        EXPECT_GT(frames, 15);
    }
}

TEST(FFAudioReader, BadInputHasNoAudio) {
    const std::string wav = fixture("tone.wav");
    const std::string kPaths[] = {
        fixture("missing.wav"), fixture("random.bin"), fixture("truncated.mp4"), fixture("index.mp4"),
        "concat:" + wav + "|" + wav, "subfile:,start,0,end,0,:" + wav,
    };
    for (const std::string& path : kPaths) {
        SCOPED_TRACE(path);
        FFAudioReader reader(path.c_str());
        EXPECT_FALSE(reader.hasAudio());
        EXPECT_EQ(reader.getDurationMilliSeconds(), 0);
        EXPECT_FALSE(reader.readNextAudioFrame());
        EXPECT_FALSE(reader.readNextAudioPacket());
        EXPECT_FALSE(reader.seekAudioFrame(500));
        reader.setClipStart(-500);
        reader.setClipEnd(100);
    }
    FFAudioReader none(nullptr);
    EXPECT_FALSE(none.hasAudio());
    EXPECT_EQ(none.getCodecID(), AV_CODEC_ID_FIRST_UNKNOWN);
}

} // namespace
