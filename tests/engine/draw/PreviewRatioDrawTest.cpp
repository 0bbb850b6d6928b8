// Scenes drawn at a preview resolution ratio: every size, position and
// bound is scaled by the ratio, and the picture is the full-size one at the
// smaller size. Pixels compare within 2/255.

#include "DrawScene.h"

#include "engine/gl/GLRenderDestination.h"
#include "engine/render/RenderPass.h"
#include "../render/RenderTestHost.h"

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kClear{0, 0, 0, 0};

class PreviewRatioDrawTest : public GLTest {};

TEST(PreviewRatio, PassSizesScaleUnderALayerOfAScene) {
    HostComposition comp(1920, 1080);
    comp.renderer.getSettings()->setResolutionRatio(50);
    HostLayer layer(&comp, 1080, 720);
    struct Case {
        const char* what;
        RenderLayer* parent;
        int width, height;
        int fullW, fullH, scaledW, scaledH;
    };
    const Case kCases[] = {
        {"own size under a layer", &layer, 1080, 1081, 1080, 1081, 540, 540},
        {"size 0 takes the layer's, scaled as asked", &layer, 0, 0, 1080, 720, 540, 360},
        {"no parent: no renderer to scale by", nullptr, 1080, 720, 1080, 720, 1080, 720},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        RenderPass pass(c.parent, false, c.width, c.height);
        EXPECT_EQ(pass.width(false), c.fullW);
        EXPECT_EQ(pass.height(false), c.fullH);
        EXPECT_EQ(pass.width(true), c.scaledW);
        EXPECT_EQ(pass.height(true), c.scaledH);
    }
}

// At 50 % only the renderer's own size used to scale: an 8 x 8 layer at
// (8, 8) of a 32 x 32 scene landed at output pixels 0..3 instead of 4..7.
TEST_F(PreviewRatioDrawTest, LayerLandsAtItsScaledPlace) {
    struct Case {
        int ratio;
        int first, last; // output pixels covered on each axis
    };
    const Case kCases[] = {{100, 8, 15}, {50, 4, 7}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.ratio);
        DrawScene scene(32, 32, c.ratio);
        ASSERT_EQ(scene.outputWidth(), 32 * c.ratio / 100);
        scene.addSource("red", 8, 8, kRed);
        scene.addLayer("red", 8, 8);
        Pixels p = scene.drawFrame(0);
        for (int y = 0; y < scene.outputHeight(); ++y) {
            for (int x = 0; x < scene.outputWidth(); ++x) {
                const bool inside = x >= c.first && x <= c.last && y >= c.first && y <= c.last;
                EXPECT_TRUE(pixelNear(scene.at(p, x, y), inside ? kRed : kClear, kTolerance)) << x << "," << y;
            }
        }
    }
}

// A nested composition and the layer inside it both shrink with the ratio.
TEST_F(PreviewRatioDrawTest, NestedCompositionScalesWithItsLayers) {
    DrawScene scene(32, 32, 50);
    std::string name = scene.renderer.createPreComp(16, 16, 20, DrawScene::kFps, "inner");
    RenderComp* nested = scene.renderer.comp(name);
    scene.addSource("red", 8, 8, kRed);
    scene.addLayer(nested, "red", 4, 4);
    ASSERT_EQ(scene.renderer.createCompSource(nested, "inner-src", ""), "inner-src");
    scene.addLayer("inner-src", 8, 8);
    Pixels p = scene.drawFrame(0);
    EXPECT_EQ(nested->width(true), 8);
    ASSERT_NE(nested->getDestination(), nullptr);
    EXPECT_EQ(nested->getDestination()->width(), 8);
    // Red at composition pixels 12..19, so output pixels 6..9.
    for (int x = 0; x < 16; ++x) {
        const bool inside = x >= 6 && x <= 9;
        EXPECT_TRUE(pixelNear(scene.at(p, x, 7), inside ? kRed : kClear, kTolerance)) << x;
        EXPECT_TRUE(pixelNear(scene.at(p, 7, x), inside ? kRed : kClear, kTolerance)) << x;
    }
}

// The scaled bounding box of a 40 x 20 layer used to come out 40 x 20.
TEST_F(PreviewRatioDrawTest, ScaledBoundingBoxIsInPreviewPixels) {
    DrawScene scene(64, 64, 50);
    scene.addSource("wide", 40, 20, kRed);
    RenderAVLayer* layer = scene.addLayer("wide", 10, 6);
    scene.renderer.setCurrentCompTime(TimeUnit(int64_t(0), DrawScene::kFps));
    struct Case {
        bool scaled;
        float x, y, w, h;
    };
    const Case kCases[] = {{false, 10, 6, 40, 20}, {true, 5, 3, 20, 10}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.scaled);
        Rect box = layer->getLayerBoundingBox(c.scaled);
        EXPECT_NEAR(box.getPoint().x, c.x, 1e-3);
        EXPECT_NEAR(box.getPoint().y, c.y, 1e-3);
        EXPECT_NEAR(box.getSize().x, c.w, 1e-3);
        EXPECT_NEAR(box.getSize().y, c.h, 1e-3);
    }
}

} // namespace
} // namespace zktest
