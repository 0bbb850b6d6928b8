/*
 * Checks how animated GIFs are timed, composed and refused, using small files that the tests write
 * themselves. A plan of solid rectangles is encoded and saved, a provider or decoder opens the
 * file, and the canvas it composes is turned into a short string that a mismatch prints legibly.
 * Composition depends on what was drawn before, so the same frames are reached in sequence, by
 * jumps, backwards and from a fresh provider. Rows of a table that share one provider therefore
 * depend on their order.
 */
#include "media/GifDecoder.h"
#include "media/GifSourceProvider.h"

#include "GifWriter.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using ZKVideoEngine::Core::ColorFormat;
using ZKVideoEngine::Core::GifSourceProvider;
using ZKVideoEngine::Core::TimeUnit;
using namespace mediatest;

namespace {

// Palette indices.
enum : uint8_t { K = 0, R = 1, G = 2, B = 3, W = 4 };
// Eight entries, since a GIF colour table has a power of two as its size. The last three are
// filler: canvasText compares with the first five, so a pixel drawn with a filler colour shows up
// as '?'.
const std::vector<GifColour> kPalette = {{0, 0, 0},   {255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                         {255, 255, 255}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}};

// The name alone decides the path, so a test can open a file again by its name, and two tests
// using one name would overwrite each other's file.
std::string gifPath(const std::string& name) { return std::string(ZK_TEST_BUILD_DIR) + "/gif-" + name + ".gif"; }

// A failed encode or write is recorded without ending the test, and the path is returned all the
// same.
std::string writeGif(const std::string& name, const GifPlan& plan) {
    const GifBytes bytes = encodeGif(plan);
    EXPECT_FALSE(bytes.data.empty()) << name;
    const std::string path = gifPath(name);
    EXPECT_TRUE(writeBytes(path, bytes.data)) << path;
    return path;
}

// The canvas as one letter a pixel, rows joined by '|': the palette letters
// for opaque colours, '0' for transparent black, '?' for anything else.
std::string canvasText(GifSourceProvider& gif) {
    // The caller owns this buffer and has to release it with free, which is done below once the
    // text is built.
    unsigned char* data = gif.getCurrentFrameData();
    if (data == nullptr) return "null";
    const auto& m = gif.getMetadata();
    std::string text;
    for (int y = 0; y < m.height; ++y) {
        if (y > 0) text += '|';
        for (int x = 0; x < m.width; ++x) {
            const unsigned char* p = data + (static_cast<size_t>(y) * m.width + x) * 4;
            char c = '?';
            // Alpha separates the two blacks: all four bytes 0 is a cleared pixel, while K needs
            // alpha 255.
            if (p[3] == 0 && p[0] == 0 && p[1] == 0 && p[2] == 0) c = '0';
            for (int i = 0; i < 5 && c == '?'; ++i) {
                const GifColour& k = kPalette[i];
                if (p[3] == 255 && p[0] == k.r && p[1] == k.g && p[2] == k.b) c = "KRGBW"[i];
            }
            text += c;
        }
    }
    std::free(data);
    return text;
}

// Three full-screen frames, red, green, blue, of 10, 0 and 20 hundredths.
GifPlan threeFrames(int loopCount) {
    GifPlan plan;
    plan.width = 2;
    plan.height = 2;
    plan.palette = kPalette;
    plan.loopCount = loopCount;
    // The arguments are left, top, width, height, palette index and delay in hundredths of a
    // second; disposal and transparent index may follow.
    plan.frames = {solidFrame(0, 0, 2, 2, R, 10), solidFrame(0, 0, 2, 2, G, 0), solidFrame(0, 0, 2, 2, B, 20)};
    return plan;
}

TEST(GifSourceProvider, MapsTimeToTheFrameOfOnePass) {
    GifSourceProvider once(writeGif("once", threeFrames(-1)), true);
    ASSERT_TRUE(once.isValid());
    // A delay of 0 lasts 100 ms.
    EXPECT_EQ(once.getTimeMap(), (std::map<int64_t, int>{{0, 0}, {100, 1}, {200, 2}}));
    // 100 + 100 + 200 ms, with the zero delay counted as 100.
    EXPECT_NEAR(once.getMetadata().duration, 0.4, 1e-9);
    EXPECT_EQ(once.getMetadata().frameCount, 3);

    GifSourceProvider looped(writeGif("looped", threeFrames(2)), true);
    ASSERT_TRUE(looped.isValid());
    // Loop count 2: three passes.
    EXPECT_NEAR(looped.getMetadata().duration, 1.2, 1e-9);
    // Frames are counted over all passes: 3 x 3 = 9, and 9 frames in 1.2 s make 7.5 a second.
    EXPECT_EQ(looped.getMetadata().frameCount, 9);
    EXPECT_NEAR(looped.getMetadata().fps, 7.5, 1e-9);
    EXPECT_EQ(looped.getMetadata().colorFormat, ColorFormat::RGBA);

    struct Case {
        GifSourceProvider* gif;
        long ms;
        const char* canvas;
    };
    // A pass lasts 400 ms and the time is taken modulo that: 950 - 2 x 400 = 150 ms, which is
    // green. The order matters, as each provider carries its state from row to row: 100 after 150
    // stays on the same frame, and 50 after 5000 has to go back.
    const Case kCases[] = {
        {&once, 0, "RR|RR"},     {&once, 150, "GG|GG"},   {&once, 100, "GG|GG"},
        {&once, 399, "BB|BB"},   {&once, 5000, "BB|BB"},  {&once, 50, "RR|RR"},
        {&looped, 600, "BB|BB"}, // 200 ms into the second pass
        // The time used to be divided by the pass count (450 / 3 = 150 ms:
        // green), playing every pass three times too slowly.
        {&looped, 450, "RR|RR"},  {&looped, 950, "GG|GG"}, {&looped, 1199, "BB|BB"},
        {&looped, 1200, "BB|BB"}, // the end keeps the last frame
        {&looped, -30, "RR|RR"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.ms);
        c.gif->seekToMicroseconds(c.ms * 1000);
        EXPECT_EQ(canvasText(*c.gif), c.canvas);
    }

    // Through the provider interface, with the start of the frame shown.
    EXPECT_TRUE(looped.readFrame(nullptr, TimeUnit(1.15, 30.0)));
    // 1150 ms is 350 ms into the third pass, so blue. The last row of the table left red on the
    // canvas, which is why the read above reports a new frame.
    EXPECT_EQ(canvasText(looped), "BB|BB");
    // The stamp counts from the start of the pass: blue begins at 0.2 s, not at 1.0 s.
    EXPECT_NEAR(looped.getCurrentTimeStamp().seconds(), 0.2, 1e-9);
    // The same frame again: nothing new to upload.
    EXPECT_FALSE(looped.readFrame(nullptr, TimeUnit(1.18, 30.0)));
    // 850 ms is 50 ms into the third pass: back to the first frame.
    EXPECT_TRUE(looped.readFrame(nullptr, TimeUnit(0.85, 30.0)));
    EXPECT_NEAR(looped.getCurrentTimeStamp().seconds(), 0.0, 1e-9);
}

TEST(GifSourceProvider, SingleFrameLastsOneHundredMilliseconds) {
    GifPlan plan;
    plan.width = 1;
    plan.height = 1;
    plan.palette = kPalette;
    // The file asks for 700 ms, which a lone frame does not get.
    plan.frames = {solidFrame(0, 0, 1, 1, W, 70)};
    GifSourceProvider gif(writeGif("single", plan), true);
    ASSERT_TRUE(gif.isValid());
    EXPECT_NEAR(gif.getMetadata().duration, 0.1, 1e-9);
    EXPECT_TRUE(gif.seekToMicroseconds(50000));
    EXPECT_EQ(canvasText(gif), "W");
    // False means that no new frame was drawn. Past the end the canvas keeps its only frame.
    EXPECT_FALSE(gif.seekToMicroseconds(3000000));
    EXPECT_EQ(canvasText(gif), "W");
}

// 4 x 2 screen, white background:
//   0: all red, kept            1: green at (0,0) 2x1
//   2: blue at (2,0) 2x1, restore to previous (back to frame 1's canvas)
//   3: white at (0,1), restore to background (cleared to transparent black)
//   4: black at (3,1)
GifPlan disposals() {
    GifPlan plan;
    plan.width = 4;
    plan.height = 2;
    plan.background = W;
    plan.palette = kPalette;
    plan.frames = {solidFrame(0, 0, 4, 2, R, 10, 1), solidFrame(0, 0, 2, 1, G, 10, 0),
                   solidFrame(2, 0, 2, 1, B, 10, 3), solidFrame(0, 1, 1, 1, W, 10, 2),
                   solidFrame(3, 1, 1, 1, K, 10, 0)};
    return plan;
}

// Each canvas is the one seen while its frame is on show. A frame's own disposal takes effect when
// the next frame is drawn: the white pixel of frame 3 is still there in the fourth text and
// cleared in the fifth.
const char* const kDisposalCanvases[] = {"RRRR|RRRR", "GGRR|RRRR", "GGBB|RRRR", "GGRR|WRRR", "GGRR|0RRK"};

TEST(GifSourceProvider, ComposesDisposalsWhicheverWayAFrameIsReached) {
    const std::string path = writeGif("disposals", disposals());
    {
        SCOPED_TRACE("forward, frame by frame");
        GifSourceProvider gif(path, true);
        for (int f = 0; f < 5; ++f) {
            EXPECT_TRUE(gif.readNextFrame(static_cast<long>(f)));
            EXPECT_EQ(canvasText(gif), kDisposalCanvases[f]) << "frame " << f;
        }
        // Backwards: composed again from frame 0.
        EXPECT_TRUE(gif.readNextFrame(0L));
        EXPECT_EQ(canvasText(gif), kDisposalCanvases[0]);
        // Skips frames 1 and 2, yet the green of 1 must be there and the blue of 2 must not.
        EXPECT_TRUE(gif.readNextFrame(3L));
        EXPECT_EQ(canvasText(gif), kDisposalCanvases[3]);
    }
    for (int f = 0; f < 5; ++f) {
        SCOPED_TRACE(testing::Message() << "straight to frame " << f);
        // A new provider for each target, so nothing drawn earlier can help.
        GifSourceProvider gif(path, true);
        EXPECT_TRUE(gif.readNextFrame(static_cast<long>(f)));
        EXPECT_EQ(canvasText(gif), kDisposalCanvases[f]);
    }
    {
        SCOPED_TRACE("over the restore without the saved canvas");
        GifSourceProvider gif(path, true);
        EXPECT_TRUE(gif.readNextFrame(2L));
        // Frame 3 is never shown here, but its clearing of (0,1) must still appear, and the blue
        // that is on the canvas now must go.
        EXPECT_TRUE(gif.readNextFrame(4L));
        EXPECT_EQ(canvasText(gif), kDisposalCanvases[4]);
    }
}

TEST(GifDecoder, StartsFromBackgroundUnlessTheFirstFrameIsTransparent) {
    struct Case {
        const char* name;
        int transparent;
        const char* canvas;
    };
    // The frame covers just (0,0), so the other three pixels show what the canvas started from.
    // The frame is drawn in R, so declaring K transparent changes the start and not the drawn
    // pixel.
    const Case kCases[] = {
        {"opaque-first", -1, "RW|WW"},
        {"transparent-first", K, "R0|00"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        GifPlan plan;
        plan.width = 2;
        plan.height = 2;
        plan.background = W;
        plan.palette = kPalette;
        plan.frames = {solidFrame(0, 0, 1, 1, R, 10, 0, c.transparent)};
        GifSourceProvider gif(writeGif(c.name, plan), true);
        ASSERT_TRUE(gif.seekToMicroseconds(0));
        EXPECT_EQ(canvasText(gif), c.canvas);
    }
}

TEST(GifDecoder, RestoreWithoutASavedCanvasKeepsTheCanvas) {
    GifPlan plan;
    plan.width = 2;
    plan.height = 2;
    plan.palette = kPalette;
    // The first frame restores to previous, but nothing came before it.
    plan.frames = {solidFrame(0, 0, 2, 2, R, 10, 3), solidFrame(0, 0, 1, 1, G, 10, 0)};
    zktest::LogRecorder log;
    GifSourceProvider gif(writeGif("no-previous", plan), true);
    EXPECT_TRUE(gif.readNextFrame(0L));
    // Still quiet: the restore falls due when frame 1 is drawn.
    EXPECT_FALSE(log.contains("Preserve buffer"));
    EXPECT_TRUE(gif.readNextFrame(1L));
    // The red survives around the green pixel, as there was nothing to go back to.
    EXPECT_EQ(canvasText(gif), "GR|RR");
    EXPECT_TRUE(log.contains("Preserve buffer not allocated! ah!"));
}

TEST(GifDecoder, ReadsTheLoopCountAndDelays) {
    GifDecoder decoder(writeGif("loop7", threeFrames(7)).c_str(), true);
    ASSERT_TRUE(decoder.hasFile());
    // This is the count as stored in the file; the provider plays one pass more.
    EXPECT_EQ(decoder.getLoopCount(), 7);
    EXPECT_EQ(decoder.frameCount(), 3);
    // One 32-bit value for each pixel of the 2 x 2 screen. The caller supplies the canvas.
    std::vector<uint32_t> canvas(4, 0);
    // The delay of the frame before (cyclically).
    EXPECT_EQ(decoder.drawFrame(0, canvas.data(), -1), 200);
    // Frame 0 was just drawn into this canvas, and its 100 ms are what comes back.
    EXPECT_EQ(decoder.drawFrame(1, canvas.data(), 0), 100);

    // Opens the file written above again, without loading its frames: the screen size is known,
    // the frame count stays 0.
    GifDecoder header(gifPath("loop7").c_str(), false);
    EXPECT_TRUE(header.hasFile());
    EXPECT_EQ(header.screenWidth(), 2);
    EXPECT_EQ(header.frameCount(), 0);
    EXPECT_EQ(header.drawFrame(0, canvas.data(), -1), 0); // nothing to draw from a header
}

// Frame rectangles reaching past the screen are clipped; one wholly outside
// draws and clears nothing.
TEST(GifDecoder, ClipsFrameRectanglesToTheScreen) {
    GifPlan plan;
    plan.width = 4;
    plan.height = 2;
    plan.background = W;
    plan.palette = kPalette;
    plan.frames = {solidFrame(0, 0, 4, 2, R, 10, 1), solidFrame(0, 0, 3, 3, G, 10, 2),
                   solidFrame(0, 0, 2, 2, B, 10, 2), solidFrame(0, 0, 1, 1, K, 10, 0)};
    // The plan is encoded first and the rectangles are then moved in the finished bytes.
    GifBytes bytes = encodeGif(plan);
    ASSERT_FALSE(bytes.data.empty());
    moveGifFrame(bytes, 1, 2, 1);      // 3x3 at (2,1): only (2,1) and (3,1) are on screen
    moveGifFrame(bytes, 2, 60000, 5);  // wholly outside
    const std::string path = gifPath("outside");
    ASSERT_TRUE(writeBytes(path, bytes.data));

    zktest::LogRecorder log;
    GifSourceProvider gif(path, true);
    ASSERT_TRUE(gif.isValid()) << "giflib refused the file";
    // Clearing is clipped like drawing: the green at (2,1) and (3,1) turns to 00, and frame 2 adds
    // nothing. Cleared pixels become transparent black although the background is white.
    const char* const kCanvases[] = {"RRRR|RRRR", "RRRR|RRGG", "RRRR|RR00", "KRRR|RR00"};
    for (int f = 0; f < 4; ++f) {
        EXPECT_TRUE(gif.readNextFrame(static_cast<long>(f)));
        EXPECT_EQ(canvasText(gif), kCanvases[f]) << "frame " << f;
    }
    // Straight to the last frame, which has to compose the clipped ones on the way.
    GifSourceProvider again(path, true);
    EXPECT_TRUE(again.readNextFrame(3L));
    EXPECT_EQ(canvasText(again), kCanvases[3]);
}

TEST(GifSourceProvider, BadFilesGiveAnInvalidProvider) {
    // A screen of 65535 x 65535 would need 16 GiB of canvas; its pixel count
    // does not even fit an int.
    GifPlan huge;
    huge.width = 65535;
    huge.height = 65535;
    huge.palette = kPalette;
    huge.frames = {solidFrame(0, 0, 1, 1, R)};
    // The file itself is tiny, with a single 1 x 1 frame; it is the declared screen that is too
    // large.
    const std::string hugePath = writeGif("huge", huge);

    const std::vector<uint8_t> whole = encodeGif(threeFrames(-1)).data;
    const std::string cut = gifPath("cut");
    // Dropping the last 12 bytes leaves the header whole but damages the end of the frame data.
    ASSERT_TRUE(writeBytes(cut, std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() - 12)));

    struct Case {
        std::string path;
        const char* message;
    };
    const Case kCases[] = {
        {std::string(ZK_TEST_FIXTURE_DIR) + "/unknown.gif", "Gif load failed"},
        {std::string(ZK_TEST_FIXTURE_DIR) + "/missing.gif", "Gif load failed"},
        {cut, "Gif slurp failed"},
        {hugePath, "Gif screen size refused: 65535 x 65535"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        // With false the header alone is read, with true the frames as well. The oversized screen
        // must be refused in both modes.
        for (bool all : {false, true}) {
            if (!all && c.path == cut) continue; // the header of a cut file is whole
            // Has to exist before the provider, whose constructor does the loading.
            zktest::LogRecorder log;
            GifSourceProvider gif(c.path, all);
            EXPECT_FALSE(gif.isValid());
            EXPECT_TRUE(log.contains(c.message));
            EXPECT_TRUE(gif.getTimeMap().empty());
            // An invalid provider must still answer calls, with false, null or empty values.
            EXPECT_FALSE(gif.seekToMicroseconds(0));
            EXPECT_FALSE(gif.readNextFrame(nullptr));
            EXPECT_EQ(gif.getCurrentFrameData(), nullptr);
            EXPECT_EQ(gif.getMetadata().width, 0);
        }
    }
}

} // namespace
