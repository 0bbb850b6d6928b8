// Text tracks drawn for real on llvmpipe with DejaVu Sans: the text inside
// the track's size, fill and stroke colours and their order, direction,
// alignment and tracking, bubbles, text animations, the record and hostile
// input. A frame is compared with the text builder's own picture of the
// same attributes drawn on the CPU: the glyph boxes within 2 pixels and at
// most 1 % of their pixels off by more than 96/255 (edge coverage differs
// slightly between the two rasterisers); plain colours within 2/255.

#include "EditFixtures.h"
#include "EditScene.h"

#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKEditTextAnimatorGroup.h"
#include "edit/ZKTextAnimationPackage.h"
#include "edit/ZKTextTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVETextTrack.h"
#include "edit/ZKVETrackGroup.h"
#include "edit/ZKVEVariant.h"
#include "edit/effects/ZKVEKeyFrameData.h"
#include "core/Json.h"
#include "edit/effects/ZKTextAnimationEffectImpl.h"
#include "edit/effects/ZKTextEffectInternal.h"
#include "edit/effects/ZKVETextAnimationEffect.h"
#include "support/LogRecorder.h"
#include "support/ScratchTemplate.h"
#include "text/TextAnimatorGroup.h"
#include "text/TextBuilder.h"
#include "text/TextSourceProvider.h"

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
    // The plain text's source, made at the first frame, is what the layer shows.
    EXPECT_EQ(dynamic_cast<ZKTextTrackImpl*>(t)->sourceID().rfind("p_text_", 0), 0u);
    EXPECT_TRUE(insideTrack(f, t, 1));
    EXPECT_TRUE(looksLikeBuilder(f, builderPicture(p)));
    // The stem of the I is solid fill.
    const Box ink = inkBox(f);
    int white = 0;
    for (int x = ink.x0; x <= ink.x1; ++x) white += zktest::rgbaNear(f.at(x, (ink.y0 + ink.y1) / 2), rgb(255, 255, 255), kTolerance) ? 1 : 0;
    EXPECT_GE(white, 6);
    // Hit tests follow the rotated, scaled rectangle, not its upright bounds.
    const int w = t->trackWidth(), h = t->trackHeight();
    ASSERT_GT(h, w);
    t->setTrackRotation(90);
    t->setTrackScale(2, 2);
    frame(*edit, 1);
    auto* render = dynamic_cast<ZKRenderTrackImpl*>(t);
    EXPECT_TRUE(render->trackHitTest(160, 120));
    EXPECT_TRUE(render->trackHitTest(160 + h - 3, 120));       // only inside the turned rectangle
    EXPECT_FALSE(render->trackHitTest(160, 120 + w + 3));      // only inside the upright one
    EXPECT_FALSE(render->trackHitTest(160 + h + 3, 120));
    t->setTrackRotation(0);
    t->setTrackScale(1, 1);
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

namespace {

// A bubble of w x h: a red box under the text slot "txt", a box text of
// size 30 that fits itself into a box of w - 20 by h - 20, its layer placed
// at (10, 10).
struct Bubble {
    Bubble(int w, int h, const std::string& config = "") {
        const std::string size = "[" + std::to_string(w) + "," + std::to_string(h) + "]";
        folder.writePlain("config.json", config.empty() ? R"({"type":1,"mod_type":6,"version":"2.1.0","main":"main",
          "fps":30,"duration":60,"size":)" + size + R"(,"bubble":{"text_source":"txt"},
          "assets":[{"key":"bg","type":4,"name":"#FFFF0000","size":)" + size + R"(},
                    {"key":"txt","type":6,"text_anim":"t.json"}],
          "comps":[{"name":"main","size":)" + size + R"(,"duration":60,"bg":"#00000000","layers":[
            {"uuid":"bg","type":1,"source":"bg","range":[0,60]},
            {"uuid":"t","type":1,"source":"txt","range":[0,60],"transform":{"p":[10,10]}}]}]})" : config);
        folder.writePlain("datas/t.json", R"({"fps":30,"duration":60,"text_property":{"default":"x","size":30,
          "fill":"#FFFFFFFF","font_file":"DejaVuSans.ttf","box_text":true,"bound":[10,10,)" +
                                              std::to_string(w - 20) + "," + std::to_string(h - 20) + "]}}");
    }
    ZKVEResource resource() const { return ZKVEResource(ZKVE_RESOURCE_TEXT_BUBBLE, folder.folder()); }
    zktest::ScratchTemplate folder;
};

