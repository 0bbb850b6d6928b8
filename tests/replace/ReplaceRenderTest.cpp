// Replace descriptions carried out on a loaded template and drawn on
// llvmpipe: a wide picture put into a square slot with a cover crop, power
// text, and a text drawn by the engine for the host. Pixels compare within 2/255.

#include "ReplaceScene.h"

#include "core/FileManager.h"
#include "core/Json.h"
#include "engine/render/RenderComp.h"
#include "replace/ReplaceSourceManager.h"
#include "replace/ReplaceSourceManager2.h"
#include "support/LogRecorder.h"

#include <rapidjson/pointer.h>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kGreen{0, 255, 0, 255};
const Rgba8 kBlue{0, 0, 255, 255};
const Rgba8 kYellow{255, 255, 0, 255};

class ReplaceRenderTest : public GLTest {};

// Columns of x in [x0, x1) and rows [y0, y1) where the predicate holds: the
// leftmost and rightmost such column, -1 when none.
template <typename Pred>
std::pair<int, int> extent(const Pixels& p, int x0, int x1, int y0, int y1, Pred pred) {
    int lo = -1;
    int hi = -1;
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) {
            if (!pred(ReplaceScene::at(p, x, y))) continue;
            if (lo < 0) lo = x;
            hi = x;
            break;
        }
    }
    return {lo, hi};
}

bool reddish(Rgba8 c) { return c.a > 128 && c.r > 128 && c.g < 80 && c.b < 80; }
bool whitish(Rgba8 c) { return c.a > 128 && c.r > 200 && c.g > 200 && c.b > 200; }
bool greenish(Rgba8 c) { return c.a > 128 && c.g > 128 && c.r < 80 && c.b < 80; }

TEST_F(ReplaceRenderTest, PositionalDescriptionCropsPictureChangesPowerTextAndDrawsText) {
    ReplaceScene scene(glContext()->context());
    ASSERT_TRUE(scene.context->isValid());
    // 1920 x 1080: the centre crop of a 1080 square spans x 420 … 1500.
    const std::string wide = scene.host("wide.png");
    writeBands(wide, 1920, 1080, {0, 420, 960, 1500}, {kRed, kGreen, kBlue, kYellow});

    const Pixels before = scene.draw();
    EXPECT_TRUE(rgbaNear(ReplaceScene::at(before, 10, 10), kMagenta, kTolerance));
    EXPECT_TRUE(rgbaNear(ReplaceScene::at(before, 1090, 10), kMagenta, kTolerance));
    EXPECT_TRUE(rgbaNear(ReplaceScene::at(before, 1085, 1105), kGrey, kTolerance));
    const auto whiteBefore = extent(before, 0, 1080, 1080, 1400, whitish);
    ASSERT_GE(whiteBefore.first, 0) << "the template's title is drawn";

    const std::string drawnPath = scene.host("caption-out.png");
    std::string seenDefault;
    std::string seenFill;
    ReplaceTextDrawCallback callback = [&](const rapidjson::Value& description) {
        const rapidjson::Value* ui = Json::member(description, "ui");
        if (ui) {
            seenDefault = Json::getString(*ui, "default");
            seenFill = Json::getString(*ui, "fill");
        }
        return std::make_pair(drawnPath, false);
    };
    const std::string description = R"([
        {"type":1,"main_file":")" + wide + R"(","attr":{"adapt_type":1}},
        {"power_text":{"text":"IIIIIIII","fill":"#FF0000"}},
        {"type":2,"attr":{"text":"OK","fill":"#00FF00"}}])";
    ASSERT_TRUE(scene.config->setReplaceableConfig(description, false));
    scene.context->handleConfigReplaceJson(callback);

    // The slot is now a crop composition: cover, scale 1 from max(0.5625, 1).
    AVSource* slot = scene.source("slot");
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->sourceType(), AVSourceType::Comp);
    RenderComp* crop = slot->sourceComp();
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->width(false), 1080);
    EXPECT_EQ(crop->height(false), 1080);
    ASSERT_EQ(crop->layers().size(), 1u);
    RenderLayer* inner = crop->layers().front();
    EXPECT_FLOAT_EQ(inner->getScale(0).x, 1.f);
    EXPECT_FLOAT_EQ(inner->getScale(0).y, 1.f);
    EXPECT_FLOAT_EQ(inner->getAnchor(0).x, 960.f);
    EXPECT_FLOAT_EQ(inner->getAnchor(0).y, 540.f);
    EXPECT_FLOAT_EQ(inner->getPosition(0).x, 540.f);
    EXPECT_FLOAT_EQ(inner->getPosition(0).y, 540.f);

    EXPECT_EQ(seenDefault, "OK");
    EXPECT_EQ(seenFill, "#00FF00");
    EXPECT_TRUE(FileManager::exist(drawnPath));

    // A text source takes its overrides at its next frame.
    const Pixels after = scene.draw(1);
    struct Probe {
        int x, y;
        Rgba8 colour;
    };
    // Both layers show the centre crop: green from 420, blue from 960.
    const Probe kProbes[] = {
        {5, 540, kGreen},     {534, 540, kGreen},    {546, 540, kBlue},    {1074, 540, kBlue},
        {1085, 10, kGreen},   {1614, 1000, kGreen},  {1626, 1000, kBlue},  {2154, 540, kBlue},
    };
    for (const Probe& probe : kProbes) {
        SCOPED_TRACE(testing::Message() << "(" << probe.x << ", " << probe.y << ")");
        EXPECT_TRUE(rgbaNear(ReplaceScene::at(after, probe.x, probe.y), probe.colour, kTolerance));
    }
    // Power text: red, and eight bars are wider than one.
    const auto redAfter = extent(after, 0, 1080, 1080, 1400, reddish);
    ASSERT_GE(redAfter.first, 0) << "the power text is drawn in its new colour";
    EXPECT_GT(redAfter.second - redAfter.first, 4 * (whiteBefore.second - whiteBefore.first + 1));
    EXPECT_LT(extent(after, 0, 1080, 1080, 1400, whitish).first, 0) << "no white title is left";
    // The caption slot shows the engine's drawing of "OK" in green.
    EXPECT_GE(extent(after, 1080, 1480, 1100, 1300, greenish).first, 0);
    EXPECT_FALSE(rgbaNear(ReplaceScene::at(after, 1085, 1105), kGrey, kTolerance));
}

