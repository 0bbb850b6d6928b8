/*
 * Exercises reading of single files and of timed lists of files, down to the pixels that come out.
 * Fixture frames carry their index in their colour, so a test can ask for a time and check which
 * picture was decoded. For lists, a recording delegate logs which file is opened, at what local
 * time, and when it is let go; the tests drain that log and compare it in order. The last test
 * covers how list data fills in a missing size, rate and rotation from its first file.
 */
#include "media/VideoSequenceData.h"
#include "media/VideoSequenceDelegate.h"
#include "media/VideoSequenceProvider.h"
#include "media/VideoSourceProvider.h"

#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using ZKVideoEngine::Core::ColorFormat;
using ZKVideoEngine::Core::TimeUnit;
using ZKVideoEngine::Core::VideoSequenceData;
using ZKVideoEngine::Core::VideoSequenceDelegate;
using ZKVideoEngine::Core::VideoSequenceProvider;
using ZKVideoEngine::Core::VideoSourceProvider;
using mediatest::fixture;

namespace {

// Index coded by the centre pixel of a copied 64 x 48 RGBA frame.
int copiedFrameIndex(unsigned char* data) {
    // Takes over the buffer and frees it, so a caller must not touch it afterwards. Null gives -1,
    // which no real index can match.
    if (data == nullptr) return -1;
    // Pixel (32, 24) of tightly packed 64-pixel rows, 4 bytes each. Frame n is coded as red 8n and
    // green 255 - 8n: frame 12 has red 96 and green 159. Rounding absorbs small codec errors, and
    // red and green must agree or the result is -1.
    const unsigned char* p = data + (24 * 64 + 32) * 4;
    const int fromRed = static_cast<int>(std::lround(p[0] / 8.0));
    const int fromGreen = static_cast<int>(std::lround((255 - p[1]) / 8.0));
    std::free(data);
    return fromRed == fromGreen ? fromRed : -1;
}

TEST(VideoSourceProvider, ReadsFramesOfItsFile) {
    VideoSourceProvider video(fixture("index.mp4"), nullptr);
    ASSERT_TRUE(video.isValid());
    EXPECT_EQ(video.getFilePath(), fixture("index.mp4"));
    EXPECT_EQ(video.getMetadata().width, 64);
    EXPECT_EQ(video.getMetadata().height, 48);
    EXPECT_EQ(video.getMetadata().frameCount, 30);
    EXPECT_EQ(video.outputColorFormat(), ColorFormat::RGBA);
    EXPECT_FALSE(video.ownTexture());
    EXPECT_EQ(video.getCurrentFrameData(), nullptr); // nothing decoded yet

    // The cast makes the first argument a frame number, 12 at 15 fps or 0.8 s; a double there is
    // taken as seconds, as in the read at 12.5 / 15.0 below.
    EXPECT_TRUE(video.readFrame(nullptr, TimeUnit(int64_t(12), 15.0)));
    EXPECT_EQ(copiedFrameIndex(video.getCurrentFrameData()), 12);
    EXPECT_NEAR(video.getCurrentTimeStamp().seconds(), 12 / 15.0, 1e-6);
    // About 0.833 s lies inside frame 12, which lasts until 0.867 s. False here means that no new
    // frame was needed, not that the read failed.
    EXPECT_FALSE(video.readFrame(nullptr, TimeUnit(12.5 / 15.0, 15.0))); // still frame 12
    EXPECT_TRUE(video.readNextFrame(nullptr));
    EXPECT_EQ(copiedFrameIndex(video.getCurrentFrameData()), 13);
    // Going back from 13 to 3 must work as well as reading forward.
    EXPECT_TRUE(video.readFrame(nullptr, TimeUnit(int64_t(3), 15.0)));
    EXPECT_EQ(copiedFrameIndex(video.getCurrentFrameData()), 3);
}

// A raw stream going from 64 x 48 to 32 x 24: the copy keeps the size the
// metadata promised. It used to copy 48 rows out of a 24-row frame.
TEST(VideoSourceProvider, StreamThatShrinksIsCopiedWithinItsFrame) {
    VideoSourceProvider video(fixture("sizechange.h264"), nullptr);
    ASSERT_TRUE(video.isValid());
    ASSERT_EQ(video.getMetadata().width, 64);
    // Enough reads to get past the size change, so that the copy below is made from a 32 x 24
    // frame.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(video.readNextFrame(nullptr));
    unsigned char* data = video.getCurrentFrameData();
    ASSERT_NE(data, nullptr);
    // Both offsets use the 64-pixel row of the promised size. (16, 12) is the centre of the small
    // frame; (50, 40) lies beyond its 32 x 24 area and must be zero in all four channels, alpha
    // included.
    const unsigned char* inside = data + (12 * 64 + 16) * 4;
    const unsigned char* outside = data + (40 * 64 + 50) * 4;
    EXPECT_EQ(std::lround(inside[0] / 8.0), std::lround((255 - inside[1]) / 8.0)); // a coded colour
    EXPECT_EQ(outside[0] + outside[1] + outside[2] + outside[3], 0);
    std::free(data);
}

TEST(VideoSourceProvider, FileThatDoesNotOpenGivesAnInvalidProvider) {
    for (const char* name : {"truncated.mp4", "random.bin", "missing.mp4"}) {
        SCOPED_TRACE(name);
        VideoSourceProvider video(fixture(name), nullptr);
        EXPECT_FALSE(video.isValid());
        EXPECT_FALSE(video.getMetadata().valid);
        EXPECT_FALSE(video.readNextFrame(nullptr));
        EXPECT_FALSE(video.readFrame(nullptr, TimeUnit(0.5, 15.0)));
        EXPECT_EQ(video.getCurrentFrameData(), nullptr);
        EXPECT_EQ(video.outputColorFormat(), ColorFormat::Unknown);
        // With no frame read, the time stamp equals that of a default TimeUnit.
        EXPECT_EQ(video.getCurrentTimeStamp().frame(false), TimeUnit().frame(false));
        EXPECT_FALSE(video.updateTextureWithCurrentFrameData(nullptr, nullptr));
    }
}

// Records what a sequence tells its delegate; refuses the paths it is told to.
class RecordingDelegate : public VideoSequenceDelegate {
public:
    std::vector<std::string> events;
    std::vector<std::string> refused;

