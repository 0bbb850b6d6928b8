// Where layers land: a composition record with a null-parent chain, 2D and 3D
// layers, ranges, a local matrix, plain and packed per-frame data files and a
// camera whose focal lengths come from a data file. Expected points are
// worked out by hand from the records.

#include "LayerTestTemplate.h"

#include "media/AVSource.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderCameraLayer.h"
#include "engine/render/RenderComp.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZKVideoEngine::Core;
using zktest::vecNear;

namespace {

const float kW = 1280;
const float kH = 720;
const float kEps = 1e-2f;

// Composition point to the centred GL point of a w × h composition.
Vec3 toGL(const Vec3& p, float w = kW, float h = kH) {
    return Vec3(p.x - w / 2, h / 2 - p.y, -p.z);
}

class SceneRecord : public ::testing::Test {
protected:
    void SetUp() override {
        std::string a2d = "[";
        for (int i = 0; i <= 10; ++i) a2d += (i ? "," : "") + std::string("{\"p\":[") + std::to_string(10 * i) + ",0]}";
        folder.writePackedData("a2d.json", a2d + "]");
        folder.writeData("a3d.json", "[{\"p\":[0,0,100]},{\"p\":[50,0,100],\"r\":[0,90,0]},{\"p\":[100,0,200]}]");
        folder.writePackedData("focal.json", "[1000,1200]");
        scene = new zktest::TemplateScene(folder);
        comp = scene->renderer.comp(scene->renderer.createPreComp(1280, 720, 20, 25, "scene"));
        ASSERT_NE(comp, nullptr);
        rapidjson::Document doc = zktest::parseJson(R"({"layers":[
            {"uuid":"n1","type":1024,"range":[0,20],"transform":{"p":[640,360],"s":[2,2]}},
            {"uuid":"n2","type":1024,"parent":"n1","range":[0,20],"transform":{"p":[10,20],"r":90}},
            {"uuid":"a2d","type":1,"parent":"n2","range":[0,10],"transform":"a2d.json",
             "local":[1,0,0,0, 0,1,0,0, 0,0,1,0, 5,0,0,1]},
            {"uuid":"a3d","type":65537,"parent":"n1","range":[2,3,6],"transform":"a3d.json"},
            {"uuid":"b2d","type":1,"parent":"a3d","range":[0,20],"transform":{"p":[10,0]}},
            {"uuid":"cam","type":4,"range":[0,20],"focal":"focal.json","transform":{"p":[640,360,-1500]}}
        ]})");
        comp->loadFromJson(doc, &scene->config);
        comp->contentLoaded();
    }
    void TearDown() override { delete scene; }

    RenderLayer* layer(const char* id) { return comp->layer(id); }

    zktest::TemplateFolder folder;
    zktest::TemplateScene* scene = nullptr;
    RenderComp* comp = nullptr;
};