// A text animation of 1 s (30 frames at 30 fps): every character's opacity
// runs from 0 % at frame 0 to 100 % at frame 30.
struct FadeIn {
    explicit FadeIn(const std::string& animator = "") {
        std::string values;
        for (int f = 0; f <= 30; ++f) values += (f ? "," : "") + std::to_string(f * 100 / 30.0);
        const std::string fade = R"([{"opacity":{"value":[)" + values +
                                 R"(]},"selector":[{"type":1,"start":{"value":[0]},"end":{"value":[100]}}]}])";
        folder.writePlain("config.json", R"({"type":1,"mod_type":8,"description":"fade","fps":30,"duration":30,
          "size":[100,100],"text_anim":{"text_property":{"size":40},"animator":)" +
                                             (animator.empty() ? fade : animator) + "}}");
    }
    ZKVEResource resource() const { return ZKVEResource(ZKVE_RESOURCE_TEXT_ANIMATION, folder.folder()); }
    zktest::ScratchTemplate folder;
};

bool white(const zktest::Rgba8& c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// The brightest pixel of the picture: the fill of the glyphs' inside.
int brightest(const Picture& p) {
    int m = 0;
    for (const zktest::Rgba8& c : p.px) m = std::max(m, int(c.g));
    return m;
}

std::string recordOf(ZKVETrack* t) {
    rapidjson::StringBuffer buffer;
    ZKJsonWriter writer(buffer);
    dynamic_cast<ZKRenderTrackImpl*>(t)->toJson(writer);
    return buffer.GetString();
}

ZKVETextTrack* trackFromRecord(ZKCompositeImpl* where, const std::string& text) {
    rapidjson::Document doc;
    EXPECT_TRUE(ZKVideoEngine::Core::Json::parse(text, doc)) << text;
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    ZKVETrack* made = where->createTrackFromJson(doc, &code);
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
    return dynamic_cast<ZKVETextTrack*>(made);
}

} // namespace

