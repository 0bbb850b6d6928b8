// Dynamic templates loaded into a template context with the user's files and
// drawn on llvmpipe: the assembled timeline against the structure reader's
// plan, which part shows which file, the fill types, videos spread over
// single-slot segments, and bad templates and file lists that must end.
// Pixels compare within 2/255; the blurred copy beneath a contained picture
// within 4/255 (the blur's kernel is cut where its weights fall below 1/256
// of the peak).

#include "DynamicScene.h"

#include "engine/config/Config.h"
#include "engine/config/ConfigUtils.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/DynamicSegmentComp.h"
#include "engine/render/RenderContext.h"
#include "effects/basic/GaussianBlurEffect.h"
#include "engine/render/RenderEffect.h"
#include "media/AVSource.h"
#include "support/LogRecorder.h"

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kBlurTolerance = 4;
const int kSize = DynamicScene::kSize;
const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kGreen{0, 255, 0, 255};
const Rgba8 kBlue{0, 0, 255, 255};
const Rgba8 kYellow{255, 255, 0, 255};
const Rgba8 kMagenta{255, 0, 255, 255};
const Rgba8 kGray{64, 64, 64, 255};
const Rgba8 kFiles[] = {kRed, kGreen, kBlue, kYellow, kMagenta};

// One source composition showing a placeholder picture through its slot layer.
std::string sourceComp(const std::string& name, int w, int h, int frames) {
    const std::string d = std::to_string(frames);
    return R"({"name":")" + name + R"(","size":[)" + std::to_string(w) + "," + std::to_string(h) +
           R"(],"fps":30,"duration":)" + d + R"(,"layers":[{"uuid":")" + name +
           R"(_slot","type":1,"ui_key":"_dynamic_img_","source":"ph","range":[0,0,)" + d + "]}]}";
}

// A layer of a part showing a source composition (through its asset key).
std::string slotLayer(const std::string& key, int frames, int x = 0) {
    return R"({"type":1,"source":")" + key + R"(","range":[0,0,)" + std::to_string(frames) +
           R"(],"transform":{"p":[)" + std::to_string(x) + ",0]}}";
}

// Entrance E (60 frames, one slot), segments A (two slots side by side, 90
// frames, offset -10) and B (one slot, 45 frames), exit X (30 frames, one
// slot), a gray background of 20 frames; 32 x 32 at 30 fps. Every slot
// shows the one placeholder picture "ph" until a file goes in.
std::string fiveSlotTemplate(int backgroundFrames = 20) {
    return R"({"type":2,"version":"2.1.0","fps":30,"size":[32,32],"bg":"#00000000","expand":0,
      "offsets":{"A":-10},
      "sources":[)" + sourceComp("SE", 32, 32, 60) + "," + sourceComp("SA1", 16, 32, 90) + "," +
           sourceComp("SA2", 16, 32, 90) + "," + sourceComp("SB", 32, 32, 45) + "," + sourceComp("SX", 32, 32, 30) +
           R"(],
      "entrance":{"name":"E","size":[32,32],"fps":30,"duration":60,"layers":[)" + slotLayer("kSE", 60) + R"(]},
      "segments":[{"name":"A","size":[32,32],"fps":30,"duration":90,"layers":[)" + slotLayer("kSA1", 90) + "," +
           slotLayer("kSA2", 90, 16) + R"(]},
                  {"name":"B","size":[32,32],"fps":30,"duration":45,"layers":[)" + slotLayer("kSB", 45) + R"(]}],
      "exit":{"name":"X","size":[32,32],"fps":30,"duration":30,"layers":[)" + slotLayer("kSX", 30) + R"(]},
      "background":{"name":"BG","size":[32,32],"fps":30,"duration":)" + std::to_string(backgroundFrames) +
           R"(,"layers":[{"type":1,"source":"gray","range":[0,0,)" + std::to_string(backgroundFrames) + R"(]}]},
      "assets":[{"key":"ph","type":1,"name":"ph.png"},
                {"key":"gray","type":4,"name":"#FF404040","size":[32,32]},
                {"key":"kSE","type":3,"name":"SE"},{"key":"kSA1","type":3,"name":"SA1"},
                {"key":"kSA2","type":3,"name":"SA2"},{"key":"kSB","type":3,"name":"SB"},
                {"key":"kSX","type":3,"name":"SX"}]})";
}

