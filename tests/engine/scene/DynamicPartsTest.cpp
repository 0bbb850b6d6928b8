// The parts of a dynamic template: their offsets and styles, which layer of
// a source composition takes the file, parts offered too few files, copies,
// and a still picture drawn once. Pixels compare within 2/255.

#include "DynamicScene.h"

#include "engine/config/Config.h"
#include "engine/render/DynamicSegmentComp.h"
#include "engine/render/RenderContext.h"
#include "media/AVSource.h"
#include "support/LogRecorder.h"

#include <memory>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
// The tests' window and the pixels read back take this size, but the templates below spell 32 out
// in their JSON, so a change here must be made in those strings as well.
const int kSize = DynamicScene::kSize;
const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kGreen{0, 255, 0, 255};
// The placeholder's colour, apart from the red and green of the files, so that a single pixel
// tells whether the template's picture or the user's file was drawn.
const Rgba8 kGray{64, 64, 64, 255};

// Takes y down from the top, while the pixels read back start at the bottom row: y = 4 reads row
// 31 - 4 = 27.
Rgba8 at(const Pixels& p, int x, int y) {
    return DynamicScene::at(p, x, y);
}

// Writes a one-coloured 8 x 8 picture beside the template folder. The returned path is also the
// key by which the tests find the file again, through mainFile(), sourceFile() and the lookups by
// file.
std::string picture(const SceneTemplate& t, const std::string& name, Rgba8 colour) {
    const std::string path = t.root() + "/host/" + name;
    SceneTemplate::writePng(path, 8, 8, colour, colour);
    return path;
}

// A fragment without outer braces, pasted in as the last member of a template. Layers name a key,
// and a type 3 asset leads on to the composition in "name". Only the template with the two-slot
// entrance defines T; in the others no layer uses kT.
const char* kAssets = R"("assets":[{"key":"ph","type":1,"name":"ph.png"},{"key":"kS","type":3,"name":"S"},
                                    {"key":"kT","type":3,"name":"T"}])";

class DynamicPartsTest : public GLTest {
public:
    DynamicPartsTest() : GLTest(kSize, kSize) {}
};

// G1: -15; G2: {"time": 10, "style": 1}; G3: 2.5 changes nothing; an
// "others" composition named in "offsets" is not a part.
TEST_F(DynamicPartsTest, OffsetsSetTimeAndStyle) {
    SceneTemplate t;
    SceneTemplate::writePng(t.folder() + "assets/ph.png", 8, 8, kGray, kGray);
    // The tail shared by the three segments: the name goes in front, and the text closes the
    // segment's object. Each segment shows S once and so takes one file.
    const std::string part = R"("size":[32,32],"fps":30,"duration":30,"layers":[{"type":1,"source":"kS","range":[0,0,30]}]})";
    const std::string json = R"({"type":2,"fps":30,"size":[32,32],
      "offsets":{"G1":-15,"G2":{"time":10,"style":1},"G3":2.5,"O":7},
      "sources":[{"name":"S","size":[32,32],"fps":30,"duration":30,"layers":[
          {"type":1,"ui_key":"_dynamic_img_","source":"ph","range":[0,0,30]}]}],
      "others":[{"name":"O","size":[8,8],"fps":30,"duration":30}],
      "segments":[{"name":"G1",)" + part + R"(,{"name":"G2",)" + part + R"(,{"name":"G3",)" + part + "]," + kAssets + "}";
    // Two files for three single-slot segments: G1 and G2 reach the timeline, while G3 can be
    // checked only in the list of the template's own segments.
    const std::vector<std::string> files = {picture(t, "a.png", kRed), picture(t, "b.png", kGreen)};
    t.writeConfig(json);
    DynamicScene scene(t, files, glContext()->context());
    RenderContext& ctx = *scene.context;
    ASSERT_EQ(ctx.segments().size(), 3u);
    struct Expect {
        int offset;
        DynamicStyle style;
    };
    // In the order of the template's segments. The last row is what a segment has when its offset
    // is not taken: no shift, drawn over.
    const Expect kExpected[] = {{-15, DynamicStyleOver}, {10, DynamicStyleBeneath}, {0, DynamicStyleOver}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ctx.segments()[i]->entranceDuration(), kExpected[i].offset);
        EXPECT_EQ(ctx.segments()[i]->getDynamicStyle(), kExpected[i].style);
    }
    // Compositions are registered under the configuration's prefix, so the bare name from the JSON
    // has to go through name() first.
    EXPECT_FALSE(ctx.comp(scene.name("O"))->isDynamic());

    // G1 at -15 (cut to the timeline's start) for 30 frames, G2 at 15 + 10:
    // drawn beneath G1, so the first layer of the list shows it.
    ASSERT_EQ(ctx.timelineParts().size(), 2u);
    RenderAVLayer* first = dynamic_cast<RenderAVLayer*>(ctx.layers().front());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->layerSource()->sourceComp(), ctx.timelineParts()[1]);
    EXPECT_NEAR(first->layerStartTime().seconds(), 25.0 / 30, 1e-6);
    // G1 has 30 - 15 = 15 frames left, G2 starts 10 frames after its end, at 25, and runs for 30:
    // 25 + 30 = 55.
    EXPECT_EQ(ctx.durationFrame(), 55u);
    // Frame 10 lies in G1's 0-15 and frame 40 in G2's 25-55. The frames from 15 to 24 belong to
    // neither part, so a sample there would show no file.
    EXPECT_TRUE(pixelNear(at(scene.drawFrame(10), 16, 16), kRed, kTolerance));
    EXPECT_TRUE(pixelNear(at(scene.drawFrame(40), 16, 16), kGreen, kTolerance));
}