TEST_F(TextTrackDraw, BubbleShowsTheTextInItsBoxAtItsOwnSize) {
    auto edit = makeEdit();
    ZKVETextTrack* t = textTrack(*edit, "HELLO");
    ASSERT_NE(t, nullptr);
    Bubble box(120, 60);
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    ASSERT_TRUE(t->setBubble(box.resource(), &code));
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
    ASSERT_NE(t->bubbleResource(), nullptr);
    // The track's font size is the plain text's: the bubble fits its own.
    t->setFontSize(90);
    Picture p = frame(*edit, 0);
    EXPECT_EQ(t->trackWidth(), 120);
    EXPECT_EQ(t->trackHeight(), 60);
    // The bubble's 2 s composition loops over the track.
    auto* text = dynamic_cast<ZKTextTrackImpl*>(t);
    ZKTextEffectInternal::TextRenderData* shown = text->textEffect()->getCurrentBubbleData();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->mainComp, nullptr);
    EXPECT_EQ(shown->compSourceId.rfind("bubble_m_", 0), 0u);
    EXPECT_EQ(text->sourceID(), shown->compSourceId);
    for (double at : {0.5, 2.5, 4.5}) {
        shown->mainComp->setCurrentCompTime(ZKVideoEngine::Core::TimeUnit(at, 30.0));
        EXPECT_NEAR(shown->mainComp->currentLocalTime().seconds(), 0.5, 1e-6) << at;
    }
    // The red box centred on the track, nothing around it.
    const zktest::Rgba8 red = rgb(255, 0, 0);
    for (auto xy : {std::pair<int, int>{101, 91}, {218, 91}, {101, 148}, {218, 148}}) {
        EXPECT_TRUE(zktest::rgbaNear(p.at(xy.first, xy.second), red, kTolerance)) << xy.first << "," << xy.second;
    }
    for (auto xy : {std::pair<int, int>{98, 88}, {222, 152}, {160, 86}, {160, 154}}) {
        EXPECT_TRUE(zktest::rgbaNear(p.at(xy.first, xy.second), rgb(0, 0, 0), kTolerance)) << xy.first << "," << xy.second;
    }
    // White text inside the box.
    int inside = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (!white(p.at(x, y))) continue;
            const bool in = x >= 100 && x < 220 && y >= 90 && y < 150;
            (in ? inside : outside)++;
        }

    EXPECT_GT(inside, 60);
    EXPECT_EQ(outside, 0);
    // The slot shows the track's content.
    t->setContent("HI");
    Picture shorter = frame(*edit, 1);
    auto whiteWidth = [](const Picture& q) {
        int x0 = kW, x1 = -1;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (white(q.at(x, y))) x0 = std::min(x0, x), x1 = std::max(x1, x);
        return x1 - x0 + 1;
    };
    EXPECT_LT(whiteWidth(shorter) + 20, whiteWidth(p));
    EXPECT_GT(whiteWidth(shorter), 10);
    // A hit inside the box, none beside it.
    EXPECT_TRUE(dynamic_cast<ZKRenderTrackImpl*>(t)->trackHitTest(110, 95));
    EXPECT_FALSE(dynamic_cast<ZKRenderTrackImpl*>(t)->trackHitTest(95, 95));

    // Removed, the plain text comes back at the next frame at the track's size.
    t->removeBubble();
    EXPECT_EQ(t->bubbleResource(), nullptr);
    p = frame(*edit, 2);
    EXPECT_EQ(countOf(p, reddish), 0);
    EXPECT_TRUE(insideTrack(p, t, 1));
    EXPECT_GT(t->trackHeight(), 90);
}

