// The layer base: time placement, the layer record, data-file names and the
// effect chain's growth. GL cases draw on llvmpipe but compare sizes and
// matrices only, exactly.

#include "LayerTestTemplate.h"

#include "core/TimeRemapper.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderEffect.h"
#include "engine/render/RenderEffectManager.h"
#include "engine/render/RenderNullLayer.h"
#include "support/GLTestEnv.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

using namespace ZKVideoEngine::Core;
using zktest::vecNear;

namespace {

// A time in seconds on the 25 fps base that the scene's composition uses.
TimeUnit at(double seconds) {
    return TimeUnit(seconds, 25.0);
}

// One layer placed directly in the renderer, which serves as its composition and owns it, so tests
// do not delete it. The folder has to be declared before the scene that is built from it.
struct LayerScene {
    LayerScene() : scene(folder) {
        layer = new RenderAVLayer(&scene.renderer);
        scene.renderer.addLayer(layer, false, LayerGroupNormal);
    }
    // Loads a record into the existing layer and can be called repeatedly. A later record works on
    // the state the earlier one left, which the tests on damaged files rely on.
    void load(const std::string& json) {
        rapidjson::Document doc = zktest::parseJson(json);
        layer->loadFromJson(doc, &scene.config);
    }
    zktest::TemplateFolder folder;
    zktest::TemplateScene scene;
    RenderAVLayer* layer;
};

TEST(RenderLayer, VisibleFromInPointUpToOutPoint) {
    LayerScene s;
    RenderLayer* l = s.layer;
    // The visible stretch of time is half-open. With in point 2 and duration 1 it runs from 2 up
    // to but not including 3; a duration of -1 turns it to 1 up to 2, again with the lower end
    // included. A stretch of 0, or one too small to tell from 0, hides the layer at times that
    // would otherwise be inside.
    struct Case {
        const char* what;
        double in, duration, stretch, t;
        bool visible;
    };
    const Case kCases[] = {
        {"in point included", 2, 1, 1, 2, true},
        {"out point excluded", 2, 1, 1, 3, false},
        {"just before in point counts as in", 2, 1, 1, 2 - 5e-7, true},
        {"clearly before", 2, 1, 1, 1.9, false},
        {"negative duration, lower end", 2, -1, 1, 1, true},
        {"negative duration, upper end", 2, -1, 1, 2, false},
        {"negative duration, inside", 2, -1, 1, 1.5, true},
        {"no stretch", 2, 1, 0, 2.5, false},
        {"stretch below 1e-6", 2, 1, 1e-7, 2.5, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The cases share one layer, so all three values are set each time and nothing is carried
        // over from the case before.
        l->setLayerInPoint(at(c.in));
        l->setLayerDuration(at(c.duration));
        l->setStretch(c.stretch);
        EXPECT_EQ(l->visibleAt(at(c.t)), c.visible);
    }
}

TEST(RenderLayer, TimeMappingFollowsStartAndStretch) {
    LayerScene s;
    RenderLayer* l = s.layer;
    l->setLayerStartTime(at(10));
    l->setStretch(-1);
    // Parent time 4 lies 6 s before the start at 10, and the stretch of -1 turns that -6 into 6.
    // The line below goes the other way and has to arrive at 4 again.
    EXPECT_DOUBLE_EQ(l->parentTimeToLocalTime(at(4)).seconds(), 6);
    EXPECT_DOUBLE_EQ(l->localTimeToParentTime(at(6)).seconds(), 4);
    l->setStretch(2);
    // Parent time 14 is 4 s after the start, and a stretch of 2 plays at half speed, so the source
    // has reached 2 s.
    EXPECT_DOUBLE_EQ(l->parentTimeToSourceTime(at(14)).seconds(), 2);
    // No stretch at all: the source time stays finite (it used to divide by 0).
    l->setStretch(0);
    EXPECT_DOUBLE_EQ(l->localTimeToSourceTime(at(3)).seconds(), 3);
}

TEST(RenderLayer, RangeForms) {
    struct Case {
        const char* json;
        int64_t start, in, duration;
        double fps;
    };
    // With two elements the first serves as both start and in point, so [10,50] gives 10, 10 and
    // 50. With three they are start, in point and duration.
    const Case kCases[] = {
        {"{\"range\":[10,50]}", 10, 10, 50, 25},
        {"{\"range\":[1,2,3]}", 1, 2, 3, 25},
        {"{\"range\":[1,2,3,30]}", 1, 2, 3, 25},  // the composition's rate wins
        {"{\"range\":[5]}", 5, 0, 0, 25},          // missing elements read as 0, not past the end
        {"{\"range\":[]}", 0, 0, 0, 25},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.json);
        // A new scene for each case, so that a value read as 0 is not one left over from the
        // record before.
        LayerScene s;
        s.load(c.json);
        EXPECT_EQ(s.layer->layerStartTime().frame(false), c.start);
        EXPECT_EQ(s.layer->layerInPoint().frame(false), c.in);
        EXPECT_EQ(s.layer->layerDuration().frame(false), c.duration);
        EXPECT_DOUBLE_EQ(s.layer->layerInPoint().fps(), c.fps);
    }
    // A composition without a rate of its own or a renderer takes the fourth element.
    RenderComp orphan(nullptr, std::string("orphan"));
    // This layer is never added to the composition, so it is not owned by it. Declared second, it
    // is destroyed first and does not outlive the composition it refers to.
    RenderNullLayer layer(&orphan);
    rapidjson::Document doc = zktest::parseJson("{\"range\":[0,10,50,25]}");
    layer.loadFromJson(doc, nullptr);
    EXPECT_DOUBLE_EQ(layer.layerInPoint().fps(), 25);
    // In point 10 plus duration 50 is frame 60, which at 25 fps is 2.4 s.
    EXPECT_DOUBLE_EQ(layer.layerOutPoint().seconds(), 60 / 25.0);
}

TEST(RenderLayer, RecordKeys) {
    LayerScene s;
    // The transform key can name a data file; its array has one entry per frame, so two entries
    // give two transforms below.
    s.folder.writeData("t.json", "[{\"p\":[1,2]},{\"p\":[3,4]}]");
    s.load("{\"uuid\":\"L1\",\"ui_key\":\"k\",\"ui_extra\":\"x\",\"resample\":2,\"parent\":\"P\","
           "\"enabled\":false,\"stretch\":0.5,\"transform\":\"t.json\","
           "\"local\":[1,0,0,0, 0,1,0,0, 0,0,1,0, 7,8,0,1],\"anchor_offset\":[1,2]}");
    RenderLayer* l = s.layer;
    EXPECT_EQ(l->layerID(), "L1");
    EXPECT_EQ(l->uiKey(), "k");
    EXPECT_EQ(l->extraData(), "x");
    EXPECT_EQ(l->resampleMode(), LayerResampleBicubicTriangular);
    EXPECT_EQ(l->linkedLayerID(), "P");
    EXPECT_FALSE(l->enabled());
    EXPECT_DOUBLE_EQ(l->stretch(), 0.5);
    EXPECT_EQ(l->transformManager()->transforms().size(), 2u);
    // The anchor offset came out of the per-frame anchors.
    EXPECT_TRUE(vecNear(l->getAnchor(0), Vec3(-1, -2, 0), 0));
    // The last four of the sixteen numbers are the translation, so the origin moves to (7, 8).
    EXPECT_TRUE(vecNear(l->getLayerLocalAETransform() * Vec3(), Vec3(7, 8, 0), 0));
    // The GL form of the local matrix is the composition form converted.
    EXPECT_TRUE(vecNear(l->getLayerLocalTransform() * Vec3(-640, 360, 0), Vec3(7 - 640, 360 - 8, 0), 1e-3f));
}

// Names taken from the template used to be joined onto the folder as they
// were, so "../" or an absolute path read files outside the template.
TEST(RenderLayer, DataFileNamesCannotLeaveTheTemplate) {
    LayerScene s;
    // Both files exist and hold well-formed data, so an empty result below comes from the name
    // being turned down and not from a file that could not be read.
    std::ofstream(s.folder.root() + "/outside/t.json") << "[{\"p\":[9,9]}]";
    std::ofstream(s.folder.root() + "/outside/r.json") << "{\"index\":0,\"value\":[1,2]}";
    const char* kRecords[] = {
        "{\"transform\":\"../../outside/t.json\"}",
        "{\"transform\":\"/etc/hostname\"}",
        "{\"remap\":\"../../outside/r.json\"}",
    };
    for (const char* json : kRecords) {
        SCOPED_TRACE(json);
        // Created anew for each record, so the count of one refusal belongs to this load alone.
        zktest::LogRecorder rec;
        s.load(json);
        EXPECT_TRUE(s.layer->transformManager()->transforms().empty());
        EXPECT_EQ(s.layer->getTimeRemapper(), nullptr);
        EXPECT_EQ(rec.count("refused"), 1u);
    }
}

TEST(RenderLayer, RemapFromNumberAndDataFile) {
    LayerScene s;
    // A plain number holds the source still at that time: local time 7 gives 2.5, as any other
    // would.
    s.load("{\"remap\":2.5}");
    ASSERT_NE(s.layer->getTimeRemapper(), nullptr);
    EXPECT_DOUBLE_EQ(s.layer->localTimeToSourceTime(at(7)).seconds(), 2.5);

    LayerScene f;
    // This file is written packed, while other tests write theirs plain; loading takes both forms.
    f.folder.writePackedData("remap.json", "{\"index\":0,\"value\":[0.5,1.5,2.5,3.5]}");
    f.load("{\"range\":[0,100],\"remap\":\"remap.json\"}");
    ASSERT_NE(f.layer->getTimeRemapper(), nullptr);
    EXPECT_EQ(f.layer->getTimeRemapper()->getRemapType(), TimeRemapper::RemapTable);
    EXPECT_FALSE(f.layer->getTimeRemapper()->getTable().empty());

    // A file that does not parse leaves the mapping as it was.
    f.folder.writeData("bad.json", "{");
    f.load("{\"remap\":\"bad.json\"}");
    EXPECT_EQ(f.layer->getTimeRemapper()->getRemapType(), TimeRemapper::RemapTable);
}

TEST(RenderLayer, RemapDataCutToTheLayerItself) {
    LayerScene s;
    s.load("{\"range\":[0,100]}");
    // Ten values that belong to the frames from 5 on, all inside the layer's 100 frames.
    rapidjson::Document doc = zktest::parseJson(R"({"index": 5, "value": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]})");
    TimeRemapper r(25.0);
    r.updateAnimationData(doc, s.layer);
    EXPECT_EQ(r.getStartFrame(), 5);
    // The last value is dropped, so nine remain. With a stretch of -1 the values are turned round
    // first and then lose their last, which leaves 9 down to 1. The second update starts from the
    // document again and not from the shortened table; otherwise the 9 would be missing.
    EXPECT_EQ(r.getTable(), std::vector<double>({0, 1, 2, 3, 4, 5, 6, 7, 8}));
    s.layer->setStretch(-1);
    r.updateAnimationData(doc, s.layer);
    EXPECT_EQ(r.getTable(), std::vector<double>({9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // A layer outside a composition takes the whole table.
    RenderAVLayer loose(static_cast<RenderComp*>(nullptr));
    r.updateAnimationData(doc, &loose);
    EXPECT_EQ(r.getTable().size(), 10u);
}

// Grows the layer picture by 20 px on each side while it draws, as effects
// that draw outside the layer's bounds do.
class GrowEffect : public RenderEffect {
public:
    explicit GrowEffect(RenderLayer* layer) : RenderEffect(layer) {}
    GrowEffect(const GrowEffect& other) = default;
    std::string matchName() const override { return "test.grow20"; }
    // Adds 40 to each dimension, 20 for each side, and records the 20 px shift of the top left
    // corner in both offsets. Drawing goes through this method too, by way of prepareForFrame(),
    // so the drawn and the predicted size follow one rule.
    bool willExtendLayerSize(LayerSizeExtendData& d, long) override {
        d.size = d.size + 40;
        d.offset = d.offset + Vec2(20, 20);
        d.stepOffset = d.stepOffset + Vec2(20, 20);
        return true;
    }
    // The growth is written into the layer before the base class prepares the effect, because the
    // destination has to be made at the grown size.
    void prepareForFrame(const TimeUnit& t) override {
        willExtendLayerSize(parent()->layerSizeExtendData(), 0);
        RenderEffect::prepareForFrame(t);
    }
};

RenderEffect* createGrow(RenderLayer* layer) { return new GrowEffect(layer); }
// The cast relies on this function being registered under the same name as createGrow, so that it
// is only handed a GrowEffect. The copy is then tied to the layer it is made for.
RenderEffect* cloneGrow(RenderEffect* e, RenderLayer* layer) {
    GrowEffect* copy = new GrowEffect(*static_cast<GrowEffect*>(e));
    copy->setParent(layer);
    return copy;
}

class GrowingLayerGL : public zktest::GLTest {};

TEST_F(GrowingLayerGL, GrowthShiftsTheLocalMatrixAndThePredictionAgrees) {
    // Registered before loading, because the record refers to the effect by name and an unknown
    // name could not be turned into one.
    RenderEffectManager::registerEffect("test.grow20", createGrow, cloneGrow);
    LayerScene s;
    s.load("{\"local\":[1,0,0,0, 0,1,0,0, 0,0,1,0, 30,40,0,1],\"effects\":[{\"name\":\"test.grow20\"}]}");
    ASSERT_EQ(s.layer->numEffects(), 1u);
    // The record names no source that could supply a picture size, so the size before growth is
    // set by hand.
    s.layer->layerSizeExtendData().baseSize = Vec2i(100, 60);

    // Two frames are drawn because the effect adds to what it finds. Were the first frame's growth
    // kept, the second would give 180x140 and a translation of (-10, 0).
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        s.layer->draw(GLTexture(), TimeUnit(int64_t(frame), 25.0));
        // Every frame starts again from the loaded matrix and moves by (−20, −20).
        EXPECT_TRUE(vecNear(s.layer->getLayerLocalAETransform() * Vec3(), Vec3(10, 20, 0), 0));
        // The same shift in GL form, where y runs upwards and so changes sign.
        EXPECT_TRUE(vecNear(s.layer->getLayerLocalTransform() * Vec3(), Vec3(10, -20, 0), 0));
        EXPECT_EQ(s.layer->width(false), 140);
        EXPECT_EQ(s.layer->height(false), 100);
        GLRenderDestination* destination = s.layer->getEffectByIndex(0)->getDestination();
        ASSERT_NE(destination, nullptr);
        EXPECT_EQ(destination->width(), 140);
        EXPECT_EQ(destination->height(), 100);

        // The prediction works the size and matrix out without drawing. It must match the drawn
        // frame exactly, hence the tolerance of 0.
        Mat4 predicted;
        LayerSizeExtendData size = s.layer->calculateFinalSize(TimeUnit(int64_t(frame), 25.0), predicted);
        EXPECT_EQ(size.size, Vec2i(140, 100));
        EXPECT_TRUE(zktest::matNear(predicted, s.layer->getLayerLocalAETransform(), 0));
    }

    // At half preview size the effect's destination is half the grown size.
    s.scene.renderer.getSettings()->setResolutionRatio(50);
    s.layer->draw(GLTexture(), TimeUnit(int64_t(2), 25.0));
    EXPECT_EQ(s.layer->getEffectByIndex(0)->getDestination()->width(), 70);
    EXPECT_EQ(s.layer->getEffectByIndex(0)->getDestination()->height(), 50);
    s.layer->unprepare();
}

// Overrides nothing but the name, so the sizes measured with it come from the base class alone.
class PlainEffect : public RenderEffect {
public:
    using RenderEffect::RenderEffect;
    std::string matchName() const override { return "test.plain"; }
};

TEST_F(GrowingLayerGL, StandaloneEffectTakesItsRendererSizeAtPreviewRatio) {
    zktest::TemplateFolder folder;
    zktest::TemplateScene scene(folder);
    scene.renderer.getSettings()->setResolutionRatio(50);
    // Built on the renderer without a layer, so it has no layer size to follow. It takes the
    // renderer's 1280x720, halved by the preview ratio of 50 to 640x360.
    PlainEffect effect(&scene.renderer, true);
    EXPECT_TRUE(effect.isStandalone());
    EXPECT_EQ(effect.manager(), &scene.renderer);
    effect.draw(GLTexture(), TimeUnit(int64_t(0), 25.0));
    ASSERT_NE(effect.getDestination(), nullptr);
    EXPECT_EQ(effect.getDestination()->width(), 640);
    EXPECT_EQ(effect.getDestination()->height(), 360);
    // A size set on the effect takes the place of the renderer's, but the preview ratio still
    // applies: 300x100 becomes 150x50.
    effect.setWidth(300);
    effect.setHeight(100);
    effect.draw(GLTexture(), TimeUnit(int64_t(1), 25.0));
    EXPECT_EQ(effect.getDestination()->width(), 150);
    EXPECT_EQ(effect.getDestination()->height(), 50);
    effect.unprepare();
}

// The counterpart to the growing case: with no effects the base size and the loaded matrix come
// back unchanged. Nothing is drawn, so this needs no GL fixture.
TEST(RenderLayer, PredictionWithoutGrowingEffectsKeepsTheMatrix) {
    LayerScene s;
    s.load("{\"local\":[1,0,0,0, 0,1,0,0, 0,0,1,0, 30,40,0,1]}");
    s.layer->layerSizeExtendData().baseSize = Vec2i(100, 60);
    Mat4 predicted;
    LayerSizeExtendData size = s.layer->calculateFinalSize(at(0), predicted);
    EXPECT_EQ(size.size, Vec2i(100, 60));
    EXPECT_TRUE(zktest::matNear(predicted, s.layer->getLayerLocalAETransform(), 0));
}

} // namespace

namespace {

// Numbers outside the known modes used to be stored as they were and reach
// the compositing pass's shader choice.
TEST(RenderLayer, UnknownModeNumbersKeepTheDefaults) {
    LayerScene s;
    zktest::LogRecorder rec;
    // One number for each mode, above the known range or below it. Each is reported on its own and
    // leaves its default in place, so the log holds three entries.
    s.load("{\"blend\":99,\"matte\":-1,\"resample\":9}");
    EXPECT_EQ(s.layer->blendMode(), BlendModeNormal);
    EXPECT_EQ(s.layer->matteType(), TrackMatteNone);
    EXPECT_EQ(s.layer->resampleMode(), LayerResamplePlain);
    EXPECT_EQ(rec.count("ignored"), 3u);
    // Valid numbers are still taken after the refused ones, by the same layer, so the check turns
    // down single values and does not block the keys.
    s.load("{\"blend\":28,\"matte\":4,\"resample\":3}");
    EXPECT_EQ(s.layer->blendMode(), static_cast<BlendMode>(28));
    EXPECT_EQ(s.layer->matteType(), TrackMatteLumaInverted);
    EXPECT_EQ(s.layer->resampleMode(), LayerResampleBicubicBell);
}

} // namespace
