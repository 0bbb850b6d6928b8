// The text builder's settings, its text description reader and the choice
// of a face inside a font file.

#include "TextFixtures.h"

#include "core/RenderSettings.h"
#include "support/LogRecorder.h"
#include "text/FontFace.h"
#include "text/TextBuilder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace ZKVideoEngine::Core;
using namespace zktest;

namespace {

// Passes an empty font path, for cases that check parsed settings alone. Tests that need a real
// face call builderFrom themselves with a path or a family.
std::unique_ptr<TextBuilder> read(const std::string& json) {
    return builderFrom(json, "");
}

} // namespace

TEST(TextBuilder, Defaults) {
    TextBuilder b;
    EXPECT_EQ(b.cacheMode(), TextBuilder::kFontCacheNone);
    EXPECT_EQ(b.fontSize(), 20.f);
    // The largest 32-bit unsigned value stands for no limit on the character count.
    EXPECT_EQ(b.maxCount(), 0xFFFFFFFFu);
    EXPECT_EQ(b.fontColor(), 0xFFFFFFFFu);
    // Colours are packed with alpha in the top byte, then red, green and blue, so this default is
    // white at zero alpha and the stroke default below is opaque black.
    EXPECT_EQ(b.backgroundColor(), 0x00FFFFFFu);
    EXPECT_EQ(b.strokeColor(), 0xFF000000u);
    EXPECT_EQ(b.strokeStyle(), TextBuilder::kFillOverStroke);
    EXPECT_TRUE(b.standardLineSpace());
    EXPECT_TRUE(b.applyFill());
    EXPECT_EQ(b.textType(), TextBuilder::kPointText);
    EXPECT_EQ(b.fontFace(), nullptr);
}

