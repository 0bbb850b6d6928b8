// Nested and collapsed compositions, 3D batches with and without depth
// peeling (under the default camera and a camera layer), layer styles and the
// steady-state GL object count, drawn on llvmpipe. Pixels compare within
// 2/255.

#include "DrawScene.h"
#include "TestEffects.h"

#include "engine/gl/Driver.h"
#include "engine/render/RenderCameraLayer.h"
#include "shape/Shape.h"
#include "engine/render/RenderLayerStyle.h"
#include "engine/render/RenderLayerStyleManager.h"
#include "../layer/LayerTestTemplate.h"

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;

class NestedDrawTest : public GLTest {};

// A nested composition of 16 x 16 holding a red 8 x 8 layer at its origin.
RenderComp* makeNested(DrawScene& scene, const std::string& name, int w, int h, float redX, float redY) {
    std::string compName = scene.renderer.createPreComp(w, h, 20, DrawScene::kFps, name);
    RenderComp* nested = scene.renderer.comp(compName);
    scene.addSource("red-" + name, 8, 8, Rgba8{255, 0, 0, 255});
    scene.addLayer(nested, "red-" + name, redX, redY);
    return nested;
}

TEST_F(NestedDrawTest, NestedCompositionDrawsAsALayer) {
    DrawScene scene;
    RenderComp* nested = makeNested(scene, "inner", 16, 16, 0, 0);
    ASSERT_EQ(scene.renderer.createCompSource(nested, "inner-src", ""), "inner-src");
    scene.addLayer("inner-src", 8, 8);
    Pixels p = scene.drawFrame(0);
    EXPECT_TRUE(pixelNear(scene.at(p, 10, 10), Rgba8{255, 0, 0, 255}, kTolerance));
    EXPECT_TRUE(pixelNear(scene.at(p, 20, 20), Rgba8{0, 0, 0, 0}, kTolerance)); // nested, not red
    EXPECT_TRUE(pixelNear(scene.at(p, 4, 4), Rgba8{0, 0, 0, 0}, kTolerance));
    EXPECT_NE(nested->getDestination(), nullptr);
}

TEST_F(NestedDrawTest, CollapsedCompositionDrawsInlineOrThroughItsEffect) {
    for (bool withEffect : {false, true}) {
        SCOPED_TRACE(withEffect ? "with effect" : "inline");
        DrawScene scene;
        RenderComp* nested = makeNested(scene, "inner", 16, 16, 16, 16);
        ASSERT_EQ(scene.renderer.createCompSource(nested, "inner-src", ""), "inner-src");
        RenderAVLayer* layer = new RenderAVLayer(&scene.renderer);
        scene.renderer.addLayer(layer, false, LayerGroupNormal);
        layer->setLayerType(RenderLayer::kTypeCollapse, true);
        layer->setSourceID("inner-src", true);
        layer->setLayerDuration(TimeUnit(int64_t(20), DrawScene::kFps));
        DrawScene::place(layer, 0, 0, 0);
        if (withEffect) layer->addEffect(new MarkEffect(layer));
        EXPECT_EQ(nested->width(false), 32); // takes the size of the composition it is drawn into

        Pixels p = scene.drawFrame(0);
        EXPECT_TRUE(pixelNear(scene.at(p, 20, 20), Rgba8{255, 0, 0, 255}, kTolerance));
        EXPECT_TRUE(pixelNear(scene.at(p, 26, 4), Rgba8{0, 0, 0, 0}, kTolerance));
        // The effect ran once, on the whole collapsed picture.
        EXPECT_TRUE(pixelNear(scene.at(p, 4, 4), withEffect ? Rgba8{0, 255, 0, 255} : Rgba8{0, 0, 0, 0}, kTolerance));
        // Inline, the nested composition never draws a picture of its own.
        EXPECT_EQ(nested->getDestination() != nullptr, withEffect);
    }
}

