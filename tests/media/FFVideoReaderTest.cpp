#include "media/FFVideoReader.h"

#include "MediaFixtures.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/display.h>
}

using ZKVideoEngine::Core::ColorFormat;
using ZKVideoEngine::Core::FFVideoReader;
using ZKVideoEngine::Core::TimeUnit;
using mediatest::fixture;
using mediatest::frameIndex;

namespace {

const double kFps = 15.0;

// Middle of frame n of the 15 fps fixtures, away from rounding at the edges.
double midFrame(int n) { return (n + 0.5) / kFps; }

int currentIndex(FFVideoReader& reader) { return frameIndex(reader.getColorConvertedFrame(), 4); }

TEST(FFVideoReader, DescribesFiles) {
    struct Case {
        const char* file;
        double duration;
        int64_t frameCount;
        double rotation;
    };
    const Case kCases[] = {
        {"index.mp4", 2.0, 30, 0},
        // The display matrix asks for a quarter turn clockwise.
        {"rotated.mp4", 2.0, 30, 90},
        {"index.ts", 2.0, 30, 0},
        // No duration in the container: measured from the packets. The count
        // used to be one short on millisecond clocks and the frame count 0.
        {"noduration.mkv", 2.0, 30, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        FFVideoReader reader(fixture(c.file), ColorFormat::RGBA);
        ASSERT_TRUE(reader.validForDecode());
        const auto* m = reader.getMetadata();
        EXPECT_TRUE(m->valid);
        EXPECT_EQ(m->width, 64);
        EXPECT_EQ(m->height, 48);
        EXPECT_NEAR(m->fps, kFps, 1e-9);
        EXPECT_NEAR(m->duration, c.duration, 1e-3);
        EXPECT_EQ(m->frameCount, c.frameCount);
        EXPECT_DOUBLE_EQ(m->rotation, c.rotation);
        EXPECT_EQ(m->colorFormat, ColorFormat::RGBA);
        EXPECT_EQ(reader.getFilePath(), fixture(c.file));
    }
}

// Times visited in an order that stays, decodes forward, jumps far ahead,
// goes back and runs past the end; each read must show the frame of its time.
TEST(FFVideoReader, ReadFrameShowsTheFrameOfItsTime) {
    struct Step {
        double seconds;
        int index;
        bool decoded;
    };
    const Step kSteps[] = {
        {midFrame(0), 0, true},
        {midFrame(0) + 0.01, 0, false}, // still frame 0: nothing decoded
        {midFrame(3), 3, true},         // three frames ahead
        {midFrame(4), 4, true},
        {midFrame(25), 25, true},       // more than a GOP ahead
        {midFrame(7), 7, true},         // behind the current frame
        {midFrame(7), 7, false},
        {5.0, 29, true},                // past the end: the last frame
        {midFrame(12), 12, true},
    };
    for (const char* file : {"index.mp4", "index.ts", "noduration.mkv"}) {
        SCOPED_TRACE(file);
        FFVideoReader reader(fixture(file), ColorFormat::RGBA);
        ASSERT_TRUE(reader.validForDecode());
        for (const Step& s : kSteps) {
            SCOPED_TRACE(s.seconds);
            EXPECT_EQ(reader.readFrame(TimeUnit(s.seconds, 1000.0)), s.decoded);
            ASSERT_TRUE(reader.getDecodeFrameContext()->hasFrame);
            EXPECT_EQ(currentIndex(reader), s.index);
        }
        // Absurd times end at the first or the last frame.
        reader.readFrame(TimeUnit(-1e300, 1.0));
        EXPECT_EQ(currentIndex(reader), 0);
        reader.readFrame(TimeUnit(1e300, 1.0));
        EXPECT_EQ(currentIndex(reader), 29);
    }
}

TEST(FFVideoReader, ReadFrameFollowsVariableFrameRate) {
    // Frames 0-9 start every 1/15 s, later ones every 2/15 s: frame n >= 10 starts at (2n - 10) / 15.
    struct Case {
        double seconds;
        int index;
    };
    const Case kCases[] = {{midFrame(2), 2}, {0.70, 10}, {0.75, 10}, {0.80, 11}, {0.95, 12}, {1.05, 12}, {1.75, 18}, {0.10, 1}};
    FFVideoReader reader(fixture("vfr.mp4"), ColorFormat::RGBA);
    ASSERT_TRUE(reader.validForDecode());
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.seconds);
        reader.readFrame(TimeUnit(c.seconds, 1000.0));
        EXPECT_EQ(currentIndex(reader), c.index);
    }
}