TEST_F(TextTrackDraw, ReplacedBubblesLiveAsLongAsTheirRender) {
    // A replaced bubble package used to be leaked, or freed while the render
    // built from it was still drawn; each render now owns its package.
    auto edit = makeEdit();
    ZKVETextTrack* t = textTrack(*edit, "A");
    ASSERT_NE(t, nullptr);
    Bubble big(120, 60), small(60, 40), unused(80, 80);
    ASSERT_TRUE(t->setBubble(big.resource(), nullptr));
    frame(*edit, 0);
    EXPECT_EQ(t->trackWidth(), 120);
    // Two replacements before a frame: the first never shows.
    ASSERT_TRUE(t->setBubble(unused.resource(), nullptr));
    ASSERT_TRUE(t->setBubble(small.resource(), nullptr));
    Picture p = frame(*edit, 1);
    EXPECT_EQ(t->trackWidth(), 60);
    EXPECT_TRUE(zktest::rgbaNear(p.at(160 - 28, 120 - 18), rgb(255, 0, 0), kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(p.at(160 - 40, 120), rgb(0, 0, 0), kTolerance));
    // A copy takes the bubble; the original goes while the copy draws on.
    ZKVETrack* copy = edit->cloneTrack(t->trackId());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(edit->addGroupAtIndex(-1)->addTrack(copy, 0));
    edit->deleteTrack(t->trackId());
    ASSERT_TRUE(dynamic_cast<ZKVETextTrack*>(copy)->bubbleResource() != nullptr);
    p = frame(*edit, 2);
    EXPECT_TRUE(zktest::rgbaNear(p.at(160 - 28, 120 - 18), rgb(255, 0, 0), kTolerance));
    dynamic_cast<ZKVETextTrack*>(copy)->removeBubble();
    dynamic_cast<ZKVETextTrack*>(copy)->removeBubble();
    p = frame(*edit, 3);
    EXPECT_EQ(countOf(p, reddish), 0);
}

TEST_F(TextTrackDraw, TextAnimationIsRetimedToItsRangeOnTheTrack) {
    auto edit = makeEdit();
    edit->setDurationInFrame(120);
    ZKVETextTrack* t = textTrack(*edit, "I");
    ASSERT_NE(t, nullptr);
    t->setFontSize(80);
    t->setDuration(4);
    FadeIn fade;
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    ZKVETextAnimationEffect* a = t->addTextAnimation(fade.resource(), 2.0, -1, &code);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
    EXPECT_EQ(a->type(), ZKVE_EFFECT_TEXT_ANIMATION);
    ASSERT_NE(a->resource(), nullptr);
    EXPECT_NEAR(a->resource()->duration(), 1.0, 1e-6);
    auto* impl = dynamic_cast<ZKTextAnimationEffectImpl*>(a);
    ASSERT_NE(impl, nullptr);
    // The new group is there before any frame, timed to the effect's range.
    ZKVideoEngine::Core::TextAnimatorGroup* g = impl->getCurrentGroup();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->isValid());
    EXPECT_TRUE(g->isVisibleAtTime(1.99));
    EXPECT_FALSE(g->isVisibleAtTime(2.01));

    // Brightness follows opacity: 255 × the frame the group shows / 30.
    struct Case {
        const char* what;
        std::function<void()> set;
        long frame;     // of the edit, 30 fps
        double opacity; // expected
    };
    const Case cases[] = {
        // Stretched: the 1 s package over 2 s plays at half speed.
        {"stretched, 0.5 s", [] {}, 15, 0.25},
        {"stretched, 1.5 s", [] {}, 45, 0.75},
        // The range made 1 s long: re-timed at once, speed 1.
        {"1 s range, 0.5 s", [&] { a->setDuration(1.0); }, 15, 0.5},
        // Looping at the effect's speed 2 over a 3 s range.
        {"loop ×2, 1.25 s", [&] {
             a->setDuration(3.0);
             a->setSpeed(2);
             a->setEffectExtendType(ZKVE_EFFECT_EXTEND_LOOP_WITH_SPEED);
         }, 38, (2 * 38 / 30.0) - 2},
        // Looping at speed 1.
        {"loop, 1.5 s", [&] { a->setEffectExtendType(ZKVE_EFFECT_EXTEND_LOOP); }, 45, 0.5},
        // The whole track: the range follows the track's duration.
        {"whole track, unchanged, 0.5 s", [&] {
             a->setEffectFollowType(ZKVE_EFFECT_FOLLOW_WHOLE_TRACK);
             a->setEffectExtendType(ZKVE_EFFECT_EXTEND_UNCHANGED);
         }, 15, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set();
        EXPECT_NEAR(brightest(frame(*edit, c.frame)), 255 * c.opacity, 8);
    }
    // Past the 4 s track's end nothing is shown; the group's range follows
    // a longer track at the next frame (the frame reads it).
    t->setDuration(5);
    EXPECT_DOUBLE_EQ(t->trackDuration(), 5);
    frame(*edit, 0);
    EXPECT_TRUE(impl->getCurrentGroup()->isVisibleAtTime(4.5));
    EXPECT_FALSE(impl->getCurrentGroup()->isVisibleAtTime(5.01));
    // Out of its range the text shows plainly.
    a->setEffectFollowType(ZKVE_EFFECT_FOLLOW_TRACK_START);
    a->setDuration(1.0);
    EXPECT_NEAR(brightest(frame(*edit, 45)), 255, 3);

    // List order, index rule, lookup, removal.
    ZKVETextAnimationEffect* front = t->addTextAnimation(fade.resource(), 1.0, 0, nullptr);
    ZKVETextAnimationEffect* copy = t->addTextAnimationByCopy(a, 1, nullptr);
    ASSERT_NE(front, nullptr);
    ASSERT_NE(copy, nullptr);
    const std::vector<ZKVETextAnimationEffect*> list = t->getTextAnimations();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], front);
    EXPECT_EQ(list[1], copy);
    EXPECT_EQ(list[2], a);
    EXPECT_EQ(t->getTextAnimation(copy->uuid()), copy);
    EXPECT_FALSE(t->removeTextAnimation("effect_none"));
    EXPECT_EQ(t->numTextAnimations(), 3u);
    // The provider gets the visible groups in list order, and a shorter
    // list once one of them is over.
    auto* text = dynamic_cast<ZKTextTrackImpl*>(t);
    frame(*edit, 15);
    const std::vector<ZKVideoEngine::Core::TextAnimatorGroup*> both =
        text->textEffect()->getCurrentProvider()->animatorGroups();
    ASSERT_EQ(both.size(), 3u);
    EXPECT_EQ(both[0], dynamic_cast<ZKTextAnimationEffectImpl*>(front)->getCurrentGroup());
    EXPECT_EQ(both[2], impl->getCurrentGroup());
    front->setDuration(0.2);
    frame(*edit, 15);
    EXPECT_EQ(text->textEffect()->getCurrentProvider()->animatorGroups().size(), 2u);
    EXPECT_TRUE(t->removeTextAnimation(front->uuid()));
    EXPECT_EQ(t->numTextAnimations(), 2u);
    frame(*edit, 0);
    // Refused: invalid resource, another type; filters never go on a text track.
    EXPECT_EQ(t->addTextAnimation(ZKVEResource(), 1.0, -1, &code), nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_INVALID_RESOURCE);
    Bubble box(40, 40);
    EXPECT_EQ(t->addTextAnimation(box.resource(), 1.0, -1, &code), nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH);
    EXPECT_EQ(t->addFilter(ZKVEResource(ZKVE_RESOURCE_FILTER, fixture("filter")), 1.0, -1, &code), nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_EFFECT_TYPE_MISMATCH);
}

