// Text pictures: size and ink against a reviewed reference picture, PNG and
// JPEG files, the blank picture, fill and stroke order, "ui" descriptions,
// and hostile input.

#include "TextFixtures.h"

#include "core/RenderSettings.h"
#include "media/ImageLoader.h"
#include "support/LogRecorder.h"
#include "text/TextBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace ZKVideoEngine::Core;
using namespace zktest;

namespace {

using Layout = std::vector<TextBuilder::LayoutData>;

const std::string kGolden = std::string(ZK_SOURCE_DIR) + "/tests/text/data/ab_c.png";
const char* kGoldenText = R"({"default":"Ab\nC","size":36,"fill":"#FF203080","stroke":"#FFFFB000","width":2})";

std::string outPath(const std::string& name) {
    const std::string dir = std::string(ZK_TEST_BUILD_DIR) + "/text-pictures";
    std::filesystem::create_directories(dir);
    return dir + "/" + name;
}

struct Decoded {
    int width = 0;
    int height = 0;
    bool bottomUp = false;
    std::unique_ptr<unsigned char, decltype(&std::free)> rgba{nullptr, &std::free};
    const unsigned char* at(int x, int y) const {
        const int row = bottomUp ? height - 1 - y : y;
        return rgba.get() + (size_t(row) * size_t(width) + size_t(x)) * 4;
    }
};

Decoded decode(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Decoded d;
    ColorFormat format = ColorFormat::Unknown;
    if (!bytes.empty()) {
        d.rgba.reset(ImageLoader::instance()->load(bytes.data(), unsigned(bytes.size()), d.width, d.height, format,
                                                   d.bottomUp));
    }
    return d;
}

std::string magic(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[4] = {};
    in.read(head, 4);
    return std::string(head, 4);
}

// Intersection over union of the pixels with alpha above one half.
double inkIoU(const Decoded& a, const Decoded& b) {
    const int w = std::max(a.width, b.width);
    const int h = std::max(a.height, b.height);
    long both = 0;
    long either = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool ia = x < a.width && y < a.height && a.at(x, y)[3] > 127;
            const bool ib = x < b.width && y < b.height && b.at(x, y)[3] > 127;
            both += ia && ib;
            either += ia || ib;
        }
    }
    return either == 0 ? 0 : double(both) / double(either);
}

} // namespace

TEST(TextPicture, MatchesTheReviewedPicture) {
    auto b = builderFrom(kGoldenText);
    Vec2 offset;
    const std::string path = outPath("ab_c.png");
    ASSERT_TRUE(b->drawToFile(path, &offset, false));
    EXPECT_EQ(magic(path), "\x89PNG");

    // The size: the laid-out cells plus the stroke width on every side.
    Layout layout;
    ImagePtr atlas(b->cacheTextureAndLayout(layout));
    ASSERT_TRUE(atlas);
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const TextBuilder::LayoutData& d : layout) {
        left = std::min(left, d.layoutRect.getLeft());
        top = std::min(top, d.layoutRect.getTop());
        right = std::max(right, d.layoutRect.getRight());
        bottom = std::max(bottom, d.layoutRect.getBottom());
    }
    const Decoded drawn = decode(path);
    ASSERT_TRUE(drawn.rgba);
    EXPECT_NEAR(drawn.width, std::ceil(4 + right - left), 1);
    EXPECT_NEAR(drawn.height, std::ceil(4 + bottom - top), 1);
    EXPECT_NEAR(offset.x, 2 - left, 1e-3);
    EXPECT_NEAR(offset.y, 2 - top, 1e-3);

    const Decoded golden = decode(kGolden);
    ASSERT_TRUE(golden.rgba) << kGolden;
    EXPECT_GE(inkIoU(drawn, golden), 0.98);
    // Straight alpha: an opaque fill pixel keeps its colour.
    bool fillSeen = false;
    for (int y = 0; y < drawn.height && !fillSeen; ++y) {
        for (int x = 0; x < drawn.width && !fillSeen; ++x) {
            const unsigned char* p = drawn.at(x, y);
            fillSeen = p[3] == 255 && p[0] == 0x20 && p[1] == 0x30 && p[2] == 0x80;
        }
    }
    EXPECT_TRUE(fillSeen);
}

