// The glyph atlas: the grid of cells with their gaps and stroke margins,
// fill coverage in alpha and stroke coverage in red.

#include "TextFixtures.h"

#include "support/LogRecorder.h"
#include "text/FontFace.h"
#include "text/TextBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

using namespace ZKVideoEngine::Core;
using namespace zktest;

namespace {

using Layout = std::vector<TextBuilder::LayoutData>;

struct Coverage {
    bool fill = false;
    bool stroke = false;
    bool other = false; // green or blue set
};

Coverage coverageOf(const TextBuilder::ImageDataS& atlas) {
    Coverage c;
    for (int y = 0; y < atlas.height; ++y) {
        for (int x = 0; x < atlas.width; ++x) {
            const uint32_t p = pixelOf(atlas, x, y);
            c.fill |= (p >> 24) != 0;
            c.stroke |= ((p >> 16) & 0xFF) != 0;
            c.other |= (p & 0xFFFF) != 0;
        }
    }
    return c;
}

} // namespace

TEST(TextAtlas, GridGapsAndMargins) {
    const float kStroke = 2;
    auto b = builderFrom(R"({"default":"Ab\nC","size":36,"width":2})");
    Layout layout;
    ImagePtr atlas(b->cacheTextureAndLayout(layout));
    ASSERT_TRUE(atlas);
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_EQ(atlas->valid, 1);
    EXPECT_EQ(atlas->colorFormat, 2);
    EXPECT_EQ(atlas->stride, int64_t(atlas->width) * 4);

    // Four characters read (the line break counts): a 2 x 2 grid.
    const TextBuilder::FontMetrics& m = b->lastFontMetrics();
    const float margin = 2 * kStroke;
    const float pitch = margin + (m.ascent + m.yMax) + 1;
    const float x1 = margin + float(layout[0].cellWidth) + 1;
    const struct {
        float x, y;
    } kCells[] = {{0, 0}, {x1, 0}, {0, pitch}};
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        const TextBuilder::LayoutData& d = layout[k];
        EXPECT_NEAR(d.atlasRect.getLeft(), kCells[k].x, 1e-3);
        EXPECT_NEAR(d.atlasRect.getTop(), kCells[k].y, 1e-3);
        EXPECT_NEAR(d.atlasRect.getSize().x, margin + d.cellWidth, 1e-3);
        EXPECT_NEAR(d.atlasRect.getSize().y, margin + d.cellHeight, 1e-3);
    }
    const float row0 = x1 + margin + float(layout[1].cellWidth) + 1;
    EXPECT_EQ(atlas->width, int(std::ceil(row0)));
    EXPECT_EQ(atlas->height, 2 * int(std::ceil(pitch)));

    // The ink of "A" lies inside its cell, shifted by the stroke width.
    const Rect& a = layout[0].atlasRect;
    const Rect& box = layout[0].glyphBox;
    const int cx = int(kStroke + box.getCenterX());
    const int cy = int(a.getTop() + kStroke + box.getBottom() - 2);
    EXPECT_GT(pixelOf(*atlas, cx - 10, cy) >> 24, 200u) << "left leg of A";
}

TEST(TextAtlas, RowsOfTheGrid) {
    struct Case {
        const char* text;
        int rows;
    };
    // Five characters: 3 x 3, two rows used; six: three rows, the last empty.
    const Case kCases[] = {{"AAAAA", 2}, {"AAAAAA", 3}, {"A", 1}, {"AAAA", 2}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        auto b = builderFrom(R"({"size":20})");
        b->setContent(c.text);
        Layout layout;
        ImagePtr atlas(b->cacheTextureAndLayout(layout));
        ASSERT_TRUE(atlas);
        const TextBuilder::FontMetrics& m = b->lastFontMetrics();
        EXPECT_EQ(atlas->height, c.rows * int(std::ceil(m.ascent + m.yMax + 1)));
    }
}

