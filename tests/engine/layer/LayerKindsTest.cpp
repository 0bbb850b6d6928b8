// Null, camera and adjustment layers.

#include "LayerTestTemplate.h"

#include "engine/render/RenderAdjustmentLayer.h"
#include "engine/render/RenderCameraLayer.h"
#include "engine/render/RenderNullLayer.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace {

// Gives the expected angle of view in degrees, for a film height and a focal length in the same
// unit. Half the film height over the focal length is the tangent of half the angle; 114.59156 is
// 2 * 180 / pi, which doubles it and turns radians into degrees. For 720 and 1000, atan(0.36) is
// about 0.3456, which gives about 39.6 degrees.
float fovFor(float filmHeight, float focal) {
    return std::atan(filmHeight * 0.5f / focal) * 114.59156f;
}

TEST(RenderCameraLayer, NewCameraTakesTheCompositionFilm) {
    zktest::TemplateFolder folder;
    zktest::TemplateScene scene(folder);
    RenderCameraLayer camera(&scene.renderer);
    EXPECT_EQ(camera.getFilmWidth(), 1280);
    EXPECT_EQ(camera.getFilmHeight(), 720);
    EXPECT_FLOAT_EQ(camera.getAspect(), 1.7777778f);
    EXPECT_FLOAT_EQ(camera.getFov(), 45);
    // Asks for these two bits and leaves open whether others are set.
    EXPECT_EQ(camera.layerType() & 0x404, 0x404);
    EXPECT_FALSE(camera.layerHasContent());
    // Frustum at near 1: top = tan(22.5°), so m[5] = near / top.
    EXPECT_NEAR(camera.getProjectionMatrix().m[5], 1 / 0.41421357f, 1e-4f);
    // The half width is top * aspect, so m[0] is m[5] divided by the aspect: 2.4142 / 1.7778 is
    // about 1.358.
    EXPECT_NEAR(camera.getProjectionMatrix().m[0], 1 / (0.41421357f * 1.7777778f), 1e-4f);

    camera.setFilmSize(1920, 1080, true);
    camera.setFocalLength(1500, true);
    EXPECT_NEAR(camera.getFocalLength(), 1500, 0.05f);

    unsigned long builds = camera.projectionBuilds();
    camera.setNearFar(1, 200000, true);
    // Counts the work and not the result: a matrix rebuilt to the same values would pass a
    // comparison of values but not this one.
    EXPECT_EQ(camera.projectionBuilds(), builds);

    // A film without height keeps a finite aspect.
    camera.setFilmSize(100, 0, true);
    EXPECT_TRUE(std::isfinite(camera.getAspect()));
}

TEST(RenderCameraLayer, FocalLengthsPerFrameFromNumberOrDataFile) {
    zktest::TemplateFolder folder;
    // One list is packed and the other plain text, so both ways of reading are used. In holes.json
    // a single string among the numbers refuses the whole list.
    folder.writePackedData("focal.json", "[1000, 1200]");
    folder.writeData("holes.json", "[1000, \"x\", 1200]");
    zktest::TemplateScene scene(folder);

    RenderCameraLayer camera(&scene.renderer);
    rapidjson::Document doc = zktest::parseJson("{\"focal\":\"focal.json\"}");
    camera.loadFromJson(doc, &scene.config);
    ASSERT_EQ(camera.focalLengths().size(), 2u);
    struct Case {
        int64_t frame;
        float focal;
    };
    // The list has entries for frames 0 and 1. Frame 7 lies past the end and takes the last value,
    // 1200, and so does frame -1. At film height 720 the angles are about 39.6 degrees for 1000
    // and 33.4 for 1200.
    for (const Case& c : {Case{0, 1000}, Case{1, 1200}, Case{7, 1200}, Case{-1, 1200}}) {
        SCOPED_TRACE(c.frame);
        camera.prepareForFrame(TimeUnit(c.frame, 25.0));
        EXPECT_NEAR(camera.getFov(), fovFor(720, c.focal), 1e-4f);
    }
    // The same focal length at the next frame does not rebuild the projection.
    unsigned long builds = camera.projectionBuilds();
    // The loop ended on frame -1 with 1200, and frame 8 is past the end and gets 1200 too, so the
    // angle does not change.
    camera.prepareForFrame(TimeUnit(int64_t(8), 25.0));
    EXPECT_EQ(camera.projectionBuilds(), builds);

    RenderCameraLayer number(&scene.renderer);
    rapidjson::Document one = zktest::parseJson("{\"focal\":800}");
    number.loadFromJson(one, &scene.config);
    ASSERT_EQ(number.focalLengths().size(), 1u);

    // Bad files and escaping names add nothing and keep 45 degrees.
    for (const char* json : {"{\"focal\":\"holes.json\"}", "{\"focal\":\"missing.json\"}",
                             "{\"focal\":\"../config.json\"}", "{\"focal\":true}"}) {
        SCOPED_TRACE(json);
        RenderCameraLayer other(&scene.renderer);
        rapidjson::Document d = zktest::parseJson(json);
        other.loadFromJson(d, &scene.config);
        // The four cases are a bad element, a file that does not exist, a path that leaves the
        // datas folder, and a value that is neither a number nor a name.
        EXPECT_TRUE(other.focalLengths().empty());
        other.prepareForFrame(TimeUnit(int64_t(0), 25.0));
        EXPECT_FLOAT_EQ(other.getFov(), 45);
    }
}

