// Transform records, per-frame lookup and the layer matrices.

#include "LayerTestTemplate.h"

#include "core/Euler.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderNullLayer.h"
#include "engine/render/TransformManager.h"

#include <gtest/gtest.h>

using namespace ZKVideoEngine::Core;
using zktest::matNear;
using zktest::vecNear;

namespace {

// Used where values pass through float arithmetic; comparisons with 0 instead expect the value to
// come through unchanged.
const float kEps = 1e-4f;

TEST(TransformData, ReadsRecordsKeyByKey) {
    struct Case {
        const char* json;
        Vec3 anchor, position, scale, rotation;
        float alpha;
    };
    // Each row spells out all five fields, so keys absent from the JSON are checked too: scale and
    // alpha fall back to 1, the rest to 0. A two-element array leaves z at its default, which is 1
    // for scale, and a bare number for "r" goes to z alone.
    const Case kCases[] = {
        {"{}", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 1},
        {"{\"p\":[100,200]}", {0, 0, 0}, {100, 200, 0}, {1, 1, 1}, {0, 0, 0}, 1},
        {"{\"s\":[0.5,0.5]}", {0, 0, 0}, {0, 0, 0}, {0.5f, 0.5f, 1}, {0, 0, 0}, 1},
        {"{\"r\":90}", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 90}, 1},
        {"{\"r\":[10,20,30],\"t\":0.25}", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {10, 20, 30}, 0.25f},
        {"{\"a\":[1,2,3,4],\"p\":[7]}", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 1},  // wrong lengths
        {"{\"p\":[1,2],\"p\":[3,4,5]}", {0, 0, 0}, {3, 4, 5}, {1, 1, 1}, {0, 0, 0}, 1},    // last one wins
        {"{\"a\":[5,6],\"p\":\"x\",\"t\":\"y\"}", {5, 6, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.json);
        rapidjson::Document doc = zktest::parseJson(c.json);
        TransformManager::TransformData d(doc);
        EXPECT_TRUE(vecNear(d.anchor(), c.anchor, kEps));
        EXPECT_TRUE(vecNear(d.position(), c.position, kEps));
        EXPECT_TRUE(vecNear(d.scale(), c.scale, kEps));
        EXPECT_TRUE(vecNear(d.rotation(), c.rotation, 1e-3f));
        EXPECT_FLOAT_EQ(d.alpha(), c.alpha);
    }
    rapidjson::Document doc = zktest::parseJson("{\"r\":90}");
    // rotation() answers in degrees and rotationRadians() in radians, so 90 comes back as π/2.
    EXPECT_NEAR(TransformManager::TransformData(doc).rotationRadians().z, 1.5707963f, 1e-6f);
}

TEST(TransformManager, LooksFramesUpClampedAndInterpolated) {
    TransformManager tm;
    rapidjson::Document doc = zktest::parseJson("[{\"p\":[0,0]},{\"p\":[10,0]},{\"p\":[20,0]}]");
    // The array index becomes the frame, giving keys 0, 1 and 2. Passing nullptr for the layer
    // leaves the records uncut.
    tm.load(doc, nullptr);
    EXPECT_TRUE(vecNear(tm.position(1), Vec3(10, 0, 0), kEps));
    // Frames outside the keys take the nearest end record instead of extrapolating: −5 reads key 0
    // and 10 reads key 2.
    EXPECT_TRUE(vecNear(tm.position(-5), Vec3(0, 0, 0), kEps));
    EXPECT_TRUE(vecNear(tm.position(10), Vec3(20, 0, 0), kEps));

    // Keys only at 0 and 10 put frame 5 halfway, so each property should come out as the mean of
    // its two ends.
    TransformManager keyed;
    keyed.setPositionAtTime(Vec3(0, 0, 0), 0);
    keyed.setPositionAtTime(Vec3(100, 0, 0), 10);
    keyed.setAlphaAtTime(1, 0);
    keyed.setAlphaAtTime(0, 10);
    keyed.setRotationAtTime(Vec3(0, 0, 0), 0);
    keyed.setRotationAtTime(Vec3(0, 0, 90), 10);
    EXPECT_TRUE(vecNear(keyed.position(5), Vec3(50, 0, 0), kEps));
    EXPECT_FLOAT_EQ(keyed.alpha(5), 0.5f);
    EXPECT_TRUE(vecNear(keyed.rotation(5), Vec3(0, 0, 45), 1e-3f));
    // The matrix between keys is made from the blended values.
    Mat4 expected;
    Quaternion q;
    // Euler takes radians here, hence the factor π/180 on the 45 degrees that rotation(5) gives.
    q.setWithEuler(Euler(0, 0, 45 * 0.017453292f, 1));
    expected.compose(Vec3(), Vec3(50, 0, 0), q, Vec3(1, 1, 1));
    // Averaging the two key matrices would fail here: the cosine entries 1 and 0 would give 0.5,
    // while a true 45 degree turn has about 0.707.
    EXPECT_TRUE(matNear(keyed.aetransform(5, false), expected, kEps));
}

// With no records there is nothing to clamp to or blend, so lookups must fall back to scale 1,
// alpha 1, zero rotation and an identity matrix.
TEST(TransformManager, EmptyManagerGivesDefaultsAndIdentity) {
    TransformManager tm;
    EXPECT_TRUE(vecNear(tm.rotation(3), Vec3(0, 0, 0), 0));
    EXPECT_TRUE(vecNear(tm.scale(3), Vec3(1, 1, 1), 0));
    EXPECT_FLOAT_EQ(tm.alpha(3), 1);
    EXPECT_TRUE(matNear(tm.aetransform(3, false), Mat4::identity(), 0));
    EXPECT_TRUE(matNear(tm.transform(3, 100, 100, true), Mat4::identity(), 0));
    // An anchor offset alone must not move anything: without a record the matrix stays identity.
    tm.setAnchorOffset(Vec3(5, 5, 0));
    EXPECT_TRUE(matNear(tm.transformWithAnchorOffset(3, 100, 100, false), Mat4::identity(), 0));
}

TEST(TransformManager, CreateDataAtTimeKeepsOrInsertsDefaults) {
    TransformManager tm;
    tm.setPositionAtTime(Vec3(10, 0, 0), 7);
    TransformManager::TransformData* existing = tm.transforms().at(7);
    // The same pointer must come back, so asking for an occupied frame neither replaces the record
    // nor resets its position.
    EXPECT_EQ(tm.createDataAtTime(7), existing);
    TransformManager::TransformData* inserted = tm.createDataAtTime(17);
    EXPECT_TRUE(vecNear(inserted->scale(), Vec3(1, 1, 1), 0));
    EXPECT_FLOAT_EQ(inserted->alpha(), 1);
    // The inserted record holds position 0, not a copy of its neighbour, and so takes part in
    // blending: frame 12 is halfway from 10 at key 7 to 0 at key 17, giving 5.
    EXPECT_TRUE(vecNear(tm.position(12), Vec3(5, 0, 0), kEps));
}

TEST(TransformData, TwoDimensionalMatrixKeepsOnlyZRotation) {
    rapidjson::Document doc = zktest::parseJson("{\"p\":[10,20,30],\"r\":[30,40,90]}");
    TransformManager::TransformData d(doc);
    Mat4 m = d.aeTransform(true);
    // The 90 degree z turn takes (1, 0, 0) to (0, 1, 0), and the position adds (10, 20); its z of
    // 30 is dropped.
    EXPECT_TRUE(vecNear(m * Vec3(1, 0, 0), Vec3(10, 21, 0), kEps));
    // The z axis stays upright, which it would not if the x and y angles of 30 and 40 were
    // applied.
    EXPECT_TRUE(vecNear(m * Vec3(0, 0, 1), Vec3(10, 20, 1), kEps));
}

TEST(TransformData, CacheFollowsScaleButNotAlpha) {
    rapidjson::Document doc = zktest::parseJson("{\"p\":[10,0]}");
    TransformManager::TransformData d(doc);
    // Building the matrix first leaves the record clean, so a dirty flag after the next call could
    // only come from setAlpha. Alpha is no part of the matrix and needs no rebuild.
    Mat4 before = d.aeTransform(false);
    d.setAlpha(0.5f);
    EXPECT_FALSE(d.dirty());
    EXPECT_TRUE(matNear(d.aeTransform(false), before, 0));
    d.setScale(Vec3(2, 2, 1));
    // A stale matrix would still give 11; the rebuilt one gives 1 · 2 + 10 = 12.
    EXPECT_TRUE(vecNear(d.aeTransform(false) * Vec3(1, 0, 0), Vec3(12, 0, 0), kEps));
}

// The GL matrix used to be cached with the size of the first request, so a
// request for another composition size got the first size's matrix.
TEST(TransformData, GLMatrixIsKeyedByCompositionSize) {
    rapidjson::Document doc = zktest::parseJson("{\"p\":[100,50]}");
    TransformManager::TransformData d(doc);
    // The second pass asks for 200 again after 400, so going back to an earlier size is covered as
    // well as moving to a new one.
    for (int pass = 0; pass < 2; ++pass) {
        for (float w : {200.0f, 400.0f}) {
            SCOPED_TRACE(w);
            const float h = w / 2;
            // Composition (0, 0) lands at (100, 50) → GL (100 − w/2, h/2 − 50, 0).
            Vec3 origin = d.transform(w, h, false) * Vec3(-w / 2, h / 2, 0);
            // For width 200 the expected point is (0, 0, 0), for width 400 it is (−100, 50, 0), so
            // a matrix kept from the other size cannot pass.
            EXPECT_TRUE(vecNear(origin, Vec3(100 - w / 2, h / 2 - 50, 0), kEps));
        }
    }
}

TEST(TransformManager, ConversionsAreInverse) {
    Mat4 m;
    // Translation on all three axes plus a turn makes an axis flip or centre shift that is not
    // undone show up in the result.
    m.setTranslate(3, 4, 5).rotateZ(0.3f);
    Mat4 back = TransformManager::ConvertCoordinateFrom3DTo2D(TransformManager::ConvertCoordinateFrom2DTo3D(m, 64, 32),
                                                              64, 32);
    EXPECT_TRUE(matNear(back, m, kEps));
}

TEST(TransformManager, DataFilesPlainAndPackedAndBad) {
    zktest::TemplateFolder folder;
    const std::string records = "[{\"p\":[1,0]},{\"p\":[2,0]},{\"p\":[3,0]}]";
    folder.writeData("plain.json", records);
    folder.writePackedData("packed.json", records);
    folder.writeData("broken.json", "[{\"p\":");
    folder.writeData("object.json", "{\"p\":[9,9]}");
    for (const char* name : {"plain.json", "packed.json"}) {
        SCOPED_TRACE(name);
        TransformManager tm;
        // Both forms go through the same load call, so the loader itself has to tell packed
        // content from plain.
        tm.load(folder.folder() + "datas/" + name, nullptr);
        ASSERT_EQ(tm.transforms().size(), 3u);
        EXPECT_TRUE(vecNear(tm.position(-2), Vec3(1, 0, 0), 0));
        EXPECT_TRUE(vecNear(tm.position(1), Vec3(2, 0, 0), 0));
        EXPECT_TRUE(vecNear(tm.position(50), Vec3(3, 0, 0), 0));
    }
    for (const char* name : {"broken.json", "object.json", "missing.json"}) {
        SCOPED_TRACE(name);
        TransformManager tm;
        // A record set beforehand shows that a failed load leaves the manager as it was. The three
        // names cover truncated JSON, valid JSON that is not an array, and a file that was never
        // written.
        tm.setPositionAtTime(Vec3(4, 4, 4), 0);
        tm.load(folder.folder() + "datas/" + name, nullptr);
        ASSERT_EQ(tm.transforms().size(), 1u);
        EXPECT_TRUE(vecNear(tm.position(0), Vec3(4, 4, 4), 0));
    }
}

TEST(TransformManager, LoadNewDataReplacesOnlyItsKeys) {
    TransformManager tm;
    rapidjson::Document base = zktest::parseJson("[{\"p\":[0,0]},{\"p\":[1,0]},{\"p\":[2,0]}]");
    tm.load(base, nullptr);
    rapidjson::Document more = zktest::parseJson("[{\"p\":[10,0]},{\"p\":[20,0]}]");
    // The second argument is the frame of the first new record, so the two land on 2 and 3. Key 2
    // is overwritten, key 3 is added, and 0 and 1 stay, making four.
    tm.loadNewData(more, 2);
    EXPECT_EQ(tm.transforms().size(), 4u);
    EXPECT_TRUE(vecNear(tm.position(1), Vec3(1, 0, 0), 0));
    EXPECT_TRUE(vecNear(tm.position(2), Vec3(10, 0, 0), 0));
    EXPECT_TRUE(vecNear(tm.position(3), Vec3(20, 0, 0), 0));
}

TEST(TransformManager, AnchorOffsetMovesTheMatrixAndComesOutOfTheAnchors) {
    TransformManager tm;
    tm.setPositionAtTime(Vec3(100, 100, 0), 0);
    tm.setAnchorAtTime(Vec3(10, 10, 0), 0);
    tm.setAnchorOffset(Vec3(4, 6, 0));
    // Point (0, 0): the anchor offset first moves it by (−4, −6), then −anchor, then the position.
    EXPECT_TRUE(vecNear(tm.aetransformWithAnchorOffset(0, false) * Vec3(0, 0, 0), Vec3(86, 84, 0), kEps));
    // The offset is subtracted from the stored anchors themselves: (10, 10) becomes (6, 4).
    tm.removeAnchorOffsetFrameData(Vec3(4, 6, 0));
    EXPECT_TRUE(vecNear(tm.anchor(0), Vec3(6, 4, 0), kEps));
}

TEST(TransformManager, LayerBoundArrayKeepsTheLayerSpan) {
    zktest::TemplateFolder folder("1.4.0", 640, 360, 25, 100);
    zktest::TemplateScene scene(folder);
    RenderComp* comp = &scene.renderer;
    RenderNullLayer layer(comp);
    // The in point and duration have to be set before load, which reads them from the layer to
    // choose the records to keep.
    layer.setLayerInPoint(TimeUnit(int64_t(10), 25.0));
    layer.setLayerDuration(TimeUnit(int64_t(10), 25.0));
    std::string records = "[";
    // Each record's x equals its index, so a position read later tells which source frame it came
    // from.
    for (int i = 0; i < 100; ++i) records += (i ? "," : "") + std::string("{\"p\":[") + std::to_string(i) + ",0]}";
    records += "]";
    rapidjson::Document doc = zktest::parseJson(records);
    layer.transformManager()->load(doc, &layer);
    const TransformManager::TransformMap& map = layer.transformManager()->transforms();
    // Source frames 10 to 20 are kept with both ends included, hence 11 records for a duration of
    // 10. They are rekeyed from the in point, so source frame 10 becomes key 0 and 20 becomes key
    // 10.
    ASSERT_EQ(map.size(), 11u);
    EXPECT_EQ(map.begin()->first, 0);
    EXPECT_EQ(map.rbegin()->first, 10);
    EXPECT_FLOAT_EQ(map.at(0)->position().x, 10);
    EXPECT_FLOAT_EQ(map.at(10)->position().x, 20);
}

} // namespace