TEST(TextBuilder, DescriptionMembers) {
    struct Case {
        const char* json;
        float size;
        float strokeWidth;
        uint32_t fill;
        unsigned maxCount;
    };
    // Each row sets one member and expects the others at their defaults: size 20, no stroke,
    // opaque white, no limit. A value of the wrong type is ignored, as with the quoted "36" and
    // the numeric fill 7. The short colour "#F00" doubles each digit and gets full alpha, giving
    // 0xFFFF0000. The width 1e300 does not fit a float and ends as no stroke.
    const Case kCases[] = {
        {R"({"size":36})", 36, 0, 0xFFFFFFFF, 0xFFFFFFFF},
        // A fractional size is no size: the default stays.
        {R"({"size":36.5})", 20, 0, 0xFFFFFFFF, 0xFFFFFFFF},
        {R"({"size":"36"})", 20, 0, 0xFFFFFFFF, 0xFFFFFFFF},
        // Widths not above 0.1 are no stroke.
        {R"({"width":0.1})", 20, 0, 0xFFFFFFFF, 0xFFFFFFFF},
        {R"({"width":0.11})", 20, 0.11f, 0xFFFFFFFF, 0xFFFFFFFF},
        {R"({"width":3})", 20, 3, 0xFFFFFFFF, 0xFFFFFFFF},
        {R"({"width":1e300})", 20, 0, 0xFFFFFFFF, 0xFFFFFFFF},
        {R"({"fill":"#80FF0000"})", 20, 0, 0x80FF0000, 0xFFFFFFFF},
        {R"({"fill":"#F00"})", 20, 0, 0xFFFF0000, 0xFFFFFFFF},
        {R"({"fill":7})", 20, 0, 0xFFFFFFFF, 0xFFFFFFFF},
        {R"({"max":3})", 20, 0, 0xFFFFFFFF, 3},
        // Later members override earlier ones.
        {R"({"size":10,"size":12})", 12, 0, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.json);
        // A fresh builder for each row, so that no setting leaks from one row into the next.
        auto b = read(c.json);
        EXPECT_FLOAT_EQ(b->fontSize(), c.size);
        EXPECT_FLOAT_EQ(b->strokeWidth(), c.strokeWidth);
        EXPECT_EQ(b->fontColor(), c.fill);
        EXPECT_EQ(b->maxCount(), c.maxCount);
    }
}

TEST(TextBuilder, DescriptionFlagsAndFonts) {
    auto b = read(R"({"default":"Hi","line_height":40,"character_space":50,"font":"PS","font_family":"Fam",
                      "font_style":"Bold","font_file":"f.ttf","apply_fill":false,"stroke":"#FF00FF00",
                      "strokeOverFill":true,"align":2,"direction":1,"box_text":true,"adapt":true})");
    EXPECT_EQ(b->content(), "Hi");
    EXPECT_EQ(b->lineSpace(), 40);
    // Giving "line_height" switches standard spacing off, and "adapt" in the same description does
    // not switch it back on, although setAdaptive(true, false) does so in SpacingSwitches.
    EXPECT_FALSE(b->standardLineSpace());
    EXPECT_EQ(b->characterSpace(), 50);
    EXPECT_EQ(b->fontName(), "PS");
    EXPECT_EQ(b->fontFamily(), "Fam");
    EXPECT_EQ(b->fontStyle(), "Bold");
    EXPECT_EQ(b->fontFile(), "f.ttf");
    EXPECT_FALSE(b->applyFill());
    EXPECT_EQ(b->strokeColor(), 0xFF00FF00u);
    EXPECT_EQ(b->strokeStyle(), TextBuilder::kStrokeOverFill);
    EXPECT_EQ(b->alignment(), TextBuilder::kAlignCenter);
    EXPECT_EQ(b->textDirection(), TextBuilder::kVertical);
    EXPECT_EQ(b->textType(), TextBuilder::kBoxText);
    EXPECT_TRUE(b->adaptive());
    EXPECT_EQ(read(R"({"box_text":0})")->textType(), TextBuilder::kPointText);
}

TEST(TextBuilder, BoxForms) {
    struct Case {
        const char* json;
        int x, y;
        unsigned w, h;
        // True only where the box came from "area", so it tells apart two rows that could
        // otherwise hold the same rectangle.
        bool area;
    };
    // With type 2, "editSize" is a width and height, so [100,50] leaves the origin at 0,0. In the
    // other form it is x, y, width and height, as "bound" is, and it is the one used when both are
    // given. An array with too few numbers leaves the whole box at zero instead of filling part of
    // it.
    const Case kCases[] = {
        // Form 2: the size from "editSize"; "area" is then not read at all.
        {R"({"type":2,"area":[1,2,30,40],"editSize":[100,50]})", 0, 0, 100, 50, false},
        {R"({"type":2,"area":[1,2,30,40]})", 1, 2, 30, 40, true},
        {R"({"type":2,"editSize":[100]})", 0, 0, 0, 0, false},
        // Form 3 (also any "type" that is not an integer).
        {R"({"editSize":[5,6,70,80]})", 5, 6, 70, 80, false},
        {R"({"type":"x","bound":[5,6,70,80]})", 5, 6, 70, 80, false},
        {R"({"bound":[5,6,70,80],"editSize":[1,2,3,4]})", 1, 2, 3, 4, false},
        {R"({"bound":[5,6,70]})", 0, 0, 0, 0, false},
        {R"({"type":3,"area":[1,2,30,40]})", 0, 0, 0, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.json);
        auto b = read(c.json);
        EXPECT_EQ(b->boxX(), c.x);
        EXPECT_EQ(b->boxY(), c.y);
        EXPECT_EQ(b->boxWidth(), c.w);
        EXPECT_EQ(b->boxHeight(), c.h);
        EXPECT_EQ(b->areaBox(), c.area);
    }
}

TEST(TextBuilder, SpacingSwitches) {
    TextBuilder b;
    b.setAdaptive(false, false);
    EXPECT_FALSE(b.standardLineSpace());
    // Standard spacing has to be on again before the next step, or the change made by setLineSpace
    // could not be seen.
    b.setAdaptive(true, false);
    EXPECT_TRUE(b.standardLineSpace());
    b.setLineSpace(30);
    EXPECT_FALSE(b.standardLineSpace());
}

TEST(TextBuilder, CharacterSizeAndColours) {
    EXPECT_EQ(TextBuilder::characterSize(""), 0u);
    // Counts UTF-8 characters, not bytes: the sequences take 1, 2 and 3 bytes, so 6 bytes give 3.
    EXPECT_EQ(TextBuilder::characterSize("a\xC3\xA9\xE4\xB8\xAD"), 3u); // a, é, 中
    // The explicit length keeps the zero byte inside the string; counting stops there, so "cd" is
    // not included.
    EXPECT_EQ(TextBuilder::characterSize(std::string("ab\0cd", 5)), 2u);
    // Channels are cut, not rounded: 0.5 * 255 = 127.5 becomes 0x7F.
    EXPECT_EQ(TextBuilder::convertColor(1, 0.5f, 0, 1), 0xFFFF7F00u);
    EXPECT_EQ(TextBuilder::convertColor(0, 0, 0, 0), 0u);
    // Out-of-range channels are clamped to 0..1 before packing, so 2 gives 0xFF and -1 gives 0x00
    // without spilling into neighbouring bytes.
    EXPECT_EQ(TextBuilder::convertColor(2, -1, 0, 1), 0xFFFF0000u);
}

// The copy takes the look, not the text: the one caller that copies gives
// the copy its own content and font right after (so dropping them is meant).
TEST(TextBuilder, CopyTakesTheLookOnly) {
    auto b = builderFrom(R"({"default":"Hi","size":30,"fill":"#FF112233","width":2,"align":2,"max":4,
                             "font_family":"DejaVu Sans","editSize":[1,2,300,400],"box_text":true})");
    b->setAdaptive(true, true);
    // The source must really hold a face, otherwise the null face expected of the copy would prove
    // nothing.
    ASSERT_NE(b->fontFace(), nullptr);
    TextBuilder copy(*b);
    EXPECT_EQ(copy.fontSize(), 30.f);
    EXPECT_EQ(copy.fontColor(), 0xFF112233u);
    EXPECT_EQ(copy.strokeWidth(), 2.f);
    EXPECT_EQ(copy.alignment(), TextBuilder::kAlignCenter);
    EXPECT_EQ(copy.boxWidth(), 300u);
    EXPECT_EQ(copy.textType(), TextBuilder::kBoxText);
    EXPECT_TRUE(copy.adaptive());
    // A default-built TextBuilder has kFontCacheNone, so this fails if the copy falls back to the
    // default mode.
    EXPECT_EQ(copy.cacheMode(), TextBuilder::kFontCacheKeep);
    EXPECT_EQ(copy.content(), "");
    EXPECT_EQ(copy.fontFile(), "");
    EXPECT_EQ(copy.fontFamily(), "");
    EXPECT_EQ(copy.fontFace(), nullptr);
    // The limit of 4 from the source is not carried over; the copy is back at no limit.
    EXPECT_EQ(copy.maxCount(), 0xFFFFFFFFu);
    EXPECT_FALSE(copy.adaptFromBox());
}