// Each case loads the same single segment with another layer list for S, finds the source
// composition that took the file, and then looks through its layers for the one whose source is
// that file.
TEST_F(DynamicPartsTest, WhichLayerTakesTheFile) {
    struct Case {
        const char* label;
        const char* layers; // of the source composition S
        const char* takes;  // UI key of the layer that shows the file; "" a new layer
        // Whether the fill type sized the picture to the composition. The source slot keeps the
        // scale the template gave it.
        bool scaled;
    };
    // The order of the layers and the keys pull apart on purpose: in the first case the dynamic
    // slot comes first and still loses, in the second the layer without a key comes first and is
    // passed over.
    const Case kCases[] = {
        // Both show the placeholder: the file goes to the source slot alone.
        {"source slot before a dynamic slot",
         R"([{"type":1,"ui_key":"_dynamic_img_","source":"ph","range":[0,0,30]},
             {"type":1,"ui_key":"_source_img_","source":"ph","range":[0,0,30]}])",
         "_source_img_", false},
        {"the dynamic slot", R"([{"type":1,"source":"ph","range":[0,0,30]},
             {"type":1,"ui_key":"_dynamic_img_","source":"ph","range":[0,0,30]}])",
         "_dynamic_img_", true},
        {"no layers: a new full-length one", "[]", "", true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        SceneTemplate t;
        SceneTemplate::writePng(t.folder() + "assets/ph.png", 8, 8, kGray, kGray);
        const std::string json = R"({"type":2,"fps":30,"size":[32,32],
          "sources":[{"name":"S","size":[32,32],"fps":30,"duration":30,"layers":)" + std::string(c.layers) + R"(}],
          "segments":[{"name":"G","size":[32,32],"fps":30,"duration":30,"layers":[
              {"type":1,"source":"kS","range":[0,0,30]}]}],)" + kAssets + "}";
        const std::string file = picture(t, "a.png", kRed);
        t.writeConfig(json);
        DynamicScene scene(t, std::vector<std::string>{file}, glContext()->context());
        DynamicSourceComp* slot = scene.context->sourceCompThatUsesFile(file);
        ASSERT_NE(slot, nullptr);
        RenderAVLayer* shows = nullptr;
        for (RenderLayer* layer : slot->layers()) {
            RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
            if (av && av->layerSource() && av->layerSource()->mainFile() == file) {
                // Checked before the assignment: a second layer with the file finds the pointer
                // already set and fails here, where the assignment alone would hide the first
                // match.
                EXPECT_EQ(shows, nullptr) << "one layer takes the file";
                shows = av;
            }
        }
        ASSERT_NE(shows, nullptr);
        EXPECT_EQ(shows->uiKey(), c.takes);
        // The 8 x 8 picture fills the 32 x 32 composition at 32 / 8 = 4.
        EXPECT_NEAR(shows->getScale(0).x, c.scaled ? 4.f : 1.f, 1e-5);
        // 30 frames at 30 fps. For the empty layer list this is the length the new layer has to
        // take from the composition, as no range is written for it.
        EXPECT_NEAR(shows->layerDuration().seconds(), 1.0, 1e-6);
        // Only a scaled picture is sure to cover the centre; at scale 1 it is 8 pixels wide and
        // need not reach (16, 16).
        if (c.scaled) {
            EXPECT_TRUE(pixelNear(at(scene.drawFrame(5), 16, 16), kRed, kTolerance));
        }
    }
}