// The template folder, its configuration with the user's files, and the
// context built on them, in the order they must go.
Rgba8 at(const Pixels& p, int x, int y) {
    return DynamicScene::at(p, x, y);
}

// Five 8 x 8 pictures in the colours of kFiles, beside the template.
std::vector<std::string> writeFiles(const SceneTemplate& t, size_t count = 5) {
    std::vector<std::string> paths;
    for (size_t i = 0; i < count; ++i) {
        paths.push_back(t.root() + "/host/file" + std::to_string(i) + ".png");
        SceneTemplate::writePng(paths.back(), 8, 8, kFiles[i % 5], kFiles[i % 5]);
    }
    return paths;
}

void writeFiveSlotTemplate(const SceneTemplate& t, int backgroundFrames = 20) {
    t.writeConfig(fiveSlotTemplate(backgroundFrames));
    SceneTemplate::writePng(t.folder() + "assets/ph.png", 8, 8, kGray, kGray);
}

class DynamicTemplateTest : public GLTest {
public:
    DynamicTemplateTest() : GLTest(kSize, kSize) {}
};

TEST_F(DynamicTemplateTest, FiveFilesFillEntranceSegmentsAndExit) {
    SceneTemplate t;
    writeFiveSlotTemplate(t);
    const std::vector<std::string> files = writeFiles(t);
    // Each slot takes its own file: putting a file into the shared
    // placeholder used to show the last file in every slot.
    DynamicScene scene(t, files, glContext()->context());
    RenderContext& ctx = *scene.context;
    ASSERT_TRUE(ctx.isValid());

    // The plan the structure reader makes from the same text and files.
    ConfigUtils plan(scene.config.configContent(), scene.config.replaceableFiles(), false);
    EXPECT_EQ(plan.duration, 215u);
    EXPECT_EQ(ctx.durationFrame(), plan.duration);
    EXPECT_EQ(scene.config.duration(), 215u);

    ASSERT_NE(ctx.entranceComp(), nullptr);
    ASSERT_NE(ctx.exitComp(), nullptr);
    ASSERT_EQ(ctx.timelineParts().size(), 4u);
    DynamicSegmentComp* a = ctx.timelineParts()[1];
    DynamicSegmentComp* b = ctx.timelineParts()[2];
    EXPECT_EQ(a->replaceableSourceCount(), 2u);
    EXPECT_EQ(b->replaceableSourceCount(), 1u);
    EXPECT_NE(a, ctx.segments()[0]) << "a placed segment is a copy";

    struct Use {
        int index;
        DynamicSegmentComp* part;
    };
    const Use kUses[] = {{-1, nullptr}, {0, ctx.entranceComp()}, {1, a}, {2, a}, {3, b}, {4, ctx.exitComp()},
                         {5, nullptr}};
    for (const Use& use : kUses) {
        SCOPED_TRACE(use.index);
        EXPECT_EQ(ctx.segmentThatUsesFileAt(use.index), use.part);
        if (use.index >= 0 && use.index < 5) {
            EXPECT_EQ(ctx.segmentThatUsesFile(files[use.index]), use.part);
            ASSERT_NE(ctx.dynamicConstructResult(use.index), nullptr);
            const DynamicConstructResult& result = *ctx.dynamicConstructResult(use.index);
            EXPECT_EQ(result.file.path, files[use.index]);
            ASSERT_EQ(result.parts.size(), 1u);
            EXPECT_EQ(result.parts[0], use.part);
            EXPECT_EQ(result.layers[0], use.part->getLayerForFile(files[use.index]));
            EXPECT_NE(result.layers[0], nullptr);
        }
    }
    EXPECT_EQ(ctx.dynamicConstructResult(5), nullptr);
    EXPECT_EQ(ctx.segmentThatUsesFile(""), nullptr);
    EXPECT_EQ(ctx.sourceCompThatUsesFile(files[2])->sourceFile(), files[2]);

    // Entrance 0-60, A 50-140 (its offset of -10 overlaps the entrance), B
    // 140-185, exit 185-215; the background's 20 frames repeated 11 times.
    size_t backgrounds = 0;
    for (RenderLayer* layer : ctx.layers()) {
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
        AVSource* shown = av ? av->layerSource() : nullptr;
        if (shown && shown->sourceComp() == ctx.backgroundComp()) ++backgrounds;
    }
    EXPECT_EQ(backgrounds, 11u);
    EXPECT_EQ(ctx.layers().size(), 4u + 11u);

    struct Sample {
        int64_t frame;
        Rgba8 left, right;
    };
    const Sample kSamples[] = {
        {10, kRed, kRed},      {55, kGreen, kBlue},      {100, kGreen, kBlue},
        {160, kYellow, kYellow}, {200, kMagenta, kMagenta}, {214, kMagenta, kMagenta},
    };
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(s.frame);
        Pixels p = scene.drawFrame(s.frame);
        EXPECT_TRUE(pixelNear(at(p, 4, 16), s.left, kTolerance));
        EXPECT_TRUE(pixelNear(at(p, 28, 16), s.right, kTolerance));
    }
    EXPECT_EQ(glError(), 0u);
}