// Two 32 x 32 planes under the composition's default camera: red at z = 0
// with opacity 0.5, and opaque blue turned 60 degrees about its vertical
// centre line, so one half of it is in front of the red plane and the other
// behind.
TEST_F(NestedDrawTest, IntersectingPlanesWithAndWithoutPeeling) {
    for (bool oit : {false, true}) {
        SCOPED_TRACE(oit ? "peeled" : "depth buffer");
        DrawScene scene;
        scene.renderer.setOITBlend(oit);
        scene.addSource("red", 32, 32, Rgba8{255, 0, 0, 255});
        scene.addSource("blue", 32, 32, Rgba8{0, 0, 255, 255});
        RenderAVLayer* red = scene.addLayer("red", 0, 0);
        RenderAVLayer* blue = scene.addLayer("blue", 0, 0);
        for (RenderAVLayer* layer : {red, blue}) layer->setLayerType(RenderLayer::kType3D, true);
        red->setAlphaAtTime(0.5f, 0);
        blue->setTransformAtTime(Vec3(16, 16, 0), Vec3(16, 16, 0), Vec3(0, 60, 0), Vec3(1, 1, 1), 0);

        Pixels p = scene.drawFrame(0);
        const Rgba8 left = scene.at(p, 11, 16);
        const Rgba8 right = scene.at(p, 21, 16);
        // Which half of the blue plane is in front depends on the turn's
        // sense; the other half lies behind the half-transparent red.
        const bool leftInFront = left.b > 250 && left.r < 5;
        const Rgba8 front = leftInFront ? left : right;
        const Rgba8 behind = leftInFront ? right : left;
        EXPECT_TRUE(pixelNear(front, Rgba8{0, 0, 255, 255}, kTolerance));
        // Peeling blends the red over the blue behind it; a plain depth
        // buffer drops the blue that lies behind an earlier layer.
        EXPECT_TRUE(pixelNear(behind, oit ? Rgba8{128, 0, 127, 255} : Rgba8{255, 0, 0, 128}, kTolerance));
        // Outside the turned plane only the red shows.
        EXPECT_TRUE(pixelNear(scene.at(p, 2, 16), Rgba8{255, 0, 0, 128}, kTolerance));
        // The camera's depth range is put back after the peel.
        if (oit) {
            EXPECT_FLOAT_EQ(scene.renderer.cameraLayer()->getNear(), 1.0f);
        }
    }
}

// What a pinhole camera sees of the two planes of the test below: rays from
// the camera through each pixel, hit with each plane, the nearer hit first.
struct PlanesView {
    // The camera at (cx, cy, cz) looking along +z; focal length in pixels.
    float cx, cy, cz, focal;
    int size;      // of the square composition
    float turnSign; // the sense of the blue plane's turn about y

    struct Hits {
        bool red = false, blue = false, blueInFront = false;
        bool operator==(const Hits& o) const { return red == o.red && blue == o.blue && blueInFront == o.blueInFront; }
    };

    Hits at(float sx, float sy) const {
        // Both 32 x 32 planes are centred at the composition's centre, z = 0.
        const float centre = size / 2.0f;
        const float dx = (sx - centre) / focal, dy = (sy - centre) / focal;
        Hits h;
        const float tRed = -cz;
        const float rx = cx + tRed * dx, ry = cy + tRed * dy;
        h.red = std::fabs(rx - centre) <= 16 && std::fabs(ry - centre) <= 16;
        const float angle = 60 * 3.14159265f / 180;
        const float ax = std::cos(angle), az = turnSign * std::sin(angle); // the plane's x axis
        const float nx = -az, nz = ax;                                     // its normal
        const float denominator = dx * nx + nz;
        if (std::fabs(denominator) > 1e-6f) {
            const float tBlue = ((centre - cx) * nx + (0 - cz) * nz) / denominator;
            const float hx = cx + tBlue * dx - centre, hy = cy + tBlue * dy - centre, hz = cz + tBlue;
            const float u = hx * ax + hz * az;
            h.blue = tBlue > 0 && std::fabs(u) <= 16 && std::fabs(hy) <= 16;
            h.blueInFront = h.blue && (!h.red || tBlue < tRed);
        }
        return h;
    }
    // False when the pixel is too close to an edge of either plane, or to
    // where they cross, for its value to be certain.
    bool certain(int x, int y, Hits& hits) const {
        hits = at(x + 0.5f, y + 0.5f);
        for (float ox : {-0.9f, 0.0f, 0.9f}) {
            for (float oy : {-0.9f, 0.0f, 0.9f}) {
                if (!(at(x + 0.5f + ox, y + 0.5f + oy) == hits)) return false;
            }
        }
        return true;
    }
};