TEST_F(ReplaceRenderTest, CallbackThatDrewItselfIsUsedAsIs) {
    ReplaceScene scene(glContext()->context());
    const std::string own = scene.host("own.png");
    ScratchTemplate::writePng(own, 400, 200, kBlue, kBlue);
    ReplaceTextDrawCallback callback = [&](const rapidjson::Value&) { return std::make_pair(own, true); };
    ReplaceSourceManager2::replace(scene.context.get(), scene.sourceIds(),
                                   R"([{},{},{"type":2,"attr":{"text":"Hi"}}])", scene.config.get(), callback);
    const Pixels after = scene.draw();
    EXPECT_TRUE(rgbaNear(ReplaceScene::at(after, 1085, 1105), kBlue, kTolerance));
    EXPECT_TRUE(rgbaNear(ReplaceScene::at(after, 1470, 1290), kBlue, kTolerance));
}

// Used to black out the whole frame: the slot's crop composition was made at
// the size the description asked for, whose destination cannot be made. Now
// no such composition is made, the log says why and the rest draws.
TEST_F(ReplaceRenderTest, SlotSizesPastTheBoundLeaveTheRestDrawing) {
    struct Case {
        const char* label;
        bool firstGeneration;
        const char* description; // FILE stands for the wide picture
    };
    const Case kCases[] = {
        {"second generation", false, R"([{"type":1,"main_file":"FILE","attr":{"adapt_type":1,"size":[100000,100000]}}])"},
        {"first generation", true,
         R"([{"source_type":1,"ui_key":"photo_b","main_file":"FILE","attr":{"size":[100000,100000]}}])"},
        // Used to convert 3e38 to int, which is undefined.
        {"first generation, 3e38", true,
         R"([{"source_type":1,"ui_key":"photo_b","main_file":"FILE","attr":{"size":[3e38,3e38]}}])"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        ReplaceScene scene(glContext()->context());
        const std::string wide = scene.host("wide.png");
        ScratchTemplate::writePng(wide, 64, 32, kGreen, kGreen);
        std::string description = c.description;
        description.replace(description.find("FILE"), 4, wide);
        LogRecorder log;
        if (c.firstGeneration) {
            scene.context->replaceSourceManager()->replace_s(description);
        } else {
            ReplaceSourceManager2 manager(scene.context.get(), scene.sourceIds(), scene.config.get(), nullptr);
            manager.replace(description);
        }
        const Pixels frame = scene.draw(0);
        EXPECT_TRUE(log.contains("past the largest side"));
        EXPECT_FALSE(log.contains("framebuffer incomplete"));
        // The caption and the first slot layer still draw.
        EXPECT_TRUE(rgbaNear(ReplaceScene::at(frame, 1280, 1200), kGrey, kTolerance));
        EXPECT_TRUE(rgbaNear(ReplaceScene::at(frame, 10, 10), kMagenta, kTolerance) ||
                    rgbaNear(ReplaceScene::at(frame, 10, 10), kGreen, kTolerance));
    }
}

// Its header reads, its pixels do not (past the decoder's longest side): the
// slot used to take it and show nothing. It keeps the template's picture, as
// the description forms do.
TEST_F(ReplaceRenderTest, FilePathWhosePixelsDoNotDecodeKeepsTheTemplatesPicture) {
    ReplaceScene scene(glContext()->context());
    const std::string wide = scene.host("wide20000.png");
    writeTooWidePng(wide);
    Config config(scene.folder.folder());
    // Slot 0 shows the template's picture at (0, 0) and (1080, 0).
    config.setReplaceableFilePaths({wide}, false);
    LogRecorder log;
    RenderContext context(&config, glContext()->context(), false, 0u, -1);
    context.setCurrentCompTime(TimeUnit(int64_t(0), 25.0));
    context.draw(GLTexture());
    const Pixels frame = readTexture(context.getOutputTexture().id, kSceneWidth, kSceneHeight);
    EXPECT_TRUE(log.contains("Can't use replace file"));
    EXPECT_TRUE(rgbaNear(ReplaceScene::at(frame, 540, 540), kMagenta, kTolerance));
    EXPECT_TRUE(rgbaNear(ReplaceScene::at(frame, 1620, 540), kMagenta, kTolerance));
}

} // namespace
} // namespace zktest
