// Text layout: one record per character in cells, greedy line breaking in
// point and box text, vertical columns, adapting boxes, line alignment, and
// shaping of complex scripts.

#include "TextFixtures.h"

#include "support/LogRecorder.h"
#include "text/FontFace.h"
#include "text/TextBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ZKVideoEngine::Core;
using namespace zktest;

namespace {

using Layout = std::vector<TextBuilder::LayoutData>;

// DejaVu Sans: 2048 units per em, hhea ascender 1901, descender -483.
constexpr float kAscent36 = 1901.f / 2048 * 36;

Layout layOut(TextBuilder& b) {
    Layout layout;
    ImagePtr atlas(b.cacheTextureAndLayout(layout));
    if (!atlas) layout.clear();
    return layout;
}

std::string textOf(const TextBuilder::LayoutData& d) {
    return std::string(d.text, d.byteCount);
}

} // namespace

TEST(TextLayout, RecordsPerLineWithoutTheLineBreak) {
    auto b = builderFrom(R"({"default":"Ab\nC","size":36})");
    const Layout layout = layOut(*b);
    ASSERT_EQ(layout.size(), 3u);
    const char* expected[] = {"A", "b", "C"};
    const int lines[] = {0, 0, 1};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(textOf(layout[i]), expected[i]);
        EXPECT_EQ(layout[i].line, lines[i]);
        EXPECT_NEAR(layout[i].ascent, kAscent36, 1e-3);
    }
    // Point text: the pen starts at 0 on the baseline, lines 1.2 × size apart.
    EXPECT_FLOAT_EQ(layout[0].layoutRect.getLeft(), 0);
    EXPECT_NEAR(layout[0].layoutRect.getTop(), -kAscent36, 1e-3);
    EXPECT_NEAR(layout[1].layoutRect.getLeft(), layout[0].cellWidth, 1e-3);
    EXPECT_FLOAT_EQ(layout[2].layoutRect.getLeft(), 0);
    EXPECT_NEAR(layout[2].layoutRect.getTop(), 1.2f * 36 - kAscent36, 1e-3);
    EXPECT_NEAR(b->lastFontMetrics().size, 36, 1e-6);
    EXPECT_NEAR(b->lastFontMetrics().descent, 483.f / 2048 * 36, 1e-3);
    // Cells are the ascent plus the font box's lowest point (head yMin −948):
    // the box's top (2524) used to be taken, 77.8 pixels instead of 50.1.
    EXPECT_NEAR(b->lastFontMetrics().yMax, 948.f / 2048 * 36, 1e-3);
    EXPECT_NEAR(b->lastFontMetrics().yMin, -2524.f / 2048 * 36, 1e-3);
    EXPECT_NEAR(layout[0].cellHeight, (1901.f + 948.f) / 2048 * 36, 1e-3);
}

// "\r" used to be drawn as a missing-glyph box; it ends the line like "\n",
// and "\r\n" is one line end.
TEST(TextLayout, EveryLineEndBreaksTheLine) {
    struct Case {
        const char* text;
        int lineOfC;
    };
    const Case kCases[] = {{"Ab\nC", 1}, {"Ab\rC", 1}, {"Ab\r\nC", 1}, {"Ab\r\n\r\nC", 2}, {"Ab\n\rC", 2}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        auto b = builderFrom(R"({"size":36,"max":3})");
        b->setContent(c.text);
        const Layout layout = layOut(*b);
        // Line ends do not count toward the three characters.
        ASSERT_EQ(layout.size(), 3u);
        EXPECT_EQ(textOf(layout[2]), "C");
        EXPECT_EQ(layout[1].line, 0);
        EXPECT_EQ(layout[2].line, c.lineOfC);
        EXPECT_NEAR(layout[2].layoutRect.getTop(), 1.2f * 36 * c.lineOfC - kAscent36, 1e-3);
    }
}

TEST(TextLayout, SpacingAndMaxCount) {
    auto b = builderFrom(R"({"default":"ab\ncd","size":20,"max":3,"character_space":100,"line_height":50})");
    const Layout layout = layOut(*b);
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_EQ(textOf(layout[2]), "c");
    // 100 thousandths of 20 pixels between cells; 50 pixels between lines.
    EXPECT_NEAR(layout[1].layoutRect.getLeft(), layout[0].cellWidth + 2, 1e-3);
    EXPECT_NEAR(layout[2].layoutRect.getTop() - layout[0].layoutRect.getTop(), 50, 1e-3);
}