TEST(TextAtlas, StrokeCoverageOnlyFromATenthOfAPixel) {
    struct Case {
        const char* json;
        bool stroke;
        float margin;
    };
    const Case kCases[] = {
        {R"({"default":"Ab","size":30})", false, 0},
        {R"({"default":"Ab","size":30,"width":2})", true, 4},
        {R"({"default":"Ab","size":30,"width":0.11})", true, 0.22f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.json);
        auto b = builderFrom(c.json);
        Layout layout;
        ImagePtr atlas(b->cacheTextureAndLayout(layout));
        ASSERT_TRUE(atlas);
        const Coverage cov = coverageOf(*atlas);
        EXPECT_TRUE(cov.fill);
        EXPECT_EQ(cov.stroke, c.stroke);
        EXPECT_FALSE(cov.other);
        EXPECT_NEAR(layout[0].atlasRect.getSize().x - layout[0].cellWidth, c.margin, 1e-4);
    }
    // Below 0.1 the cells keep their margin but hold no stroke.
    auto b = builderFrom(R"({"default":"Ab","size":30})");
    b->setStrokeWidth(0.05f);
    Layout layout;
    ImagePtr atlas(b->cacheTextureAndLayout(layout));
    ASSERT_TRUE(atlas);
    EXPECT_FALSE(coverageOf(*atlas).stroke);
    EXPECT_NEAR(layout[0].atlasRect.getSize().x - layout[0].cellWidth, 0.1, 1e-4);
    b->setStrokeWidth(0.1f);
    atlas.reset(b->cacheTextureAndLayout(layout));
    ASSERT_TRUE(atlas);
    EXPECT_TRUE(coverageOf(*atlas).stroke);
}

// Atlases used to grow past any texture the context can hold (2,000
// characters at 100 pixels: 2673 x 9810), and past the picture limit they
// were refused and the text was invisible. They hold what fits, logged.
TEST(TextAtlas, AtlasBeyondTheLimitHoldsWhatFits) {
    struct Case {
        int side;
        size_t characters;
        float size;
    };
    const Case kCases[] = {{128, 200, 20}, {4096, 2000, 100}, {16384, 20000, 100}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.side);
        auto b = builderFrom(R"({"size":20})");
        b->setFontSize(c.size);
        b->setContent(std::string(c.characters, 'W'));
        b->setMaxAtlasSide(c.side);
        LogRecorder log;
        Layout layout;
        ImagePtr atlas(b->cacheTextureAndLayout(layout));
        ASSERT_TRUE(atlas);
        EXPECT_LE(atlas->width, c.side);
        EXPECT_LE(atlas->height, c.side);
        EXPECT_LE(int64_t(atlas->width) * atlas->height, int64_t(1) << 25);
        EXPECT_GT(layout.size(), 1u);
        EXPECT_LT(layout.size(), c.characters);
        EXPECT_TRUE(log.contains("TextBuilder: the glyph atlas holds " + std::to_string(layout.size()) + " of " +
                                 std::to_string(c.characters)));
        // Cells inside the atlas, none over another, every one inked.
        for (size_t k = 0; k < layout.size(); ++k) {
            const Rect& r = layout[k].atlasRect;
            ASSERT_GE(r.getLeft(), 0);
            ASSERT_LE(r.getRight(), float(atlas->width));
            ASSERT_LE(r.getBottom(), float(atlas->height));
            if (k > 0 && layout[k - 1].atlasRect.getTop() == r.getTop()) {
                ASSERT_GT(r.getLeft(), layout[k - 1].atlasRect.getRight());
            }
            const int cx = int(r.getLeft() + r.getSize().x / 2);
            bool inked = false;
            for (int y = int(r.getTop()); y < int(r.getBottom()) && !inked; ++y) inked = (pixelOf(*atlas, cx, y) >> 24) != 0;
            ASSERT_TRUE(inked) << "cell " << k;
        }
    }
}