// Segments A (two slots) and B (one slot), no entrance or exit: the
// remainder takes an exact segment, or single-slot ones, or nothing.
TEST_F(DynamicTemplateTest, RemainingFilesGoToAnExactOrSingleSlotSegment) {
    struct Case {
        size_t files;
        std::vector<size_t> slots; // of each placed part, in order
    };
    const Case kCases[] = {
        {5, {2, 1, 2}},
        {4, {2, 1, 1}},
        {1, {1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.files);
        SceneTemplate t;
        std::string json = fiveSlotTemplate();
        for (const char* part : {"\"entrance\":", "\"exit\":"}) {
            const size_t at = json.find(part);
            const size_t end = json.find("]},", at) + 3;
            json.erase(at, end - at);
        }
        t.writeConfig(json);
        SceneTemplate::writePng(t.folder() + "assets/ph.png", 8, 8, kGray, kGray);
        DynamicScene scene(t, writeFiles(t, c.files), glContext()->context());
        std::vector<size_t> slots;
        for (DynamicSegmentComp* part : scene.context->timelineParts()) slots.push_back(part->replaceableSourceCount());
        EXPECT_EQ(slots, c.slots);
        ConfigUtils plan(scene.config.configContent(), scene.config.replaceableFiles(), false);
        EXPECT_EQ(scene.context->durationFrame(), plan.duration);
        for (size_t i = 0; i < c.files; ++i) EXPECT_NE(scene.context->dynamicConstructResult(i), nullptr) << i;
    }
}

// A 48 x 27 source composition and a 27 x 48 picture: r = 48 / 27, t = 27 / 48.
TEST_F(DynamicTemplateTest, FillTypesScaleTheFileAndAddOneBlurredCopy) {
    const float r = 48.f / 27.f;
    const float tt = 27.f / 48.f;
    // What the frame shows at (4, 6), left of a picture fitted to the height:
    // nothing, the picture, or its blurred copy beneath.
    enum Side { Empty, Picture, Copy };
    struct Case {
        int fill;
        float scale;
        bool blurred;
        Side side;
    };
    const Case kCases[] = {
        {0, r, false, Picture}, {1, tt, true, Copy},     {2, tt, false, Empty}, {3, r, false, Picture},
        {4, r, true, Picture},  {5, tt, false, Empty}, {6, tt, true, Copy},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fill);
        SceneTemplate t;
        t.writeConfig(R"({"type":2,"fps":30,"size":[48,27],"bg":"#00000000","expand":)" + std::to_string(c.fill) + R"(,
          "sources":[)" + sourceComp("S", 48, 27, 30) + R"(],
          "segments":[{"name":"G","size":[48,27],"fps":30,"duration":30,"layers":[)" + slotLayer("kS", 30) + R"(]}],
          "assets":[{"key":"ph","type":1,"name":"ph.png"},{"key":"kS","type":3,"name":"S"}]})");
        SceneTemplate::writePng(t.folder() + "assets/ph.png", 8, 8, kGray, kGray);
        const std::string file = t.root() + "/host/tall.png";
        SceneTemplate::writePng(file, 27, 48, kRed, kGreen);
        DynamicScene scene(t, std::vector<std::string>{file}, glContext()->context());
        DynamicSourceComp* slot = scene.context->sourceCompThatUsesFile(file);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->fillType(), c.fill);
        RenderAVLayer* main = slot->getReplaceableLayer();
        ASSERT_NE(main, nullptr);
        EXPECT_NEAR(main->getScale(0).x, c.scale, 1e-4);
        EXPECT_NEAR(main->getScale(0).y, c.scale, 1e-4);
        EXPECT_NEAR(main->getAnchor(0).x, 13.5f, 1e-4);
        EXPECT_NEAR(main->getPosition(0).y, 13.5f, 1e-4);
        std::vector<RenderLayer*> layers = slot->layers();
        ASSERT_EQ(layers.size(), c.blurred ? 2u : 1u);

        // Centred: the picture's red top half and green bottom half meet at
        // the frame's middle row whatever the scale.
        scene.context->setCurrentCompTime(TimeUnit(int64_t(5), 30.0));
        scene.context->draw(GLTexture());
        Pixels p = readTexture(scene.context->getOutputTexture().id, 48, 27);
        auto px = [&p](int x, int y) { return p.at(x, 26 - y); };
        EXPECT_TRUE(pixelNear(px(24, 6), kRed, kTolerance));
        EXPECT_TRUE(pixelNear(px(24, 20), kGreen, kTolerance));
        if (c.side == Empty) {
            EXPECT_TRUE(pixelNear(px(4, 6), Rgba8{0, 0, 0, 0}, kTolerance));
        }
        if (c.side == Picture) {
            EXPECT_TRUE(pixelNear(px(4, 6), kRed, kTolerance));
        }
        if (!c.blurred) continue;
        // The copy lies beneath, covers the frame and shows the same source.
        RenderAVLayer* copy = dynamic_cast<RenderAVLayer*>(layers[0]);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, main);
        EXPECT_EQ(copy->sourceID(), main->sourceID());
        EXPECT_NEAR(copy->getScale(0).x, r, 1e-4);
        EXPECT_EQ(copy->layerDuration().seconds(), main->layerDuration().seconds());
        ASSERT_EQ(copy->numEffects(), 1u);
        GaussianBlurEffect* blur = dynamic_cast<GaussianBlurEffect*>(copy->getEffectByIndex(0));
        ASSERT_NE(blur, nullptr);
        EXPECT_EQ(main->numEffects(), 0u);
        EXPECT_FLOAT_EQ(blur->sigma(), DynamicSourceComp::kBackgroundBlurScale);
        if (c.side != Copy) continue;
        // Beside the picture the frame shows the copy: the picture's red-green
        // edge blurred with sigma 20 in the picture's own pixels, then scaled
        // by r about the centre. A pixel's red share is the normal
        // distribution's tail beyond its distance from the edge.
        for (int y : {6, 20}) {
            SCOPED_TRACE(y);
            const double pictureRow = (y + 0.5 - 13.5) / r + 24;
            const double red = 0.5 * std::erfc((pictureRow - 24) / (20 * std::sqrt(2.0)));
            const Rgba8 expected{static_cast<uint8_t>(std::lround(255 * red)),
                                 static_cast<uint8_t>(std::lround(255 * (1 - red))), 0, 255};
            EXPECT_TRUE(pixelNear(px(4, y), expected, kBlurTolerance));
        }
    }
}