TEST_F(TextTrackDraw, UserColoursOverAStyleSurviveCopyAndReload) {
    auto edit = makeEdit();
    ZKVETextTrack* t = textTrack(*edit, "HI");
    ASSERT_NE(t, nullptr);
    const ZKVEResource style(ZKVE_RESOURCE_TEXT_STYLE, fixture("textstyle"));
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    ASSERT_TRUE(t->setTextStyle(style, &code));
    // The style's red fill, half-transparent green stroke of 3.5, stroke over fill.
    EXPECT_EQ(t->fillColor().g, 0);
    EXPECT_EQ(t->strokeWidth(), 3.5f);
    EXPECT_EQ(t->strokeStyle(), ZKVE_TEXT_STROKE_OVER_FILL);
    // Then the user's own fill.
    t->setFillColor({0, 0, 1, 1});
    t->setTracking(7);

    // The copy and a reload used to apply the style again over the user's fill.
    ZKVETextTrack* copy = dynamic_cast<ZKVETextTrack*>(edit->cloneTrack(t->trackId()));
    auto other = makeEdit();
    ZKVETextTrack* loaded = trackFromRecord(other->internal(), recordOf(t));
    for (ZKVETextTrack* other : {copy, loaded}) {
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->fillColor().b, 1);
        EXPECT_EQ(other->fillColor().r, 0);
        EXPECT_EQ(other->strokeWidth(), 3.5f);
        EXPECT_EQ(other->tracking(), 7);
        EXPECT_EQ(other->content(), "HI");
        ASSERT_NE(other->styleResource(), nullptr);
        EXPECT_EQ(other->styleResource()->resourcePath(), t->styleResource()->resourcePath());
    }
    // The reload writes the same text record.
    const std::string a = recordOf(t), b = recordOf(loaded);
    EXPECT_EQ(a.substr(a.find("\"text_o\"")), b.substr(b.find("\"text_o\"")));
    // Reset: white, no stroke, fill over stroke, no style.
    t->resetTextStyle();
    EXPECT_EQ(t->styleResource(), nullptr);
    EXPECT_EQ(t->strokeWidth(), 0);
    EXPECT_EQ(t->strokeStyle(), ZKVE_TEXT_FILL_OVER_STROKE);
    EXPECT_EQ(t->fillColor().r, 1);
    EXPECT_EQ(t->setTextStyle(ZKVEResource(ZKVE_RESOURCE_TEXT_BUBBLE, fixture("textbubble")), &code), false);
    EXPECT_EQ(code, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH);
}