TEST(FFVideoReader, FrameOfUnknownLengthLastsOneFrame) {
    // A frame whose length was 0 never covered its own time, so each read at
    // that time sought and decoded again.
    FFVideoReader reader(fixture("index.mp4"), ColorFormat::RGBA);
    ASSERT_TRUE(reader.readFrame(TimeUnit(midFrame(5), 1000.0)));
    auto* context = reader.getDecodeFrameContext();
    EXPECT_GT(context->duration, 0);
    const int64_t pts = context->pts;
    context->duration = 0;
    EXPECT_FALSE(reader.readFrame(TimeUnit(midFrame(5), 1000.0)));
    EXPECT_EQ(context->pts, pts);
    EXPECT_EQ(currentIndex(reader), 5);
}

TEST(FFVideoReader, SequentialDecodeReachesEveryFrameAndStops) {
    FFVideoReader reader(fixture("index.mp4"), ColorFormat::RGBA);
    int count = 0;
    double last = -1;
    while (reader.readNextFrame()) {
        const auto* context = reader.getDecodeFrameContext();
        EXPECT_GT(context->seconds, last);
        last = context->seconds;
        EXPECT_EQ(currentIndex(reader), count);
        ++count;
    }
    // The frames held in the decoder's threads come out at the end too.
    EXPECT_EQ(count, 30);
    EXPECT_FALSE(reader.readNextFrame());
    // A seek starts decoding again after the end.
    EXPECT_TRUE(reader.readFrame(TimeUnit(midFrame(2), 1000.0)));
    EXPECT_EQ(currentIndex(reader), 2);
}

TEST(FFVideoReader, ConvertsOnDemandIntoTheAskedFormat) {
    struct Case {
        ColorFormat asked;
        ColorFormat reported;
        AVPixelFormat delivered;
        int rowBytes; // plane 0
    };
    const Case kCases[] = {
        {ColorFormat::Unknown, ColorFormat::YUV420P, AV_PIX_FMT_YUV420P, -1},
        {ColorFormat::YUV420P, ColorFormat::YUV420P, AV_PIX_FMT_YUV420P, -1},
        {ColorFormat::RGB, ColorFormat::RGB, AV_PIX_FMT_RGB24, 64 * 3},
        {ColorFormat::RGBA, ColorFormat::RGBA, AV_PIX_FMT_RGBA, 64 * 4},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.asked));
        FFVideoReader reader(fixture("index.mp4"), c.asked);
        EXPECT_EQ(reader.getMetadata()->colorFormat, c.reported);
        EXPECT_EQ(reader.shouldDoColorConversion(), c.rowBytes > 0);
        ASSERT_TRUE(reader.readFrame(TimeUnit(midFrame(6), 1000.0)));
        AVFrame* frame = reader.getColorConvertedFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->format, c.delivered);
        EXPECT_EQ(frame->width, 64);
        EXPECT_EQ(frame->height, 48);
        if (c.rowBytes < 0) {
            EXPECT_EQ(frame, reader.getFrame());
            continue;
        }
        EXPECT_NE(frame, reader.getFrame());
        EXPECT_EQ(frame->linesize[0], c.rowBytes); // rows without gaps
        EXPECT_EQ(frameIndex(frame, c.rowBytes / 64), 6);
        EXPECT_FALSE(reader.getDecodeFrameContext()->needsConversion);
        EXPECT_EQ(reader.getColorConvertedFrame(), frame);
    }
}

TEST(FFVideoReader, ConversionFollowsAPictureSizeChange) {
    // The scaler was made once for the first size: a smaller picture later in
    // the stream was read as if it had the first one's planes.
    FFVideoReader reader(fixture("sizechange.h264"), ColorFormat::RGBA);
    ASSERT_TRUE(reader.validForDecode());
    int count = 0;
    while (reader.readNextFrame()) {
        AVFrame* decoded = reader.getFrame();
        AVFrame* converted = reader.getColorConvertedFrame();
        ASSERT_NE(converted, nullptr);
        EXPECT_EQ(converted->width, decoded->width);
        EXPECT_EQ(converted->height, decoded->height);
        EXPECT_EQ(converted->linesize[0], decoded->width * 4);
        EXPECT_EQ(frameIndex(converted, 4), count % 6);
        ++count;
    }
    EXPECT_EQ(count, 12);
}