// A picture far larger than its source composition: its blurred copy is
// blurred at the size it is shown (it used to be blurred at the file's own
// size, seconds a frame for a large video), and looks the same.
TEST_F(DynamicTemplateTest, BlurredCopyOfALargePictureIsBlurredAtItsShownSize) {
    SceneTemplate t;
    t.writeConfig(R"({"type":2,"fps":30,"size":[48,27],"bg":"#00000000","expand":1,
      "sources":[)" + sourceComp("S", 48, 27, 30) + R"(],
      "segments":[{"name":"G","size":[48,27],"fps":30,"duration":30,"layers":[)" + slotLayer("kS", 30) + R"(]}],
      "assets":[{"key":"ph","type":1,"name":"ph.png"},{"key":"kS","type":3,"name":"S"}]})");
    SceneTemplate::writePng(t.folder() + "assets/ph.png", 8, 8, kGray, kGray);
    // Covering scale 48 / 192 = 0.25: shown at 48 x 86, sigma 20 becomes 5.
    const std::string file = t.root() + "/host/large.png";
    SceneTemplate::writePng(file, 192, 344, kRed, kGreen);
    DynamicScene scene(t, std::vector<std::string>{file}, glContext()->context());
    DynamicSourceComp* slot = scene.context->sourceCompThatUsesFile(file);
    ASSERT_NE(slot, nullptr);
    std::vector<RenderLayer*> layers = slot->layers();
    ASSERT_EQ(layers.size(), 2u);
    RenderAVLayer* copy = dynamic_cast<RenderAVLayer*>(layers[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(copy->getScale(0).x, 0.25f, 1e-6);
    EXPECT_FLOAT_EQ(copy->effectScale(), 0.25f);
    ASSERT_EQ(copy->numEffects(), 1u);
    GaussianBlurEffect* blur = dynamic_cast<GaussianBlurEffect*>(copy->getEffectByIndex(0));
    ASSERT_NE(blur, nullptr);
    EXPECT_FLOAT_EQ(blur->sigma(), 5.f);

    scene.context->setCurrentCompTime(TimeUnit(int64_t(5), 30.0));
    scene.context->draw(GLTexture());
    ASSERT_NE(blur->getDestination(), nullptr);
    EXPECT_EQ(blur->getDestination()->width(), 48);
    EXPECT_EQ(blur->getDestination()->height(), 86);
    Pixels p = readTexture(scene.context->getOutputTexture().id, 48, 27);
    // Beside the contained picture: the edge blurred with sigma 20 in the
    // file's pixels, scaled by 0.25 about the centre.
    for (int y : {6, 12, 20}) {
        SCOPED_TRACE(y);
        const double pictureRow = (y + 0.5 - 13.5) / 0.25 + 172;
        const double red = 0.5 * std::erfc((pictureRow - 172) / (20 * std::sqrt(2.0)));
        const Rgba8 expected{static_cast<uint8_t>(std::lround(255 * red)),
                             static_cast<uint8_t>(std::lround(255 * (1 - red))), 0, 255};
        EXPECT_TRUE(pixelNear(p.at(4, 26 - y), expected, kBlurTolerance));
    }
    EXPECT_EQ(glError(), 0u);
}

// A 7 s video over a 3 s single-slot segment, its attributes from the
// replace settings: three copies start the clip at 0, 3 and 6 s and the
// last plays once.
TEST_F(DynamicTemplateTest, VideoSpreadOverSingleSlotCopies) {
    SceneTemplate t;
    t.writeConfig(R"({"type":2,"fps":30,"size":[32,32],
      "sources":[)" + sourceComp("S", 32, 32, 90) + R"(],
      "segments":[{"name":"V","size":[32,32],"fps":30,"duration":90,"layers":[)" + slotLayer("kS", 90) + R"(]}],
      "assets":[{"key":"ph","type":1,"name":"ph.png"},{"key":"kS","type":3,"name":"S"}]})");
    SceneTemplate::writePng(t.folder() + "assets/ph.png", 8, 8, kGray, kGray);
    const std::string video = t.root() + "/host/seven.mp4";
    const std::string make = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=blue:s=16x16:r=10:d=7 "
                             "-c:v mpeg4 '" + video + "'";
    ASSERT_EQ(system(make.c_str()), 0);
    const std::string replace = R"([{"main_file":")" + video + R"(","attr":{"loop":1,"volume":0.25}}])";
    DynamicScene scene(t, ReplaceDescription{replace}, glContext()->context());
    RenderContext& ctx = *scene.context;
    ASSERT_NE(ctx.dynamicConstructResult(0), nullptr);
    const DynamicConstructResult& result = *ctx.dynamicConstructResult(0);
    EXPECT_EQ(ctx.dynamicConstructResult(1), nullptr) << "one record for the spread file";
    ASSERT_EQ(result.parts.size(), 3u);
    const double kStarts[] = {0, 3, 6};
    const int kLoops[] = {1, 1, 0};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        AVSource* shown = result.parts[i]->getSources()[0]->getReplaceableLayer()->layerSource();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->mainFile(), video);
        EXPECT_NEAR(shown->sourceExtraAttribute().clipStart, kStarts[i], 1e-6);
        EXPECT_EQ(shown->sourceExtraAttribute().loop, kLoops[i]);
        EXPECT_FLOAT_EQ(shown->sourceExtraAttribute().volume, 0.25f);
        EXPECT_EQ(result.layers[i], result.parts[i]->getLayerForFile(video));
    }
    EXPECT_EQ(ctx.durationFrame(), 270u);
    ConfigUtils plan(scene.config.configContent(), scene.config.replaceableFiles(), true);
    EXPECT_EQ(plan.duration, 270u);
    // The third copy shows the video at 6.5 s: blue.
    EXPECT_TRUE(pixelNear(at(scene.drawFrame(195), 8, 8), kBlue, 8));

    // Only a clip start: the copies run to the video's end (the first one
    // used to end the video, its end compared with a length of -1 - 1).
    const std::string fromOne = R"([{"main_file":")" + video + R"(","attr":{"clip_start":1}}])";
    DynamicScene late(t, ReplaceDescription{fromOne}, glContext()->context());
    ASSERT_NE(late.context->dynamicConstructResult(0), nullptr);
    const DynamicConstructResult& spread = *late.context->dynamicConstructResult(0);
    ASSERT_EQ(spread.parts.size(), 2u);
    AVSource* second = spread.parts[1]->getSources()[0]->getReplaceableLayer()->layerSource();
    EXPECT_NEAR(second->sourceExtraAttribute().clipStart, 4, 1e-6);
    ConfigUtils latePlan(late.config.configContent(), late.config.replaceableFiles(), true);
    EXPECT_EQ(late.context->durationFrame(), latePlan.duration);
}