TEST(TextBuilder, FaceByNameInsideAFileOfSeveral) {
    struct Case {
        const char* name;
        const char* family;
        const char* style;
        const char* postScript;
    };
    // When a family is given it decides and the name is not used: the second row names the Sharp
    // face but gets the plain one. The style must match as well, so asking for Sharp in Bold falls
    // back to the first face, not to Sharp in another style.
    const Case kCases[] = {
        // A name without a family used to give the file's first face.
        {"WenQuanYiZenHeiSharp", "", "", "WenQuanYiZenHeiSharp"},
        {"WenQuanYiZenHeiSharp", "WenQuanYi Zen Hei", "", "WenQuanYiZenHei"},
        {"", "WenQuanYi Zen Hei Mono", "", "WenQuanYiZenHeiMono"},
        {"", "WenQuanYi Zen Hei Mono", "Regular", "WenQuanYiZenHeiMono"},
        {"", "", "", "WenQuanYiZenHei"},
        // A family that matches none: the first usable face.
        {"", "No Such Family", "", "WenQuanYiZenHei"},
        {"NoSuchName", "WenQuanYi Zen Hei Sharp", "Bold", "WenQuanYiZenHei"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.name) + "/" + c.family + "/" + c.style);
        std::unique_ptr<FontFace> face(TextBuilder::loadFontFaceFromFile(kZenHei, c.name, c.family, c.style));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->postScriptName(), c.postScript);
    }
    // Through the description and the builder's own font setting.
    auto b = builderFrom(R"({"font":"WenQuanYiZenHeiSharp"})", kZenHei);
    ASSERT_NE(b->fontFace(), nullptr);
    // An index other than 0 shows that the name from the description picked a later face in the
    // file.
    EXPECT_EQ(b->fontFace()->index(), 2);
}