// Clipping each glyph to its own box (instead of the whole atlas) must not
// change a single byte: the digests are those of the atlases drawn with the
// whole atlas as FreeType's clip box (Debian 12's FreeType); those with a
// stroke are of strokes moved to each cell's phase (checked against the
// exact form in MovedStrokesStayWithinToleranceOfEachCellStroked). The
// exact form (each cell stroked anew) still draws the earlier digests.
TEST(TextAtlas, PerGlyphClippingKeepsTheAtlasByteForByte) {
    struct Case {
        const char* json;
        std::string font;
        uint64_t digest;
        uint64_t exactDigest;
    };
    const Case kCases[] = {
        {R"({"default":"Wave, Ag\nЖэ عام","size":36})", kDejaVuSans, 0xcde490d3f203fcf1ull, 0xcde490d3f203fcf1ull},
        {R"({"default":"Wave, Ag\nЖэ عام","size":36,"width":2})", kDejaVuSans, 0x496ff9553edef32aull,
         0x358b69f8472a592dull},
        {R"({"default":"中文 Ab","size":27,"width":1.5})", kZenHei, 0xd77ebd83976be409ull, 0x4072fd1804e433fcull},
        {R"({"default":"中文字A","size":40,"direction":1,"box_text":true,"editSize":[0,0,100,300],"width":3})",
         kZenHei, 0xe34f52d31b084267ull, 0xe34f52d31b084267ull},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.json);
        auto b = builderFrom(c.json, c.font);
        for (bool exact : {false, true}) {
            b->setStrokeEachCell(exact);
            Layout layout;
            ImagePtr atlas(b->cacheTextureAndLayout(layout));
            ASSERT_TRUE(atlas);
            uint64_t digest = 1469598103934665603ull; // FNV-1a over the size and the pixels
            const auto eat = [&digest](const unsigned char* bytes, size_t n) {
                for (size_t i = 0; i < n; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
            };
            const int size[] = {atlas->width, atlas->height};
            eat(reinterpret_cast<const unsigned char*>(size), sizeof(size));
            eat(atlas->pixels, size_t(atlas->width) * size_t(atlas->height) * 4);
            EXPECT_EQ(digest, exact ? c.exactDigest : c.digest) << exact << std::hex << " 0x" << digest;
        }
    }
}

namespace {

uint64_t digestOf(const TextBuilder::ImageDataS& atlas) {
    uint64_t digest = 1469598103934665603ull;
    const auto eat = [&digest](const unsigned char* bytes, size_t n) {
        for (size_t i = 0; i < n; ++i) digest = (digest ^ bytes[i]) * 1099511628211ull;
    };
    const int size[] = {atlas.width, atlas.height};
    eat(reinterpret_cast<const unsigned char*>(size), sizeof(size));
    eat(atlas.pixels, size_t(atlas.width) * size_t(atlas.height) * 4);
    return digest;
}

} // namespace

// The face keeps each character's coverage at its phase across builds: a
// build from kept masks (repeated letters, a rebuild of the same text)
// draws the same bytes as one that draws every character anew.
TEST(TextAtlas, KeptCoverageMasksDrawTheSameAtlas) {
    const char* kCases[] = {R"({"default":"aaaa bbbb aaaa\nЖЖЖ عام عام","size":30})",
                            R"({"default":"aaaa bbbb aaaa\nЖЖЖ عام عام","size":30,"width":2})"};
    for (const char* json : kCases) {
        SCOPED_TRACE(json);
        auto b = builderFrom(json);
        Layout layout;
        ImagePtr cold(b->cacheTextureAndLayout(layout));
        ASSERT_TRUE(cold);
        EXPECT_GT(b->coverageMaskBytes(), 0u);
        ImagePtr warm(b->cacheTextureAndLayout(layout));
        ASSERT_TRUE(warm);
        EXPECT_EQ(digestOf(*warm), digestOf(*cold));
        b->dropCoverageMasks();
        EXPECT_EQ(b->coverageMaskBytes(), 0u);
        ImagePtr again(b->cacheTextureAndLayout(layout));
        ASSERT_TRUE(again);
        EXPECT_EQ(digestOf(*again), digestOf(*cold));
        // A face opened anew holds its outlines where the old one's were, so
        // the cells' keys repeat: the masks found for them before went with
        // the old face and must not be taken.
        b->setFontFromFile(kDejaVuSans, "", "");
        ImagePtr reopened(b->cacheTextureAndLayout(layout));
        ASSERT_TRUE(reopened);
        EXPECT_EQ(digestOf(*reopened), digestOf(*cold));
    }
}

// Many large characters at many sizes: the masks a face keeps stay within
// their bound, and the atlas drawn past it is still the one drawn anew.
TEST(TextAtlas, KeptCoverageMasksStayBounded) {
    std::string text;
    for (uint32_t cp = 0x4E00; cp < 0x4E00 + 400; ++cp) {
        text += char(0xE0 | (cp >> 12));
        text += char(0x80 | ((cp >> 6) & 0x3F));
        text += char(0x80 | (cp & 0x3F));
    }
    auto b = builderFrom(R"({"size":120})", kZenHei);
    b->setContent(text);
    size_t most = 0;
    for (float size : {120.f, 121.f, 122.f}) {
        b->setFontSize(size);
        Layout layout;
        ImagePtr atlas(b->cacheTextureAndLayout(layout));
        ASSERT_TRUE(atlas);
        most = std::max(most, b->coverageMaskBytes());
        EXPECT_LE(b->coverageMaskBytes(), FontFace::kMaxMaskBytes);
    }
    EXPECT_GT(most, FontFace::kMaxMaskBytes / 2);
    Layout layout;
    ImagePtr kept(b->cacheTextureAndLayout(layout));
    ASSERT_TRUE(kept);
    b->dropCoverageMasks();
    ImagePtr fresh(b->cacheTextureAndLayout(layout));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(digestOf(*kept), digestOf(*fresh));
}