// Each bad input ends with a logged line and a context that draws.
TEST_F(DynamicTemplateTest, BadInputEnds) {
    struct Case {
        const char* label;
        size_t files;
        int backgroundFrames;
        std::string from, to; // the template text edited
        const char* logged;
    };
    const Case kCases[] = {
        {"no files", 0, 20, "", "", "has no user files"},
        // B loses its slot: nothing takes the file left after A.
        {"more files than slots take", 5, 20, slotLayer("kSB", 45), "", "more files; they are not used"},
        {"zero-length background", 5, 0, "", "", "has no length; it is placed once"},
        {"zero-length segment", 5, 20, R"("name":"B","size":[32,32],"fps":30,"duration":45)",
         R"("name":"B","size":[32,32],"fps":30,"duration":0)", "has no length on the timeline"},
        {"segment nests itself", 5, 20, R"({"key":"kSB","type":3,"name":"SB"})", R"({"key":"kSB","type":3,"name":"B"})",
         "shows itself"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        SceneTemplate t;
        std::string json = fiveSlotTemplate(c.backgroundFrames);
        if (!c.from.empty()) {
            const size_t at = json.find(c.from);
            ASSERT_NE(at, std::string::npos);
            json.replace(at, c.from.size(), c.to);
        }
        t.writeConfig(json);
        SceneTemplate::writePng(t.folder() + "assets/ph.png", 8, 8, kGray, kGray);
        LogRecorder log;
        DynamicScene scene(t, writeFiles(t, c.files), glContext()->context());
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(scene.context->isValid());
        scene.drawFrame(10);
        EXPECT_EQ(glError(), 0u);
    }
}

// A spread started by the two-slot segment A moved the file index on by
// two: the second video got no part and no record.
TEST_F(DynamicTemplateTest, SpreadMovesOnByOneFile) {
    SceneTemplate t;
    t.writeConfig(R"({"type":2,"fps":30,"size":[32,32],
      "sources":[)" + sourceComp("SA1", 16, 32, 30) + "," + sourceComp("SA2", 16, 32, 30) + "," +
                  sourceComp("SV", 32, 32, 30) + R"(],
      "segments":[{"name":"A","size":[32,32],"fps":30,"duration":30,"layers":[)" + slotLayer("kSA1", 30) + "," +
                  slotLayer("kSA2", 30, 16) + R"(]},
                  {"name":"V","size":[32,32],"fps":30,"duration":30,"layers":[)" + slotLayer("kSV", 30) + R"(]}],
      "assets":[{"key":"ph","type":1,"name":"ph.png"},{"key":"kSA1","type":3,"name":"SA1"},
                {"key":"kSA2","type":3,"name":"SA2"},{"key":"kSV","type":3,"name":"SV"}]})");
    SceneTemplate::writePng(t.folder() + "assets/ph.png", 8, 8, kGray, kGray);
    const std::string picture = writeFiles(t, 1)[0];
    // Clipped to one second each, so the videos need not exist.
    const std::string replace = R"([{"main_file":"v.mp4","attr":{"clip_start":0,"clip_end":1}},
        {"main_file":"w.mov","attr":{"clip_start":0,"clip_end":1}},{"main_file":")" + picture + R"("}])";
    DynamicScene scene(t, ReplaceDescription{replace}, glContext()->context());
    const char* kPaths[] = {"v.mp4", "w.mov", nullptr};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(scene.context->dynamicConstructResult(i), nullptr);
        EXPECT_EQ(scene.context->dynamicConstructResult(i)->file.path, kPaths[i] ? kPaths[i] : picture);
    }
    ConfigUtils plan(scene.config.configContent(), scene.config.replaceableFiles(), true);
    EXPECT_EQ(plan.duration, 90u);
    EXPECT_EQ(scene.context->durationFrame(), plan.duration);
}