TEST_F(SceneRecord, WorldMatricesAtFramesZeroFiveAndTen) {
    struct Case {
        const char* id;
        long frame;
        Vec3 origin;  // where the layer's (0, 0, 0) lands, composition space
    };
    const Case kCases[] = {
        // a2d: local (5, 0), keyframe (10f, 0), n2 turns by 90° and moves by
        // (10, 20), n1 scales by 2 and moves to the centre: (660, 20f + 410).
        {"a2d", 0, {660, 410, 0}},
        {"a2d", 5, {660, 510, 0}},
        {"a2d", 10, {660, 610, 0}},
        // a3d: three records, later frames keep the last: n1 scales x and y only.
        {"a3d", 0, {640, 360, 100}},
        {"a3d", 5, {840, 360, 200}},
        {"a3d", 10, {840, 360, 200}},
        // A 2D layer under a 3D parent takes its flattened world: at frame 1
        // the parent's turn about y and its z are dropped.
        {"b2d", 1, {760, 360, 0}},
        {"n2", 5, {660, 400, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.id) + " @" + std::to_string(c.frame));
        RenderLayer* l = layer(c.id);
        ASSERT_NE(l, nullptr);
        Mat4 ae = l->getWorldAETransformNoCollapse(c.frame, false);
        Mat4 gl = l->getWorldTransformNoCollapse(c.frame, false);
        EXPECT_TRUE(vecNear(ae * Vec3(), c.origin, kEps));
        EXPECT_TRUE(vecNear(gl * toGL(Vec3()), toGL(c.origin), kEps));
        // Another point too, so the orientation counts, not only the origin.
        Vec3 p(3, 7, 0);
        EXPECT_TRUE(vecNear(gl * toGL(p), toGL(ae * p), kEps));
        // At the composition's current frame the current forms agree.
        comp->setCurrentCompTime(TimeUnit(int64_t(c.frame), 25.0));
        EXPECT_TRUE(zktest::matNear(l->getCurrentWorldAETransform(false), ae, kEps));
        EXPECT_TRUE(zktest::matNear(l->getCurrentWorldTransform(false), gl, kEps));
        EXPECT_TRUE(vecNear(l->localPointToCompPoint(Vec3(), CoordinateSystemAE, c.frame), c.origin, kEps));
        EXPECT_TRUE(vecNear(l->compPointToLocalPoint(l->localPointToCompPoint(p, CoordinateSystemGL, c.frame),
                                                     CoordinateSystemGL, c.frame),
                            p, kEps));
        EXPECT_TRUE(vecNear(l->localPointToCompPoint(p, static_cast<CoordinateSystemMode>(2), c.frame), p, 0));
    }
    // The 3D path for the same frame differs: the parent's turn does count there.
    comp->setCurrentCompTime(TimeUnit(int64_t(0), 25.0));
    EXPECT_TRUE(vecNear(layer("a3d")->getWorldAETransformNoCollapse(1, false) * Vec3(10, 0, 0), Vec3(740, 360, 90), kEps));
}

TEST_F(SceneRecord, PreviewSizeScalesTheWorldMatrices) {
    scene->renderer.getSettings()->setResolutionRatio(50);
    RenderLayer* l = layer("a2d");
    EXPECT_TRUE(vecNear(l->getWorldAETransformNoCollapse(5, true) * Vec3(), Vec3(330, 255, 0), kEps));
    EXPECT_TRUE(vecNear(l->getWorldTransformNoCollapse(5, true) * toGL(Vec3(), kW / 2, kH / 2),
                        toGL(Vec3(330, 255, 0), kW / 2, kH / 2), kEps));
}

TEST_F(SceneRecord, VisibilityOverFrames) {
    struct Case {
        const char* id;
        int64_t frame;
        bool visible;
    };
    const Case kCases[] = {
        {"a2d", 0, true},  {"a2d", 9, true},  {"a2d", 10, false}, {"a3d", 2, false},
        {"a3d", 3, true},  {"a3d", 8, true},  {"a3d", 9, false},  {"cam", 19, true},
        {"cam", 20, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.id) + " @" + std::to_string(c.frame));
        EXPECT_EQ(layer(c.id)->visibleAt(TimeUnit(c.frame, 25.0)), c.visible);
    }
}

TEST_F(SceneRecord, CameraTakesItsFocalLengthsAndSeesTheLayerAtItsDepth) {
    RenderCameraLayer* camera = dynamic_cast<RenderCameraLayer*>(layer("cam"));
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(comp->cameraLayer(), comp->getDefaultCamera());  // no frame prepared yet
    comp->setCurrentCompTime(TimeUnit(int64_t(5), 25.0));
    comp->prepareForFrame(TimeUnit(int64_t(5), 25.0));
    EXPECT_EQ(comp->cameraLayer(), camera);
    EXPECT_NEAR(camera->getFov(), std::atan(360.0f / 1200) * 114.59156f, 1e-4f);
    comp->prepareForFrame(TimeUnit(int64_t(0), 25.0));
    EXPECT_NEAR(camera->getFov(), std::atan(360.0f / 1000) * 114.59156f, 1e-4f);

    // a3d sits at z = 200, the camera at z = −1500 looking along +z, the
    // layer plane facing it: every corner is 1700 in front of the camera.
    RenderAVLayer* a3d = dynamic_cast<RenderAVLayer*>(layer("a3d"));
    Vec2 range = a3d->getLimitDistanceToCamera(TimeUnit(int64_t(5), 25.0), false);
    EXPECT_NEAR(range.x, 1700, 0.5f);
    EXPECT_NEAR(range.y, 1700, 0.5f);
    Vec2 flat = dynamic_cast<RenderAVLayer*>(layer("a2d"))->getLimitDistanceToCamera(TimeUnit(int64_t(5), 25.0), false);
    EXPECT_FLOAT_EQ(flat.x, 3.4028235e38f);
    EXPECT_FLOAT_EQ(flat.y, -3.4028235e38f);
}