// Fill type 7 puts the file into the layer a Super Frame effect of a solid
// layer shows; without one the slot keeps the template's picture.
TEST_F(DynamicPartsTest, SuperFrameWithoutItsEffectIsRefused) {
    SceneTemplate t;
    SceneTemplate::writePng(t.folder() + "assets/ph.png", 8, 8, kGray, kGray);
    // The solid is there but has no "effects", so nothing names a layer for the file to go into.
    const std::string json = R"({"type":2,"fps":30,"size":[32,32],"expand":7,
      "sources":[{"name":"S","size":[32,32],"fps":30,"duration":30,"layers":[
          {"type":1,"source":"ph","range":[0,0,30]},{"type":1,"source":"solid","range":[0,0,30]}]}],
      "segments":[{"name":"G","size":[32,32],"fps":30,"duration":30,"layers":[
          {"type":1,"source":"kS","range":[0,0,30]}]}],
      "assets":[{"key":"ph","type":1,"name":"ph.png"},{"key":"solid","type":4,"name":"#FF0000FF","size":[4,4]},
                {"key":"kS","type":3,"name":"S"}]})";
    const std::string file = picture(t, "a.png", kRed);
    t.writeConfig(json);
    // Made before the scene, because the files are placed, and the refusal logged, while the
    // scene's constructor runs.
    LogRecorder log;
    DynamicScene scene(t, std::vector<std::string>{file}, glContext()->context());
    EXPECT_TRUE(log.contains("Illegal source comp! Replace File:" + file));
    ASSERT_EQ(scene.context->timelineParts().size(), 1u);
    DynamicSourceComp* slot = scene.context->timelineParts()[0]->getSources()[0];
    // The composition remembers the file it was offered even though it was refused, so
    // sourceFile() does not prove that a layer shows it; the loop below checks the layers
    // themselves.
    EXPECT_EQ(slot->sourceFile(), file);
    for (RenderLayer* layer : slot->layers()) {
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
        ASSERT_NE(av, nullptr);
        EXPECT_NE(av->layerSource()->mainFile(), file);
    }
    // The solid covers pixels 0 to 3 and the unscaled placeholder 0 to 7, so (4, 4) is clear of
    // the solid and still inside the picture.
    EXPECT_TRUE(pixelNear(at(scene.drawFrame(0), 4, 4), kGray, kTolerance));
}

// Fill type 7: the file goes into the layer a solid layer's Super Frame names
// as its content, and nowhere else.
TEST_F(DynamicPartsTest, SuperFrameContentLayerTakesTheFile) {
    SceneTemplate t;
    SceneTemplate::writePng(t.folder() + "assets/ph.png", 8, 8, kGray, kGray);
    // The effect's data holds "content", the uuid of the picture layer. The two strings must stay
    // equal, or the effect names no layer of S and the file has nowhere to go.
    const std::string json = R"({"type":2,"fps":30,"size":[32,32],"expand":7,
      "sources":[{"name":"S","size":[32,32],"fps":30,"duration":30,"layers":[
          {"uuid":"content","type":1,"source":"ph","range":[0,0,30]},
          {"uuid":"frame","type":1,"source":"solid","range":[0,0,30],
           "effects":[{"name":"VE_Super_Frame","data":[3,"","content",0,0,0,0,1,0,0,0,0,1]}]}]}],
      "segments":[{"name":"G","size":[32,32],"fps":30,"duration":30,"layers":[
          {"type":1,"source":"kS","range":[0,0,30]}]}],
      "assets":[{"key":"ph","type":1,"name":"ph.png"},{"key":"solid","type":4,"name":"#FF0000FF","size":[4,4]},
                {"key":"kS","type":3,"name":"S"}]})";
    const std::string file = picture(t, "a.png", kRed);
    t.writeConfig(json);
    LogRecorder log;
    DynamicScene scene(t, std::vector<std::string>{file}, glContext()->context());
    // Searched without the path, so a refusal of whatever file would fail the test.
    EXPECT_FALSE(log.contains("Illegal source comp!"));
    ASSERT_EQ(scene.context->timelineParts().size(), 1u);
    DynamicSourceComp* slot = scene.context->timelineParts()[0]->getSources()[0];
    // The id check inside the loop says nothing when no layer matches, so the count is needed to
    // tell one match from none.
    int showing = 0;
    for (RenderLayer* layer : slot->layers()) {
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
        ASSERT_NE(av, nullptr);
        if (av->layerSource() && av->layerSource()->mainFile() == file) {
            ++showing;
            EXPECT_EQ(layer->layerID(), "content");
        }
    }
    EXPECT_EQ(showing, 1);
}

