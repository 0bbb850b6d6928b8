// The second-generation replacer on a loaded template: keyed and by-layer
// media entries, the sources and compositions it reports, files that cannot
// be used, the attribute readers and hostile descriptions.

#include "ReplaceScene.h"

#include "core/Json.h"
#include "engine/render/RenderComp.h"
#include "replace/ReplaceLayerPlacer.h"
#include "replace/ReplaceSourceManager2.h"
#include "support/LogRecorder.h"
#include "text/UserTextData.h"

#include <algorithm>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

using Manager = ReplaceSourceManager2;

// Carries no state of its own; it gives the scene tests the GL context they need. The
// ReplaceAttributes tests further down only parse JSON or map strings, so they use plain TEST and
// need no context.
class ReplaceSourceManager2Test : public GLTest {};

// One loaded template with two host pictures to put into it. Replacing changes the scene, so each
// case builds a fresh Fixture instead of sharing one. The scene is initialised first because both
// picture paths are made from its folder. The wide picture is 16:9 and has to be fitted to the
// 1080 x 1080 slot; the square one already has the slot's size.
struct Fixture {
    explicit Fixture(GLContext* gl) : scene(gl) {
        wide = scene.host("wide.png");
        square = scene.host("square.png");
        ScratchTemplate::writePng(wide, 1920, 1080, Rgba8{0, 255, 0, 255}, Rgba8{0, 0, 255, 255});
        ScratchTemplate::writePng(square, 1080, 1080, Rgba8{0, 255, 0, 255}, Rgba8{0, 0, 255, 255});
    }
    // A manager over the whole scene, with or without the configuration.
    std::unique_ptr<Manager> manager(bool withConfig) {
        // The ids are those present in the scene at this call, so a manager made after an earlier
        // replacement also receives the sources which that one added. It works on the fixture's
        // context through a plain pointer, so the fixture has to outlive it. The last argument is
        // the text callback; tests that draw text construct a Manager themselves to pass one.
        return std::unique_ptr<Manager>(new Manager(scene.context.get(), scene.sourceIds(),
                                                    withConfig ? scene.config.get() : nullptr, nullptr));
    }
    // Scale at time 0 of the first layer inside the crop composition, which is where the fitting
    // of a picture to its slot shows up. A source without a composition, or with an empty one,
    // gives (-1, -1, -1), so the caller's comparison fails with a readable value instead of
    // dereferencing null.
    Vec3 innerScale(AVSource* compSource) {
        RenderComp* comp = compSource ? compSource->sourceComp() : nullptr;
        if (!comp || comp->layers().empty()) return Vec3(-1, -1, -1);
        return comp->layers().front()->getScale(0);
    }
    ReplaceScene scene;
    std::string wide;
    std::string square;
};

// Positional entries match the replaceable assets by index, so element 0 is the picture slot. The
// two blocks cover both outcomes: the file goes straight into the slot, or it is wrapped in a
// composition that the slot then shows.
TEST_F(ReplaceSourceManager2Test, PositionalMediaReportsNewSourcesAndCompositions) {
    {
        // A file of the slot's size with adapt 0 is put in directly.
        Fixture f(glContext()->context());
        auto m = f.manager(true);
        m->replace(R"([{"type":1,"main_file":")" + f.square + R"(","attr":{"adapt_type":0}}])");
        // The file is 1080 x 1080 like the slot and adapt 0 asks for no fitting, so nothing is
        // wrapped and nothing is reported as new. The slot's key still has to lead to the file.
        EXPECT_TRUE(m->getNewSources().empty());
        EXPECT_TRUE(m->getNewComps().empty());
        ASSERT_NE(f.scene.source("slot"), nullptr);
        EXPECT_EQ(f.scene.source("slot")->mainFile(), f.square);
        // Two layers share this slot. Both must point at the source now registered under its key,
        // otherwise one of them would go on showing the earlier content.
        EXPECT_EQ(f.scene.layer("slot_a")->layerSource(), f.scene.source("slot"));
        EXPECT_EQ(f.scene.layer("slot_b")->layerSource(), f.scene.source("slot"));
    }
    {
        // A crop composition: its name and the wrapped file source are reported.
        Fixture f(glContext()->context());
        auto m = f.manager(true);
        m->replace(R"([{"type":2,"main_file":")" + f.wide + R"(","attr":{"adapt_type":2,"loop":1,"volume":0.5}}])");
        ASSERT_EQ(m->getNewSources().size(), 1u);
        ASSERT_EQ(m->getNewComps().size(), 1u);
        // Reported ids are complete context ids. They are looked up on the context directly,
        // because scene.source() would put the template's prefix in front of them.
        AVSource* wrapped = f.scene.context->source(m->getNewSources()[0]);
        ASSERT_NE(wrapped, nullptr);
        EXPECT_EQ(wrapped->mainFile(), f.wide);
        // Loop and volume belong to the source that holds the file, so they are read from the
        // wrapped source and not from the slot, which only shows the composition.
        EXPECT_EQ(wrapped->sourceExtraAttribute().loop, 1);
        EXPECT_FLOAT_EQ(wrapped->sourceExtraAttribute().volume, 0.5f);
        AVSource* slot = f.scene.source("slot");
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->sourceComp(), f.scene.context->comp(m->getNewComps()[0]));
        // Adapt 2 fits the whole picture inside the slot with the smaller ratio on both axes:
        // min(1080 / 1920, 1080 / 1080) = min(0.5625, 1) = 0.5625.
        EXPECT_FLOAT_EQ(f.innerScale(slot).x, 0.5625f);
        EXPECT_FLOAT_EQ(f.innerScale(slot).y, 0.5625f);
        // The slot keeps its asset description, so later descriptions find it.
        EXPECT_NE(slot->getConfigJson().find("\"photo\""), std::string::npos);
    }
}

