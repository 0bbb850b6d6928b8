// Compositions drawn on llvmpipe: 2D layers with per-frame transforms and
// opacity, blend modes and track mattes. Pixels compare within 2/255.

#include "DrawScene.h"

#include "engine/render/BlendMode.h"
#include "engine/render/MaskRender.h"
#include "engine/render/RenderAdjustmentLayer.h"
#include "engine/render/TrackMatteType.h"
#include "shape/Shape.h"

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;

class CompositionDrawTest : public GLTest {};

TEST_F(CompositionDrawTest, EmptyCompositionIsTransparent) {
    DrawScene scene;
    Pixels p = scene.drawFrame(0);
    EXPECT_TRUE(pixelNear(scene.at(p, 0, 0), Rgba8{0, 0, 0, 0}, kTolerance));
    EXPECT_TRUE(pixelNear(scene.at(p, 31, 31), Rgba8{0, 0, 0, 0}, kTolerance));
}

TEST_F(CompositionDrawTest, LayerFollowsItsPerFrameTransformAndOpacity) {
    DrawScene scene;
    scene.addSource("red", 8, 8, Rgba8{255, 0, 0, 255});
    RenderAVLayer* layer = scene.addLayer("red", 4, 4);
    DrawScene::place(layer, 20, 12, 1);
    layer->setAlphaAtTime(1.0f, 0);
    layer->setAlphaAtTime(0.5f, 1);

    Pixels f0 = scene.drawFrame(0);
    EXPECT_TRUE(pixelNear(scene.at(f0, 5, 5), Rgba8{255, 0, 0, 255}, kTolerance));
    EXPECT_TRUE(pixelNear(scene.at(f0, 11, 11), Rgba8{255, 0, 0, 255}, kTolerance));
    EXPECT_TRUE(pixelNear(scene.at(f0, 13, 5), Rgba8{0, 0, 0, 0}, kTolerance));
    EXPECT_TRUE(pixelNear(scene.at(f0, 22, 14), Rgba8{0, 0, 0, 0}, kTolerance));

    Pixels f1 = scene.drawFrame(1);
    EXPECT_TRUE(pixelNear(scene.at(f1, 5, 5), Rgba8{0, 0, 0, 0}, kTolerance));
    EXPECT_TRUE(pixelNear(scene.at(f1, 21, 13), Rgba8{255, 0, 0, 128}, kTolerance));
    EXPECT_TRUE(pixelNear(scene.at(f1, 27, 19), Rgba8{255, 0, 0, 128}, kTolerance));
}

TEST_F(CompositionDrawTest, LaterLayersDrawOverEarlierOnes) {
    DrawScene scene;
    scene.addSource("blue", 32, 32, Rgba8{0, 0, 255, 255});
    scene.addSource("green", 8, 8, Rgba8{0, 255, 0, 255});
    scene.addLayer("blue", 0, 0);
    RenderAVLayer* top = scene.addLayer("green", 8, 8);
    top->setAlphaAtTime(0.5f, 0);
    Pixels p = scene.drawFrame(0);
    EXPECT_TRUE(pixelNear(scene.at(p, 2, 2), Rgba8{0, 0, 255, 255}, kTolerance));
    EXPECT_TRUE(pixelNear(scene.at(p, 10, 10), Rgba8{0, 128, 127, 255}, kTolerance));
}

