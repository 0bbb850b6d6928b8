/*
 * Checks the two metadata probes against a table of files: two fixture clips, a GIF encoded on the
 * spot, and inputs that must be turned down. One loop picks the probe by a flag and compares the
 * result field by field, so a failed probe must leave zeros behind as well as a cleared valid
 * flag.
 */
#include "media/VideoMetadataProbe.h"

#include "GifWriter.h"
#include "MediaFixtures.h"

#include <gtest/gtest.h>

#include <string>

using ZKVideoEngine::Core::ProbeGifFileMetadata;
using ZKVideoEngine::Core::ProbeVideoFileMetadata;
using ZKVideoEngine::Core::VideoSourceMetadata;
using mediatest::fixture;

namespace {

TEST(VideoMetadataProbe, ReadsWhatTheProvidersKnow) {
    mediatest::GifPlan plan;
    plan.width = 5;
    plan.height = 3;
    plan.palette = {{0, 0, 0}, {255, 255, 255}};
    // One repeat means two passes: 2 frames of 25 hundredths last 0.5 s, hence 4 frames and 1.0 s
    // below.
    plan.loopCount = 1;
    plan.frames = {mediatest::solidFrame(0, 0, 5, 3, 1, 25), mediatest::solidFrame(0, 0, 5, 3, 0, 25)};
    const std::string gif = std::string(ZK_TEST_BUILD_DIR) + "/gif-probe.gif";
    ASSERT_TRUE(mediatest::writeBytes(gif, mediatest::encodeGif(plan).data));

    struct Case {
        std::string path;
        bool asGif;
        bool valid;
        int width, height;
        int64_t frameCount;
        double duration, rotation;
    };
    // The rotated clip keeps its unturned 64 x 48 beside the 90 degrees. The last row hands an mp4
    // to the GIF probe.
    const Case kCases[] = {
        {fixture("index.mp4"), false, true, 64, 48, 30, 2.0, 0},
        {fixture("rotated.mp4"), false, true, 64, 48, 30, 2.0, 90},
        {gif, true, true, 5, 3, 4, 1.0, 0}, // two passes of 0.5 s
        {fixture("missing.mp4"), false, false, 0, 0, 0, 0, 0},
        {fixture("random.bin"), false, false, 0, 0, 0, 0, 0},
        {fixture("index.mp4"), true, false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        const VideoSourceMetadata m = c.asGif ? ProbeGifFileMetadata(c.path) : ProbeVideoFileMetadata(c.path);
        EXPECT_EQ(m.valid, c.valid);
        EXPECT_EQ(m.width, c.width);
        EXPECT_EQ(m.height, c.height);
        EXPECT_EQ(m.frameCount, c.frameCount);
        EXPECT_NEAR(m.duration, c.duration, 1e-3);
        EXPECT_DOUBLE_EQ(m.rotation, c.rotation);
    }
}

} // namespace