TEST(TextLayout, BoxTextWrapsInsideTheBox) {
    // An "A" of DejaVu Sans at 36 px is 24.6 px wide: two fit in 60 px.
    auto b = builderFrom(R"({"default":"AAAAA","size":36,"box_text":true,"editSize":[10,20,60,200]})");
    const Layout layout = layOut(*b);
    ASSERT_EQ(layout.size(), 5u);
    const int lines[] = {0, 0, 1, 1, 2};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(layout[i].line, lines[i]);
        EXPECT_LE(layout[i].layoutRect.getLeft() + layout[i].cellWidth, 10 + 60 + 1e-3);
        // First baseline at 0.7 × size below the box top.
        EXPECT_NEAR(layout[i].layoutRect.getTop() + kAscent36, 20 + 0.7 * 36 + lines[i] * 1.2 * 36, 1e-3);
    }
    EXPECT_FLOAT_EQ(layout[2].layoutRect.getLeft(), 10);
}

TEST(TextLayout, BoxOverflowKeepsWhatFitsUnlessAdapting) {
    auto b = builderFrom(R"({"default":"AAAAAA","size":36,"box_text":true,"editSize":[0,0,60,50]})");
    EXPECT_EQ(layOut(*b).size(), 2u);

    b->setAdaptive(true, false);
    FontFace* face = b->fontFace();
    Layout layout;
    TextBuilder::ImageDataS* atlas = nullptr;
    EXPECT_EQ(b->cacheTextureAndLayout(face, &atlas, layout, 36, 0, 0, 0), 0);
    EXPECT_EQ(atlas, nullptr);
}

TEST(TextLayout, AdaptingBoxShrinksStepByStepUntilItFits) {
    auto b = builderFrom(R"({"default":"AAAAAA","size":36,"box_text":true,"editSize":[0,0,60,50],"adapt":true})");
    const Layout layout = layOut(*b);
    ASSERT_EQ(layout.size(), 6u);
    // The sizes tried: min(size, box height), then size − max(10 %, 1 px).
    std::vector<float> sizes = {36};
    while (sizes.back() > 1) {
        const float s = sizes.back();
        sizes.push_back(s * ((s - std::max(0.1f * s, 1.f)) / s));
    }
    const float chosen = b->lastFontMetrics().size;
    const auto at = std::find(sizes.begin(), sizes.end(), chosen);
    ASSERT_NE(at, sizes.end()) << chosen;
    ASSERT_NE(at, sizes.begin());
    Layout scratch;
    TextBuilder::ImageDataS* atlas = nullptr;
    EXPECT_EQ(b->cacheTextureAndLayout(b->fontFace(), &atlas, scratch, *(at - 1), 0, 0, 0), 0);
    EXPECT_EQ(b->cacheTextureAndLayout(b->fontFace(), &atlas, scratch, chosen, 0, 0, 0), 1);
    TextBuilder::freeImageData(atlas);

    // Starting from the box: the first size tried is the box height.
    b->setAdaptive(true, true);
    b->setContent("A");
    layOut(*b);
    EXPECT_FLOAT_EQ(b->lastFontMetrics().size, 50);
}

TEST(TextLayout, NothingFitsNothingDrawn) {
    // One letter fits a line of the box even at size 1, but not a second line.
    auto b = builderFrom(R"({"default":"AAAA","size":36,"box_text":true,"editSize":[0,0,1,1],"adapt":true,
                             "fill":"#FFFF0000"})");
    Layout layout;
    EXPECT_EQ(b->cacheTextureAndLayout(layout), nullptr);
    EXPECT_TRUE(layout.empty());
    // The picture is the blank one of the box's size: no ink.
    ImagePtr picture(b->drawToData(nullptr, false));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 1);
    EXPECT_EQ(picture->height, 1);
    EXPECT_EQ(pixelOf(*picture, 0, 0) >> 24, 0u);
}

TEST(TextLayout, ZeroBoxAndNoCharacter) {
    struct Case {
        const char* json;
        const char* log;
    };
    const Case kCases[] = {
        {R"({"default":"Ab","box_text":true,"editSize":[0,0,0,100]})", "TextBuilder(gpu): Box size is zero"},
        {R"({"default":"Ab","max":0})", "TextBuilder(gpu): No available character"},
        {R"({"default":"","size":30})", "text length:0 font_size:30"},
        {R"({"default":"Ab","size":0})", "text length:2 font_size:0"},
        {R"({"default":"Ab","size":-5})", "font_size:-5"},
        {R"({"default":"Ab","size":1000000})", "font_size:1000000"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.json);
        LogRecorder log;
        auto b = builderFrom(c.json);
        EXPECT_TRUE(layOut(*b).empty());
        EXPECT_TRUE(log.contains(c.log));
    }
}

// The user's text stays out of the log; only its length is written.
TEST(TextLayout, TextIsNotLogged) {
    LogRecorder log;
    auto b = builderFrom(R"({"default":"secret words","size":0})");
    EXPECT_TRUE(layOut(*b).empty());
    EXPECT_TRUE(log.contains("text length:12"));
    EXPECT_FALSE(log.contains("secret"));
}

