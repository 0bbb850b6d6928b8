// The GPU text sources on llvmpipe: animators moving, fading and colouring
// characters, what a change rebuilds, the two sources drawing the same
// picture, and hostile animator descriptions. Pixels compare within 2/255.

#include "TextFixtures.h"

#include "core/Json.h"
#include "core/RenderSettings.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/draw/DrawScene.h"
#include "support/GLStateContract.h"
#include "support/LogRecorder.h"
#include "text/TextSourceProvider.h"
#include "text/TextSourceProvider2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace ZKVideoEngine::Core;
using namespace zktest;

namespace {

const int kTolerance = 2;

// A description of text authored at size 40 with one animator; the tests
// draw it at size 20 (the user's override), so offsets scale by one half.
std::string description(const std::string& text, const std::string& animator, const std::string& extra = "") {
    return R"({"text_property":{"default":")" + text + R"(","size":40,"font_file":"DejaVuSans.ttf")" + extra +
           R"(},"fps":30,"duration":31,"animator":[)" + animator + "]}";
}

// Position (f / 3, f) at frame f over frames 0..30: 0..50 % selected, at
// opacity 60 and red.
std::string movingHalf() {
    std::string positions;
    for (int f = 0; f <= 30; ++f) {
        positions += (f ? "," : "") + std::string("[") + std::to_string(f / 3.0) + "," + std::to_string(f) + "]";
    }
    return R"({"position":{"index":0,"value":[)" + positions + R"(]},"opacity":{"value":[60]},
        "text_fill":{"color":{"value":["#FF0000"]}},
        "selector":[{"type":1,"start":{"value":[0]},"end":{"value":[50]}}]})";
}

class TextSourceTest : public GLTest {
protected:
    TextSourceTest() : GLTest(64, 64) {}
    void SetUp() override {
        GLTest::SetUp();
        RenderSettings::loadFontFile(kDejaVuSans);
    }

    template <typename Provider = TextSourceProvider>
    std::unique_ptr<Provider> make(const std::string& json) {
        rapidjson::Document doc;
        EXPECT_TRUE(Json::parse(json, doc)) << json;
        std::unique_ptr<Provider> p(new Provider(doc, &scene.renderer, true));
        UserTextData size;
        size.setFontSize(20);
        p->setUserTextData(&size);
        return p;
    }

    // Draws frame f and reads the provider's picture (bottom row first).
    Pixels draw(TextSourceProvider& p, long frame) {
        EXPECT_TRUE(p.readNextFrame(frame, 0, true));
        GLTexture t;
        // The caller's destination, which the text source must leave bound.
        scene.renderer.frameBufferManager()->pushDestination(16, 16);
        const GLStateContract contract;
        EXPECT_TRUE(p.updateTextureWithCurrentFrameData(&scene.renderer, &t));
        EXPECT_TRUE(contract.holds());
        scene.renderer.frameBufferManager()->popDestination(true);
        const Rect r = p.getTextRect();
        int w = int(std::ceil(r.getSize().x)), h = int(std::ceil(r.getSize().y));
        return readTexture(t.id, w ? w : 10, h ? h : 10);
    }

    DrawScene scene;
};

// Straight colours compared as they cover what lies beneath (colour ×
// alpha): at small coverages the straight colour read back is coarse.
bool premultipliedNear(const Rgba8& a, const Rgba8& b) {
    const auto near = [](int x, int ax, int y, int ay) { return std::abs(x * ax - y * ay) <= kTolerance * 255; };
    return std::abs(int(a.a) - int(b.a)) <= kTolerance && near(a.r, a.a, b.r, b.a) && near(a.g, a.a, b.g, b.a) &&
           near(a.b, a.a, b.b, b.a);
}

struct Centroid {
    double x = 0, y = 0, weight = 0;
};

// Alpha centroid (layer space, y down) of the pixels left or right of splitX.
Centroid centroid(const Pixels& p, const Rect& rect, float splitX, bool left) {
    Centroid c;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const float lx = rect.getLeft() + x + 0.5f;
            if ((lx < splitX) != left) continue;
            const Rgba8 px = p.at(x, y);
            const double a = px.a;
            c.x += a * lx;
            c.y += a * (rect.getTop() + (p.height - 1 - y) + 0.5);
            c.weight += a;
        }
    }
    if (c.weight > 0) {
        c.x /= c.weight;
        c.y /= c.weight;
    }
    return c;
}

} // namespace