// A copy whose offset steps back as far as its slot goes never moved the
// video on: the spread placed copies for ever. A slot layer of no length
// takes the length of what it shows, one frame of a solid here.
TEST_F(DynamicTemplateTest, SpreadThatCannotAdvanceEnds) {
    struct Case {
        int slotFrames, offset;
        size_t maxParts;
        const char* logged;
    };
    const Case kCases[] = {{30, -30, 1, "spread stopped after 1 parts"}, {0, 0, 1800, nullptr}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.slotFrames);
        SceneTemplate t;
        t.writeConfig(R"({"type":2,"fps":30,"size":[32,32],"offsets":{"V":)" + std::to_string(c.offset) + R"(},
          "sources":[{"name":"S","size":[32,32],"fps":30,"duration":90,"layers":[
              {"type":1,"ui_key":"_dynamic_img_","source":"gray","range":[0,0,)" + std::to_string(c.slotFrames) + R"(]}]}],
          "segments":[{"name":"V","size":[32,32],"fps":30,"duration":90,"layers":[)" + slotLayer("kS", 90) + R"(]}],
          "assets":[{"key":"gray","type":4,"name":"#FF404040","size":[32,32]},{"key":"kS","type":3,"name":"S"}]})");
        LogRecorder log;
        const std::string replace = R"([{"main_file":"clip.mp4","attr":{"clip_start":0,"clip_end":60}}])";
        DynamicScene scene(t, ReplaceDescription{replace}, glContext()->context());
        ASSERT_NE(scene.context->dynamicConstructResult(0), nullptr);
        EXPECT_LE(scene.context->dynamicConstructResult(0)->parts.size(), c.maxParts);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged));
        }
        scene.drawFrame(0);
        EXPECT_EQ(glError(), 0u);
    }
}