// A 32-bit picture used to go to the JPEG writer, which refuses it, so every
// save but PNG failed. JPEG gets the picture over the background, 24-bit.
TEST(TextPicture, FileKindFollowsTheSuffix) {
    struct Case {
        const char* name;
        bool png;
    };
    const Case kCases[] = {{"a.png", true}, {"b.PNG", true}, {"c.Png", true},
                           {"d.jpeg", false}, {"e.jp", false}, {"f.jpg", false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto b = builderFrom(R"({"default":"Ab","size":30,"fill":"#FFFF0000"})");
        b->setBackgroundColor(0x000000FF); // transparent blue: the JPEG background is blue
        const std::string path = outPath(c.name);
        std::filesystem::remove(path);
        ASSERT_TRUE(b->drawToFile(path, nullptr, false));
        EXPECT_EQ(magic(path) == "\x89PNG", c.png);
        EXPECT_EQ(magic(path).substr(0, 2) == "\xFF\xD8", !c.png);
        const Decoded d = decode(path);
        ASSERT_TRUE(d.rgba);
        EXPECT_GT(d.width, 30);
        if (!c.png) {
            // Opaque everywhere: blue around the text, red in it.
            int red = 0;
            for (int y = 0; y < d.height; ++y) {
                for (int x = 0; x < d.width; ++x) red += d.at(x, y)[0] > 200 && d.at(x, y)[2] < 60;
            }
            EXPECT_GT(red, 50);
            EXPECT_EQ(d.at(0, 0)[3], 255);
            EXPECT_LT(d.at(0, 0)[0], 40);
            EXPECT_GT(d.at(0, 0)[2], 215);
        }
    }
    auto b = builderFrom(R"({"default":"Ab"})");
    EXPECT_FALSE(b->drawToFile("/no/such/folder/x.png", nullptr, false));
    EXPECT_FALSE(b->drawToFile("/no/such/folder/x.jpg", nullptr, false));
}

TEST(TextPicture, BlankPicture) {
    struct Case {
        const char* json;
        int width, height;
    };
    const Case kCases[] = {
        {R"({"default":""})", 50, 50},
        {R"({"default":"","editSize":[0,0,30,20]})", 30, 20},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.json);
        auto b = builderFrom(c.json);
        // The blank picture used to keep the premultiplied colour
        // (0x80800000 here) while every other picture is straight.
        b->setBackgroundColor(0x80FF0000);
        ImagePtr picture(b->drawToData(nullptr, false));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, c.width);
        EXPECT_EQ(picture->height, c.height);
        EXPECT_EQ(pixelOf(*picture, c.width - 1, c.height - 1), 0x80FF0000u);
        picture.reset(b->drawToData(nullptr, true));
        EXPECT_EQ(pixelOf(*picture, 0, 0), 0x80800000u);
    }
    auto b = builderFrom(R"({"default":""})");
    b->setCanvasSize(40, 10);
    ImagePtr picture(b->drawToData(nullptr, false));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 40);
    EXPECT_EQ(pixelOf(*picture, 0, 0) >> 24, 0u);
}

