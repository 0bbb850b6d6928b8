// Frame providers uploading into GL textures on llvmpipe, read back and
// compared with the bytes the provider hands out. Tolerance: 1 per channel.

#include "engine/gl/Driver.h"
#include "media/GifSourceProvider.h"
#include "media/VideoSequenceProvider.h"
#include "media/VideoSourceProvider.h"

#include "GifWriter.h"
#include "MediaFixtures.h"
#include "support/GLTestEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using ZKVideoEngine::Core::Driver;
using ZKVideoEngine::Core::GifSourceProvider;
using ZKVideoEngine::Core::GLTexture;
using ZKVideoEngine::Core::TimeUnit;
using ZKVideoEngine::Core::VideoSequenceData;
using ZKVideoEngine::Core::VideoSequenceProvider;
using ZKVideoEngine::Core::VideoSourceProvider;
using mediatest::fixture;
using zktest::Rgba8;

namespace {

const int kTolerance = 1;

// Every pixel of the texture against the provider's copy of its frame
// (rows top first, both).
void expectTextureHolds(const GLTexture& texture, unsigned char* frame, int width, int height) {
    // Takes ownership of `frame` and frees it at the end, so callers pass the result of
    // getCurrentFrameData directly. A failed ASSERT leaves only this helper; the calling test
    // carries on.
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(texture.id, 0u);
    EXPECT_TRUE(texture.flipped); // rows stored top first
    const zktest::Pixels read = zktest::readTexture(texture.id, width, height);
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The provider's rows are packed with no padding, 4 bytes per pixel: in a picture 3
            // wide, pixel (1, 1) starts at byte (3 + 1) * 4 = 16.
            const unsigned char* p = frame + (static_cast<size_t>(y) * width + x) * 4;
            // The counter moves only on a mismatch, so at most the first three bad pixels are
            // reported instead of thousands.
            if (!zktest::rgbaNear(read.at(x, y), Rgba8{p[0], p[1], p[2], p[3]}, kTolerance) && mismatches++ < 3) {
                ADD_FAILURE() << "pixel " << x << ", " << y;
            }
        }
    }
    std::free(frame);
}

class ProviderUpload : public zktest::GLTest {};

TEST_F(ProviderUpload, VideoFrameIntoANewTextureThenInPlace) {
    VideoSourceProvider video(fixture("index.mp4"), nullptr);
    ASSERT_TRUE(video.isValid());
    GLTexture texture;
    EXPECT_FALSE(video.updateTextureWithCurrentFrameData(nullptr, &texture)); // no frame yet
    EXPECT_EQ(texture.id, 0u);

    ASSERT_TRUE(video.readFrame(nullptr, TimeUnit(int64_t(5), 15.0)));
    ASSERT_TRUE(video.updateTextureWithCurrentFrameData(nullptr, &texture));
    expectTextureHolds(texture, video.getCurrentFrameData(), 64, 48);
    // Kept to show that the next upload reuses this texture object instead of creating another.
    const uint32_t id = texture.id;

    ASSERT_TRUE(video.readFrame(nullptr, TimeUnit(int64_t(20), 15.0)));
    ASSERT_TRUE(video.updateTextureWithCurrentFrameData(nullptr, &texture));
    EXPECT_EQ(texture.id, id);
    // Frame 20 codes red 160, green 95.
    EXPECT_TRUE(zktest::rgbaNear(zktest::readTexture(id, 64, 48).at(32, 24), Rgba8{160, 95, 128, 255}, 3));
    expectTextureHolds(texture, video.getCurrentFrameData(), 64, 48);
    EXPECT_EQ(zktest::glError(), 0u);
    zktest::deleteTexture(id);
}

TEST_F(ProviderUpload, GifCanvas) {
    mediatest::GifPlan plan;
    plan.width = 3;
    plan.height = 2;
    plan.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // The first frame fills the canvas with red; the second is a 2 x 1 blue patch at (1, 1). Pixel
    // (2, 1), checked at the end, is blue only once the second frame has been composed over the
    // first.
    plan.frames = {mediatest::solidFrame(0, 0, 3, 2, 1), mediatest::solidFrame(1, 1, 2, 1, 3)};
    const std::string path = std::string(ZK_TEST_BUILD_DIR) + "/gif-upload.gif";
    ASSERT_TRUE(mediatest::writeBytes(path, mediatest::encodeGif(plan).data));

    GifSourceProvider gif(path, true);
    ASSERT_TRUE(gif.isValid());
    GLTexture texture;
    EXPECT_FALSE(gif.updateTextureWithCurrentFrameData(nullptr, &texture)); // nothing composed yet
    for (long frame : {0L, 1L}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(gif.readNextFrame(frame));
        ASSERT_TRUE(gif.updateTextureWithCurrentFrameData(nullptr, &texture));
        expectTextureHolds(texture, gif.getCurrentFrameData(), 3, 2);
    }
    EXPECT_TRUE(zktest::rgbaNear(zktest::readTexture(texture.id, 3, 2).at(2, 1), Rgba8{0, 0, 255, 255}, kTolerance));
    // This provider does not own the texture, so the test must delete it, unlike the sequence
    // below.
    EXPECT_FALSE(gif.ownTexture());
    zktest::deleteTexture(texture.id);
}

TEST_F(ProviderUpload, SequenceOwnsOneTextureAcrossItsFiles) {
    VideoSequenceData data;
    data.width = 64;
    data.height = 48;
    data.fps = 15;
    // The first file is the smaller: the texture grows for the second.
    data.items = {{fixture("small.mp4"), 1.0}, {fixture("index.mp4"), 2.0}};
    GLTexture texture;
    // Declared outside the block so that the name outlives the provider and can be queried after
    // its destruction.
    uint32_t id = 0;
    {
        VideoSequenceProvider sequence(data, nullptr, nullptr);
        ASSERT_TRUE(sequence.isValid());
        ASSERT_TRUE(sequence.read(nullptr, 0.5));
        ASSERT_TRUE(sequence.updateTextureWithCurrentFrameData(nullptr, &texture));
        id = texture.id;
        // The texture has the size of the current file, not the 64 x 48 given for the sequence.
        expectTextureHolds(texture, sequence.getCurrentFrameData(), 32, 24);

        // The first item lasts 1.0, so 0.5 falls in small.mp4 and 1.5 in index.mp4.
        ASSERT_TRUE(sequence.read(nullptr, 1.5));
        ASSERT_TRUE(sequence.updateTextureWithCurrentFrameData(nullptr, &texture));
        EXPECT_EQ(texture.id, id);
        expectTextureHolds(texture, sequence.getCurrentFrameData(), 64, 48);
        EXPECT_EQ(zktest::glError(), 0u);
    }
    // The provider deleted its texture.
    EXPECT_FALSE(Driver::GL()->glIsTexture(id));
}

} // namespace