// A one-frame background beneath one long single-slot segment: the copies
// are bounded by what the timeline can show, and the build ends quickly (a
// part of 1,000,000 frames used to place 1,000,000 copies, each added by
// scanning the whole list; one of 2^31 frames never finished).
TEST_F(DynamicTemplateTest, LongPartsPlaceBoundedBackgroundCopies) {
    for (const char* frames : {"1000000", "2147483648"}) {
        SCOPED_TRACE(frames);
        SceneTemplate t;
        const std::string d = frames;
        t.writeConfig(R"({"type":2,"fps":30,"size":[32,32],"bg":"#00000000",
          "sources":[{"name":"S","size":[32,32],"fps":30,"duration":)" + d + R"(,"layers":[{"type":1,
            "ui_key":"_dynamic_img_","source":"ph","range":[0,0,)" + d + R"(]}]}],
          "segments":[{"name":"L","size":[32,32],"fps":30,"duration":)" + d + R"(,"layers":[{"type":1,"source":"kS",
            "range":[0,0,)" + d + R"(]}]}],
          "background":{"name":"BG","size":[32,32],"fps":30,"duration":1,"layers":[{"type":1,"source":"gray",
            "range":[0,0,1]}]},
          "assets":[{"key":"ph","type":1,"name":"ph.png"},{"key":"gray","type":4,"name":"#FF404040","size":[32,32]},
                    {"key":"kS","type":3,"name":"S"}]})");
        SceneTemplate::writePng(t.folder() + "assets/ph.png", 8, 8, kGray, kGray);
        LogRecorder log;
        DynamicScene scene(t, writeFiles(t, 1), glContext()->context());
        RenderContext& ctx = *scene.context;
        ASSERT_TRUE(ctx.isValid());
        EXPECT_EQ(ctx.durationFrame(), std::stoull(d));
        const size_t layers = ctx.layers().size();
        EXPECT_LE(layers, 1 + RenderContext::kMaxRepeatedCopies);
        EXPECT_GT(layers, 1u);
        EXPECT_TRUE(log.contains("repeated"));
        // The first frames show the file over the background; a frame past
        // the copies still draws.
        EXPECT_TRUE(pixelNear(at(scene.drawFrame(0), 4, 4), kRed, kTolerance));
        EXPECT_TRUE(pixelNear(at(scene.drawFrame(20000), 4, 4), kRed, kTolerance));
        EXPECT_EQ(glError(), 0u);
    }
}