TEST_F(CompositionDrawTest, BlendModesMixWithThePictureBeneath) {
    struct Case {
        BlendMode mode;
        Rgba8 expected;
    };
    // Bottom (200, 100, 50), top (100, 200, 255), both opaque.
    const Case kCases[] = {
        {BlendModeNormal, Rgba8{100, 200, 255, 255}},
        {BlendModeMultiply, Rgba8{78, 78, 50, 255}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        DrawScene scene;
        scene.addSource("bottom", 32, 32, Rgba8{200, 100, 50, 255});
        scene.addSource("top", 16, 16, Rgba8{100, 200, 255, 255});
        scene.addLayer("bottom", 0, 0);
        scene.addLayer("top", 8, 8)->setBlendMode(c.mode);
        Pixels p = scene.drawFrame(0);
        EXPECT_TRUE(pixelNear(scene.at(p, 12, 12), c.expected, kTolerance));
        EXPECT_TRUE(pixelNear(scene.at(p, 2, 2), Rgba8{200, 100, 50, 255}, kTolerance));
    }
}

// Matte picture: white opaque on the left half, black opaque at the top
// right, transparent at the bottom right (composition coordinates).
std::vector<uint8_t> mattePixels(int size) {
    std::vector<uint8_t> rgba(size * size * 4, 0);
    for (int row = 0; row < size; ++row) {
        const int y = size - 1 - row; // rows are stored bottom first
        for (int x = 0; x < size; ++x) {
            uint8_t* px = &rgba[(row * size + x) * 4];
            if (x < size / 2) {
                px[0] = px[1] = px[2] = px[3] = 255;
            } else if (y < size / 2) {
                px[3] = 255;
            }
        }
    }
    return rgba;
}

TEST_F(CompositionDrawTest, TrackMattesCutTheLayer) {
    struct Case {
        TrackMatteType type;
        float white, black, clear; // coverage of the three matte regions
    };
    const Case kCases[] = {
        {TrackMatteAlpha, 1, 1, 0},
        {TrackMatteAlphaInverted, 0, 0, 1},
        {TrackMatteLuma, 1, 0, 0},
        {TrackMatteLumaInverted, 0, 1, 1},
    };
    const std::vector<uint8_t> matte = mattePixels(32);
    // A plain matte hands its own picture over; a masked one is drawn into
    // a destination of its own first.
    for (bool maskedMatte : {false, true}) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(testing::Message() << "matte " << c.type << (maskedMatte ? " masked" : " plain"));
            DrawScene scene;
            scene.addSource("red", 32, 32, Rgba8{255, 0, 0, 255});
            scene.addSource("matte", 32, 32, Rgba8{}, matte.data());
            RenderAVLayer* layer = scene.addLayer("red", 0, 0);
            layer->setMatteType(c.type);
            RenderAVLayer* matteLayer = scene.addLayer("matte", 0, 0);
            matteLayer->setEnabled(false);
            if (maskedMatte) {
                Shape* all = Shape::createRect(-4, -4, 40, 40);
                matteLayer->setMaskShapeData({all}, true);
            }
            Pixels p = scene.drawFrame(0);
            auto expect = [&](int x, int y, float coverage) {
                EXPECT_TRUE(pixelNear(scene.at(p, x, y),
                                      Rgba8{255, 0, 0, static_cast<uint8_t>(coverage * 255 + 0.5f)}, kTolerance))
                    << "at " << x << "," << y;
            };
            expect(8, 8, c.white);
            expect(24, 8, c.black);
            expect(24, 24, c.clear);
        }
    }
}

TEST_F(CompositionDrawTest, MatteWithoutANextLayerDrawsUnmatted) {
    DrawScene scene;
    scene.addSource("red", 32, 32, Rgba8{255, 0, 0, 255});
    scene.addLayer("red", 0, 0)->setMatteType(TrackMatteAlpha);
    Pixels p = scene.drawFrame(0);
    EXPECT_TRUE(pixelNear(scene.at(p, 16, 16), Rgba8{255, 0, 0, 255}, kTolerance));
}

} // namespace
} // namespace zktest

namespace zktest {
namespace {

TEST_F(CompositionDrawTest, BackgroundColourGoesUnderTheLayersThroughTheFlipPass) {
    DrawScene scene;
    scene.renderer.setBackgroundColor(Color(0, 0, 1, 1));
    scene.addSource("red", 16, 16, Rgba8{255, 0, 0, 255});
    scene.addLayer("red", 0, 0)->setAlphaAtTime(0.5f, 0);
    Pixels p = scene.drawFrame(0);
    EXPECT_TRUE(pixelNear(scene.at(p, 4, 4), Rgba8{128, 0, 127, 255}, kTolerance));
    EXPECT_TRUE(pixelNear(scene.at(p, 24, 24), Rgba8{0, 0, 255, 255}, kTolerance));
}

TEST_F(CompositionDrawTest, AdjustmentLayerWithoutValidEffectsDrawsNothing) {
    DrawScene scene;
    scene.addSource("red", 32, 32, Rgba8{255, 0, 0, 255});
    scene.addLayer("red", 0, 0);
    RenderAdjustmentLayer* adjustment = new RenderAdjustmentLayer(&scene.renderer);
    scene.renderer.addLayer(adjustment, false, LayerGroupNormal);
    adjustment->setLayerDuration(TimeUnit(int64_t(20), DrawScene::kFps));
    adjustment->setAlphaAtTime(0.5f, 0);
    Pixels p = scene.drawFrame(0);
    EXPECT_TRUE(pixelNear(scene.at(p, 16, 16), Rgba8{255, 0, 0, 255}, kTolerance));
}

} // namespace
} // namespace zktest