// The same planes seen through a camera layer of the composition, placed
// off the centre and closer than the default camera, with a focal length of
// its own; every pixel whose value is certain is checked against the CPU
// rays, through the depth buffer and by peeling.
TEST_F(NestedDrawTest, IntersectingPlanesUnderACameraLayer) {
    const int kSize = 48;
    for (bool oit : {false, true}) {
        SCOPED_TRACE(oit ? "peeled" : "depth buffer");
        DrawScene scene(kSize, kSize);
        // Cameras join a composition through its layer records.
        rapidjson::Document doc = parseJson("{\"layers\":[{\"type\":4}]}");
        scene.renderer.loadFromJson(doc, &scene.config);
        ASSERT_EQ(scene.renderer.cameras().size(), 1u);
        RenderCameraLayer* camera = scene.renderer.cameras()[0];
        camera->setLayerDuration(TimeUnit(int64_t(20), DrawScene::kFps));
        camera->setFocalLength(50, true);
        camera->setTransformAtTime(Vec3(0, 0, 0), Vec3(28, 24, -40), Vec3(0, 0, 0), Vec3(1, 1, 1), 0);

        scene.renderer.setOITBlend(oit);
        scene.addSource("red", 32, 32, Rgba8{255, 0, 0, 255});
        scene.addSource("blue", 32, 32, Rgba8{0, 0, 255, 255});
        RenderAVLayer* red = scene.addLayer("red", 0, 0);
        RenderAVLayer* blue = scene.addLayer("blue", 0, 0);
        for (RenderAVLayer* layer : {red, blue}) layer->setLayerType(RenderLayer::kType3D, true);
        red->setTransformAtTime(Vec3(16, 16, 0), Vec3(24, 24, 0), Vec3(0, 0, 0), Vec3(1, 1, 1), 0);
        red->setAlphaAtTime(0.5f, 0);
        blue->setTransformAtTime(Vec3(16, 16, 0), Vec3(24, 24, 0), Vec3(0, 60, 0), Vec3(1, 1, 1), 0);

        Pixels p = scene.drawFrame(0);
        EXPECT_EQ(scene.renderer.cameraLayer(), camera);
        const Rgba8 kBlue{0, 0, 255, 255}, kRed{255, 0, 0, 128}, kNone{0, 0, 0, 0};
        // Peeling blends the red over the blue behind it; a plain depth
        // buffer drops the blue that lies behind the earlier red.
        const Rgba8 redOverBlue = oit ? Rgba8{128, 0, 127, 255} : kRed;
        // The sense of the turn is the engine's own: take the one whose view
        // the picture matches better, and require it to match everywhere.
        int best = -1;
        int checkedOfBest = 0;
        for (float sense : {1.0f, -1.0f}) {
            const PlanesView view{28, 24, -40, 50, kSize, sense};
            int wrong = 0, checked = 0;
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    PlanesView::Hits h;
                    if (!view.certain(x, y, h)) continue;
                    const Rgba8 want = h.blueInFront ? kBlue : h.red ? (h.blue ? redOverBlue : kRed) : kNone;
                    ++checked;
                    if (!pixelNear(scene.at(p, x, y), want, kTolerance)) ++wrong;
                }
            }
            if (best < 0 || wrong < best) {
                best = wrong;
                checkedOfBest = checked;
            }
        }
        EXPECT_EQ(best, 0);
        EXPECT_GT(checkedOfBest, kSize * kSize / 2);
        if (oit) {
            EXPECT_FLOAT_EQ(camera->getNear(), 1.0f);
        }
    }
}