// The dynamic template shipped with the examples, with five pictures: the
// opening, the pair, the single picture and the closing, each on its frames.
TEST_F(DynamicTemplateTest, ExampleTemplateShowsThePicturesInTheirParts) {
    SceneTemplate host;
    const std::vector<std::string> files = writeFiles(host);
    Config config(std::string(ZK_SOURCE_DIR) + "/examples/template-dynamic");
    ASSERT_TRUE(config.isValid());
    config.setReplaceableFilePaths(files, false);
    std::unique_ptr<RenderContext> ctx(new RenderContext(&config, glContext()->context(), false, 0u, -1));
    ASSERT_TRUE(ctx->isValid());
    EXPECT_EQ(ctx->durationFrame(), 185u);
    EXPECT_EQ(config.duration(), 185u);
    struct Sample {
        int64_t frame;
        int x, y;
        Rgba8 colour;
    };
    const Rgba8 kBand{0xE0, 0x45, 0x7B, 255};
    const Sample kSamples[] = {
        {20, 160, 80, kRed},     {20, 160, 172, kBand},   {70, 80, 90, kGreen}, {70, 240, 90, kBlue},
        {120, 160, 90, kYellow}, {170, 160, 80, kMagenta}, {170, 10, 172, kBand},
    };
    for (const Sample& s : kSamples) {
        SCOPED_TRACE(testing::Message() << s.frame << " (" << s.x << ", " << s.y << ")");
        ctx->setCurrentCompTime(TimeUnit(s.frame, 30.0));
        ctx->draw(GLTexture());
        Pixels p = readTexture(ctx->getOutputTexture().id, 320, 180);
        EXPECT_TRUE(pixelNear(p.at(s.x, 179 - s.y), s.colour, kTolerance));
    }
    ctx.reset();
}

} // namespace
} // namespace zktest