namespace {

// A layout record as bytes, with its text as an offset into the builder's
// content (two builders' contents lie apart).
std::string recordBytes(const TextBuilder::LayoutData& d, const TextBuilder& b) {
    TextBuilder::LayoutData copy = d;
    const ptrdiff_t offset = d.text - b.content().data();
    copy.text = nullptr;
    std::string bytes(reinterpret_cast<const char*>(&offset), sizeof(offset));
    const auto put = [&bytes](const void* field, size_t n) { bytes.append(static_cast<const char*>(field), n); };
    put(&copy.atlasRect, sizeof(Rect));
    put(&copy.glyphBox, sizeof(Rect));
    put(&copy.placedRect, sizeof(Rect));
    put(&copy.layoutRect, sizeof(Rect));
    put(&copy.cellWidth, sizeof(double));
    put(&copy.cellHeight, sizeof(double));
    put(&copy.line, sizeof(copy.line));
    put(&copy.ascent, sizeof(float));
    put(&copy.descent, sizeof(float));
    put(&copy.lineGap, sizeof(float));
    put(&copy.capHeight, sizeof(float));
    put(&copy.characterSpace, sizeof(double));
    put(&copy.byteCount, sizeof(copy.byteCount));
    put(&copy.trackingBase, sizeof(Vec2));
    put(&copy.lineSpacingBase, sizeof(Vec2));
    put(&copy.multiByteCharacter, sizeof(bool));
    return bytes;
}

} // namespace

