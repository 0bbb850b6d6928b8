// Text tracks drawn for real on llvmpipe with DejaVu Sans: the text inside
// the track's size, fill and stroke colours and their order, direction,
// alignment and tracking, bubbles, text animations, the record and hostile
// input. A frame is compared with the text builder's own picture of the
// same attributes drawn on the CPU: the glyph boxes within 2 pixels and at
// most 1 % of their pixels off by more than 96/255 (edge coverage differs
// slightly between the two rasterisers); plain colours within 2/255.

#include "EditScene.h"

#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKTextTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVETextTrack.h"
#include "edit/ZKVETrackGroup.h"
#include "support/LogRecorder.h"
#include "text/TextBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

using namespace ZKEdit;
using namespace edittest;
using ZKVideoEngine::Core::TextBuilder;

namespace {

const int kW = 320;
const int kH = 240;
const int kTolerance = 2;
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

zktest::Rgba8 rgb(int r, int g, int b) { return {uint8_t(r), uint8_t(g), uint8_t(b), 255}; }

// Row 0 at the top (readFrame gives the frame top row first), opaque colours only.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<zktest::Rgba8> px;
    zktest::Rgba8 at(int x, int y) const { return px[size_t(y) * width + x]; }
};

Picture fromFrame(const zktest::Pixels& p) {
    Picture out{p.width, p.height, {}};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) out.px.push_back(p.at(x, y));
    return out;
}

// Where something is drawn: a channel above 40.
bool lit(const zktest::Rgba8& c) { return std::max({c.r, c.g, c.b}) > 40; }
bool reddish(const zktest::Rgba8& c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool bluish(const zktest::Rgba8& c) { return c.b > 200 && c.r < 60 && c.g < 60; }

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
    float cx() const { return (x0 + x1) * 0.5f; }
};

Box inkBox(const Picture& p, int fromY = 0, int toY = -1) {
    Box b;
    if (toY < 0) toY = p.height - 1;
    for (int y = fromY; y <= toY; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (!lit(p.at(x, y))) continue;
            b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
        }
    return b;
}

int countOf(const Picture& p, bool (*pred)(const zktest::Rgba8&)) {
    int n = 0;
    for (const zktest::Rgba8& c : p.px) n += pred(c) ? 1 : 0;
    return n;
}

// The builder's CPU picture of the track's attributes, premultiplied over black.
Picture builderPicture(const ZKVETextProperty& t) {
    TextBuilder b(TextBuilder::kFontCacheKeep);
    b.setContent(t.content);
    b.setFontSize(t.fontSize);
    b.setFontColor(TextBuilder::convertColor(t.fillColor.r, t.fillColor.g, t.fillColor.b, t.fillColor.a));
    b.setStrokeColor(TextBuilder::convertColor(t.strokeColor.r, t.strokeColor.g, t.strokeColor.b, t.strokeColor.a));
    b.setStrokeWidth(t.strokeWidth);
    b.setStrokeStyle(TextBuilder::TextStrokeStyle(t.strokeStyle));
    b.setTextDirection(TextBuilder::TextDirectionType(t.direction));
    b.setAlignment(TextBuilder::TextAlignmentType(t.alignment));
    b.setCharacterSpace(int(float(t.tracking * 1000) / t.fontSize));
    b.setFontFromFile(t.fontFile, "", "");
    Picture out;
    TextBuilder::ImageDataS* image = b.drawToData(nullptr, true);
    if (!image) return out;
    out.width = image->width;
    out.height = image->height;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const uint32_t w = reinterpret_cast<const uint32_t*>(image->pixels + size_t(y) * image->stride)[x];
            out.px.push_back(rgb((w >> 16) & 255, (w >> 8) & 255, w & 255));
        }
    TextBuilder::freeImageData(image);
    return out;
}

// The frame's ink matches the builder's picture, compared glyph box to glyph box.
::testing::AssertionResult looksLikeBuilder(const Picture& frame, const Picture& want) {
    const Box a = inkBox(frame), b = inkBox(want);
    if (a.empty() || b.empty()) return ::testing::AssertionFailure() << "no ink: frame " << a.empty() << " want " << b.empty();
    if (std::abs(a.w() - b.w()) > 2 || std::abs(a.h() - b.h()) > 2) {
        return ::testing::AssertionFailure() << "ink " << a.w() << "x" << a.h() << ", want " << b.w() << "x" << b.h();
    }
    // The two place the glyphs up to a pixel apart: the best of the nine
    // alignments around the boxes' corners counts.
    int best = 1 << 30, total = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            int off = 0;
            total = 0;
            for (int y = 0; y < std::min(a.h(), b.h()); ++y)
                for (int x = 0; x < std::min(a.w(), b.w()); ++x) {
                    const int fx = a.x0 + x + dx, fy = a.y0 + y + dy;
                    if (fx < 0 || fy < 0 || fx >= frame.width || fy >= frame.height) continue;
                    const zktest::Rgba8 p = frame.at(fx, fy), q = want.at(b.x0 + x, b.y0 + y);
                    ++total;
                    if (std::abs(p.r - q.r) > 96 || std::abs(p.g - q.g) > 96 || std::abs(p.b - q.b) > 96) ++off;
                }
            best = std::min(best, off);
        }
    if (best * 100 > total) return ::testing::AssertionFailure() << best << " of " << total << " pixels differ";
    return ::testing::AssertionSuccess();
}

