// Composition structure: the grouped layer list, the composition record,
// time keeping, copies and nesting through composition sources.

#include "LayerTestTemplate.h"

#include "media/AVSource.h"
#include "engine/render/DynamicComp.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderCameraLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderNullLayer.h"
#include "engine/render/TimeData.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ZKVideoEngine::Core;

namespace {

// Builds a layer whose ID is known by loading a record that holds only a uuid. The layer is
// constructed for comp but is not put into its list, so the caller has to add or insert it, or
// delete it. The id goes into the JSON text as it is, so it must not hold quotes or backslashes.
RenderAVLayer* namedLayer(RenderComp* comp, const std::string& id) {
    RenderAVLayer* layer = new RenderAVLayer(comp);
    rapidjson::Document doc = zktest::parseJson("{\"uuid\":\"" + id + "\"}");
    layer->loadFromJson(doc, nullptr);
    return layer;
}

// Joins the layer IDs in list order with single spaces, so that one string comparison checks
// membership and order together. An empty list gives an empty string.
std::string ids(const RenderComp& comp) {
    std::string out;
    for (RenderLayer* l : comp.layers()) out += (out.empty() ? "" : " ") + l->layerID();
    return out;
}

// Looks for the pointer itself, not for an equal ID. The list is held in a local first so that
// begin() and end() belong to the same vector.
bool contains(const RenderComp& comp, const RenderLayer* layer) {
    std::vector<RenderLayer*> list = comp.layers();
    return std::find(list.begin(), list.end(), layer) != list.end();
}

// One renderer with its template folder for each test. The folder is declared before the scene
// because the scene is constructed from it, and it is destroyed after the scene for the same
// reason; swapping the two members would break both.
struct CompScene {
    CompScene() : scene(folder) {}
    // Creates the composition in the renderer and looks it up again by the name createPreComp
    // returns. It is 320x240 with 50 frames at 25 fps, so two seconds long; several tests count on
    // these numbers when a record or call leaves them alone.
    RenderComp* makeComp(const std::string& name) {
        return scene.renderer.comp(scene.renderer.createPreComp(320, 240, 50, 25, name));
    }
    zktest::TemplateFolder folder;
    zktest::TemplateScene scene;
};

TEST(LayerManager, GroupsFollowOneAnotherWhateverTheOrderOfAdding) {
    CompScene s;
    RenderComp* comp = s.makeComp("groups");
    // The layer that has to end up last is added first, so the expected order can only come from
    // the groups and not from the calls.
    comp->addLayer(namedLayer(comp, "overlay"), false, LayerGroupOverlay);
    comp->addLayer(namedLayer(comp, "normal1"), false, LayerGroupNormal);
    comp->addLayer(namedLayer(comp, "sticker1"), false, LayerGroupSticker);
    comp->addLayer(namedLayer(comp, "camtpl"), false, LayerGroupCameraTemplate);
    comp->addLayer(namedLayer(comp, "filter"), false, LayerGroupFilter);
    // The true argument puts the layer at the front of its own group, not of the whole list:
    // sticker0 lands before sticker1 but still after the filter.
    comp->addLayer(namedLayer(comp, "sticker0"), true, LayerGroupSticker);
    comp->addLayer(namedLayer(comp, "sticker2"), false, LayerGroupSticker);
    comp->addLayer(namedLayer(comp, "normal2"), false, LayerGroupNormal);
    RenderAVLayer* nothing = namedLayer(comp, "nothing");
    comp->addLayer(nothing, false, LayerGroupNone);  // no group: stays the caller's
    delete nothing;
    EXPECT_EQ(ids(*comp), "camtpl normal1 normal2 filter sticker0 sticker1 sticker2 overlay");
    // Ranges are half-open list positions: camtpl takes 0, the two normal layers take 1 and 2, the
    // filter 3 and the three stickers 4 to 6, which gives {1,3} and {4,7}. A group without layers
    // has equal ends.
    EXPECT_EQ(comp->groupRange(LayerGroupEmpty), (std::vector<int>{0, 0}));
    EXPECT_EQ(comp->groupRange(LayerGroupNormal), (std::vector<int>{1, 3}));
    EXPECT_EQ(comp->groupRange(LayerGroupSticker), (std::vector<int>{4, 7}));
    EXPECT_EQ(comp->layerGroup("filter"), LayerGroupFilter);
    EXPECT_EQ(comp->layerGroup("nothing"), LayerGroupNone);
    // Neighbours are looked up across group borders, so the layer after the last normal one is the
    // filter. The two ends of the list give null.
    EXPECT_EQ(comp->nextLayer("normal2")->layerID(), "filter");
    EXPECT_EQ(comp->lastLayer("camtpl"), nullptr);
    EXPECT_EQ(comp->nextLayer("overlay"), nullptr);

    // Position 100 is far past the group's end and is pulled back to it: normal3 becomes the last
    // normal layer and does not pass the filter.
    comp->insertLayerAt(namedLayer(comp, "normal3"), 100, LayerGroupNormal);
    // These two calls name no group; the layer joins the group of its reference. That shows
    // further down, where "above" disappears together with the stickers when their group is
    // cleared.
    comp->insetLayerBelow(namedLayer(comp, "below"), comp->layer("normal1"));
    comp->insetLayerAbove(namedLayer(comp, "above"), comp->layer("sticker2"));
    EXPECT_EQ(ids(*comp), "camtpl below normal1 normal2 normal3 filter sticker0 sticker1 sticker2 above overlay");

    // The pointers are collected before the group is cleared, because afterwards the composition
    // can no longer find these layers by ID and nothing else holds them.
    std::vector<RenderLayer*> stickers;
    for (const char* id : {"sticker0", "sticker1", "sticker2", "above"}) stickers.push_back(comp->layer(id));
    comp->clearGroup(LayerGroupSticker);
    EXPECT_EQ(ids(*comp), "camtpl below normal1 normal2 normal3 filter overlay");
    // The overlay stood at position 10; with four stickers gone it stands at 6, so the ranges of
    // later groups move along with the list.
    EXPECT_EQ(comp->groupRange(LayerGroupOverlay), (std::vector<int>{6, 7}));
    // Dropped, not deleted: their owner is now the caller.
    for (RenderLayer* layer : stickers) {
        EXPECT_EQ(layer->parentComp(), nullptr);
        delete layer;
    }
}

// insertLayerAt used to leave the layer in the list it was in, so both
// compositions deleted it.
TEST(LayerManager, InsertingTakesTheLayerOutOfItsOldList) {
    CompScene s;
    RenderComp* a = s.makeComp("a");
    RenderComp* b = s.makeComp("b");
    RenderAVLayer* moving = namedLayer(a, "moving");
    a->addLayer(moving, false, LayerGroupNormal);
    a->addLayer(namedLayer(a, "stays"), false, LayerGroupNormal);
    // Adding the layers may have marked the composition, so the flag is cleared here. If it is set
    // further down, taking the layer away from a has set it.
    a->markContentDirty(false);
    b->insertLayerAt(moving, 0, LayerGroupNormal);
    EXPECT_FALSE(contains(*a, moving));
    // Only "stays" is left in a, so the group has shrunk from two places to one.
    EXPECT_EQ(a->groupRange(LayerGroupNormal), (std::vector<int>{0, 1}));
    EXPECT_TRUE(a->isContentDirty());
    EXPECT_TRUE(contains(*b, moving));
    EXPECT_EQ(moving->parentComp(), b);
    // Inserting within the same list moves it, it does not duplicate it.
    b->addLayer(namedLayer(b, "other"), false, LayerGroupNormal);
    // The list is "moving other" at this point. Taking the layer out leaves one entry, and
    // position 5 is pulled back to the end behind it.
    b->insertLayerAt(moving, 5, LayerGroupNormal);
    EXPECT_EQ(ids(*b), "other moving");
}

// swapLayer changed the drawing order without marking the picture stale.
TEST(LayerManager, SwapExchangesPlacesAndMarksTheCompositionDirty) {
    CompScene s;
    RenderComp* comp = s.makeComp("swap");
    RenderAVLayer* a = namedLayer(comp, "a");
    RenderAVLayer* b = namedLayer(comp, "b");
    comp->addLayer(a, false, LayerGroupNormal);
    comp->addLayer(namedLayer(comp, "c"), false, LayerGroupNormal);
    comp->addLayer(b, false, LayerGroupSticker);
    // Cleared after the adds so that the check at the end sees only what swapLayer did.
    comp->markContentDirty(false);
    comp->swapLayer(a, b);
    // The list was "a c b". The layers trade groups as well as places, as the group is a property
    // of the place in the list; c in between keeps its position.
    EXPECT_EQ(ids(*comp), "b c a");
    EXPECT_EQ(comp->layerGroup("b"), LayerGroupNormal);
    EXPECT_EQ(comp->layerGroup("a"), LayerGroupSticker);
    EXPECT_TRUE(comp->isContentDirty());
}

// insetLayerBelow counted the reference's place before taking the moving
// layer out, so a layer moved from below its reference landed one too far.
TEST(LayerManager, MovingNextToAReferenceInTheSameList) {
    CompScene s;
    RenderComp* comp = s.makeComp("move");
    RenderAVLayer* a = namedLayer(comp, "a");
    comp->addLayer(a, false, LayerGroupNormal);
    comp->addLayer(namedLayer(comp, "b"), false, LayerGroupNormal);
    comp->addLayer(namedLayer(comp, "c"), false, LayerGroupNormal);
    // With a taken out the list is "b c" and c stands at 1, so a goes to 1. Using the place c had
    // before, 2, would give "b c a".
    comp->insetLayerBelow(a, comp->layer("c"));
    EXPECT_EQ(ids(*comp), "b a c");
    // Now a starts directly below c. Taking it out leaves "b c", and the place above c is the end
    // of the list.
    comp->insetLayerAbove(a, comp->layer("c"));
    EXPECT_EQ(ids(*comp), "b c a");
    // A layer that is its own reference must stay where it is. Taking it out first would leave no
    // reference to look up and could lose the layer.
    comp->insetLayerAbove(a, a);
    EXPECT_EQ(ids(*comp), "b c a");
}

// clearLayer and clearGroup used to leave the camera list and the active
// camera pointing at the dropped layer: the next frame used freed memory.
TEST(LayerManager, RemovedCameraIsNoLongerTheCompositionsCamera) {
    // One way for a camera to leave its composition. The lambdas capture nothing, so they convert
    // to plain function pointers; each gets all three arguments and uses only what its path needs.
    struct Case {
        const char* path;
        void (*remove)(RenderComp* comp, RenderComp* other, RenderLayer* camera);
    };
    const Case kCases[] = {
        {"removeLayer", [](RenderComp* comp, RenderComp*, RenderLayer* camera) { EXPECT_TRUE(comp->removeLayer(camera)); }},
        {"clearGroup", [](RenderComp* comp, RenderComp*, RenderLayer*) { comp->clearGroup(LayerGroupNormal); }},
        {"clearLayer", [](RenderComp* comp, RenderComp*, RenderLayer*) { comp->clearLayer(); }},
        {"moved elsewhere",
         [](RenderComp*, RenderComp* other, RenderLayer* camera) { other->addLayer(camera, false, LayerGroupNormal); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        CompScene s;
        RenderComp* comp = s.makeComp("cams");
        RenderComp* other = s.makeComp("other");
        // Type 4 makes a camera layer, and the range covers all 50 frames, so the camera is
        // visible at frame 0 and can become the active one.
        rapidjson::Document doc = zktest::parseJson("{\"layers\":[{\"uuid\":\"cam\",\"type\":4,\"range\":[0,50]}]}");
        comp->loadFromJson(doc, &s.scene.config);
        // The active camera is chosen while a frame is prepared. Without this call the composition
        // might never have pointed at the camera, and the checks after the removal would prove
        // nothing, which is why the assertion below comes first.
        comp->prepareForFrame(TimeUnit(int64_t(0), 25.0));
        RenderLayer* camera = comp->layer("cam");
        ASSERT_EQ(static_cast<RenderLayer*>(comp->cameraLayer()), camera);
        c.remove(comp, other, camera);
        // The camera has already left the list by whichever path the case took, so a second
        // removal has to report that it found nothing.
        EXPECT_FALSE(comp->removeLayer(camera));
        EXPECT_TRUE(comp->cameras().empty());
        // With no camera left, activeCamera() is null while cameraLayer() still gives the default
        // camera, so code that needs a camera should ask the latter.
        EXPECT_EQ(comp->activeCamera(), nullptr);
        EXPECT_EQ(comp->cameraLayer(), comp->getDefaultCamera());
        // In the last case the other composition now owns the camera, and it has to give it up
        // before the delete below. In the other cases the camera is not in that list, and the
        // result is not checked.
        other->removeLayer(camera);
        delete camera;
        // The caller deleted the layer it was given back: the next frame must not reach it.
        comp->prepareForFrame(TimeUnit(int64_t(1), 25.0));
        EXPECT_EQ(comp->cameraLayer(), comp->getDefaultCamera());
    }
}

TEST(LayerManager, LayersThatLeftAListOutliveTheirComposition) {
    CompScene s;
    RenderComp* a = s.makeComp("a");
    RenderComp* b = s.makeComp("b");
    RenderAVLayer* layer = namedLayer(a, "l");
    a->addLayer(layer, false, LayerGroupNormal);
    // Clearing empties the list and hands the layer back to the test, whose pointer is from here
    // on the only way to reach it.
    a->clearLayer();
    EXPECT_TRUE(a->layers().empty());
    s.scene.renderer.removeComp("a", true);  // deletes none of the cleared layers
    // The layer no longer points at the deleted composition, so adding it
    // elsewhere does not reach into freed memory.
    EXPECT_EQ(layer->parentComp(), nullptr);
    // Ownership passes to b, so the test has nothing to delete at its end.
    b->addLayer(layer, false, LayerGroupNormal);
    EXPECT_TRUE(contains(*b, layer));
}

TEST(RenderComp, RecordMakesLayersByTypeInGroupThree) {
    CompScene s;
    RenderComp* comp = s.makeComp("record");
    // The type is a set of bits: 1028 is 1024 + 4, 65537 is 65536 + 1 and 131073 is 131072 + 1.
    // Where the null and the camera bit are both set, the null layer wins, which the two casts
    // below check.
    rapidjson::Document doc = zktest::parseJson(
        "{\"fps\":29.97,\"duration\":90.0,\"size\":[640,360],\"layers\":["
        "{\"uuid\":\"null\",\"type\":1028},{\"uuid\":\"cam\",\"type\":4},{\"uuid\":\"adj\",\"type\":512},"
        "{\"uuid\":\"av3d\",\"type\":65537},{\"uuid\":\"collapse\",\"type\":131073},"
        "{\"uuid\":\"text-only\",\"type\":8},{\"uuid\":\"untyped\"},{\"uuid\":\"av\",\"type\":1}]}");
    comp->loadFromJson(doc, &s.scene.config);
    // Eight records give six layers in record order. Type 8 alone and a record without a type make
    // no layer, and neither stops the records after it from loading.
    EXPECT_EQ(ids(*comp), "null cam adj av3d collapse av");
    EXPECT_EQ(comp->groupRange(LayerGroupNormal), (std::vector<int>{0, 6}));
    EXPECT_DOUBLE_EQ(comp->frameRate(), 29.97);
    // The duration in the record is passed over, so the 50 frames given by makeComp stay, while
    // the rate and the size from the same record are taken.
    EXPECT_EQ(comp->durationFrame(), 50u);  // 90.0 is not an integer
    EXPECT_EQ(comp->width(false), 640);
    // Only the real camera layer is listed. The null layer has the camera bit in its type but must
    // not be offered as a camera.
    ASSERT_EQ(comp->cameras().size(), 1u);
    EXPECT_EQ(comp->cameras()[0]->layerID(), "cam");
    EXPECT_NE(dynamic_cast<RenderNullLayer*>(comp->layer("null")), nullptr);
    EXPECT_EQ(dynamic_cast<RenderCameraLayer*>(comp->layer("null")), nullptr);
    EXPECT_TRUE(comp->layer("adj")->isAdjustmentLayer());
    EXPECT_TRUE(comp->layer("av3d")->is3D());
    EXPECT_TRUE(comp->layer("collapse")->isCollapse());
    EXPECT_EQ(comp->layer("av")->parentComp(), comp);
}

TEST(RenderComp, FrameRateIsInheritedFromTheRenderer) {
    CompScene s;
    RenderComp* comp = s.makeComp("rate");
    // A rate of 0 means that the composition has none of its own, and reading it then gives the
    // renderer's 25.
    comp->setFrameRate(0);
    EXPECT_DOUBLE_EQ(comp->frameRate(), 25);
    comp->setFrameRate(30);
    // The duration arrives on a different time base, one second counted in 6000ths, and is turned
    // into frames at the composition's own rate: 1 s x 30 = 30 frames.
    comp->setCompDuration(TimeUnit(1.0, 6000.0));
    EXPECT_EQ(comp->durationFrame(), 30u);
    comp->setFrameRate(29.97);
    comp->setCompDuration(TimeUnit(1.0, 6000.0));
    // One second at 29.97 fps is 29.97 frames. The count is rounded to 30; cutting off the
    // fraction would give 29 and lose the last frame.
    EXPECT_EQ(comp->durationFrame(), 30u);
}

TEST(RenderComp, CurrentTimeStaysInsideTheComposition) {
    CompScene s;
    RenderComp* comp = s.makeComp("time");
    // The duration is in frames and the asked time in seconds, both at 25 fps. "inside" is the
    // value returned and "frame" the time kept: 10 s would be frame 250 and is held at 49, the
    // last of 50 frames.
    struct Case {
        const char* what;
        unsigned long duration;
        double seconds;
        bool inside;
        int64_t frame;
    };
    const Case kCases[] = {
        {"inside", 50, 1.0, true, 25},
        {"past the end", 50, 10.0, false, 49},
        {"negative", 50, -1.0, false, 0},
        // An empty composition used to end up at frame -1.
        {"empty composition", 0, 0.5, false, 0},
        {"empty composition, negative", 0, -0.5, false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        comp->setCompDuration(c.duration);
        // A time outside the composition is reported by the return value but still stored, moved
        // to the nearest valid frame, so a caller that ignores the result goes on with a usable
        // time.
        EXPECT_EQ(comp->setCurrentCompTime(TimeUnit(c.seconds, 25.0)), c.inside);
        EXPECT_EQ(comp->currentLocalTime().frame(false), c.frame);
    }
}

TEST(RenderComp, OldTemplatesResetCameraScales) {
    struct Case {
        const char* version;
        float scale;
    };
    // The limit lies at 1.4.0, which itself counts as new. Below it a camera's scale of 2 is read
    // as 1; from it on the scale is kept.
    for (const Case& c : {Case{"1.3.9", 1.0f}, Case{"1.4.0", 2.0f}, Case{"2.0.0", 2.0f}}) {
        SCOPED_TRACE(c.version);
        // The version comes in through the template folder, so each case builds its own folder and
        // scene where other tests take a CompScene.
        zktest::TemplateFolder folder(c.version);
        zktest::TemplateScene scene(folder);
        RenderComp* comp = scene.renderer.comp(scene.renderer.createPreComp(320, 240, 50, 25, "c"));
        rapidjson::Document doc = zktest::parseJson(
            "{\"layers\":[{\"uuid\":\"cam\",\"type\":4,\"transform\":{\"s\":[2,2,2]}},"
            "{\"uuid\":\"av\",\"type\":1,\"transform\":{\"s\":[2,2,2]}}]}");
        comp->loadFromJson(doc, &scene.config);
        EXPECT_FLOAT_EQ(comp->layer("cam")->getScale(0).x, c.scale);
        // The same scale on an ordinary layer stays 2 for each of the versions, so the reset
        // depends on the layer being a camera and not on the template's age alone.
        EXPECT_FLOAT_EQ(comp->layer("av")->getScale(0).x, 2.0f);
    }
}

TEST(RenderComp, CopiesTakeANewNameAndPutEveryLayerInGroupThree) {
    CompScene s;
    RenderComp* comp = s.makeComp("original");
    rapidjson::Document doc = zktest::parseJson(
        "{\"layers\":[{\"uuid\":\"cam\",\"type\":4},{\"uuid\":\"null\",\"type\":1024},{\"uuid\":\"adj\",\"type\":512}]}");
    comp->loadFromJson(doc, &s.scene.config);
    comp->addLayer(namedLayer(comp, "sticker"), false, LayerGroupSticker);
    comp->addLayer(namedLayer(comp, "overlay"), false, LayerGroupOverlay);

    // The copy is made inside the renderer and known only by the name returned here. The name has
    // to differ from the original's, as compositions are looked up by it.
    std::string name = s.scene.renderer.duplicateComp("original");
    ASSERT_FALSE(name.empty());
    EXPECT_NE(name, "original");
    RenderComp* copy = s.scene.renderer.comp(name);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ids(*copy), "cam null adj sticker overlay");
    // The sticker and the overlay keep their order but lose their groups, so all five layers count
    // as normal. The sticker group is now empty and its range sits at the end of the list, {5,5};
    // an empty range does not have to be {0,0}.
    EXPECT_EQ(copy->groupRange(LayerGroupNormal), (std::vector<int>{0, 5}));
    EXPECT_EQ(copy->groupRange(LayerGroupSticker), (std::vector<int>{5, 5}));
    ASSERT_EQ(copy->cameras().size(), 1u);
    // The copy must list its own camera. If it listed the original's, it would point at a layer
    // owned by another composition.
    EXPECT_NE(copy->cameras()[0], comp->cameras()[0]);
    EXPECT_NE(dynamic_cast<RenderCameraLayer*>(copy->layer("cam")), nullptr);
    EXPECT_TRUE(copy->layer("adj")->isAdjustmentLayer());
    EXPECT_EQ(copy->layer("null")->parentComp(), copy);
    EXPECT_EQ(copy->width(false), 320);
    EXPECT_EQ(copy->durationFrame(), 50u);
}

TEST(RenderComp, NestsThroughCompositionSources) {
    CompScene s;
    RenderManager& renderer = s.scene.renderer;
    RenderComp* inner = s.makeComp("inner");
    RenderComp* outer = s.makeComp("outer");
    RenderAVLayer* deep = namedLayer(inner, "deep");
    deep->setUIKey("slot_photo");
    inner->addLayer(deep, false, LayerGroupNormal);
    // Wraps the composition in a source, which is how one composition comes to be shown in a layer
    // of another. The layer below refers to it by this ID only.
    std::string sourceId = renderer.createCompSource(inner, "src_inner", "");
    ASSERT_EQ(sourceId, "src_inner");

    RenderAVLayer* shows = namedLayer(outer, "shows");
    shows->setUIKey("slot_frame");
    shows->setSourceID(sourceId, false);
    outer->addLayer(shows, false, LayerGroupNormal);
    outer->contentLoaded();
    ASSERT_NE(shows->layerSource(), nullptr);
    // Tests two bits of the type, 0x1000 and 1, and leaves the others open.
    EXPECT_EQ(shows->layerType() & 0x1001, 0x1001);
    EXPECT_EQ(shows->layerDuration().frame(false), 50);  // taken from the source

    std::vector<RenderLayer*> found;
    // The dig calls go on into compositions shown through sources, while the get call stays in the
    // composition's own list. For the prefix "slot_" digging finds both "shows" and "deep", and
    // getting finds only "shows".
    outer->digLayersByUIKey("slot_photo", found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], deep);
    found.clear();
    outer->digLayersWithUIKeyStartWith("slot_", found);
    EXPECT_EQ(found.size(), 2u);
    found.clear();
    outer->getLayersWithUIKeyStartWith("slot_", found);
    EXPECT_EQ(found.size(), 1u);

    // Both flags are cleared and the outer one is checked first. After that only inner is marked,
    // so a dirty outer can have learned it only by asking the composition that its layer shows.
    inner->markContentDirty(false);
    outer->markContentDirty(false);
    EXPECT_FALSE(outer->isContentDirty());
    inner->markContentDirty(true);
    EXPECT_TRUE(outer->isContentDirty());

    // Copying with reused sources copies the nested composition once.
    std::map<std::string, std::string> reused;
    // The map goes from each old source ID to the ID of its copy. It is filled during the call,
    // and a source already in it is not copied again, so callers can pass one map through several
    // calls to share the copies.
    std::string copyName = renderer.duplicateCompWithReusedSource("outer", reused);
    RenderComp* copy = renderer.comp(copyName);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(reused.count("src_inner"), 1u);
    RenderAVLayer* copiedShows = dynamic_cast<RenderAVLayer*>(copy->layer("shows"));
    ASSERT_NE(copiedShows, nullptr);
    EXPECT_EQ(copiedShows->sourceID(), reused["src_inner"]);
    ASSERT_NE(copiedShows->layerSource(), nullptr);
    // Follows the copied layer down to its composition, which has to be a separate one that still
    // holds "deep". If it were inner itself, changing the copy would change the original too.
    RenderComp* nestedCopy = copiedShows->layerSource()->sourceComp();
    ASSERT_NE(nestedCopy, nullptr);
    EXPECT_NE(nestedCopy, inner);
    EXPECT_NE(nestedCopy->layer("deep"), nullptr);
}

// Adds a layer that shows the given source, with all times in seconds on a 25 fps base. "start" is
// where the layer's own time begins in the composition, "in" where it becomes visible there and
// "length" how long it stays visible. The composition owns the layer.
RenderAVLayer* timedLayer(RenderComp* comp, const std::string& source, double start, double in, double length) {
    RenderAVLayer* layer = new RenderAVLayer(comp);
    comp->addLayer(layer, false, LayerGroupNormal);
    layer->setSourceID(source, true);
    layer->setLayerStartTime(TimeUnit(start, 25.0));
    layer->setLayerInPoint(TimeUnit(in, 25.0));
    layer->setLayerDuration(TimeUnit(length, 25.0));
    return layer;
}

// Builds an expected entry. The defaults describe a source without extra settings: -1 at both clip
// ends, the flag off and full volume.
TimeData span(double in, double out, double start, double clipStart = -1, double clipEnd = -1, bool flag = false,
              float volume = 1.0f) {
    TimeData t;
    t.inPoint = in;
    t.outPoint = out;
    t.start = start;
    t.clipStart = clipStart;
    t.clipEnd = clipEnd;
    t.flag = flag;
    t.volume = volume;
    return t;
}

TEST(RenderComp, SourceTimeRangeCollectsWhereEachSourceIsSeen) {
    CompScene s;
    RenderManager& renderer = s.scene.renderer;
    for (const char* id : {"s1", "s3", "s4"}) renderer.createSolidSource(Color(1, 0, 0, 1), 4, 4, id, "");
    // These settings belong to the source and not to a layer. They have to come back in the entry
    // for s1: the loop as the flag, the clip from 1 to 3 and half volume.
    VeReplaceableAssetInfo looped;
    looped.loop = 1;
    looped.volume = 0.5f;
    looped.clipStart = 1;
    looped.clipEnd = 3;
    renderer.source("s1")->sourceExtraAttribute() = looped;
    RenderComp* inner = s.makeComp("inner");
    ASSERT_EQ(renderer.createCompSource(inner, "inner-src", ""), "inner-src");

    RenderComp* outer = s.makeComp("outer");
    timedLayer(outer, "s1", 0, 0.2, 0.4);
    // Visible from 0.4 to 1.4 by its own numbers, but the span passed in below ends at 0.8, so the
    // expected entry is cut there.
    timedLayer(outer, "inner-src", 0.4, 0.4, 1.0);
    // Visible from 0.1 to 0.3 inside inner. As inner starts at 0.4 in outer, this becomes 0.5 to
    // 0.7.
    RenderAVLayer* stretched = timedLayer(inner, "s3", 0, 0.1, 0.2);
    stretched->setStretch(2);
    timedLayer(inner, "s4", 0, 0, 0.005);  // seen for 5 ms only
    // A null layer shows no source, so it must neither add an entry nor upset the walk.
    RenderNullLayer* null = new RenderNullLayer(inner);
    inner->addLayer(null, false, LayerGroupNormal);

    std::map<std::string, std::vector<TimeData>> spans;
    // The second argument says when outer itself is seen, here from 0 to 0.8. The walk hands such
    // a span down to each nested composition, and nothing outside it is collected.
    outer->sourceTimeRange(spans, span(0, 0.8, 0, -1, -1, false, 1.0f));
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans["s1"], (std::vector<TimeData>{span(0.2, 0.6, 0.2, 1, 3, true, 0.5f)}));
    // The third number is the in point less the layer's start: 0.2 - 0 for s1, 0.4 - 0.4 for this
    // one and 0.1 - 0 for s3, where the stretch of 2 does not divide it.
    EXPECT_EQ(spans["inner-src"], (std::vector<TimeData>{span(0.4, 0.8, 0)}));
    // Inside the composition's span, shifted by where it starts; stretched time is muted.
    EXPECT_EQ(spans["s3"], (std::vector<TimeData>{span(0.5, 0.7, 0.1, -1, -1, false, 0.0f)}));
    EXPECT_EQ(spans.count("s4"), 0u);

    // Times compare with a small tolerance, so 5e-7 s apart is still equal. The comparisons above
    // need this, because sums such as 0.4 + 0.1 are not exact in floating point. The flag and the
    // volume count as well.
    EXPECT_TRUE(span(0.2, 0.6, 0.2) == span(0.2 + 5e-7, 0.6, 0.2));
    EXPECT_FALSE(span(0.2, 0.6, 0.2) == span(0.2, 0.6, 0.2, -1, -1, true));
    EXPECT_FALSE(span(0.2, 0.6, 0.2) == span(0.2, 0.6, 0.2, -1, -1, false, 0.9f));
}

TEST(RenderComp, DigCompForDynamicSourcesFindsEachSlotOnce) {
    CompScene s;
    RenderManager& renderer = s.scene.renderer;
    DynamicSourceComp* slotA = new DynamicSourceComp(&renderer, 100, 100, 50, "slotA");
    DynamicSourceComp* slotB = new DynamicSourceComp(&renderer, 100, 100, 50, "slotB");
    DynamicComp* segment = new DynamicComp(&renderer, 100, 100, 50, "segment", DynamicElementSegment);
    RenderComp* plain = s.makeComp("plain");
    // The constructor has registered the composition under its name, so the renderer can find it
    // and the test deletes none of the three.
    ASSERT_EQ(renderer.comp("slotA"), slotA);
    for (RenderComp* c : std::vector<RenderComp*>{slotA, slotB, segment, plain}) {
        ASSERT_EQ(renderer.createCompSource(c, c->name() + "-src", ""), c->name() + "-src");
    }
    // The part shows slot A twice and, through a plain composition, slot B;
    // the nested segment shows slot A again.
    RenderComp* part = s.makeComp("part");
    // Of the layers that show slot A, this one comes first in the list, so it is the one that has
    // to be reported.
    RenderAVLayer* first = timedLayer(part, "slotA-src", 0, 0, 1);
    timedLayer(part, "slotA-src", 0, 0, 1);
    timedLayer(part, "plain-src", 0, 0, 1);
    timedLayer(part, "segment-src", 0, 0, 1);
    // This layer lives in plain and not in part, so the result can hold layers from nested
    // compositions.
    RenderAVLayer* viaPlain = timedLayer(plain, "slotB-src", 0, 0, 1);
    timedLayer(segment, "slotA-src", 0, 0, 1);
    // A slot's own layers are not searched.
    timedLayer(slotA, "slotB-src", 0, 0, 1);

    std::vector<DynamicSourceComp*> comps;
    std::vector<RenderAVLayer*> layers;
    part->digCompForDynamicSources(comps, layers);
    // The two lists run in parallel: each composition stands at the same index as the layer that
    // shows it. Slot A comes before plain in the part, so a search into slot A would report its
    // inner layer for slot B in place of viaPlain.
    EXPECT_EQ(comps, (std::vector<DynamicSourceComp*>{slotA, slotB}));
    EXPECT_EQ(layers, (std::vector<RenderAVLayer*>{first, viaPlain}));
    EXPECT_TRUE(segment->isDynamic());
    EXPECT_FALSE(plain->isDynamic());
}

// Two compositions that show each other used to send every walk through the
// sources round without end.
TEST(RenderComp, CompositionsShowingEachOtherDoNotLoopForever) {
    CompScene s;
    RenderManager& renderer = s.scene.renderer;
    RenderComp* a = s.makeComp("a");
    RenderComp* b = s.makeComp("b");
    renderer.createCompSource(a, "src_a", "");
    renderer.createCompSource(b, "src_b", "");
    // This layer of a shows b, and inB below shows a again, which closes the circle. Only this one
    // carries the key.
    RenderAVLayer* inA = namedLayer(a, "inA");
    inA->setSourceID("src_b", true);
    inA->setUIKey("k");
    a->addLayer(inA, false, LayerGroupNormal);
    RenderAVLayer* inB = namedLayer(b, "inB");
    inB->setSourceID("src_a", true);
    b->addLayer(inB, false, LayerGroupNormal);

    std::vector<RenderLayer*> found;
    a->digLayersByUIKey("k", found);
    // The walk leads from a to b and back to a, yet the layer is reported once and not again on
    // the way round.
    EXPECT_EQ(found.size(), 1u);
    a->markContentDirty(false);
    b->markContentDirty(false);
    // The answer is false, so no early hit can end the search: the walk has to notice by itself
    // that it has come back to a. The same holds for hasAnimation().
    EXPECT_FALSE(a->isContentDirty());
    EXPECT_FALSE(a->hasAnimation());
    std::map<std::string, std::string> reused;
    // Copying follows the same circle, and it has to come to an end and still return a name.
    EXPECT_FALSE(renderer.duplicateCompWithReusedSource("a", reused).empty());
}

} // namespace
