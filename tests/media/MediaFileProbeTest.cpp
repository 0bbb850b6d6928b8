/*
 * Runs the probe over fixture files, a GIF written on the spot and bytes held in memory, and
 * checks the kind, validity and size it reports along with what it logs. The first test is a table
 * that gives every row the same settings, so rows differ only in path, sequence flag and GIF
 * depth. The other two cover a video without settings, then pictures in memory and file existence.
 * Log expectations hold only for calls made while a LogRecorder is alive, so it is constructed
 * before the call it watches.
 */
#include "media/MediaFileProbe.h"

#include "core/RenderSettings.h"
#include "media/VideoSourceMetadata.h"

#include "GifWriter.h"
#include "MediaFixtures.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using ZKVideoEngine::Core::AVFileType;
using ZKVideoEngine::Core::ColorFormat;
using ZKVideoEngine::Core::MediaFileInfo;
using ZKVideoEngine::Core::MediaFileProbe;
using ZKVideoEngine::Core::RenderSettings;
using namespace mediatest;

namespace {

// A GIF whose header reads but which has no frame to show.
std::string frameLessGif() {
    // The plan's frame list stays empty, so the encoder has a screen size and a palette to write
    // but no image. EXPECT is used below because a gtest ASSERT cannot return from a function that
    // yields a string.
    GifPlan plan;
    plan.width = 6;
    plan.height = 4;
    plan.palette = {{0, 0, 0}, {255, 255, 255}};
    const std::string path = std::string(ZK_TEST_BUILD_DIR) + "/probe-frameless.gif";
    EXPECT_TRUE(writeBytes(path, encodeGif(plan).data));
    return path;
}

} // namespace

TEST(MediaFileProbe, ClassifiesAndMeasuresEachKind) {
    RenderSettings settings;
    const std::string frameless = frameLessGif();
    struct Case {
        const char* id;
        std::string path;
        bool sequence;
        MediaFileProbe::GifDepth gif;
        AVFileType kind;
        bool valid;
        int width, height;
        // Not a sign of success: the unreadable video and the frameless GIF read whole are invalid
        // yet carry the record, while a GIF read by header is valid without it.
        bool metadata; // the settings' record comes back
        const char* log;
    };
    // The kind follows the content and the sequence flag, not the extension: a PNG named .gif is
    // an Image, and quadrants.png becomes an ImageSequence once the flag is set.
    const Case kCases[] = {
        {"video", fixture("small.mp4"), false, MediaFileProbe::GifFrames, AVFileType::Video, true, 32, 24, true, ""},
        {"not media", fixture("random.bin"), false, MediaFileProbe::GifFrames, AVFileType::Video, false, 0, 0, true,
         ""},
        {"picture", fixture("quadrants.png"), false, MediaFileProbe::GifHeader, AVFileType::Image, true, 32, 16,
         false, ""},
        {"sequence head", fixture("quadrants.png"), true, MediaFileProbe::GifHeader, AVFileType::ImageSequence, true,
         32, 16, false, ""},
        {"empty picture", fixture("empty.png"), false, MediaFileProbe::GifHeader, AVFileType::Image, false, 0, 0,
         false, "Could not open file: "},
        {"named gif, a png", fixture("png-named.gif"), false, MediaFileProbe::GifFrames, AVFileType::Image, true, 32,
         16, false, ""},
        {"bad gif", fixture("unknown.gif"), false, MediaFileProbe::GifHeader, AVFileType::Gif, false, 0, 0, false,
         "not valid"},
        // Only the header is read: the frames are the source's own business.
        {"frameless gif, header", frameless, false, MediaFileProbe::GifHeader, AVFileType::Gif, true, 6, 4, false,
         ""},
        {"frameless gif, whole", frameless, false, MediaFileProbe::GifFrames, AVFileType::Gif, false, 0, 0, true,
         "not valid"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        zktest::LogRecorder rec;
        const MediaFileInfo info = MediaFileProbe::probe(c.path, c.sequence, &settings, c.gif);
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.valid, c.valid);
        // Size and colour format are compared only for valid results, so the zeros in the invalid
        // rows are never checked.
        if (c.valid) {
            EXPECT_EQ(info.width, c.width);
            EXPECT_EQ(info.height, c.height);
            EXPECT_EQ(info.colorFormat, ColorFormat::RGBA);
        }
        EXPECT_EQ(info.metadata != nullptr, c.metadata);
        if (*c.log != '\0') {
            EXPECT_TRUE(rec.contains(c.log));
        }
        // A video that cannot be read is logged by the caller, in its own words.
        EXPECT_FALSE(rec.contains("Unsupported file:"));
        EXPECT_FALSE(rec.contains("Video not find"));
    }
}

// The same small.mp4 is valid in the table above; with null settings the kind is still Video, but
// the result is invalid and nothing naming the file is logged.
TEST(MediaFileProbe, VideoWithoutSettingsIsNotValidAndNotLogged) {
    zktest::LogRecorder rec;
    const MediaFileInfo info = MediaFileProbe::probe(fixture("small.mp4"), false, nullptr, MediaFileProbe::GifFrames);
    EXPECT_EQ(info.kind, AVFileType::Video);
    EXPECT_FALSE(info.valid);
    EXPECT_EQ(info.metadata, nullptr);
    EXPECT_FALSE(rec.contains("small.mp4"));
    EXPECT_FALSE(rec.contains("Unsupported file:"));
}

TEST(MediaFileProbe, PicturesInMemoryAndMissingFiles) {
    std::ifstream in(fixture("quadrants.png"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Fatal, because the truncated probe below reads 8 bytes from this buffer.
    ASSERT_FALSE(bytes.empty());
    const MediaFileInfo picture = MediaFileProbe::probePicture(bytes.data(), bytes.size(), "kept");
    EXPECT_EQ(picture.kind, AVFileType::Image);
    EXPECT_TRUE(picture.valid);
    EXPECT_EQ(picture.width, 32);
    EXPECT_EQ(picture.height, 16);

    // One recorder serves the remaining checks, so each failing probe passes its own label to tell
    // the messages apart.
    zktest::LogRecorder rec;
    EXPECT_FALSE(MediaFileProbe::probePicture(nullptr, 10, "no bytes").valid);
    EXPECT_TRUE(rec.contains("Could not open file: no bytes"));
    // Eight bytes are exactly the PNG signature: enough to recognise the format, but with no
    // header chunk to give a size.
    EXPECT_FALSE(MediaFileProbe::probePicture(bytes.data(), 8, "cut short").valid);
    EXPECT_TRUE(rec.contains("Could not open file: cut short"));

    EXPECT_TRUE(MediaFileProbe::exists(fixture("small.mp4")));
    EXPECT_FALSE(MediaFileProbe::exists(fixture("no-such-file.mp4")));
    EXPECT_TRUE(rec.contains("File not found: "));
}