TEST(TextLayout, InvalidUtf8IsRefused) {
    const std::string kCases[] = {
        "ab\xE0",          // a lead byte as the last byte
        "a\x80z",          // a lone continuation byte
        "a\xC0\xAFz",      // an overlong '/'
        "a\xED\xA0\x80z",  // a surrogate
        "a\xF4\x90\x80\x80", // past U+10FFFF
        "\xFF",
    };
    for (const std::string& text : kCases) {
        SCOPED_TRACE(testing::PrintToString(text));
        LogRecorder log;
        auto b = builderFrom(R"({"size":20})");
        b->setContent(text);
        EXPECT_TRUE(layOut(*b).empty());
        EXPECT_TRUE(log.contains("TextBuilder: text is not valid UTF-8"));
        // A text that cannot be drawn gives the blank picture, no ink.
        ImagePtr picture(b->drawToData(nullptr, false));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, 50);
        EXPECT_EQ(pixelOf(*picture, 25, 25) >> 24, 0u);
    }
}

TEST(TextLayout, PointTextStopsAtTheCanvas) {
    auto b = builderFrom(R"({"default":"AAAA\nAAAA\nAAAA","size":36})");
    b->setCanvasSize(60, 100);
    const Layout layout = layOut(*b);
    // Two letters a line, and only the lines whose baseline fits the height.
    ASSERT_EQ(layout.size(), 4u);
    EXPECT_EQ(layout[3].line, 1);
}

TEST(TextLayout, VerticalColumns) {
    // Upright CJK and a sideways Latin letter in one column.
    auto b = builderFrom(R"({"default":"中A","size":40,"direction":1,"box_text":true,"editSize":[0,0,100,300]})",
                         kZenHei);
    const Layout layout = layOut(*b);
    ASSERT_EQ(layout.size(), 2u);
    const TextBuilder::FontMetrics& m = b->lastFontMetrics();
    const TextBuilder::LayoutData& han = layout[0];
    EXPECT_TRUE(han.multiByte());
    EXPECT_NEAR(han.cellWidth, m.ascent + m.yMax, 1e-3);
    // The turned frame's origin is (box x + width, box y) turned by −90°.
    EXPECT_NEAR(han.layoutRect.getLeft(), 0, 1e-3);
    EXPECT_NEAR(han.layoutRect.getTop(), -100 + 0.7 * 40 - 0.8 * 40, 1e-3);
    // The next cell follows the column advance (vhea ascent − descent).
    const float column = m.vAscent - m.vDescent;
    EXPECT_GT(column, 1);
    EXPECT_NEAR(layout[1].layoutRect.getLeft(), column, 1e-3);
    EXPECT_FALSE(layout[1].multiByte());
    // The records outlive the content they were made from: the flag used to
    // be read through a pointer into it (here the short text's own bytes).
    b->setContent("AB");
    EXPECT_TRUE(layout[0].multiByte());

    // The picture of a longer column stands upright: taller than wide.
    b->setContent("中文字A");
    ImagePtr picture(b->drawToData(nullptr, false));
    ASSERT_TRUE(picture);
    EXPECT_GT(picture->height, picture->width);
}

TEST(TextLayout, AlignedLinesWithAnimatorOffsets) {
    auto b = builderFrom(R"({"default":"AA\nA","size":36,"align":2})");
    Layout layout = layOut(*b);
    ASSERT_EQ(layout.size(), 3u);
    std::vector<AnimationData> animation(3);
    ASSERT_TRUE(b->layoutWithAnim(layout, animation));
    // Centred point text: each line's left edge at minus half its width.
    const float width0 = layout[1].placedRect.getRight() - layout[0].placedRect.getLeft();
    EXPECT_NEAR(layout[0].placedRect.getLeft(), -width0 / 2, 1e-3);
    EXPECT_NEAR(layout[2].placedRect.getLeft(), -layout[2].cellWidth / 2, 1e-3);

    // Tracking moves every character after the first of its line; line
    // spacing moves every line after the first by the line's mean.
    b->setAlignment(TextBuilder::kAlignStart);
    animation[0].tracking = Vec2(5, 0);
    animation[1].tracking = Vec2(5, 0);
    animation[2].lineSpacing = Vec2(0, 7);
    ASSERT_TRUE(b->layoutWithAnim(layout, animation));
    EXPECT_NEAR(layout[0].placedRect.getLeft(), 0, 1e-3);
    EXPECT_NEAR(layout[1].placedRect.getLeft(), layout[1].layoutRect.getLeft() + 5, 1e-3);
    EXPECT_NEAR(layout[2].placedRect.getTop(), layout[2].layoutRect.getTop() + 7, 1e-3);

    LogRecorder log;
    Layout empty;
    EXPECT_FALSE(b->layoutWithAnim(empty, animation));
    EXPECT_TRUE(log.contains("layout_datas empty"));
}