// The same UI key mechanism at two scopes. An entry that names the asset's key changes the source,
// and with it both layers; key mode 0 names a layer's key and changes that layer alone.
TEST_F(ReplaceSourceManager2Test, KeyedEntriesByAssetKeyAndByLayerKey) {
    {
        // Key mode 1: the source whose asset carries "photo"; no Config, so the
        // positional element itself does nothing.
        Fixture f(glContext()->context());
        auto m = f.manager(false);
        // The d_key is compared with the asset's ui_key "photo", not with its key "slot".
        m->replace(R"([{"type":1,"main_file":"x","replaces":[
            {"type":1,"d_key":"photo","file":")" + f.wide + R"(","attr":{"adapt_type":3}}]}])");
        AVSource* slot = f.scene.source("slot");
        ASSERT_NE(slot, nullptr);
        ASSERT_EQ(slot->sourceType(), AVSourceType::Comp);
        // Adapt 3 stretches each axis by its own ratio: x takes 1080 / 1920 = 0.5625 and y takes
        // 1080 / 1080 = 1, so the picture fills the slot without being cropped.
        EXPECT_FLOAT_EQ(f.innerScale(slot).x, 0.5625f);
        EXPECT_FLOAT_EQ(f.innerScale(slot).y, 1.f);
        EXPECT_EQ(f.scene.layer("slot_a")->layerSource(), slot);
        // Only the wrapped file source counts as new, since the slot keeps its id. The by-layer
        // block below reports two sources, because there the composition needs a source of its own
        // beside the untouched slot.
        EXPECT_EQ(m->getNewSources().size(), 1u);
        EXPECT_EQ(m->getNewComps().size(), 1u);
    }
    {
        // By layer: only the layer with the UI key changes; the other layer
        // keeps the template's picture. The position puts its corner at (100, 50).
        Fixture f(glContext()->context());
        // Taken before the replacement so that the checks below can compare by identity: the
        // shared slot source must be the very same object afterwards.
        AVSource* templateSlot = f.scene.source("slot");
        auto m = f.manager(false);
        m->replace(R"([{"replaces":[{"type":1,"d_key":"photo_b","key_mode":0,"file":")" + f.wide +
                   R"(","attr":{"adapt_type":1,"position":[100,50]}}]}])");
        RenderAVLayer* b = f.scene.layer("slot_b");
        ASSERT_NE(b->layerSource(), nullptr);
        EXPECT_EQ(b->layerSource()->sourceType(), AVSourceType::Comp);
        EXPECT_EQ(f.scene.layer("slot_a")->layerSource(), templateSlot);
        EXPECT_EQ(f.scene.source("slot"), templateSlot);
        EXPECT_FLOAT_EQ(b->getPosition(0).x, 100.f);
        EXPECT_FLOAT_EQ(b->getPosition(0).y, 50.f);
        // With the anchor at 0 the position is the layer's top left corner itself. An anchor at
        // the centre would shift the picture by half its size for the same position.
        EXPECT_FLOAT_EQ(b->getAnchor(0).x, 0.f);
        EXPECT_FLOAT_EQ(b->getScale(0).x, 1.f);
        // The composition source, then the file source.
        ASSERT_EQ(m->getNewSources().size(), 2u);
        EXPECT_EQ(m->getNewSources()[0], b->layerSource()->key());
        EXPECT_EQ(f.scene.context->source(m->getNewSources()[1])->mainFile(), f.wide);
    }
}

