// The first-generation replacer: the replace list (media by asset key and by
// layer, crop scales of the three adapt modes, text items), the record path
// and where drawn text pictures are written.

#include "ReplaceScene.h"

#include "core/FileManager.h"
#include "engine/render/RenderComp.h"
#include "replace/ReplaceSourceManager.h"
#include "support/LogRecorder.h"
#include "text/UserTextData.h"

#include <filesystem>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

// Feeds replacement input to a ReplaceSourceManager in one of three forms: a JSON list through
// replace_s, a record list set on the scene's config, or ReplaceableData records through replace.
// The outcome is read back from the scene's layers and sources, from the log and from the files on
// disk. A fresh ReplaceScene is built for each case, because a replacement changes the layers'
// sources and may remove the template's own. Source pointers and counts taken before the call are
// the baseline for what must stay untouched.
class ReplaceSourceManagerTest : public GLTest {};

// Reaches through a composition source to its first layer and reads the scale there at time 0. A
// null source, a source without a composition or an empty composition gives -1 on each axis, which
// no expected scale equals, so the caller's check fails instead of crashing.
Vec3 innerScale(AVSource* compSource) {
    RenderComp* comp = compSource ? compSource->sourceComp() : nullptr;
    if (!comp || comp->layers().empty()) return Vec3(-1, -1, -1);
    return comp->layers().front()->getScale(0);
}

TEST_F(ReplaceSourceManagerTest, AdaptModesGiveTheirScales) {
    struct Case {
        int adapt;
        float kx, ky;
    };
    // 1920 x 1080 into the 1080 x 1080 slot: ratios 0.5625 and 1.
    const Case kCases[] = {{0, 1.f, 1.f}, {1, 0.5625f, 0.5625f}, {2, 0.5625f, 1.f}, {7, 1.f, 1.f}};
    // Mode 1 takes the smaller ratio for both axes, min(1080 / 1920, 1080 / 1080) = 0.5625, so the
    // whole picture fits. Mode 2 scales each axis by its own ratio and distorts. Mode 0 takes the
    // larger ratio, 1, and the picture overhangs the slot sideways. Mode 7 stands for an unlisted
    // value and must act like mode 0.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.adapt);
        // Built inside the loop because a successful replacement removes the source "slot"; a
        // second mode on the same scene would not start from the template's state.
        ReplaceScene scene(glContext()->context());
        const std::string wide = scene.host("wide.png");
        ScratchTemplate::writePng(wide, 1920, 1080, kMagenta, kGrey);
        // A byte-order mark in front parses as if it were absent.
        scene.context->replaceSourceManager()->replace_s(
            "\xEF\xBB\xBF[{\"source_type\":1,\"ui_key\":\"photo\",\"ui_key_mode\":1,\"main_file\":\"" + wide +
            "\",\"attr\":{\"adapt_type\":" + std::to_string(c.adapt) + "}}]");
        RenderAVLayer* a = scene.layer("slot_a");
        RenderAVLayer* b = scene.layer("slot_b");
        ASSERT_NE(a->layerSource(), nullptr);
        // Both layers show the asset with the key "photo", so replacing by asset key must hand
        // them one shared new source, not one each.
        EXPECT_EQ(a->layerSource(), b->layerSource());
        // The picture's size differs from the slot's, so it is wrapped in a composition whose
        // inner layer carries the adapt scale.
        EXPECT_EQ(a->layerSource()->sourceType(), AVSourceType::Comp);
        EXPECT_FLOAT_EQ(innerScale(a->layerSource()).x, c.kx);
        EXPECT_FLOAT_EQ(innerScale(a->layerSource()).y, c.ky);
        EXPECT_EQ(scene.source("slot"), nullptr) << "the replaced source is removed";
    }
}

TEST_F(ReplaceSourceManagerTest, MediaOfTheSlotsSizeReplacesDirectly) {
    ReplaceScene scene(glContext()->context());
    const std::string square = scene.host("square.png");
    ScratchTemplate::writePng(square, 1080, 1080, kGrey, kGrey);
    scene.context->replaceSourceManager()->replace_s(
        R"([{"source_type":0,"ui_key":"photo","ui_key_mode":1,"main_file":")" + square + R"("}])");
    AVSource* shown = scene.layer("slot_a")->layerSource();
    ASSERT_NE(shown, nullptr);
    // With 1080 x 1080 on both sides there is nothing to adapt: the layer's source names the
    // picture itself as its main file, with no composition in between.
    EXPECT_EQ(shown->mainFile(), square);
}