// A builder keeps the shaping of its last build while the text, face and
// character limit stay: a second build after any one change draws the same
// atlas and records, byte for byte, as a new builder given the changed
// settings, and shapes again only when shaping reads what changed.
TEST(TextAtlas, RebuildAfterOneChangeIsTheFreshBuild) {
    const std::string kText = "Hello, \xD8\xB9\xD8\xA7\xD9\x84\xD9\x85 123 (ok)\nЖук \xE1\xBD\x95\xCE\xB4\xCF\x89\xCF\x81 caf\x65\xCC\x81";
    struct Case {
        const char* name;
        std::function<void(TextBuilder&)> change;
        bool reshapes;
    };
    const Case kCases[] = {
        {"nothing", [](TextBuilder&) {}, false},
        {"text", [&](TextBuilder& b) { b.setContent(kText + " more"); }, true},
        // Same length, one byte apart.
        {"one letter", [&](TextBuilder& b) { b.setContent("Jello" + kText.substr(5)); }, true},
        // A strong right-to-left letter first turns the paragraph right to left.
        {"paragraph direction", [&](TextBuilder& b) { b.setContent("\xD8\xB9 " + kText); }, true},
        {"another font", [](TextBuilder& b) { b.setFontFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", "", ""); }, true},
        // The same file opened anew is another face: its outlines lie elsewhere.
        {"font reopened", [](TextBuilder& b) { b.setFontFromFile(kDejaVuSans, "", ""); }, true},
        {"size", [](TextBuilder& b) { b.setFontSize(23.5f); }, false},
        {"vertical", [](TextBuilder& b) { b.setTextDirection(TextBuilder::kVertical); }, false},
        {"letter spacing", [](TextBuilder& b) { b.setCharacterSpace(150); }, false},
        {"line spacing", [](TextBuilder& b) { b.setLineSpace(47); }, false},
        {"box", [](TextBuilder& b) { b.setTextBox(3, 5, 140, 400); }, false},
        {"alignment", [](TextBuilder& b) { b.setAlignment(TextBuilder::kAlignCenter); }, false},
        {"stroke width", [](TextBuilder& b) { b.setStrokeWidth(2.5f); }, false},
        {"character limit", [](TextBuilder& b) { b.setMaxCount(9); }, true},
        // Shrinking passes until the text fits, each at its own size.
        {"adapting", [](TextBuilder& b) { b.setTextBox(0, 0, 200, 60); b.setAdaptive(true, false); }, false},
    };
    const auto base = [&] {
        auto b = builderFrom(R"({"size":30})");
        b->setContent(kText);
        b->setTextType(TextBuilder::kBoxText);
        b->setTextBox(0, 0, 320, 300);
        return b;
    };
    const auto build = [](TextBuilder& b, Layout& layout) {
        ImagePtr atlas(b.cacheTextureAndLayout(layout));
        if (atlas) b.layoutWithAnim(layout, {});
        return atlas;
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto kept = base();
        Layout first;
        ASSERT_TRUE(build(*kept, first));
        const uint64_t face = kept->fontFace()->serial();
        const uint64_t runs = kept->fontFace()->shapedRuns();
        EXPECT_GT(runs, 0u);
        c.change(*kept);
        Layout again;
        ImagePtr rebuilt = build(*kept, again);
        ASSERT_TRUE(rebuilt);
        EXPECT_EQ(kept->fontFace()->serial() != face || kept->fontFace()->shapedRuns() != runs, c.reshapes);

        auto fresh = base();
        c.change(*fresh);
        Layout expected;
        ImagePtr drawn = build(*fresh, expected);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(kept->lastFontMetrics().size, fresh->lastFontMetrics().size);
        EXPECT_EQ(digestOf(*rebuilt), digestOf(*drawn));
        ASSERT_EQ(again.size(), expected.size());
        for (size_t k = 0; k < again.size(); ++k) {
            EXPECT_EQ(recordBytes(again[k], *kept), recordBytes(expected[k], *fresh)) << k;
        }
    }
}

// Text that cannot be shaped is refused again after a build of good text,
// and the good text after it is shaped anew.
TEST(TextAtlas, RebuildOfRefusedTextShapesAnew) {
    auto b = builderFrom(R"({"default":"abc","size":30})");
    Layout layout;
    ImagePtr good(b->cacheTextureAndLayout(layout));
    ASSERT_TRUE(good);
    b->setContent("ab\xFF");
    ImagePtr refused(b->cacheTextureAndLayout(layout));
    EXPECT_FALSE(refused);
    const uint64_t runs = b->fontFace()->shapedRuns();
    b->setContent("abc");
    ImagePtr again(b->cacheTextureAndLayout(layout));
    ASSERT_TRUE(again);
    EXPECT_GT(b->fontFace()->shapedRuns(), runs);
    EXPECT_EQ(digestOf(*again), digestOf(*good));
}

// A character with many stacked marks is taller than its row, so its ink
// reaches into the cell below: masks laid there must blend over it, not
// overwrite it. The digests are those of atlases whose masks are all blended
// (strokes moved to each cell's phase).
TEST(TextAtlas, InkReachingIntoTheNextRowIsBlended) {
    std::string marks;
    for (int i = 0; i < 12; ++i) marks += "\xCC\x81"; // U+0301 COMBINING ACUTE ACCENT
    const std::string text = "A" + marks + "yzWA";
    struct Case {
        float stroke;
        uint64_t digest;
    };
    const Case kCases[] = {{0, 0xafffe5fdc17eb9c3ull}, {2, 0xea938f7426011babull}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.stroke);
        auto b = builderFrom(R"({"size":30})");
        b->setContent(text);
        b->setStrokeWidth(c.stroke);
        Layout layout;
        ImagePtr atlas(b->cacheTextureAndLayout(layout));
        ASSERT_TRUE(atlas);
        ASSERT_EQ(layout.size(), 5u);
        // The marks' ink lies inside the cell of the row below.
        const Rect& below = layout[3].atlasRect;
        bool reaches = false;
        for (int y = int(below.getTop()); y < int(below.getTop()) + 4; ++y) {
            for (int x = 0; x < int(below.getRight()); ++x) reaches |= (pixelOf(*atlas, x, y) >> 24) != 0;
        }
        EXPECT_TRUE(reaches);
        EXPECT_EQ(digestOf(*atlas), c.digest) << std::hex << "0x" << digestOf(*atlas);
    }
}

namespace {

// The benchmark's paragraph: 500 characters of Latin, Greek, Cyrillic and Arabic.
std::string paragraph() {
    const std::string pieces[] = {"The quick brown fox jumps over the lazy dog. ", "Γειά σου κόσμε. ", "Привет, мир! ",
                                  "مرحبا بالعالم. "};
    std::string text;
    size_t characters = 0;
    for (size_t i = 0; characters < 500; ++i) {
        const std::string& piece = pieces[i % 4];
        for (size_t b = 0; b < piece.size() && characters < 500;) {
            const unsigned char c = static_cast<unsigned char>(piece[b]);
            const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            text.append(piece, b, n);
            b += n;
            ++characters;
        }
    }
    return text;
}

} // namespace

// Each character is stroked once per width and its stroke moved to every
// cell's phase, which rounds points up to 1/64 pixel apart from stroking
// each placed cell. The stroke (red) stays within the project's tolerance
// of that exact form: mean difference <= 1/255 and >= 99 % of the atlas's
// pixels within 4/255 (over the pixels either form inks alone thin strokes
// reach about 1/255 and 98 %); the fill (alpha) stays byte for byte.
TEST(TextAtlas, MovedStrokesStayWithinToleranceOfEachCellStroked) {
    std::string marks = "A";
    for (int i = 0; i < 12; ++i) marks += "\xCC\x81"; // stacked marks reaching into the next row
    const std::string inBox =
        R"({"box_text":true,"editSize":[0,0,600,2000],"default":")" + paragraph() + R"("})";
    struct Case {
        std::string json;
        std::string font;
        float size = 0, width = 0; // set after the description when not 0
    };
    // The benchmark's paragraph (set as the benchmark sets it), then the
    // inputs of the digest tests above.
    const Case kCases[] = {
        {inBox, kDejaVuSans, 20, 1},
        {inBox, kDejaVuSans, 20, 2},
        {inBox, kDejaVuSans, 36, 1},
        {inBox, kDejaVuSans, 36, 2},
        {R"({"default":"Wave, Ag\nЖэ عام","size":36,"width":2})", kDejaVuSans},
        {R"({"default":"中文 Ab","size":27,"width":1.5})", kZenHei},
        {R"({"default":"中文字A","size":40,"direction":1,"box_text":true,"editSize":[0,0,100,300],"width":3})",
         kZenHei},
        {R"({"default":")" + marks + R"(yzWA","size":30,"width":2})", kDejaVuSans},
    };
    for (const Case& c : kCases) {
        const std::string name = c.size > 0 ? "paragraph at " + std::to_string(c.size) + " px, stroke " +
                                                  std::to_string(c.width)
                                            : c.json;
        SCOPED_TRACE(name);
        auto b = builderFrom(c.json, c.font);
        if (c.size > 0) {
            b->setFontSize(c.size);
            b->setStrokeWidth(c.width);
        }
        Layout layout, exactLayout;
        ImagePtr moved(b->cacheTextureAndLayout(layout));
        b->setStrokeEachCell(true);
        ImagePtr exact(b->cacheTextureAndLayout(exactLayout));
        b->setStrokeEachCell(false);
        ImagePtr again(b->cacheTextureAndLayout(layout));
        ASSERT_TRUE(moved && exact && again);
        // The exact form's masks are kept apart from the moved ones.
        EXPECT_EQ(digestOf(*again), digestOf(*moved));
        ASSERT_EQ(layout.size(), exactLayout.size());
        ASSERT_EQ(moved->width, exact->width);
        ASSERT_EQ(moved->height, exact->height);
        size_t inked = 0, within = 0, inkedWithin = 0, fillDiffers = 0;
        double sum = 0;
        for (int y = 0; y < moved->height; ++y) {
            for (int x = 0; x < moved->width; ++x) {
                const uint32_t m = pixelOf(*moved, x, y), e = pixelOf(*exact, x, y);
                fillDiffers += (m & 0xFF00FFFFu) != (e & 0xFF00FFFFu);
                const int rm = int((m >> 16) & 0xFF), re = int((e >> 16) & 0xFF);
                sum += std::abs(rm - re);
                within += std::abs(rm - re) <= 4;
                if (rm == 0 && re == 0) continue;
                ++inked;
                inkedWithin += std::abs(rm - re) <= 4;
            }
        }
        const double all = double(moved->width) * double(moved->height);
        ASSERT_GT(inked, 100u);
        EXPECT_EQ(fillDiffers, 0u);
        EXPECT_LE(sum / all, 1.0);
        EXPECT_GE(double(within) / all, 0.99);
        std::printf("%s: mean %.3f/255, %.2f %% within 4/255 (inked: mean %.3f/255, %.2f %%)\n",
                    name.c_str(), sum / all, 100.0 * double(within) / all, sum / double(inked),
                    100.0 * double(inkedWithin) / double(inked));
    }
}