TEST_F(TextTrackDraw, HostileSizesRecordsAndPackagesAreRefusedAndDrawNothingWrong) {
    auto edit = makeEdit();
    ZKVETextTrack* t = textTrack(*edit, "HI");
    ASSERT_NE(t, nullptr);
    zktest::LogRecorder log;
    // Sizes that would divide the tracking by zero, or are no size at all.
    for (float size : {0.f, -4.f, NAN, INFINITY}) t->setFontSize(size);
    EXPECT_EQ(t->fontSize(), 40);
    EXPECT_EQ(log.count("font size"), 4u);
    t->setStrokeWidth(-1);
    t->setStrokeStyle(ZKVETextStrokeStyle(5));
    t->setTextDirection(ZKVETextDirectionType(-1));
    t->setAlignment(ZKVETextAlignmentType(3));
    const ZKVETextProperty kept = t->getCurrentTextProperty();
    EXPECT_EQ(kept.strokeWidth, 0);
    EXPECT_EQ(kept.strokeStyle, ZKVE_TEXT_FILL_OVER_STROKE);
    EXPECT_EQ(kept.direction, ZKVE_TEXT_HORIZONTAL);
    EXPECT_EQ(kept.alignment, ZKVE_TEXT_ALIGN_START);
    EXPECT_TRUE(looksLikeBuilder(frame(*edit, 0), builderPicture(kept)));

    // A stored size of 0 used to reach the tracking's division: refused on
    // load, with the other members of the wrong type or range kept at their
    // defaults.
    ZKVETextTrack* loaded = trackFromRecord(edit->internal(), R"({"type":2,"base":{"id":"track_x1","t_dur":2.0},
        "text_o":{"t_attr":{"cont":"HI","f_size":0,"tracking":50,"f_color":-1,"s_color":"red","s_width":-2,
        "s_style":3,"direct_t":2,"align_t":-1,"f_file":7}}})");
    ASSERT_NE(loaded, nullptr);
    EXPECT_GE(log.count("stored"), 5u);
    const ZKVETextProperty p = loaded->getCurrentTextProperty();
    EXPECT_EQ(p.content, "HI");
    EXPECT_EQ(p.fontSize, 40);
    EXPECT_EQ(p.tracking, 50);
    EXPECT_EQ(p.fillColor.r, 1);
    EXPECT_EQ(p.strokeWidth, 0);
    EXPECT_EQ(p.strokeStyle, ZKVE_TEXT_FILL_OVER_STROKE);
    EXPECT_EQ(p.direction, ZKVE_TEXT_HORIZONTAL);
    EXPECT_EQ(p.alignment, ZKVE_TEXT_ALIGN_START);
    EXPECT_EQ(p.fontFile, kFont);
    EXPECT_EQ(ZKTextTrackImpl::characterSpace(p.tracking, p.fontSize), 1250);
    EXPECT_EQ(ZKTextTrackImpl::characterSpace(2147483647, 0.5f), 2147483647);
    // Records that are no text record load the defaults.
    for (const char* text : {R"({"type":2,"text_o":[]})", R"({"type":2,"text_o":{"t_attr":5,"t_anims":[]}})",
                             R"({"type":2})"}) {
        ZKVETextTrack* plain = trackFromRecord(edit->internal(), text);
        ASSERT_NE(plain, nullptr) << text;
        EXPECT_EQ(plain->content(), "");
        EXPECT_EQ(plain->fontSize(), 40);
        EXPECT_EQ(plain->numTextAnimations(), 0u);
    }

    // A font file that does not exist: no text, no crash.
    t->setFontFile("/no/such/font.ttf");
    EXPECT_TRUE(log.contains("font file /no/such/font.ttf cannot be read"));
    EXPECT_TRUE(inkBox(frame(*edit, 1)).empty());
    t->setFontFile(kFont);
    EXPECT_FALSE(inkBox(frame(*edit, 2)).empty());

    // Bubble templates that cannot be built: installed (so they are saved),
    // logged, and no text is drawn while they are set.
    const std::string head = R"({"type":1,"mod_type":6,"main":"main","fps":30,"duration":60,"size":[50,50],)";
    const std::string asset = R"("assets":[{"key":"txt","type":6,"text_anim":"t.json"}],)";
    const std::string comps = R"("comps":[{"name":"main","size":[50,50],"duration":60,"layers":[]}])";
    const std::string kBroken[] = {
        head + asset + comps + "}",                                                // no "bubble"
        head + R"("bubble":{"text_source":5},)" + asset + comps + "}",              // not a string
        head + R"("bubble":{"text_source":"other"},)" + asset + comps + "}",        // no such text asset
        head + R"("bubble":{"text_source":"txt"},)" + asset + R"("comps":7})",      // no main composition
        head + R"("bubble":{"text_source":"txt"},)" + asset + R"("comps":[{"name":"other","layers":[]}]})",
        head + R"("bubble":[],"assets":{},"comps":[1,"x",{"name":3}]})",
    };
    for (const std::string& config : kBroken) {
        SCOPED_TRACE(config);
        Bubble broken(50, 50, config);
        log.clear();
        ASSERT_TRUE(t->setBubble(broken.resource(), nullptr));
        EXPECT_TRUE(log.contains("text bubble"));
        EXPECT_NE(t->bubbleResource(), nullptr);
        EXPECT_TRUE(inkBox(frame(*edit, 3)).empty());
        t->removeBubble();
        EXPECT_FALSE(inkBox(frame(*edit, 4)).empty());
    }

    // A bubble whose composition shows itself is drawn to the nesting bound,
    // not forever.
    {
        Bubble loop(50, 50, head + R"("bubble":{"text_source":"txt"},"assets":[{"key":"txt","type":6,"text_anim":"t.json"},
            {"key":"self","type":3,"name":"main"}],"comps":[{"name":"main","size":[50,50],"duration":60,"layers":[
            {"uuid":"s","type":1,"source":"self","range":[0,60]},{"uuid":"t","type":1,"source":"txt","range":[0,60]}]}]})");
        ASSERT_TRUE(t->setBubble(loop.resource(), nullptr));
        frame(*edit, 3);
        EXPECT_EQ(t->trackWidth(), 50);
        t->removeBubble();
        EXPECT_FALSE(inkBox(frame(*edit, 4)).empty());
    }

    // Text animations whose animators cannot be read are added (their
    // package is valid) but never shown; the text draws plainly.
    for (const char* animator : {"5", "[]", R"([7,"x",{"opacity":9,"selector":{}}])"}) {
        SCOPED_TRACE(animator);
        FadeIn odd(animator);
        ZKVETextAnimationEffect* a = t->addTextAnimation(odd.resource(), 2.0, -1, nullptr);
        ASSERT_NE(a, nullptr);
        EXPECT_NEAR(brightest(frame(*edit, 5)), 255, 3);
        EXPECT_TRUE(t->removeTextAnimation(a->uuid()));
    }
}