TEST_F(ReplaceSourceManagerTest, ByLayerKeepsTheOldSourceWhileAnotherLayerShowsIt) {
    ReplaceScene scene(glContext()->context());
    // Kept from before the replacement, so the later comparisons prove that the very same object
    // survived and not just one with the same id.
    AVSource* templateSlot = scene.source("slot");
    const std::string wide = scene.host("wide.png");
    ScratchTemplate::writePng(wide, 1920, 1080, kMagenta, kGrey);
    // Without ui_key_mode the key selects a single layer, here "photo_b", whereas mode 1 selects
    // an asset and with it the layers that show it.
    scene.context->replaceSourceManager()->replace_s(
        R"([{"source_type":1,"ui_key":"photo_b","main_file":")" + wide +
        R"(","attr":{"adapt_type":1,"position_ali":[30,40]}}])");
    RenderAVLayer* b = scene.layer("slot_b");
    ASSERT_NE(b->layerSource(), nullptr);
    EXPECT_EQ(b->layerSource()->sourceType(), AVSourceType::Comp);
    EXPECT_FLOAT_EQ(innerScale(b->layerSource()).x, 0.5625f);
    // position_ali moves the outer layer in its parent, while the adapt scale sits on the layer
    // inside the new composition.
    EXPECT_FLOAT_EQ(b->getPosition(0).x, 30.f);
    EXPECT_FLOAT_EQ(b->getPosition(0).y, 40.f);
    // Used to delete the template's source under the other layer.
    EXPECT_EQ(scene.source("slot"), templateSlot);
    EXPECT_EQ(scene.layer("slot_a")->layerSource(), templateSlot);
    const Pixels p = scene.draw();
    EXPECT_TRUE(rgbaNear(ReplaceScene::at(p, 10, 10), kMagenta, 2));
}

TEST_F(ReplaceSourceManagerTest, UnusableFilesKeepTheSlotAndLeaveNoSource) {
    struct Case {
        const char* file;
        int mode;
    };
    // wide20000.png: its header reads, its pixels do not (it used to replace the slot).
    const Case kCases[] = {{"garbage.png", 0}, {"garbage.png", 1}, {"wide20000.png", 0}, {"wide20000.png", 1}};
    for (const Case& c : kCases) {
        const char* file = c.file;
        const int mode = c.mode;
        SCOPED_TRACE(std::string(file) + " " + std::to_string(mode));
        ReplaceScene scene(glContext()->context());
        AVSource* templateSlot = scene.source("slot");
        // Holds the path of whichever file the case names, so in the last two cases it is the too
        // wide picture. Both files are written in each case, but only this one goes into the list.
        const std::string garbage = scene.host(file);
        scene.folder.write("../host/garbage.png", "not a picture");
        writeTooWidePng(scene.host("wide20000.png"));
        // Counted once the template is loaded and before the list is applied, so a source left
        // over from a refused file shows up as a higher count.
        const size_t sources = scene.context->allSources().size();
        LogRecorder log;
        // Mode 1 addresses the asset "photo" and mode 0 the layer "photo_b". The second entry
        // names a file that does not exist, so a list with two refused entries must still leave
        // the slot alone.
        scene.context->replaceSourceManager()->replace_s(
            R"([{"source_type":1,"ui_key":")" + std::string(mode == 1 ? "photo" : "photo_b") +
            R"(","ui_key_mode":)" + std::to_string(mode) + R"(,"main_file":")" + garbage + R"("},
               {"source_type":1,"ui_key":"photo","ui_key_mode":1,"main_file":"/no/such/file.png"}])");
        EXPECT_EQ(scene.source("slot"), templateSlot);
        EXPECT_EQ(scene.layer("slot_b")->layerSource(), templateSlot);
        // Used to stay registered with nothing to show.
        EXPECT_EQ(scene.context->allSources().size(), sources);
        EXPECT_TRUE(log.contains("Can't use replace file"));
    }
}