// Styles that copy the picture they get and paint part of it: the first
// kind the left half green, the second the top half blue.
class PaintStyle : public RenderLayerStyle {
public:
    PaintStyle(RenderAVLayer* layer, unsigned order) : RenderLayerStyle(layer, order) {
        setUseNewDestination(false);
    }
    ~PaintStyle() override { delete mCopy; }
    std::string matchName() const override { return mStyleOrder == 1 ? "test.left" : "test.top"; }
    void drawSelf(GLTexture texture, const TimeUnit& time) override {
        if (!mCopy) {
            mCopy = new FullScreenRenderPass(parent(), false, 0, -1);
            mCopy->setJustCopy(true);
        }
        mCopy->draw(texture, time);
        OpenGLSuite* gl = Driver::GL();
        gl->glEnable(GL_SCISSOR_TEST);
        if (mStyleOrder == 1) {
            gl->glScissor(0, 0, 16, 32);
            gl->glClearColor(0, 1, 0, 1);
        } else {
            gl->glScissor(0, 16, 32, 16);
            gl->glClearColor(0, 0, 1, 1);
        }
        gl->glClear(GL_COLOR_BUFFER_BIT);
        // The contract: the clear colour goes back to transparent black.
        gl->glClearColor(0, 0, 0, 0);
        gl->glDisable(GL_SCISSOR_TEST);
    }

private:
    FullScreenRenderPass* mCopy = nullptr;
};

RenderLayerStyle* makeLeft(RenderAVLayer* layer) { return new PaintStyle(layer, 1); }
RenderLayerStyle* makeTop(RenderAVLayer* layer) { return new PaintStyle(layer, 2); }
RenderLayerStyle* cloneStyle(RenderLayerStyle* style, RenderAVLayer* layer) {
    return new PaintStyle(layer, style->styleOrder());
}

TEST_F(NestedDrawTest, LayerStylesDrawInTheOrderOfTheirKinds) {
    RenderLayerStyleManager::registerLayerStyle("test.left", makeLeft, cloneStyle);
    RenderLayerStyleManager::registerLayerStyle("test.top", makeTop, cloneStyle);
    DrawScene scene;
    scene.addSource("red", 32, 32, Rgba8{255, 0, 0, 255});
    RenderAVLayer* layer = scene.addLayer("red", 0, 0);
    // Records in the reverse order of the kinds.
    rapidjson::Document doc = parseJson(
        "{\"source\":\"red\",\"range\":[0,20],\"layerStyles\":[{\"name\":\"test.top\"},{\"name\":\"test.left\"}]}");
    layer->loadFromJson(doc, &scene.config);
    DrawScene::place(layer, 0, 0, 0);
    ASSERT_EQ(layer->numberLayerStyle(), 2u);
    Pixels p = scene.drawFrame(0);
    EXPECT_TRUE(pixelNear(scene.at(p, 4, 4), Rgba8{0, 0, 255, 255}, kTolerance));   // top drew last
    EXPECT_TRUE(pixelNear(scene.at(p, 4, 28), Rgba8{0, 255, 0, 255}, kTolerance));  // left only
    EXPECT_TRUE(pixelNear(scene.at(p, 28, 4), Rgba8{0, 0, 255, 255}, kTolerance));  // top only
    EXPECT_TRUE(pixelNear(scene.at(p, 28, 28), Rgba8{255, 0, 0, 255}, kTolerance)); // the layer itself
}