// An entrance of two slots offered one file keeps the template's pictures;
// the file still gets its record, without a layer.
TEST_F(DynamicPartsTest, PartOfferedTooFewFilesKeepsItsPictures) {
    SceneTemplate t;
    SceneTemplate::writePng(t.folder() + "assets/ph.png", 8, 8, kGray, kGray);
    // The entrance needs two files, through kS and kT. G needs only one and would fit, but the
    // entrance comes first and uses up the single file without showing it.
    const std::string json = R"({"type":2,"fps":30,"size":[32,32],
      "sources":[{"name":"S","size":[32,32],"fps":30,"duration":30,"layers":[
                    {"type":1,"ui_key":"_dynamic_img_","source":"ph","range":[0,0,30]}]},
                 {"name":"T","size":[32,32],"fps":30,"duration":30,"layers":[
                    {"type":1,"ui_key":"_dynamic_img_","source":"ph","range":[0,0,30]}]}],
      "entrance":{"name":"E","size":[32,32],"fps":30,"duration":30,"layers":[
          {"type":1,"source":"kS","range":[0,0,30]},{"type":1,"source":"kT","range":[0,0,30]}]},
      "segments":[{"name":"G","size":[32,32],"fps":30,"duration":30,"layers":[
          {"type":1,"source":"kS","range":[0,0,30]}]}],)" + std::string(kAssets) + "}";
    const std::string file = picture(t, "a.png", kRed);
    t.writeConfig(json);
    DynamicScene scene(t, std::vector<std::string>{file}, glContext()->context());
    RenderContext& ctx = *scene.context;
    ASSERT_NE(ctx.entranceComp(), nullptr);
    EXPECT_EQ(ctx.entranceComp()->replaceableSourceCount(), 2u);
    ASSERT_NE(ctx.dynamicConstructResult(0), nullptr);
    EXPECT_EQ(ctx.dynamicConstructResult(0)->parts[0], ctx.entranceComp());
    // parts and layers run side by side: the entry for a part that showed nothing stays in place
    // as null, so an index means the same in both.
    EXPECT_EQ(ctx.dynamicConstructResult(0)->layers[0], nullptr);
    // The record above names the entrance, but the lookup by file finds no part, as no layer holds
    // the file. Callers have to expect the two to differ.
    EXPECT_EQ(ctx.segmentThatUsesFile(file), nullptr);
    // The entrance's 30 frames alone; G placed after it would make 60.
    EXPECT_EQ(ctx.durationFrame(), 30u) << "no file left for a segment";
    // The placeholder as the template placed it: unscaled at the top left.
    EXPECT_TRUE(pixelNear(at(scene.drawFrame(5), 4, 4), kGray, kTolerance));

    // Filled with three entries beforehand to show that the call replaces the list: one file
    // offered leaves exactly one null, not a null added to old ones.
    std::vector<RenderAVLayer*> layersOut{nullptr, nullptr, nullptr};
    std::vector<VeReplaceableAssetInfo> one(1);
    one[0].path = file;
    ctx.entranceComp()->setReplaceableFiles(one, &layersOut);
    EXPECT_EQ(layersOut, std::vector<RenderAVLayer*>{nullptr});
    EXPECT_EQ(ctx.entranceComp()->getSourceForFile(file), nullptr);
}