TEST_F(TextTrackDraw, FramesWithoutChangesRebuildNothing) {
    auto edit = makeEdit();
    ZKVETextTrack* t = textTrack(*edit, "HI");
    ASSERT_NE(t, nullptr);
    FadeIn fade;
    ASSERT_NE(t->addTextAnimation(fade.resource(), 2.0, -1, nullptr), nullptr);
    frame(*edit, 0);
    auto* provider = dynamic_cast<ZKTextTrackImpl*>(t)->textEffect()->getCurrentProvider();
    ASSERT_NE(provider, nullptr);
    const int built = provider->atlasBuildCount();
    const std::vector<ZKVideoEngine::Core::TextAnimatorGroup*> groups = provider->animatorGroups();
    // The animation plays on; the glyph map and the animator list stay.
    for (long f = 1; f < 5; ++f) frame(*edit, f);
    EXPECT_EQ(provider->atlasBuildCount(), built);
    EXPECT_EQ(provider->animatorGroups(), groups);
    // A new fill colour is no new glyph map; new content is.
    t->setFillColor({0, 1, 0, 1});
    frame(*edit, 5);
    EXPECT_EQ(provider->atlasBuildCount(), built);
    t->setContent("HIJ");
    frame(*edit, 6);
    const int rebuilt = provider->atlasBuildCount();
    EXPECT_GT(rebuilt, built);
    frame(*edit, 7);
    EXPECT_EQ(provider->atlasBuildCount(), rebuilt);
}