// The group was authored at size 40 and the layer's text is 20: the selected
// half moves by half the authored offsets, the rest stays.
TEST_F(TextSourceTest, SelectedHalfMovesByTheScaledOffset) {
    auto p = make(description("II  II", movingHalf()));
    ASSERT_EQ(p->animationTypes(), 4 | 64 | 128);
    const Pixels f0 = draw(*p, 0);
    ASSERT_EQ(p->getLayoutData().size(), 6u);
    // Between the two groups of letters, in the middle of the two spaces.
    const Rect& space = p->getLayoutData()[3].placedRect;
    const float split = space.getLeft();
    const Rect r0 = p->getTextRect();
    const Centroid l0 = centroid(f0, r0, split, true);
    const Centroid right0 = centroid(f0, r0, split, false);
    ASSERT_GT(l0.weight, 0);
    ASSERT_GT(right0.weight, 0);
    // Opacity 60 % on the same letters.
    EXPECT_NEAR(l0.weight / right0.weight, 0.6, 0.01);
    // The selected half is red, the rest keeps its white, in straight
    // colours at every coverage (the glyph edges used to blend towards the
    // transparent white the picture was cleared to).
    int wrong = 0;
    for (int y = 0; y < f0.height; ++y) {
        for (int x = 0; x < f0.width; ++x) {
            const Rgba8 px = f0.at(x, y);
            const bool selected = r0.getLeft() + x + 0.5f < split;
            const Rgba8 expected = selected ? Rgba8{255, 0, 0, px.a} : Rgba8{255, 255, 255, px.a};
            if (!premultipliedNear(px, expected)) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    for (long frame : {15L, 30L}) {
        SCOPED_TRACE(frame);
        const Pixels f = draw(*p, frame);
        const Rect r = p->getTextRect();
        const Centroid l = centroid(f, r, split, true);
        const Centroid rt = centroid(f, r, split, false);
        EXPECT_NEAR(l.x - l0.x, frame / 3.0 * 0.5, 0.3);
        EXPECT_NEAR(l.y - l0.y, frame * 0.5, 0.3);
        EXPECT_NEAR(rt.x, right0.x, 0.2);
        EXPECT_NEAR(rt.y, right0.y, 0.2);
        EXPECT_NEAR(l.weight, l0.weight, l0.weight * 0.05); // resampled at a fractional offset
    }
}

// A new atlas without the values flag used to draw the animated text
// unanimated (white, not red) from then on.
TEST_F(TextSourceTest, NewAtlasKeepsTheAnimation) {
    auto p = make(description("II  II", movingHalf()));
    const Pixels before = draw(*p, 10);
    p->markRebuildTextMap();
    const Pixels after = draw(*p, 10);
    EXPECT_EQ(p->atlasBuildCount(), 2);
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, before.height);
    int differ = 0;
    for (int y = 0; y < before.height; ++y) {
        for (int x = 0; x < before.width; ++x) differ += rgbaNear(before.at(x, y), after.at(x, y), kTolerance) ? 0 : 1;
    }
    EXPECT_EQ(differ, 0);
}

// A text that could get no atlas was built again, and logged, every frame;
// it is tried again only when the text changes. Its atlas is bounded by the
// context's texture size.
TEST_F(TextSourceTest, AtlasFailureIsRememberedUntilTheTextChanges) {
    auto p = make(description("AB", "{}"));
    UserTextData font;
    font.setFontFile("/no/such/font.ttf");
    p->setUserTextData(&font);
    LogRecorder log;
    for (long frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(p->readNextFrame(frame, 0, true));
        GLTexture t;
        p->updateTextureWithCurrentFrameData(&scene.renderer, &t);
    }
    EXPECT_EQ(p->atlasBuildCount(), 1);
    EXPECT_EQ(log.count("TextBuilder: Failed to load a font"), 1u);
    UserTextData back;
    back.setFontFile(kDejaVuSans);
    back.setContent("CD");
    p->setUserTextData(&back);
    draw(*p, 3);
    EXPECT_EQ(p->atlasBuildCount(), 2);
    GLint side = 0;
    Driver::GL()->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    EXPECT_EQ(p->getTextBuilder()->maxAtlasSide(), side);
}

// Faded or dark text used to turn grey: the glyphs were blended over
// transparent white, so dark red at 50 % came out pink-grey.
TEST_F(TextSourceTest, FadedDarkTextKeepsItsColour) {
    auto p = make(description("II", R"({"opacity":{"value":[50]}})", R"(,"fill":"#800000")"));
    const Pixels px = draw(*p, 0);
    int half = 0, wrong = 0;
    for (int y = 0; y < px.height; ++y) {
        for (int x = 0; x < px.width; ++x) {
            const Rgba8 c = px.at(x, y);
            if (std::abs(int(c.a) - 128) <= kTolerance) ++half;
            if (!premultipliedNear(c, Rgba8{128, 0, 0, c.a})) ++wrong;
        }
    }
    EXPECT_GT(half, 10); // the stems' inside, at half opacity
    EXPECT_EQ(wrong, 0);
}

TEST_F(TextSourceTest, TrackingLaysOutAgainWithoutANewAtlas) {
    const std::string tracking =
        R"({"text_track":{"track_type":{"value":[2]},"amount":{"index":0,"value":[0,40]}}})";
    auto p = make(description("AB", tracking));
    draw(*p, 0);
    EXPECT_EQ(p->atlasBuildCount(), 1);
    const float x0 = p->getLayoutData()[1].placedRect.getLeft();
    draw(*p, 1);
    EXPECT_EQ(p->atlasBuildCount(), 1);
    // Amount 40 along x at half the authored size.
    EXPECT_NEAR(p->getLayoutData()[1].placedRect.getLeft() - x0, 20, 1e-3);
}

TEST_F(TextSourceTest, OverridesFlagOnlyWhatTheyChange) {
    auto p = make(description("AB", "{}"));
    draw(*p, 0);
    EXPECT_EQ(p->rebuildFlags(), 0);
    UserTextData data;
    data.setFontSize(24);
    p->setUserTextData(&data);
    EXPECT_EQ(p->rebuildFlags(), TextSourceProvider::kRebuildValues | TextSourceProvider::kRebuildAtlas);
    draw(*p, 1);
    EXPECT_EQ(p->atlasBuildCount(), 2);
    // The same overrides again are no change: nothing is rebuilt.
    UserTextData same = data;
    p->setUserTextData(&same);
    const int afterFirst = p->rebuildFlags();
    p->setUserTextData(&same);
    EXPECT_EQ(p->rebuildFlags(), afterFirst);
    // What a text source hands on after clearing its overrides.
    UserTextData none;
    none.reset();
    draw(*p, 2);
    p->setUserTextData(&none);
    EXPECT_EQ(p->rebuildFlags(), 0);

    // Stroke width 0 → 2 needs the stroked shader; 2 → 3 does not.
    UserTextData stroke;
    stroke.setStrokeWidth(2);
    p->setUserTextData(&stroke);
    ASSERT_TRUE(p->readNextFrame(3, 0, true));
    EXPECT_TRUE(p->rebuildFlags() & TextSourceProvider::kRebuildShader);
    GLTexture t;
    p->updateTextureWithCurrentFrameData(&scene.renderer, &t);
    UserTextData wider;
    wider.setStrokeWidth(3);
    p->setUserTextData(&wider);
    ASSERT_TRUE(p->readNextFrame(4, 0, true));
    EXPECT_FALSE(p->rebuildFlags() & TextSourceProvider::kRebuildShader);
}

TEST_F(TextSourceTest, BothSourcesDrawTheSamePicture) {
    const std::string animator = R"({"rotate":{"value":[20]},"scale":{"value":[[150,80]]},
        "skew":{"value":[15]},"skew_axis":{"value":[30]},"opacity":{"value":[70]},
        "text_fill":{"color":{"value":["#3080FF"]}},"text_stroke":{"hue":{"value":[90]}},
        "selector":[{"type":1,"end":{"value":[60]}}]})";
    for (const char* stroke : {"", R"(,"width":2,"stroke":"#FF8000")"}) {
        SCOPED_TRACE(stroke);
        auto a = make<TextSourceProvider>(description("Wave", animator, stroke));
        auto b = make<TextSourceProvider2>(description("Wave", animator, stroke));
        const Pixels pa = draw(*a, 0);
        const Pixels pb = draw(*b, 0);
        ASSERT_EQ(pa.width, pb.width);
        ASSERT_EQ(pa.height, pb.height);
        int covered = 0, wrong = 0;
        for (int y = 0; y < pa.height; ++y) {
            for (int x = 0; x < pa.width; ++x) {
                if (pa.at(x, y).a > 0) ++covered;
                if (!premultipliedNear(pa.at(x, y), pb.at(x, y))) ++wrong;
            }
        }
        EXPECT_GT(covered, 50);
        EXPECT_EQ(wrong, 0);
        // Outside the glyphs both coverages are 0; the stroked stage used to
        // divide by that zero alpha. The cleared transparent black must stay.
        int spoiled = 0;
        for (int y = 0; y < pa.height; ++y) {
            for (int x = 0; x < pa.width; ++x) {
                const Rgba8 c = pa.at(x, y);
                if (c.a == 0 && (c.r != 0 || c.g != 0 || c.b != 0)) ++spoiled;
            }
        }
        EXPECT_EQ(spoiled, 0);
    }
}

TEST_F(TextSourceTest, HostileAnimatorsStillDrawTheText) {
    struct Case {
        const char* animators; // the "animator" array's contents
        const char* log;
    };
    const Case kCases[] = {
        {R"({"position":[1,2]})", "\"position\" is not an object"},
        {R"({"selector":{"type":1}})", "\"selector\" is not an array"},
        {R"({"selector":[{"type":1,"start":{"value":[50]},"end":{"value":[50]}}],"opacity":{"value":[0]}})",
         nullptr},
        {R"(7)", "not an object"},
        // Glyphs thrown far away used to ask for a picture past any texture
        // size (and past the int range for the layer's size).
        {R"({"position":{"value":[[1e30,-1e30]]},"selector":[{"type":1,"end":{"value":[50]}}]})",
         "is not drawn"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.animators);
        LogRecorder log;
        auto p = make(description("Hi", c.animators));
        const Pixels px = draw(*p, 3);
        EXPECT_LE(p->getTextRect().getSize().x, 100);
        int covered = 0;
        for (size_t i = 3; i < px.rgba.size(); i += 4) covered += px.rgba[i] > 200;
        // At least the stem of the "i", which every case leaves in place.
        EXPECT_GT(covered, 5);
        if (c.log) { EXPECT_TRUE(log.contains(c.log)); }
    }
    // A group without a whole text size scales by 1 (logged) instead of
    // dividing by zero.
    LogRecorder log;
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(R"({"text_property":{"default":"Hi","size":20.5,"font_file":"DejaVuSans.ttf"},
        "animator":[{"position":{"value":[[5,5]]}}]})",
                            doc));
    TextSourceProvider p(doc, &scene.renderer, true);
    draw(p, 0);
    EXPECT_TRUE(log.contains("no text size"));
    EXPECT_TRUE(std::isfinite(p.getTextRect().getLeft()));

    // "animator" of the wrong kind: logged, the text drawn unanimated.
    LogRecorder wrongKind;
    ASSERT_TRUE(Json::parse(R"({"text_property":{"default":"Hi","font_file":"DejaVuSans.ttf"},"animator":{}})", doc));
    TextSourceProvider q(doc, &scene.renderer, true);
    draw(q, 0);
    EXPECT_TRUE(wrongKind.contains("\"animator\" is not an array"));
}