class TextTrackDraw : public zktest::GLTest {
protected:
    TextTrackDraw() : zktest::GLTest(kW, kH) {}
    std::unique_ptr<ZKVEEditManager> makeEdit() {
        ZKVEOptions options(kW, kH);
        options.setDefaultFontFile(kFont);
        std::unique_ptr<ZKVEEditManager> edit(new ZKVEEditManager(options, false, 0, 0));
        edit->setGLContext(glContext()->context());
        edit->setDurationInFrame(60);
        return edit;
    }
    // A text track of 2 s in a group of the edit, centred at (160, 120).
    ZKVETextTrack* textTrack(ZKVEEditManager& edit, const std::string& content) {
        ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
        ZKVETextTrack* t = edit.createTextTrack(2.0, &code);
        EXPECT_EQ(code, ZKVE_ERROR_NONE);
        if (!t) return nullptr;
        t->setContent(content);
        t->setTrackPosition(160, 120);
        ZKVETrackGroup* group = edit.groups().empty() ? edit.addGroupAtIndex(-1) : edit.groups().front();
        EXPECT_TRUE(group->addTrack(t, 0));
        return t;
    }
    Picture frame(ZKVEEditManager& edit, long index) {
        edit.setCurrentFrame(index);
        edit.draw();
        return fromFrame(readFrame(kW, kH));
    }
};