TEST(TextPicture, FillAndStrokeOrder) {
    // A thick stroke over a large "O": sample the ring and the inner edge.
    struct Case {
        const char* json;
        uint32_t inner; // a pixel inside the stroke, on the glyph's interior side
    };
    const Case kCases[] = {
        // Fill over stroke: the fill covers the inner half of the stroke.
        {R"({"default":"I","size":80,"fill":"#FFFF0000","stroke":"#FF0000FF","width":6})", 0xFFFF0000},
        // Stroke over fill: the stroke covers it.
        {R"({"default":"I","size":80,"fill":"#FFFF0000","stroke":"#FF0000FF","width":6,"strokeOverFill":true})",
         0xFF0000FF},
        // No fill, fill drawn last: the interior is cut out of the stroke.
        {R"({"default":"I","size":80,"stroke":"#FF0000FF","width":6,"apply_fill":false})", 0x00000000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.json);
        auto b = builderFrom(c.json);
        Layout layout;
        ImagePtr atlas(b->cacheTextureAndLayout(layout));
        ASSERT_TRUE(atlas);
        const Rect glyph = layout[0].glyphBox;
        Vec2 offset;
        ImagePtr picture(b->drawToData(&offset, false));
        ASSERT_TRUE(picture);
        // The picture origin sits at offset; the glyph box is cell-relative.
        const float cellLeft = offset.x + layout[0].layoutRect.getLeft();
        const float cellTop = offset.y + layout[0].layoutRect.getTop();
        const int y = int(cellTop + glyph.getCenterY());
        const int leftEdge = int(std::lround(cellLeft + glyph.getLeft()));
        EXPECT_EQ(pixelOf(*picture, leftEdge + 1, y), c.inner);
        EXPECT_EQ(pixelOf(*picture, leftEdge - 2, y), 0xFF0000FFu) << "outer half of the stroke";
        EXPECT_EQ(pixelOf(*picture, int(cellLeft + glyph.getCenterX()), y), c.inner == 0xFF0000FF ? 0xFFFF0000u
                                                                                                    : c.inner);
    }
}

TEST(TextPicture, UiDescriptions) {
    RenderSettings::clearFonts();
    RenderSettings::loadFontFile(kDejaVuSans);
    // Type 2: box text in the older layout whatever "box_text" says; the
    // picture is the box grown by the stroke on every side.
    Vec2 offset;
    ImagePtr old(TextBuilder::drawImage(
        R"({"type":2,"default":"Ab","size":30,"box_text":false,"editSize":[120,60],"width":2})", "", &offset,
        false));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->width, 124);
    EXPECT_EQ(old->height, 64);
    EXPECT_EQ(offset, Vec2(0, 0));

    // Type 3 with a start point: the offset is the start point's negative
    // minus the drawing's own offset.
    ImagePtr point(TextBuilder::drawImage(R"({"default":"Ab","size":30,"img_start":[5,7]})", kDejaVuSans, &offset,
                                          false));
    ASSERT_TRUE(point);
    auto b = builderFrom(R"({"default":"Ab","size":30})");
    Vec2 own;
    ImagePtr same(b->drawToData(&own, false));
    ASSERT_TRUE(same);
    EXPECT_EQ(point->width, same->width);
    EXPECT_NEAR(offset.x, -5 - own.x, 1e-3);
    EXPECT_NEAR(offset.y, -7 - own.y, 1e-3);
    RenderSettings::clearFonts();
}

TEST(TextPicture, HostileInputGivesALogLineAndNoPicture) {
    RenderSettings::clearFonts();
    struct Case {
        const char* ui;
        const char* font;
        const char* log;
    };
    const Case kCases[] = {
        {R"({"default":"Ab",)", kDejaVuSans.c_str(), "text description does not parse"},
        {R"([1,2])", kDejaVuSans.c_str(), "text description is not an object"},
        {"", kDejaVuSans.c_str(), "text description does not parse"},
        {R"({"default":"Ab"})", "/no/such/font.ttf", "TextBuilder: Failed to load a font"},
        // No font given and none registered.
        {R"({"default":"Ab"})", "", "RenderSettings: Font not set"},
        // Nesting deeper than the reader allows.
        {nullptr, kDejaVuSans.c_str(), "text description does not parse"},
    };
    for (const Case& c : kCases) {
        const std::string ui = c.ui != nullptr ? c.ui : std::string(5000, '[') + std::string(5000, ']');
        SCOPED_TRACE(ui.substr(0, 40));
        LogRecorder log;
        ImagePtr picture(TextBuilder::drawImage(ui, c.font, nullptr, false));
        EXPECT_FALSE(picture);
        EXPECT_TRUE(log.contains(c.log));
    }
}

TEST(TextPicture, AbsurdSizesAreRefused) {
    struct Case {
        std::string json;
        const char* log;
    };
    const Case kCases[] = {
        // A size beyond any frame: nothing drawn, the blank picture instead.
        {R"({"default":"Ab","size":2000000000})", "font_size:2000000000"},
        // A box of 2^31 − 1 square pixels cannot become a picture at all.
        {R"({"type":2,"default":"Ab","editSize":[2147483647,2147483647]})", "no blank picture"},
        {R"({"default":"","editSize":[0,0,-1,-1]})", "no blank picture"},
        // Text that would spread over half a million pixels.
        {R"({"size":200,"default":")" + std::string(3000, 'W') + "\"}", "no picture of"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.json.substr(0, 60));
        LogRecorder log;
        ImagePtr picture(TextBuilder::drawImage(c.json, kDejaVuSans, nullptr, false));
        // Only the 50 x 50 blank picture may come back.
        if (picture) {
            EXPECT_EQ(picture->width, 50);
            EXPECT_EQ(picture->height, 50);
        }
        EXPECT_TRUE(log.contains(c.log));
        auto b = builderFrom(c.json);
        Layout layout;
        ImagePtr atlas(b->cacheTextureAndLayout(layout));
        EXPECT_FALSE(atlas && (atlas->width > 16384 || atlas->height > 16384));
    }
}

// Stroke widths of 1e30 or infinity used to reach float-to-int conversions
// of the picture and atlas sizes (undefined); a stroke is at most the font
// size wide, and one that is not a number is no stroke.
TEST(TextPicture, StrokeWidthsBeyondTheSizeAreTheSize) {
    auto widest = builderFrom(R"({"default":"Ab","size":20,"width":20})");
    ImagePtr reference(widest->drawToData(nullptr, false));
    Layout referenceLayout;
    ImagePtr referenceAtlas(widest->cacheTextureAndLayout(referenceLayout));
    ASSERT_TRUE(reference && referenceAtlas);
    for (const char* width : {"100000", "1e30", "3e38"}) {
        SCOPED_TRACE(width);
        auto b = builderFrom(std::string(R"({"default":"Ab","size":20,"width":)") + width + "}");
        EXPECT_GT(b->strokeWidth(), 20);
        ImagePtr picture(b->drawToData(nullptr, false));
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, reference->width);
        EXPECT_EQ(picture->height, reference->height);
        Layout layout;
        ImagePtr atlas(b->cacheTextureAndLayout(layout));
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->width, referenceAtlas->width);
        EXPECT_EQ(atlas->height, referenceAtlas->height);
    }
    auto plain = builderFrom(R"({"default":"Ab","size":20})");
    ImagePtr unstroked(plain->drawToData(nullptr, false));
    plain->setStrokeWidth(std::nanf(""));
    ImagePtr notANumber(plain->drawToData(nullptr, false));
    ASSERT_TRUE(unstroked && notANumber);
    EXPECT_EQ(notANumber->width, unstroked->width);
    EXPECT_EQ(notANumber->height, unstroked->height);
}