// A group that goes out of its time window used to leave the last animated
// picture in place: nothing counted as a change once it stopped evaluating.
TEST_F(TextSourceTest, GroupLeavingItsWindowDrawsTheTextUnanimated) {
    auto p = make(description("AB", R"({"position":{"value":[[0,-40]]}})"));
    p->setAnimationGroupTime(25, 1); // shown from 0 s for 1 s
    p->setCurrentTime(-1);
    draw(*p, 0);
    const float plainTop = p->getTextRect().getTop();
    p->setCurrentTime(0.5);
    draw(*p, 1);
    EXPECT_NEAR(p->getTextRect().getTop(), plainTop - 20, 1); // half the authored offset
    p->setCurrentTime(1.5);
    draw(*p, 2);
    EXPECT_NEAR(p->getTextRect().getTop(), plainTop, 1e-3);
}

// Without glyphs the destination is still cleared and handed out, 10 pixels
// on a side.
TEST_F(TextSourceTest, NothingToDrawGivesACleared10PixelPicture) {
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(R"({"text_property":{"default":"","size":20}})", doc));
    TextSourceProvider p(doc, &scene.renderer, true);
    EXPECT_FALSE(p.readNextFrame(0, 0, true));
    GLTexture t;
    EXPECT_FALSE(p.updateTextureWithCurrentFrameData(&scene.renderer, &t));
    ASSERT_NE(t.id, 0u);
    const Pixels px = readTexture(t.id, 10, 10);
    EXPECT_EQ(px.at(5, 5).a, 0);
}