TEST(FFVideoReader, RotationFromTagOrDisplayMatrix) {
    const double kNoMatrix = 1000;
    struct Case {
        const char* tag; // null: no tag
        double matrixAngle;  // as av_display_rotation_get returns it
        double rotation;
    };
    const Case kCases[] = {
        {"90", kNoMatrix, 90},    {"-90", kNoMatrix, 270}, {"450", kNoMatrix, 90},
        {"0", 90, 270},           {"", -90, 90},           {"90abc", -90, 90},
        {nullptr, 90, 270},       {nullptr, -180, 180},    {nullptr, kNoMatrix, 0},
        // Within a quarter of a hundredth of a turn of 360 counts as a small negative angle.
        {"359.5", kNoMatrix, -0.5},  {"-0.5", kNoMatrix, -0.5}, {"358", kNoMatrix, 358},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.tag ? c.tag : "(none)");
        SCOPED_TRACE(c.matrixAngle);
        AVFormatContext* container = avformat_alloc_context();
        AVStream* stream = avformat_new_stream(container, nullptr);
        if (c.tag != nullptr) av_dict_set(&stream->metadata, "rotate", c.tag, 0);
        if (c.matrixAngle != kNoMatrix) {
            uint8_t* data = av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
            ASSERT_NE(data, nullptr);
            // The setter takes the clockwise angle, the getter answers the counterclockwise one.
            av_display_rotation_set(reinterpret_cast<int32_t*>(data), -c.matrixAngle);
        }
        EXPECT_NEAR(FFVideoReader::getRotation(stream), c.rotation, 1e-6);
        avformat_free_context(container);
    }
}

TEST(FFVideoReader, BadInputGivesAnInvalidReader) {
    struct Case {
        std::string path;
        const char* logged;
    };
    const std::string mp4 = fixture("index.mp4");
    const Case kCases[] = {
        {fixture("missing.mp4"), "Could not open source file"},
        {fixture("random.bin"), "Could not open source file"},
        {fixture("truncated.mp4"), "Could not"},
        {fixture("tone.wav"), "Could not open codec file"},
        // Only plain files open: these would otherwise build a source out of
        // pieces of local files.
        {"concat:" + mp4 + "|" + mp4, "Could not open source file"},
        {"subfile:,start,0,end,0,:" + mp4, "Could not open source file"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        zktest::LogRecorder log;
        FFVideoReader reader(c.path, ColorFormat::RGBA);
        EXPECT_FALSE(reader.validForDecode());
        EXPECT_FALSE(reader.getMetadata()->valid);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(log.contains(c.path));
        EXPECT_FALSE(reader.readNextFrame());
        EXPECT_FALSE(reader.readFrame(TimeUnit(0.5, 1000.0)));
        EXPECT_FALSE(reader.seekToFrame(3));
        EXPECT_FALSE(reader.getDecodeFrameContext()->hasFrame);
    }
}

TEST(FFVideoReader, FileCutShortDecodesWhatIsThere) {
    FFVideoReader reader(fixture("truncated-faststart.mp4"), ColorFormat::RGBA);
    ASSERT_TRUE(reader.validForDecode());
    int count = 0;
    while (reader.readNextFrame()) {
        EXPECT_EQ(currentIndex(reader), count);
        ++count;
    }
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 30);
    // Times beyond the cut keep the last frame there is; earlier ones still seek.
    reader.readFrame(TimeUnit(1.9, 1000.0));
    EXPECT_TRUE(reader.getDecodeFrameContext()->hasFrame);
    EXPECT_TRUE(reader.readFrame(TimeUnit(midFrame(1), 1000.0)));
    EXPECT_EQ(currentIndex(reader), 1);
}

TEST(FFVideoReader, FilePrefixStillOpensLocalFiles) {
    FFVideoReader reader("file:" + fixture("index.mp4"), ColorFormat::RGBA);
    EXPECT_TRUE(reader.validForDecode());
}

} // namespace