TEST_F(ReplaceSourceManagerTest, TextItemSizes) {
    struct Case {
        const char* powerText;
        bool sizeChanged;
        int size;
    };
    const Case kCases[] = {
        {R"({"text":"T","size":40})", true, 40},
        // Size 0 used to set a font size of 0 and the text vanished.
        {R"({"size":0})", false, 0},
        {R"({"size":-1})", false, 0},
        {R"({"fill":"#00FF00"})", false, 0},
    };
    // Only a size above zero counts as a change: 40 is stored, while 0, -1 and an absent size
    // leave the changed flag unset. The size column is compared only where a change is expected.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.powerText);
        ReplaceScene scene(glContext()->context());
        scene.context->replaceSourceManager()->replace_s(R"([{"source_type":2,"ui_key":"title","ui_key_mode":1,)"
                                                         R"("power_text":)" + std::string(c.powerText) + "}]");
        UserTextData* data = scene.source("title")->getUserTextData();
        EXPECT_EQ(data->fontSizeChanged(), c.sizeChanged);
        if (c.sizeChanged) { EXPECT_EQ(data->fontSize, c.size); }
    }
}

TEST_F(ReplaceSourceManagerTest, RecordPathAppliesPlainTemplateTextOverrides) {
    ReplaceScene scene(glContext()->context());
    // Entries go to the replaceable items by position: the empty first one changes nothing, the
    // second reaches the title and the third the caption.
    ASSERT_TRUE(scene.config->setReplaceableConfig(
        R"([{}, {"power_text":{"text":"Hello","fill":"#FF0000","font_file":"x.ttf"}}, {"power_text":{"text":"no"}}])",
        false));
    // Text overrides on a plain template text are written into the source's own text data, so no
    // layer is reported as replaced even though the title has changed.
    EXPECT_TRUE(scene.context->replaceSourceManager()->getReplacedLayers().empty());
    UserTextData* data = scene.source("title")->getUserTextData();
    EXPECT_EQ(data->content, "Hello");
    EXPECT_EQ(data->fontFile, "x.ttf");
    EXPECT_TRUE(data->fillColorChanged());
    // The caption is a picture asset: its power text does nothing.
    EXPECT_EQ(scene.source("caption")->getUserTextData(), nullptr);
}

TEST_F(ReplaceSourceManagerTest, DrawnTextGoesToTheCacheFolderWithStraightAlpha) {
    ReplaceScene scene(glContext()->context());
    const std::string cache = scene.folder.root() + "/host/cache";
    std::filesystem::create_directories(cache);
    ReplaceSourceManager* manager = scene.context->replaceSourceManager();
    manager->setTextCacheFolder(cache);
    EXPECT_EQ(manager->textCacheFolder(), cache);

    ReplaceableData record;
    record.enabled = true;
    record.layers.push_back(scene.layer("caption_l"));
    record.json = R"({"type":2,"text":"Oq","fill":"#FFFFFFFF"})";
    // The distance from a fresh iterator to the default-constructed end iterator is the number of
    // entries. Taken before and after drawing, it shows that nothing was added to the template's
    // assets.
    const auto templateFiles = std::distance(std::filesystem::directory_iterator(scene.folder.folder() + "assets"),
                                             std::filesystem::directory_iterator());
    manager->replace({record});

    AVSource* shown = scene.layer("caption_l")->layerSource();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown, scene.source("caption"));
    // Used to be written into the template's assets under a name made of
    // template strings.
    EXPECT_EQ(FileManager::getDirectory(shown->mainFile()), cache);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scene.folder.folder() + "assets"),
                            std::filesystem::directory_iterator()),
              templateFiles);
    // White text: every partly covered pixel keeps its white. Premultiplied
    // edges used to come out dark.
    int width = 0;
    int height = 0;
    ColorFormat format = ColorFormat::Unknown;
    bool bottomUp = false;
    unsigned char* rgba = ImageLoader::instance()->load(shown->mainFile(), width, height, format, bottomUp);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(format, ColorFormat::RGBA);
    int edges = 0;
    for (int i = 0; i < width * height; ++i) {
        const unsigned char* p = rgba + i * 4;
        // Only partly covered pixels can tell the two alpha forms apart: opaque white is 255 in
        // both, and clear pixels show no colour. At alpha 128 straight white stays 255, but
        // premultiplied white would be 128 and fail the check below.
        if (p[3] == 0 || p[3] == 255) continue;
        ++edges;
        EXPECT_GE(p[0], 250) << "pixel " << i << " alpha " << int(p[3]);
        // One dark pixel is enough to fail; stopping here keeps the log from filling with a line
        // for each further edge pixel.
        if (p[0] < 250) break;
    }
    free(rgba);
    // Without this the loop would also pass on a picture with no partly covered pixels, where no
    // colour was ever compared.
    EXPECT_GT(edges, 0);
}