// A focal length of 0 or below gave an angle of view of 0 or a mirrored
// projection: it is refused with a log line and the camera keeps its view.
TEST(RenderCameraLayer, FocalLengthsThatAreNotPositiveAreRefused) {
    zktest::TemplateFolder folder;
    folder.writeData("negative.json", "[1000, -5, 1200]");
    zktest::TemplateScene scene(folder);
    for (const char* json : {"{\"focal\":0}", "{\"focal\":-1500}", "{\"focal\":\"negative.json\"}"}) {
        SCOPED_TRACE(json);
        zktest::LogRecorder log;
        RenderCameraLayer camera(&scene.renderer);
        rapidjson::Document d = zktest::parseJson(json);
        camera.loadFromJson(d, &scene.config);
        EXPECT_TRUE(camera.focalLengths().empty());
        // Frame 1 is where -5 stands in negative.json, so a list kept in spite of it would show
        // here.
        camera.prepareForFrame(TimeUnit(int64_t(1), 25.0));
        EXPECT_FLOAT_EQ(camera.getFov(), 45);
        EXPECT_GT(camera.getProjectionMatrix().m[5], 0);
        EXPECT_TRUE(log.contains("is not positive; ignored"));
    }
    // NAN compares false with everything, so a check for focal <= 0 would let it through; it has
    // to be refused for not being greater than 0.
    for (float focal : {0.0f, -1500.0f, NAN}) {
        SCOPED_TRACE(focal);
        zktest::LogRecorder log;
        RenderCameraLayer camera(&scene.renderer);
        // A valid length goes in first, so the checks show that a refused one leaves the earlier
        // value in place.
        camera.setFocalLength(1500, true);
        camera.setFocalLength(focal, true);
        EXPECT_NEAR(camera.getFocalLength(), 1500, 0.05f);
        EXPECT_GT(camera.getProjectionMatrix().m[5], 0);
        EXPECT_TRUE(log.contains("is not positive; ignored"));
    }
}

// A null layer never prepares itself, even when drawn directly.
class CountingNull : public RenderNullLayer {
public:
    using RenderNullLayer::RenderNullLayer;
    // Counts the call and passes it on, so the layer otherwise behaves as its base class does.
    void prepareForFrame(const TimeUnit& t) override {
        ++prepared;
        RenderNullLayer::prepareForFrame(t);
    }
    int prepared = 0;
};

TEST(RenderNullLayer, IsNeverDrawnNorPrepared) {
    zktest::TemplateFolder folder;
    zktest::TemplateScene scene(folder);
    CountingNull null(&scene.renderer);
    null.draw(GLTexture(), TimeUnit(int64_t(0), 25.0));
    EXPECT_EQ(null.prepared, 0);
    EXPECT_FALSE(null.layerHasContent());
}

TEST(RenderAdjustmentLayer, TakesTheCompositionSizeAndHasNoContentWithoutEffects) {
    // The size differs from the 1280 by 720 that TemplateFolder uses by default, so a fixed size
    // cannot pass for the composition's.
    zktest::TemplateFolder folder("1.4.0", 1920, 1080);
    zktest::TemplateScene scene(folder);
    // Made without a renderer, so the layer can learn the composition size only once addLayer()
    // has put it into one.
    RenderAdjustmentLayer* layer = new RenderAdjustmentLayer(nullptr);
    scene.renderer.addLayer(layer, false, LayerGroupNormal);
    EXPECT_EQ(layer->width(false), 1920);
    EXPECT_EQ(layer->height(false), 1080);
    EXPECT_EQ(layer->layerType() & 0x201, 0x201);
    EXPECT_FALSE(layer->layerHasContent());
    // An adjustment layer has no picture to measure, so this call must leave the composition size
    // alone.
    layer->contentLoaded();
    EXPECT_EQ(layer->width(false), 1920);
}

} // namespace