TEST_F(DynamicPartsTest, CopiesKeepWhatTheyAre) {
    SceneTemplate t;
    SceneTemplate::writePng(t.folder() + "assets/ph.png", 8, 8, kGray, kGray);
    // The offset -4 and style 1 differ from the 0 and drawn-over style of a segment without an
    // offset, so a copy that dropped them would be noticed.
    const std::string json = R"({"type":2,"fps":30,"size":[32,32],"expand":5,"offsets":{"G":{"time":-4,"style":1}},
      "sources":[{"name":"S","size":[32,32],"fps":30,"duration":30,"layers":[
          {"type":1,"ui_key":"_dynamic_img_","source":"ph","range":[0,0,30]}]}],
      "segments":[{"name":"G","size":[32,32],"fps":30,"duration":30,"layers":[
          {"type":1,"source":"kS","range":[0,0,30]}]}],)" + std::string(kAssets) + "}";
    const std::string file = picture(t, "a.png", kRed);
    t.writeConfig(json);
    DynamicScene scene(t, std::vector<std::string>{file}, glContext()->context());
    RenderContext& ctx = *scene.context;
    DynamicSourceComp* filled = ctx.sourceCompThatUsesFile(file);
    ASSERT_NE(filled, nullptr);

    // Duplicating gives back the new composition's name, not a pointer, so it is looked up again.
    // The cast then checks that the copy is still a dynamic source composition and not a plain
    // one.
    RenderComp* sourceCopy = ctx.comp(ctx.duplicateComp(*filled));
    DynamicSourceComp* asSource = dynamic_cast<DynamicSourceComp*>(sourceCopy);
    ASSERT_NE(asSource, nullptr);
    EXPECT_EQ(asSource->fillType(), DynamicFillHeight);
    // The fill type is carried over but the file is not: a copy starts as an unfilled slot.
    EXPECT_TRUE(asSource->sourceFile().empty());

    DynamicSegmentComp* placed = ctx.timelineParts()[0];
    std::map<std::string, std::string> reused;
    DynamicSegmentComp* segmentCopy =
        dynamic_cast<DynamicSegmentComp*>(ctx.comp(ctx.duplicateCompWithReusedSource(placed, reused)));
    ASSERT_NE(segmentCopy, nullptr);
    EXPECT_EQ(segmentCopy->entranceDuration(), -4);
    EXPECT_EQ(segmentCopy->getDynamicStyle(), DynamicStyleBeneath);
    ASSERT_EQ(segmentCopy->replaceableSourceCount(), 1u);
    // The copied segment has its own source composition. If both parts shared one, a file put into
    // either would show in both.
    EXPECT_NE(segmentCopy->getSources()[0], placed->getSources()[0]);
}

// A still picture's source composition draws once and reuses its picture;
// a new file makes it draw again.
TEST_F(DynamicPartsTest, StillPictureDrawsOnce) {
    SceneTemplate t;
    SceneTemplate::writePng(t.folder() + "assets/ph.png", 8, 8, kGray, kGray);
    const std::string json = R"({"type":2,"fps":30,"size":[32,32],
      "sources":[{"name":"S","size":[32,32],"fps":30,"duration":30,"layers":[
          {"type":1,"ui_key":"_dynamic_img_","source":"ph","range":[0,0,30]}]}],
      "segments":[{"name":"G","size":[32,32],"fps":30,"duration":30,"layers":[
          {"type":1,"source":"kS","range":[0,0,30]}]}],)" + std::string(kAssets) + "}";
    const std::string red = picture(t, "a.png", kRed);
    t.writeConfig(json);
    DynamicScene scene(t, std::vector<std::string>{red}, glContext()->context());
    DynamicSourceComp* slot = scene.context->sourceCompThatUsesFile(red);
    ASSERT_NE(slot, nullptr);
    // The reuse tested below rests on this: with nothing animated, the picture of one frame holds
    // for the others.
    EXPECT_FALSE(slot->isAnimated());
    EXPECT_TRUE(pixelNear(at(scene.drawFrame(0), 16, 16), kRed, kTolerance));
    // Moved out of the frame: a redraw would leave the frame empty.
    slot->getReplaceableLayer()->setPositionAtTime(Vec3(500, 500, 0), 0);
    // Another frame time and a layer moved by hand both leave the kept picture in use, so code
    // that edits a slot's layer directly cannot count on a redraw.
    EXPECT_TRUE(pixelNear(at(scene.drawFrame(1), 16, 16), kRed, kTolerance));

    VeReplaceableAssetInfo green;
    green.path = picture(t, "b.png", kGreen);
    ASSERT_NE(slot->setNewSourceFile(green, TimeUnit()), nullptr);
    // Green at the centre shows two things: the kept red picture was dropped, and the new file was
    // placed afresh, since the layer had been left at (500, 500), far outside the frame.
    EXPECT_TRUE(pixelNear(at(scene.drawFrame(2), 16, 16), kGreen, kTolerance));
}

} // namespace
} // namespace zktest