TEST(TextLayout, ArabicLettersJoin) {
    // Beh three times: initial, medial and final forms, each unlike the
    // isolated letter; written right to left, so the first cell is the last letter.
    auto word = builderFrom(R"({"size":40})");
    word->setContent("\xD8\xA8\xD8\xA8\xD8\xA8");
    const Layout joined = layOut(*word);
    ASSERT_EQ(joined.size(), 3u);
    auto alone = builderFrom(R"({"size":40})");
    alone->setContent("\xD8\xA8");
    const Layout isolated = layOut(*alone);
    ASSERT_EQ(isolated.size(), 1u);
    for (const TextBuilder::LayoutData& d : joined) {
        EXPECT_EQ(d.byteCount, 2u);
        EXPECT_NE(d.glyphBox, isolated[0].glyphBox);
    }
    EXPECT_EQ(joined[2].text, word->content().c_str());

    // The glyphs HarfBuzz picks: none of them the isolated form.
    int error = 0;
    std::unique_ptr<FontFace> face(FontFace::open(kDejaVuSans, 0, error));
    ASSERT_NE(face, nullptr);
    std::vector<FontFace::ShapedGlyph> one, three;
    face->shape("\xD8\xA8", 2, 0, 2, HB_SCRIPT_ARABIC, HB_DIRECTION_RTL, one);
    face->shape(word->content().c_str(), 6, 0, 6, HB_SCRIPT_ARABIC, HB_DIRECTION_RTL, three);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(three.size(), 3u);
    for (const FontFace::ShapedGlyph& g : three) EXPECT_NE(g.glyphId, one[0].glyphId);
}

// Lines are reordered by the bidirectional algorithm: right-to-left runs
// used to take the digits with them ("4202"), and the space between an
// Arabic and a Latin word was lost. Records come in visual order, left to right.
TEST(TextLayout, MixedDirectionsInVisualOrder) {
    struct Case {
        const char* text;
        std::vector<std::string> visual;
    };
    const Case kCases[] = {
        {"عام 2024", {"2", "0", "2", "4", " ", "م", "ا", "ع"}},
        {"שנה 123", {"1", "2", "3", " ", "ה", "נ", "ש"}},
        {"مرحبا Hello", {"H", "e", "l", "l", "o", " ", "ا", "ب", "ح", "ر", "م"}},
        // A left-to-right line keeps its order around the embedded Hebrew.
        {"Hi עם 12!", {"H", "i", " ", "1", "2", " ", "ם", "ע", "!"}},
        // Brackets take the direction of the text they enclose (drawn
        // mirrored): the closing one comes first from the left.
        {"(שלום)", {")", "ם", "ו", "ל", "ש", "("}},
        // Each line is a paragraph of its own.
        {"אב\nab", {"ב", "א", "a", "b"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        auto b = builderFrom(R"({"size":30})");
        b->setContent(c.text);
        const Layout layout = layOut(*b);
        std::vector<std::string> visual;
        for (const TextBuilder::LayoutData& d : layout) visual.push_back(textOf(d));
        EXPECT_EQ(visual, c.visual);
        for (size_t k = 1; k < layout.size(); ++k) {
            if (layout[k].line != layout[k - 1].line) continue;
            EXPECT_GT(layout[k].layoutRect.getLeft(), layout[k - 1].layoutRect.getLeft()) << k;
        }
    }
    // The digits are drawn in reading order: the "2" of "2024" stands left of the "4".
    auto b = builderFrom(R"({"size":30})");
    b->setContent("عام 2024");
    const Layout layout = layOut(*b);
    ASSERT_EQ(layout.size(), 8u);
    EXPECT_EQ(layout[0].text, b->content().c_str() + 7);
    EXPECT_EQ(layout[3].text, b->content().c_str() + 10);
}

TEST(TextLayout, CombiningMarkStaysOnItsBase) {
    auto plain = builderFrom(R"({"size":40})");
    plain->setContent("e");
    auto marked = builderFrom(R"({"size":40})");
    marked->setContent("e\xCC\x81x"); // e, combining acute, x
    const Layout e = layOut(*plain);
    const Layout layout = layOut(*marked);
    ASSERT_EQ(layout.size(), 2u);
    EXPECT_EQ(layout[0].byteCount, 3u);
    EXPECT_EQ(textOf(layout[1]), "x");
    // Same cell width as the bare letter, ink reaching higher.
    EXPECT_NEAR(layout[0].cellWidth, e[0].cellWidth, 1e-3);
    EXPECT_LT(layout[0].glyphBox.getTop(), e[0].glyphBox.getTop() - 5);
    EXPECT_GE(layout[0].glyphBox.getLeft(), 0);
}