// Each way of addressing a slot is tried with files that fail at different stages: the file is
// absent, it is not a picture, or its header reads but its pixels do not. In every case the slot,
// both layers and the number of sources must be as before.
TEST_F(ReplaceSourceManager2Test, FilesThatCannotBeUsedKeepTheTemplatesContent) {
    // FILE stands for the file of the case.
    struct Case {
        const char* name;
        const char* file;
        const char* description;
        // The expected text depends on the route as well as on the file: a missing file is
        // answered with "is not exist!" for a keyed entry, but with "Can't use replace file" for a
        // positional one.
        const char* logged;
    };
    const Case kCases[] = {
        // Used to replace the slot with a source that shows nothing.
        {"positional missing", "missing.png", R"([{"type":1,"main_file":"FILE","attr":{"adapt_type":1}}])",
         "Can't use replace file"},
        {"positional undecodable", "garbage.png", R"([{"type":1,"main_file":"FILE"}])", "Can't use replace file"},
        {"keyed missing", "missing.png", R"([{"replaces":[{"type":1,"d_key":"photo","file":"FILE"}]}])",
         "is not exist!"},
        {"keyed undecodable", "garbage.png", R"([{"replaces":[{"type":1,"d_key":"photo","file":"FILE"}]}])",
         "Can't use replace file"},
        {"by layer undecodable", "garbage.png",
         R"([{"replaces":[{"type":1,"key_mode":0,"d_key":"photo_b","file":"FILE"}]}])", "Can't use replace file"},
        // The header of wide20000.png reads, its pixels do not: these used to
        // replace the slot, which then showed nothing.
        {"positional too wide", "wide20000.png", R"([{"type":1,"main_file":"FILE"}])", "Can't use replace file"},
        {"keyed too wide", "wide20000.png", R"([{"replaces":[{"type":1,"d_key":"photo","file":"FILE"}]}])",
         "Can't use replace file"},
        {"by layer too wide", "wide20000.png", R"([{"replaces":[{"type":1,"key_mode":0,"d_key":"photo_b","file":"FILE"}]}])",
         "Can't use replace file"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Fixture f(glContext()->context());
        // The relative path climbs out of the template folder into the host folder that
        // scene.host() names. missing.png is deliberately not written.
        f.scene.folder.write("../host/garbage.png", "this is not a picture");
        writeTooWidePng(f.scene.host("wide20000.png"));
        std::string description = c.description;
        // The search is case sensitive, so it passes over the JSON keys "file" and "main_file" and
        // finds the placeholder. A new row must contain FILE: without it find() returns npos and
        // replace() throws std::out_of_range.
        description.replace(description.find("FILE"), 4, f.scene.host(c.file));
        AVSource* templateSlot = f.scene.source("slot");
        const size_t sources = f.scene.context->allSources().size();
        LogRecorder log;
        auto m = f.manager(true);
        m->replace(description);
        EXPECT_EQ(f.scene.source("slot"), templateSlot);
        EXPECT_EQ(f.scene.layer("slot_a")->layerSource(), templateSlot);
        EXPECT_EQ(f.scene.layer("slot_b")->layerSource(), templateSlot);
        EXPECT_EQ(f.scene.context->allSources().size(), sources) << "the unusable source is removed again";
        EXPECT_TRUE(m->getNewSources().empty());
        EXPECT_TRUE(log.contains(c.logged));
    }
}

// Used to keep every composition and source it replaced: 5,000 keyed
// entries on one slot left 5,000 compositions and 5,003 sources.
TEST_F(ReplaceSourceManager2Test, RepeatedReplacementReleasesWhatItReplaced) {
    // An entry by asset key with a crop, one by layer with a crop, and one by layer without
    // attributes. Each leaves different sources and compositions behind, so each has to release
    // its own kind.
    const char* kEntries[] = {
        R"({"type":1,"d_key":"photo","file":"FILE","attr":{"adapt_type":1}})",
        R"({"type":1,"key_mode":0,"d_key":"photo_b","file":"FILE","attr":{"adapt_type":1}})",
        R"({"type":1,"key_mode":0,"d_key":"photo_b","file":"FILE"})",
    };
    for (const char* entry : kEntries) {
        SCOPED_TRACE(entry);
        std::string one = entry;
        Fixture f(glContext()->context());
        one.replace(one.find("FILE"), 4, f.wide);
        std::string many = "[{\"replaces\":[" + one;
        for (int i = 1; i < 10; ++i) many += "," + one;
        many += "]}]";
        // The baseline is the scene after one replacement, not the untouched template, because the
        // first one may rightly add a composition and sources. This manager is a temporary that is
        // gone after the statement, so the next one starts by replacing content it did not create
        // itself.
        f.manager(true)->replace("[{\"replaces\":[" + one + "]}]");
        const size_t comps = f.scene.context->allComps().size();
        const size_t sources = f.scene.context->allSources().size();
        auto m = f.manager(true);
        // Ten entries on the same slot, one plus nine from the loop. After them the counts must
        // equal those after a single entry; growth per entry would show up here as up to nine
        // surplus objects or more.
        m->replace(many);
        EXPECT_EQ(f.scene.context->allComps().size(), comps);
        EXPECT_EQ(f.scene.context->allSources().size(), sources);
        // What the manager reports still exists.
        for (const std::string& id : m->getNewSources()) EXPECT_NE(f.scene.context->source(id), nullptr) << id;
        for (const std::string& name : m->getNewComps()) EXPECT_NE(f.scene.context->comp(name), nullptr) << name;
        // The probe lies in the second slot layer, the one that all three entries change: 1620 -
        // 1080 = 540 is its centre column, and row 300 is in its upper half. It shows that
        // releasing the replaced objects did not take away what is being drawn.
        EXPECT_TRUE(rgbaNear(ReplaceScene::at(f.scene.draw(0), 1620, 300), Rgba8{0, 255, 0, 255}, 2));
    }
}

TEST_F(ReplaceSourceManager2Test, PositionalTextWithoutSavedPictureKeepsItsSource) {
    Fixture f(glContext()->context());
    AVSource* caption = f.scene.source("caption");
    // The host names a folder that does not exist: saving fails. This used
    // to replace the slot by a source of the missing file.
    const std::string nowhere = f.scene.folder.root() + "/no-such-folder/out.png";
    // The second value of the pair tells who draws: true means that the host has already written
    // the picture, false that the engine must draw the text and save it to the given path. Here
    // false is needed to reach the failing save.
    ReplaceTextDrawCallback callback = [&](const rapidjson::Value&) { return std::make_pair(nowhere, false); };
    LogRecorder log;
    Manager m(f.scene.context.get(), f.scene.sourceIds(), f.scene.config.get(), callback);
    // The two empty objects hold the places of the picture slot and the title, so that the third
    // element meets the caption.
    m.replace(R"([{},{},{"type":2,"attr":{"text":"Hi"}}])");
    EXPECT_EQ(f.scene.source("caption"), caption);
    EXPECT_EQ(f.scene.layer("caption_l")->layerSource(), caption);
    EXPECT_TRUE(log.contains("save image to"));
    EXPECT_TRUE(log.contains("draw text failed!"));
}

// The overrides are read straight from the source's text data after replace(), without drawing a
// frame. The changed mask says which fields an entry really set, so a field with a plausible value
// but no bit counts as not given.
TEST_F(ReplaceSourceManager2Test, PowerTextByKeyAndByLayer) {
    struct Case {
        const char* description;
        int changed;
        int fontSize;
        int adapt;
    };
    // In the first row size 0 sets no font size bit, while adapt false does set its bit, because
    // false is a real value there. The second row has the same kind of attributes as the third but
    // key mode 2, which changes nothing. In the third row 42.9 is cut to 42, not rounded.
    const Case kCases[] = {
        {R"([{"replaces":[{"type":3,"d_key":"title","attr":{"text":"A","size":0,"adapt":false}}]}])",
         UserTextData::kContent | UserTextData::kAdapt, 0, 0},
        {R"([{"replaces":[{"type":3,"d_key":"title","key_mode":2,"attr":{"size":42.9,"stroke":"#00F"}}]}])", 0, 0, 0},
        {R"([{"replaces":[{"type":3,"d_key":"title","attr":{"size":42.9,"stroke":"#00F","stroke_width":3}}]}])",
         UserTextData::kFontSize | UserTextData::kStrokeColor | UserTextData::kStrokeWidth, 42, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.description);
        Fixture f(glContext()->context());
        auto m = f.manager(false);
        m->replace(c.description);
        UserTextData* data = f.scene.source("title")->getUserTextData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->changed, c.changed);
        EXPECT_EQ(data->fontSize, c.fontSize);
        // Adapt is compared only when its bit is set; the -1 in the last row is therefore never
        // looked at.
        if (c.changed & UserTextData::kAdapt) { EXPECT_EQ(data->adapt, c.adapt); }
    }
}

TEST_F(ReplaceSourceManager2Test, PowerTextWithUnknownFamilyTakesTheDefaultFont) {
    Fixture f(glContext()->context());
    auto m = f.manager(false);
    m->replace(R"([{"replaces":[{"type":3,"d_key":"title","attr":{"font_family":"No Such Family"}}]}])");
    // The scene's constructor sets the default font, so the expected path is the one the template
    // tests run with. The lookup must end in a usable file and not in an empty path.
    EXPECT_EQ(f.scene.source("title")->getUserTextData()->fontFile, RenderSettings::getDefaultFont());
}

// Input that is malformed, of the wrong type or out of range must be passed over without a crash,
// and it must leave the picture slot, the caption and the list of new compositions alone.
TEST_F(ReplaceSourceManager2Test, HostileDescriptionsChangeNothing) {
    // 5,000 arrays opened and none closed: the text is invalid, but a parser that recurses per
    // level goes deep before it can find that out.
    std::string deep(5000, '[');
    const std::string kCases[] = {
        "",
        "{",
        "{}",
        "[1, \"x\", null, [], {}]",
        deep,
        R"([{"type":"1","main_file":7,"attr":[],"power_text":"x","replaces":{}}])",
        R"([{"replaces":[{"d_key":"photo","file":"/etc/passwd"},{"type":9,"d_key":"photo"},{"type":1}]}])",
        R"([{"replaces":[{"type":1,"d_key":"photo","key_mode":"0","file":""}]}])",
        R"([{"replaces":[{"type":2,"d_key":"","key_mode":0},{"type":3,"key_mode":5}]}])",
        R"([{"type":1,"main_file":"../../../../etc/hostname","attr":{"size":[-5,99999999999],"adapt_type":1e300}}])",
        R"([{"type":3,"power_text":{"text":7,"size":1e300,"fill":"#GG","position":["a"]}}])",
        "\xEF\xBB\xBF[{\"unknown\":1}]",
    };
    for (const std::string& text : kCases) {
        // Cut to 60 characters so that a failure on the deeply nested case does not print all of
        // its brackets.
        SCOPED_TRACE(text.substr(0, 60));
        Fixture f(glContext()->context());
        AVSource* slot = f.scene.source("slot");
        AVSource* caption = f.scene.source("caption");
        // The configuration is passed so that the positional elements are really acted on; without
        // it they would be skipped and their rows would prove nothing.
        auto m = f.manager(true);
        m->replace(text);
        EXPECT_EQ(f.scene.source("slot"), slot);
        EXPECT_EQ(f.scene.source("caption"), caption);
        EXPECT_EQ(f.scene.layer("slot_a")->layerSource(), slot);
        EXPECT_TRUE(m->getNewComps().empty());
    }
}

// ---- readers without a scene ----

TEST(ReplaceAttributes, MediaAttrReadsGivenKeysAndIgnoresWrongTypes) {
    struct Case {
        const char* json;
        bool positionGiven;
        float x, y;
        bool sizeGiven;
        int w, h;
        int adapt;
        // -1 stands for a clip start that was not given, since 0 is a valid start.
        double clipStart;
    };
    // A short array still counts as given and is filled up with 0: [7] reads as (7, 0). A wrong
    // element type discards the whole value, so [1.5,2] gives no size at all. For adapt_type a
    // number outside the range, 9 or -3, becomes 1, whereas a string is ignored and leaves the
    // default 0.
    const Case kCases[] = {
        {R"({})", false, 0, 0, false, 0, 0, 0, -1},
        {R"({"position":[3,4],"size":[10,20],"adapt_type":2,"clip_start":1.5})", true, 3, 4, true, 10, 20, 2, 1.5},
        {R"({"position_ali":[7],"size":[5],"adapt_type":9})", true, 7, 0, true, 5, 0, 1, -1},
        {R"({"position":"x","size":[1.5,2],"adapt_type":"2","clip_start":"1"})", false, 0, 0, false, 0, 0, 0, -1},
        {R"({"adapt_type":-3,"transform":[1,2,3]})", false, 0, 0, false, 0, 0, 1, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.json);
        rapidjson::Document doc;
        ASSERT_TRUE(Json::parse(c.json, doc));
        const Manager::MediaAttr a = Manager::MediaAttr::read(doc);
        EXPECT_EQ(a.positionGiven, c.positionGiven);
        EXPECT_FLOAT_EQ(a.position.x, c.x);
        EXPECT_FLOAT_EQ(a.position.y, c.y);
        EXPECT_EQ(a.sizeGiven, c.sizeGiven);
        EXPECT_EQ(a.width, c.w);
        EXPECT_EQ(a.height, c.h);
        EXPECT_EQ(a.adaptType, c.adapt);
        EXPECT_DOUBLE_EQ(a.clipStart, c.clipStart);
        EXPECT_FLOAT_EQ(a.volume, 1.f);
    }
}

TEST(ReplaceAttributes, TextAttrGivenFlagsAndNilColours) {
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(R"({"text":"t","adapt":false,"fill":"#F00","size":12.7,"stroke_over_fill":1})", doc));
    // Flags such as adapt need a separate "given" member, because false is also a value the host
    // can ask for. Colours need none: an absent one stays nil. The size 12.7 is cut to 12.
    const Manager::TextAttr a = Manager::TextAttr::read(doc);
    EXPECT_TRUE(a.textGiven);
    EXPECT_TRUE(a.adaptGiven);
    EXPECT_FALSE(a.adapt);
    EXPECT_FALSE(a.fill.isNil());
    EXPECT_TRUE(a.stroke.isNil());
    EXPECT_EQ(a.size, 12);
    EXPECT_FALSE(a.strokeOverFillGiven) << "only a JSON bool counts";
    EXPECT_FALSE(a.positionGiven);
}

// A picture key longer than "dimg" has that part exchanged for the text prefix and keeps its tail;
// other keys stay as they are. All of them get the entry's number, counted from 1: "dimg_2" with
// "dtext" and entry 2 gives "dtext" + "_2" + ".3".
TEST(ReplaceAttributes, DynamicPictureSlotKeyMapsToItsTextSlot) {
    struct Case {
        const char* key;
        const char* prefix;
        size_t entry;
        const char* expected;
    };
    const Case kCases[] = {
        {"dimg_2", "dtext", 0, "dtext_2.1"},
        {"dimg_2", "title", 0, "title_2.1"},
        {"dimg_2", "dtext", 2, "dtext_2.3"},
        {"dimg", "dtext", 0, "dimg.1"},   // four characters: not a picture key
        {"photo", "dtext", 1, "photo.2"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(Manager::dynamicSlotKey(c.key, c.prefix, c.entry), c.expected) << c.key;
    }
}

} // namespace
} // namespace zktest

namespace zktest {
namespace {

TEST_F(ReplaceSourceManager2Test, PlacedLayerUnderARotatedParentStandsUpright) {
    Fixture f(glContext()->context());
    RenderAVLayer* parent = f.scene.layer("slot_a");
    RenderAVLayer* child = f.scene.layer("slot_b");
    parent->setPositionAtTime(Vec3(500, 300, 0), 0);
    parent->setRotationAtTime(Vec3(0, 0, 90), 0);
    child->setLinkedLayerID(parent->layerID());
    // Without a resolved link the child would stand upright at (100, 50) anyway, and the checks
    // below would pass without testing the parent's transform.
    ASSERT_EQ(child->linkedLayer(), parent);
    ReplaceLayerPlacer::placeAt(child, Vec2(100, 50));
    // Maps the layer's own origin through the whole parent chain, so the position is checked in
    // composition space and not relative to the parent at (500, 300).
    const Vec3 origin = child->getWorldAETransformNoCollapse(0, false).mult(Vec3(0, 0, 0));
    EXPECT_NEAR(origin.x, 100, 1e-3);
    EXPECT_NEAR(origin.y, 50, 1e-3);
    // The rotation cancels the parent's 90 degrees; it used to be given in
    // radians and left the layer turned by almost the parent's whole angle.
    const Vec3 unit = child->getWorldAETransformNoCollapse(0, false).mult(Vec3(1, 0, 0));
    // One step along the layer's x axis must remain one step to the right. If the parent's 90
    // degrees were left in, the x difference would be about 0 and the step would show up in y.
    EXPECT_NEAR(unit.x - origin.x, 1, 1e-3);
    EXPECT_NEAR(unit.y - origin.y, 0, 1e-3);
    EXPECT_NEAR(child->getAnchor(0).x, 0, 1e-6);
}

} // namespace
} // namespace zktest

namespace zktest {
namespace {

// The callback always hands over a finished picture, so whether an entry takes effect depends only
// on finding the slot and on that slot having a text box.
TEST_F(ReplaceSourceManager2Test, KeyedTextEntries) {
    struct Case {
        const char* entry;
        // The caption layer's UI key for the case; null keeps "caption_l".
        const char* layerKey;
        bool replaced;
        const char* logged;
    };
    const Case kCases[] = {
        {R"({"type":2,"d_key":"caption","attr":{"text":"A","position":[7,8]}})", nullptr, true, nullptr},
        // By layer the layer key and the asset key of its source must agree.
        {R"({"type":2,"d_key":"caption","key_mode":0,"attr":{"text":"A"}})", "caption", true, nullptr},
        {R"({"type":2,"d_key":"caption_l","key_mode":0,"attr":{"text":"A"}})", nullptr, false, "draw text failed!"},
        {R"({"type":2,"d_key":"nothing","attr":{"text":"A"}})", nullptr, false, "Can't find source with key 'nothing'!"},
        {R"({"type":2,"d_key":"nothing","key_mode":0})", nullptr, false,
         "Can't find replaceable layer with key 'nothing'!"},
        // A live text slot has no text box to draw into.
        {R"({"type":2,"d_key":"title"})", nullptr, false, "draw text failed!"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.entry);
        Fixture f(glContext()->context());
        const std::string own = f.scene.host("own.png");
        ScratchTemplate::writePng(own, 400, 200, Rgba8{0, 0, 255, 255}, Rgba8{0, 0, 255, 255});
        AVSource* caption = f.scene.source("caption");
        // The template gives the layer "caption_l" but its asset "caption", so key mode 0 fails by
        // default: the layer is found and then its asset key does not agree. Renaming the layer
        // before the replacement makes the two equal.
        if (c.layerKey) f.scene.layer("caption_l")->setUIKey(c.layerKey);
        ReplaceTextDrawCallback callback = [&](const rapidjson::Value&) { return std::make_pair(own, true); };
        LogRecorder log;
        Manager m(f.scene.context.get(), f.scene.sourceIds(), nullptr, callback);
        m.replace(std::string(R"([{"replaces":[)") + c.entry + "]}]");
        AVSource* shown = f.scene.layer("caption_l")->layerSource();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->mainFile() == own, c.replaced);
        // A replacement puts in a new source object under the old id, so identity and key are
        // checked separately: the pointer must differ while the key stays the same.
        EXPECT_EQ(shown == caption, !c.replaced);
        if (c.logged) { EXPECT_TRUE(log.contains(c.logged)); }
        if (c.replaced) { EXPECT_EQ(shown->key(), f.scene.key("caption")) << "the slot's id stays"; }
        // Chosen by the text of the entry, and the expected point is fixed at (7, 8). A further
        // row with a position has to use the same numbers.
        if (c.replaced && std::string(c.entry).find("position") != std::string::npos) {
            EXPECT_FLOAT_EQ(f.scene.layer("caption_l")->getPosition(0).x, 7.f);
            EXPECT_FLOAT_EQ(f.scene.layer("caption_l")->getPosition(0).y, 8.f);
        }
    }
}

} // namespace
} // namespace zktest