// The host hands the records over at every draw: each call used to write a
// new picture into the cache folder and keep every earlier one.
TEST_F(ReplaceSourceManagerTest, TextPicturesAreWrittenOncePerChange) {
    ReplaceScene scene(glContext()->context());
    const std::string cache = scene.folder.root() + "/host/cache";
    std::filesystem::create_directories(cache);
    ReplaceSourceManager* manager = scene.context->replaceSourceManager();
    manager->setTextCacheFolder(cache);
    // Opens the folder anew at each call, so the count reflects the disk at that moment.
    auto files = [&] {
        return std::distance(std::filesystem::directory_iterator(cache), std::filesystem::directory_iterator());
    };
    ReplaceableData record;
    record.enabled = true;
    record.layers.push_back(scene.layer("caption_l"));
    record.json = R"({"type":2,"text":"Oq","fill":"#FFFFFFFF"})";
    manager->replace({record});
    const std::string first = scene.layer("caption_l")->layerSource()->mainFile();
    // Taken after the first replacement, so it already includes the source of the drawn picture.
    // The changed text must then swap that source for another and keep the total.
    const size_t sources = scene.context->allSources().size();
    // Together with the first call the unchanged record is applied four times, and there must
    // still be one file under the same name.
    for (int i = 0; i < 3; ++i) manager->replace({record});
    EXPECT_EQ(files(), 1);
    EXPECT_EQ(scene.layer("caption_l")->layerSource()->mainFile(), first);

    record.json = R"({"type":2,"text":"Changed","fill":"#FFFFFFFF"})";
    manager->replace({record});
    const std::string second = scene.layer("caption_l")->layerSource()->mainFile();
    EXPECT_NE(second, first);
    EXPECT_EQ(files(), 1) << "the replaced picture is deleted";
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_EQ(scene.context->allSources().size(), sources);
}

TEST_F(ReplaceSourceManagerTest, DefaultCacheFolderIsTheTemporaryFolder) {
    // A null context is enough here, since the folder is asked for before one is set and before
    // anything is replaced.
    ReplaceSourceManager manager(nullptr);
    EXPECT_EQ(manager.textCacheFolder(), std::filesystem::temp_directory_path().string());
}

TEST_F(ReplaceSourceManagerTest, HostileListsChangeNothing) {
    // Covers input that does not parse, a wrong top-level type, wrong element types, 3000 nested
    // arrays, fields of the wrong type, an unlisted source type and a path that gives no usable
    // picture.
    const std::string kCases[] = {
        "", "[", "{}", "[1,[],null]", std::string(3000, '['),
        R"([{"source_type":"1"},{"source_type":3},{"source_type":1,"main_file":7,"attr":{"size":"x"}}])",
        R"([{"source_type":2,"ui_key":"title","ui_key_mode":1,"power_text":[]}])",
        R"([{"source_type":1,"ui_key":"photo","ui_key_mode":1,"main_file":"../../etc/passwd"}])",
    };
    for (const std::string& text : kCases) {
        // Cut to 40 characters so that the case of 3000 brackets does not flood a failure message.
        SCOPED_TRACE(text.substr(0, 40));
        ReplaceScene scene(glContext()->context());
        AVSource* slot = scene.source("slot");
        scene.context->replaceSourceManager()->replace_s(text);
        EXPECT_EQ(scene.source("slot"), slot);
        EXPECT_EQ(scene.layer("slot_a")->layerSource(), slot);
    }
}

} // namespace
} // namespace zktest