TEST(TextBuilder, FontFilesThatDoNotLoad) {
    const std::string dir = std::string(ZK_TEST_BUILD_DIR) + "/text-fonts";
    std::filesystem::create_directories(dir);
    const std::string corrupt = dir + "/corrupt.ttf";
    {
        // A font header followed by garbage.
        std::ifstream in(kDejaVuSans, std::ios::binary);
        // The first 64 bytes come from a real font, so the file begins like one and the failure
        // comes from what follows.
        std::string head(64, '\0');
        in.read(&head[0], 64);
        // The stream closes at the end of this block, which flushes the data before the loader
        // opens the file.
        std::ofstream out(corrupt, std::ios::binary);
        out << head << std::string(200, '\x7F');
    }
    const std::string empty = dir + "/empty.ttf";
    std::ofstream(empty).close();
    // Four ways to fail: a missing file, a broken one, one of zero length and a directory.
    for (const std::string& path : {std::string("/no/such/font.ttf"), corrupt, empty, dir}) {
        SCOPED_TRACE(path);
        // A new recorder for each path, so a message logged for an earlier path cannot satisfy the
        // check.
        LogRecorder log;
        EXPECT_EQ(TextBuilder::loadFontFaceFromFile(path, "", "", ""), nullptr);
        EXPECT_TRUE(log.contains("TextBuilder: Failed to load a font"));
        TextBuilder b(TextBuilder::kFontCacheKeep);
        EXPECT_FALSE(b.setFontFromFile(path, "", ""));
        // With text set, the null results below come from the missing font and not from empty
        // content.
        b.setContent("Ab");
        std::vector<TextBuilder::LayoutData> layout;
        EXPECT_EQ(b.cacheTextureAndLayout(layout), nullptr);
        EXPECT_EQ(b.drawToData(nullptr, false), nullptr);
        EXPECT_FALSE(b.drawToFile(dir + "/never.png", nullptr, false));
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/never.png"));
}

// A named pipe as a font file used to block the GL thread until something
// wrote to it. After 5 s the test opens the pipe's other end, so a blocked
// open returns and the test fails instead of hanging.
TEST(TextBuilder, NamedPipeAsFontFileIsRefusedAtOnce) {
    const std::string dir = std::string(ZK_TEST_BUILD_DIR) + "/text-fonts";
    std::filesystem::create_directories(dir);
    const std::string pipe = dir + "/pipe.ttf";
    // A pipe left by an interrupted run would make mkfifo fail, because the path already exists.
    std::filesystem::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::atomic<bool> done(false);
    std::atomic<bool> unblocked(false);
    // Once this thread runs, the test must reach the join: a fatal assertion would return early
    // and destroy a joinable std::thread, which ends the process. The checks below are therefore
    // EXPECT, not ASSERT.
    std::thread watchdog([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Repeats until the test is done, since each of the calls below may block on its own. The
        // 5 s cover all of them together.
        while (!done) {
            unblocked = true;
            // Without O_NONBLOCK this open would itself wait for a reader. With it, the open fails
            // at once when nobody reads, and succeeds when a reader is waiting, which releases
            // that reader; the close then gives it end of file.
            const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    EXPECT_FALSE(RenderSettings::loadFontFile(pipe));
    EXPECT_EQ(TextBuilder::loadFontFaceFromFile(pipe, "", "", ""), nullptr);
    TextBuilder keep(TextBuilder::kFontCacheKeep);
    EXPECT_FALSE(keep.setFontFromFile(pipe, "", ""));
    // A replace description's font file reaches the builder as the font path.
    EXPECT_EQ(TextBuilder::drawImage(std::string(R"({"default":"Ab","size":20})"), pipe, nullptr, false), nullptr);
    // Must come before the join, because the watchdog loops until it sees this flag.
    done = true;
    watchdog.join();
    EXPECT_FALSE(unblocked) << "blocked on the pipe";
    std::filesystem::remove(pipe);
}

TEST(TextBuilder, CacheModeDecidesHowOftenTheFileOpens) {
    for (TextBuilder::FontCacheMode mode : {TextBuilder::kFontCacheNone, TextBuilder::kFontCacheKeep}) {
        SCOPED_TRACE(mode);
        // Starts recording before the font is set, so a load made by setFontFromFile would be
        // counted too.
        LogRecorder log;
        TextBuilder b("Ab", mode);
        b.setFontFromFile(kDejaVuSans, "", "");
        for (int i = 0; i < 3; ++i) {
            std::vector<TextBuilder::LayoutData> layout;
            ImagePtr atlas(b.cacheTextureAndLayout(layout));
            EXPECT_TRUE(atlas);
        }
        // Three layouts cost three loads without the cache and a single one with it.
        EXPECT_EQ(log.count("TextBuilder: load a font"), mode == TextBuilder::kFontCacheKeep ? 1u : 3u);
        // Without the cache the builder holds no face once a layout is finished, which is why the
        // next one loads the file again.
        EXPECT_EQ(b.fontFace() != nullptr, mode == TextBuilder::kFontCacheKeep);
    }
}