TEST_F(TextSourceTest, WithoutAnimationTheAnimatorsAndTheDocumentAreIgnored) {
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(description("AB", movingHalf()).replace(1, 0, R"("document":{"value":[{"value":"Z"}]},)"),
                            doc));
    TextSourceProvider plain(doc, &scene.renderer, false);
    EXPECT_EQ(plain.animationTypes(), 0);
    EXPECT_TRUE(plain.animatorGroups().empty());
    TextSourceProvider animated(doc, &scene.renderer, true);
    EXPECT_EQ(animated.animationTypes(), 1 | 4 | 64 | 128);
    draw(animated, 0);
    EXPECT_EQ(animated.getTextBuilder()->content(), "Z");
}

TEST(UserTextData, SettersFlagTheirBitsAndEqualityIgnoresTinyWidths) {
    UserTextData a;
    a.setContent("one\r\ntwo\rthree");
    EXPECT_EQ(a.content, "one\ntwo\nthree");
    a.setStrokeWidth(2);
    EXPECT_TRUE(a.contentChanged() && a.strokeWidthChanged());
    EXPECT_FALSE(a.fontSizeChanged() || a.adaptChanged());
    UserTextData b = a;
    b.strokeWidth += 5e-7f;
    EXPECT_TRUE(a == b);
    b.setAdapt(1);
    EXPECT_FALSE(a == b);
    b.reset();
    EXPECT_EQ(b.changed, 0);
    EXPECT_TRUE(b.fillColor.isNil());
}