TEST_F(TextTrackDraw, KeyframesAnimateATextTrack) {
    auto edit = makeEdit();
    ZKVETextTrack* t = textTrack(*edit, "I");
    ASSERT_NE(t, nullptr);
    t->setFontSize(80);
    ASSERT_TRUE(t->addKeyframeData(ZKVE_KEYFRAME_OPACITY, 0, ZKVEVariant(0.f), ZKVE_INTERPOLATOR_LINEAR));
    ASSERT_TRUE(t->addKeyframeData(ZKVE_KEYFRAME_OPACITY, 1000, ZKVEVariant(1.f), ZKVE_INTERPOLATOR_LINEAR));
    EXPECT_NEAR(brightest(frame(*edit, 15)), 128, 4);
    EXPECT_NEAR(brightest(frame(*edit, 30)), 255, 3);
}

TEST(TextAnimationPackage, ReadsItsGroupUnderTextAnim) {
    struct Case {
        const char* config;
        bool loaded;
        int textSize;
        size_t animators;
    };
    const Case kCases[] = {
        {R"("text_anim":{"text_property":{"size":40},"animator":[{},{}]})", true, 40, 2},
        // Without animators the group keeps what it read but is not loaded.
        {R"("text_anim":{"text_property":{"size":40}})", false, 40, 0},
        {R"("text_anim":{"animator":[]})", false, 0, 0},
        // The engine's own top-level keys are not the package's.
        {R"("text_property":{"size":40},"animator":[{}])", false, 0, 0},
        {R"("text_anim":{"text_property":{"size":"40"},"animator":{}})", false, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.config);
        zktest::ScratchTemplate folder;
        folder.writePlain("config.json", std::string(R"({"type":1,"mod_type":8,"description":"fade","fps":29.97,)") +
                                             R"("duration":60,)" + c.config + "}");
        ZKTextAnimationPackage package(folder.folder());
        EXPECT_TRUE(package.isValid());
        ZKEditTextAnimatorGroup* group = package.animation();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->isValid(), c.loaded);
        EXPECT_EQ(group->name(), "fade");
        EXPECT_FLOAT_EQ(group->frameRate(), 29.97f);
        EXPECT_EQ(group->frame(), 60);
        EXPECT_NEAR(group->ownLength(), 60 / double(29.97f), 1e-6);
        EXPECT_EQ(group->textSize(), c.textSize);
        EXPECT_EQ(group->animations().size(), c.animators);
    }
    // A folder that cannot be read has no group.
    ZKTextAnimationPackage none("/no/such/folder");
    EXPECT_EQ(none.animation(), nullptr);
    EXPECT_FALSE(none.isValid());
}