// Counts every GL object creation through the entry-point table.
struct CreationCounter {
    static int count;
    OpenGLSuite* gl = Driver::GL();
    decltype(gl->glGenTextures) genTextures = gl->glGenTextures;
    decltype(gl->glGenFramebuffers) genFramebuffers = gl->glGenFramebuffers;
    decltype(gl->glGenRenderbuffers) genRenderbuffers = gl->glGenRenderbuffers;
    decltype(gl->glGenBuffers) genBuffers = gl->glGenBuffers;
    decltype(gl->glCreateProgram) createProgram = gl->glCreateProgram;
    decltype(gl->glCreateShader) createShader = gl->glCreateShader;
    decltype(gl->glGenQueries) genQueries = gl->glGenQueries;
    static CreationCounter* active;

    CreationCounter() {
        active = this;
        count = 0;
        gl->glGenTextures = [](GLsizei n, GLuint* out) { ++count; active->genTextures(n, out); };
        gl->glGenFramebuffers = [](GLsizei n, GLuint* out) { ++count; active->genFramebuffers(n, out); };
        gl->glGenRenderbuffers = [](GLsizei n, GLuint* out) { ++count; active->genRenderbuffers(n, out); };
        gl->glGenBuffers = [](GLsizei n, GLuint* out) { ++count; active->genBuffers(n, out); };
        gl->glCreateProgram = []() -> GLuint { ++count; return active->createProgram(); };
        gl->glCreateShader = [](GLenum type) -> GLuint { ++count; return active->createShader(type); };
        gl->glGenQueries = [](GLsizei n, GLuint* out) { ++count; active->genQueries(n, out); };
    }
    ~CreationCounter() {
        gl->glGenTextures = genTextures;
        gl->glGenFramebuffers = genFramebuffers;
        gl->glGenRenderbuffers = genRenderbuffers;
        gl->glGenBuffers = genBuffers;
        gl->glCreateProgram = createProgram;
        gl->glCreateShader = createShader;
        gl->glGenQueries = genQueries;
        active = nullptr;
    }
};
int CreationCounter::count = 0;
CreationCounter* CreationCounter::active = nullptr;

TEST_F(NestedDrawTest, NoGLObjectIsCreatedAfterTheSecondFrame) {
    CreationCounter counter;
    DrawScene scene;
    scene.renderer.setOITBlend(true);
    scene.addSource("red", 32, 32, Rgba8{255, 0, 0, 255});
    scene.addSource("blue", 16, 16, Rgba8{0, 0, 255, 255});
    RenderComp* nested = makeNested(scene, "inner", 16, 16, 0, 0);
    scene.renderer.createCompSource(nested, "inner-src", "");
    // A masked, matted, nested 2D part and a peeled 3D pair.
    RenderAVLayer* masked = scene.addLayer("red", 0, 0);
    masked->setMaskShapeData({Shape::createRect(2, 2, 20, 20)}, true);
    masked->setMatteType(TrackMatteLuma);
    RenderAVLayer* matte = scene.addLayer("blue", 4, 4);
    matte->setEnabled(false);
    matte->setMaskShapeData({Shape::createRect(0, 0, 8, 8)}, true);
    RenderAVLayer* nestedLayer = scene.addLayer("inner-src", 16, 0);
    nestedLayer->addEffect(new MarkEffect(nestedLayer));
    for (const char* id : {"red", "blue"}) {
        RenderAVLayer* layer = scene.addLayer(id, 0, 16);
        layer->setLayerType(RenderLayer::kType3D, true);
        layer->setAlphaAtTime(0.5f, 0);
    }
    for (int64_t frame = 0; frame < 2; ++frame) scene.drawFrame(frame);
    const int warm = CreationCounter::count;
    for (int64_t frame = 2; frame < 6; ++frame) scene.drawFrame(frame);
    // Read-back makes a frame buffer of its own; the frames themselves none.
    const int readBacks = 4;
    EXPECT_EQ(CreationCounter::count - warm, readBacks);
}

} // namespace
} // namespace zktest