TEST_F(SceneRecord, BoundsOfATurnedLayer) {
    // A 2D layer of 100 × 100 at the centre, turned by 45 degrees about its centre.
    rapidjson::Document doc = zktest::parseJson(
        R"({"layers":[{"uuid":"box","type":1,"range":[0,20],"transform":{"a":[50,50],"p":[640,360],"r":45}}]})");
    RenderComp* boxComp = scene->renderer.comp(scene->renderer.createPreComp(1280, 720, 20, 25, "box"));
    boxComp->loadFromJson(doc, &scene->config);
    RenderAVLayer* box = dynamic_cast<RenderAVLayer*>(boxComp->layer("box"));
    box->setWidth(100);
    box->setHeight(100);
    Vec2 p0, p1, p2, p3;
    box->getLayerTightBoundingBox(0, p0, p1, p2, p3, false);
    const float d = 50 * std::sqrt(2.0f);
    EXPECT_NEAR(p0.x, 640, 0.05f);
    EXPECT_NEAR(p0.y, 360 - d, 0.05f);
    EXPECT_NEAR(p2.y, 360 + d, 0.05f);
    EXPECT_TRUE(box->isPointInLayerTightBoundingBox(0, Vec2(640, 360 - d + 2), false));
    EXPECT_TRUE(box->isPointInLayerTightBoundingBox(0, Vec2(640 + d - 2, 360), false));
    // Inside the axis-aligned box of the corners but outside the turned square.
    EXPECT_FALSE(box->isPointInLayerTightBoundingBox(0, Vec2(640 + d - 5, 360 - d + 5), false));
    Rect bounds = box->getLayerBoundingBox(false);
    EXPECT_NEAR(bounds.getPoint().x, 640 - d, 0.05f);
}

TEST_F(SceneRecord, CollapsedLayersTakeTheCollapsingLayerOnlyInTheCurrentForms) {
    RenderComp* pre = scene->renderer.comp(scene->renderer.createPreComp(320, 240, 20, 25, "pre"));
    rapidjson::Document inner = zktest::parseJson(R"({"layers":[{"uuid":"child","type":1,"transform":{"p":[10,10]}}]})");
    pre->loadFromJson(inner, &scene->config);
    scene->renderer.createCompSource(pre, "src_pre", "");
    rapidjson::Document outer = zktest::parseJson(
        R"({"layers":[{"uuid":"holder","type":131073,"source":"src_pre","range":[0,20],"transform":{"p":[100,0]}}]})");
    comp->loadFromJson(outer, &scene->config);
    comp->contentLoaded();
    EXPECT_EQ(pre->width(false), 1280);  // drawn at the size it is drawn into
    RenderLayer* child = pre->layer("child");
    EXPECT_EQ(child->collapseCompLayer(), layer("holder"));
    EXPECT_TRUE(vecNear(child->getCurrentWorldAETransform(false) * Vec3(), Vec3(110, 10, 0), kEps));
    EXPECT_TRUE(vecNear(child->getWorldAETransformNoCollapse(0, false) * Vec3(), Vec3(10, 10, 0), kEps));
}

// Layers naming each other as parents used to recurse until the stack ran out.
TEST_F(SceneRecord, ParentCycleEndsWithOneLogLine) {
    rapidjson::Document doc = zktest::parseJson(
        R"({"layers":[{"uuid":"x","type":1,"parent":"y"},{"uuid":"y","type":1,"parent":"x"},{"uuid":"z","type":1,"parent":"z"}]})");
    RenderComp* loop = scene->renderer.comp(scene->renderer.createPreComp(64, 64, 20, 25, "loop"));
    loop->loadFromJson(doc, &scene->config);
    zktest::LogRecorder rec;
    for (int i = 0; i < 3; ++i) {
        loop->layer("x")->getCurrentWorldTransform(false);
        loop->layer("z")->getWorldAETransformNoCollapse(0, false);
    }
    EXPECT_EQ(rec.count("parent chain too deep or cyclic"), 2u);
}

} // namespace