// The ink lies inside the track's rectangle around its position (the stroke
// may reach past it by its width).
::testing::AssertionResult insideTrack(const Picture& p, ZKVETextTrack* t, float margin) {
    const Box ink = inkBox(p);
    const ZKVEVec2 c = t->trackPosition();
    const float hw = t->trackWidth() * 0.5f + margin, hh = t->trackHeight() * 0.5f + margin;
    if (ink.empty()) return ::testing::AssertionFailure() << "nothing drawn";
    if (ink.x0 < c.x - hw || ink.x1 > c.x + hw || ink.y0 < c.y - hh || ink.y1 > c.y + hh) {
        return ::testing::AssertionFailure() << "ink " << ink.x0 << "," << ink.y0 << "-" << ink.x1 << "," << ink.y1
                                             << " outside the track " << t->trackWidth() << "x" << t->trackHeight();
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(TextTrackDraw, NewTrackDrawsOpaqueWhiteAtFortyPixelsInsideItsSize) {
    auto edit = makeEdit();
    ZKVETextTrack* t = textTrack(*edit, "HI");
    ASSERT_NE(t, nullptr);
    const ZKVETextProperty p = t->getCurrentTextProperty();
    EXPECT_EQ(p.fontSize, 40);
    EXPECT_EQ(p.fontFile, kFont);
    EXPECT_EQ(p.strokeStyle, ZKVE_TEXT_FILL_OVER_STROKE);
    EXPECT_EQ(p.fillColor.a, 1);
    Picture f = frame(*edit, 0);
    EXPECT_GT(t->trackWidth(), 30);
    EXPECT_GT(t->trackHeight(), 30);
    EXPECT_TRUE(insideTrack(f, t, 1));
    EXPECT_TRUE(looksLikeBuilder(f, builderPicture(p)));
    // The stem of the I is solid fill.
    const Box ink = inkBox(f);
    int white = 0;
    for (int x = ink.x0; x <= ink.x1; ++x) white += zktest::rgbaNear(f.at(x, (ink.y0 + ink.y1) / 2), rgb(255, 255, 255), kTolerance) ? 1 : 0;
    EXPECT_GE(white, 6);
    // Past its duration the track draws nothing.
    EXPECT_TRUE(inkBox(frame(*edit, 59)).empty() == false);
    edit->setDurationInFrame(90);
    EXPECT_TRUE(inkBox(frame(*edit, 61)).empty());
}

TEST_F(TextTrackDraw, AttributeChangesRedrawAsTheBuilderDrawsThem) {
    auto edit = makeEdit();
    ZKVETextTrack* t = textTrack(*edit, "HIH");
    ASSERT_NE(t, nullptr);
    // One track changed step by step: a change that a frame did not pick up
    // shows the previous step's picture.
    struct Step {
        const char* name;
        std::function<void(ZKVETextTrack*)> change;
        float margin; // how far the stroke may reach past the track
    };
    const Step steps[] = {
        {"red fill", [](ZKVETextTrack* x) { x->setFillColor({1, 0, 0, 1}); }, 1},
        {"blue stroke, fill over it", [](ZKVETextTrack* x) {
             x->setStrokeColor({0, 0, 1, 1});
             x->setStrokeWidth(3);
         }, 5},
        {"stroke over the fill", [](ZKVETextTrack* x) { x->setStrokeStyle(ZKVE_TEXT_STROKE_OVER_FILL); }, 5},
        {"no stroke", [](ZKVETextTrack* x) { x->setStrokeWidth(0); }, 1},
        {"font size 30", [](ZKVETextTrack* x) { x->setFontSize(30); }, 1},
        {"tracking 12", [](ZKVETextTrack* x) { x->setTracking(12); }, 1},
        {"vertical", [](ZKVETextTrack* x) { x->setTextDirection(ZKVE_TEXT_VERTICAL); }, 1},
        {"horizontal, two lines, centred", [](ZKVETextTrack* x) {
             x->setTextDirection(ZKVE_TEXT_HORIZONTAL);
             x->setTracking(0);
             x->setContent("I\nHHH");
             x->setAlignment(ZKVE_TEXT_ALIGN_CENTER);
         }, 1},
        {"aligned to the end", [](ZKVETextTrack* x) { x->setAlignment(ZKVE_TEXT_ALIGN_END); }, 1},
    };
    long f = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.change(t);
        Picture p = frame(*edit, f++);
        EXPECT_TRUE(insideTrack(p, t, s.margin));
        EXPECT_TRUE(looksLikeBuilder(p, builderPicture(t->getCurrentTextProperty())));
    }
}

TEST_F(TextTrackDraw, StrokeOrderDirectionAlignmentAndTrackingMoveThePixels) {
    auto edit = makeEdit();
    ZKVETextTrack* t = textTrack(*edit, "HIHI");
    ASSERT_NE(t, nullptr);
    t->setFillColor({1, 0, 0, 1});
    t->setStrokeColor({0, 0, 1, 1});
    t->setStrokeWidth(4);
    Picture fillOver = frame(*edit, 0);
    t->setStrokeStyle(ZKVE_TEXT_STROKE_OVER_FILL);
    Picture strokeOver = frame(*edit, 1);
    // The stroke drawn over the fill covers its inner half too: more blue, less red.
    EXPECT_GT(countOf(strokeOver, bluish), countOf(fillOver, bluish) + 50);
    EXPECT_LT(countOf(strokeOver, reddish) + 50, countOf(fillOver, reddish));
    t->setStrokeWidth(0);

    // Horizontal text is wider than high; vertical text the other way round.
    frame(*edit, 2);
    const int wide = t->trackWidth(), high = t->trackHeight();
    EXPECT_GT(wide, high);
    t->setTextDirection(ZKVE_TEXT_VERTICAL);
    Picture vertical = frame(*edit, 3);
    EXPECT_GT(t->trackHeight(), t->trackWidth());
    EXPECT_GT(inkBox(vertical).h(), 2 * inkBox(vertical).w());
    t->setTextDirection(ZKVE_TEXT_HORIZONTAL);

    // 12 pixels between each of the four characters.
    t->setTracking(12);
    frame(*edit, 4);
    EXPECT_NEAR(t->trackWidth() - wide, 3 * 12, 13);
    EXPECT_EQ(ZKTextTrackImpl::characterSpace(50, 40), 1250);
    t->setTracking(0);

    // The short first line sits at the start, the middle or the end of the long one.
    t->setContent("I\nHHHH");
    const struct {
        ZKVETextAlignmentType alignment;
        float where; // the I's centre as a fraction of the ink's width
    } kAlign[] = {{ZKVE_TEXT_ALIGN_START, 0.05f}, {ZKVE_TEXT_ALIGN_CENTER, 0.5f}, {ZKVE_TEXT_ALIGN_END, 0.95f}};
    long f = 5;
    for (const auto& a : kAlign) {
        SCOPED_TRACE(a.alignment);
        t->setAlignment(a.alignment);
        Picture p = frame(*edit, f++);
        const Box all = inkBox(p);
        const Box first = inkBox(p, all.y0, all.y0 + 10);
        ASSERT_FALSE(first.empty());
        EXPECT_NEAR((first.cx() - all.x0) / all.w(), a.where, 0.08f);
    }
}