    bool fileUsed(const std::string& path, double seconds) override {
        // Compares whole paths, so refused entries must be built with fixture() just like the
        // items.
        const bool ok = std::find(refused.begin(), refused.end(), path) == refused.end();
        // Rounded to whole tenths, so a local time of 1.5 s is logged as 15 and floating-point
        // noise cannot break the string comparison.
        const std::string tenths = std::to_string(std::lround(seconds * 10));
        events.push_back("used " + name(path) + " " + tenths + (ok ? "" : " refused"));
        return ok;
    }
    void fileUnused(const std::string& path) override { events.push_back("unused " + name(path)); }
    void unusedAll() override { events.push_back("all"); }

    // Empties the log while returning it, so the next check sees only what happened since this
    // one.
    std::vector<std::string> take() { return std::exchange(events, {}); }

private:
    // Keeps the one letter before a four-character extension: "seq-b.mp4" gives "b". A path
    // shorter than 5 characters would make substr throw.
    static std::string name(const std::string& path) { return path.substr(path.size() - 5, 1); }
};

// Items are pairs of fixture name and length in seconds. Passing 0 for the size or rate marks it
// as unknown. Rotation is left at its default.
VideoSequenceData sequenceOf(std::vector<std::pair<const char*, double>> items, int width = 64, int height = 48,
                             double fps = 15) {
    VideoSequenceData data;
    data.width = width;
    data.height = height;
    data.fps = fps;
    for (const auto& item : items) data.items.push_back({fixture(item.first), item.second});
    return data;
}

using Events = std::vector<std::string>;

// Times in tenths of a second in the delegate's records.
TEST(VideoSequenceProvider, OpensTheFileOfEachTimeAtItsLocalTime) {
    // Declared outside the block so that it outlives the provider, which still calls it while
    // being destroyed.
    RecordingDelegate delegate;
    {
        VideoSequenceProvider sequence(
            sequenceOf({{"seq-a.mp4", 2.0}, {"seq-b.mp4", 2.0}, {"seq-c.mp4", 2.0}}), nullptr, &delegate);
        ASSERT_TRUE(sequence.isValid());
        EXPECT_NEAR(sequence.getMetadata().duration, 6.0, 1e-9);
        EXPECT_EQ(sequence.getMetadata().frameCount, 0); // size and rate were given: no probe
        EXPECT_TRUE(sequence.ownTexture());

        struct Step {
            double seconds;
            Events events;
            int frame; // index shown, coded in its colour
        };
        // The files cover 0-2, 2-4 and 4-6 s. At 3.5 s, b is 1.5 s in, and 1.5 * 15 = 22.5 shows
        // frame 22. At 9.0 s, c is asked for its local 5.0 s and stays on its last frame, 29. The
        // steps build on each other: the "unused" events name the file left open by the step
        // before.
        const Step kSteps[] = {
            {3.5, {"used b 15"}, 22},
            {3.9, {}, 28}, // same file: reused
            {-1.0, {"unused b", "used a 0"}, 0},
            {9.0, {"unused a", "used c 50"}, 29}, // past the end: the last file's last frame
            {0.5, {"unused c", "used a 5"}, 7},
        };
        for (const Step& s : kSteps) {
            SCOPED_TRACE(s.seconds);
            EXPECT_TRUE(sequence.read(nullptr, s.seconds));
            EXPECT_EQ(delegate.take(), s.events);
            EXPECT_EQ(copiedFrameIndex(sequence.getCurrentFrameData()), s.frame);
            // The time stamp is the time asked for, even when that lies outside the sequence, such
            // as -1.0 or 9.0.
            EXPECT_DOUBLE_EQ(sequence.getCurrentTimeStamp().seconds(), s.seconds);
        }
    }
    // Destruction reports a single "all" and no separate "unused" for the file still open.
    EXPECT_EQ(delegate.take(), (Events{"all"}));
}

TEST(VideoSequenceProvider, ZeroLengthItemsAreSkipped) {
    RecordingDelegate delegate;
    VideoSequenceProvider sequence(
        sequenceOf({{"seq-a.mp4", 2.0}, {"seq-b.mp4", 0.0}, {"seq-c.mp4", 2.0}}), nullptr, &delegate);
    ASSERT_TRUE(sequence.isValid());
    EXPECT_NEAR(sequence.getMetadata().duration, 4.0, 1e-9);
    // The empty item used to take the start of the next one and hide it.
    EXPECT_TRUE(sequence.read(nullptr, 2.5));
    EXPECT_EQ(delegate.take(), (Events{"used c 5"}));
    EXPECT_EQ(copiedFrameIndex(sequence.getCurrentFrameData()), 7);

    // A list holding only empty items has no time to show, so it is invalid and reads fail.
    VideoSequenceProvider empty(sequenceOf({{"seq-a.mp4", 0.0}}), nullptr, nullptr);
    EXPECT_FALSE(empty.isValid());
    EXPECT_FALSE(empty.read(nullptr, 0.0));
}

TEST(VideoSequenceProvider, RefusedOrMissingFileLeavesNoFileOpen) {
    RecordingDelegate delegate;
    delegate.refused = {fixture("seq-b.mp4")};
    VideoSequenceProvider sequence(sequenceOf({{"seq-a.mp4", 2.0}, {"seq-b.mp4", 2.0}, {"gone-x.mp4", 2.0}}),
                                   nullptr, &delegate);
    EXPECT_TRUE(sequence.read(nullptr, 1.0));
    // The read still returns true when the delegate refuses the file; the refusal shows in the
    // null frame data and the empty path.
    EXPECT_TRUE(sequence.read(nullptr, 2.5));
    EXPECT_EQ(sequence.getCurrentFrameData(), nullptr);
    EXPECT_TRUE(sequence.getFilePath().empty());
    EXPECT_FALSE(sequence.updateTextureWithCurrentFrameData(nullptr, nullptr));
    // Offered again, and no "unused" for the file that never opened.
    EXPECT_TRUE(sequence.read(nullptr, 2.7));
    // Here the delegate agrees, so "used x 5" is logged, but the file does not exist and again no
    // frame is available.
    EXPECT_TRUE(sequence.read(nullptr, 4.5));
    EXPECT_EQ(delegate.take(),
              (Events{"used a 10", "unused a", "used b 5 refused", "used b 7 refused", "used x 5"}));
    EXPECT_EQ(sequence.getCurrentFrameData(), nullptr);
}

TEST(VideoSequenceProvider, FirstNextFrameLandsAtTheStart) {
    RecordingDelegate delegate;
    VideoSequenceProvider sequence(sequenceOf({{"seq-a.mp4", 2.0}}), nullptr, &delegate);
    // The position starts at -1 s and moves by one frame length. The file is opened at local time
    // 0, while the time stamp keeps the negative value.
    EXPECT_TRUE(sequence.readNextFrame(nullptr)); // -1 + 1/15 s: before the first item
    EXPECT_EQ(delegate.take(), (Events{"used a 0"}));
    EXPECT_EQ(copiedFrameIndex(sequence.getCurrentFrameData()), 0);
    EXPECT_NEAR(sequence.getCurrentTimeStamp().seconds(), -1 + 1 / 15.0, 1e-9);
}

TEST(VideoSequenceProvider, UnknownSizeAndRateComeFromTheFirstFile) {
    // Zero size and rate force a look into the first file, whose rotation is taken along.
    VideoSequenceProvider probed(sequenceOf({{"rotated.mp4", 2.0}, {"seq-a.mp4", 3.0}}, 0, 0, 0), nullptr, nullptr);
    ASSERT_TRUE(probed.isValid());
    EXPECT_EQ(probed.getMetadata().width, 64);
    EXPECT_EQ(probed.getMetadata().height, 48);
    EXPECT_NEAR(probed.getMetadata().fps, 15.0, 1e-9);
    EXPECT_DOUBLE_EQ(probed.getMetadata().rotation, 90.0);
    EXPECT_NEAR(probed.getMetadata().duration, 5.0, 1e-9); // the items, not the file

    for (const char* first : {"missing.mp4", "random.bin"}) {
        SCOPED_TRACE(first);
        VideoSequenceProvider bad(sequenceOf({{first, 2.0}}, 0, 0, 0), nullptr, nullptr);
        EXPECT_FALSE(bad.isValid());
    }
    VideoSequenceProvider none(VideoSequenceData(), nullptr, nullptr);
    EXPECT_FALSE(none.isValid());
}

TEST(VideoSequenceData, IsCompletedFromItsFirstFile) {
    struct Case {
        const char* name;
        VideoSequenceData data;
        bool valid;
        int width, height, rotate;
        double fps;
    };
    VideoSequenceData rateMissing = sequenceOf({{"rotated.mp4", 2.0}}, 32, 20, 0);
    rateMissing.rotate = 180;
    VideoSequenceData given = sequenceOf({{"missing.mp4", 2.0}}, 32, 20, 25);
    given.rotate = 180;
    VideoSequenceData empty = sequenceOf({}, 32, 20, 25);
    const Case kCases[] = {
        // All given: the file is not even looked at.
        {"given", given, true, 32, 20, 180, 25},
        // A missing rate reads the file, keeps the size and takes its rotation.
        {"rate missing", rateMissing, true, 32, 20, 90, 15},
        {"size missing", sequenceOf({{"index.mp4", 2.0}}, 0, -1, 30), true, 64, 48, 0, 30},
        {"first file missing", sequenceOf({{"missing.mp4", 2.0}}, 0, 0, 0), false, 0, 0, 0, 0},
        {"first file unreadable", sequenceOf({{"random.bin", 2.0}}, 0, 0, 0), false, 0, 0, 0, 0},
        {"no items", empty, false, 32, 20, 0, 25},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Works on a copy because isVideoValid() fills in missing fields. It has to run before the
        // comparisons below, which check what it left behind. A height of -1 counts as missing
        // just like 0.
        VideoSequenceData d = c.data;
        EXPECT_EQ(d.isVideoValid(), c.valid);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.rotate, c.rotate);
        EXPECT_DOUBLE_EQ(d.fps, c.fps);
    }
    // The length is the plain sum of the items, 1.5 + 0 + 2.25 = 3.75; the names need not belong
    // to real files.
    EXPECT_DOUBLE_EQ(sequenceOf({{"a", 1.5}, {"b", 0.0}, {"c", 2.25}}).duration(), 3.75);
    EXPECT_DOUBLE_EQ(VideoSequenceData().duration(), 0.0);
}

} // namespace
