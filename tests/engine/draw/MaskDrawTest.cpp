// Masks: frame selection, data files, resolution ratio, stencil
// bookkeeping, and masked layers drawn on llvmpipe (pixels within 2/255).

#include "DrawScene.h"
#include "TestEffects.h"

#include "../layer/LayerTestTemplate.h"
#include "engine/gl/StencilBuffer.h"
#include "engine/render/MaskRender.h"
#include "engine/render/RenderAdjustmentLayer.h"
#include "shape/Shape.h"

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

// Checks masks at two levels: MaskRender alone, for loading, frame lookup, scaling and shape
// ownership, and whole scenes drawn through a layer. The MaskRender tests run without the GLTest
// fixture; the drawing ones go through MaskDrawTest. Shapes reach a mask either as the JSON that
// rectPath() builds, read by loadFromJson(), or as Shape objects handed to setMaskShapeData().
// Pixel checks take the result of drawFrame() and allow this difference in pixelNear().
const int kTolerance = 2;

// One rectangle as a mask-path value, in layer pixels.
std::string rectPath(int x, int y, int w, int h) {
    auto pt = [](int px, int py) { return "[" + std::to_string(px) + "," + std::to_string(py) + "]"; };
    // The outline is four edges, each a pair of end points that starts where the previous one
    // ended, and the last returns to the first corner. rectPath(1, 0, 4, 4) runs (1,0), (5,0),
    // (5,4), (1,4) and back to (1,0).
    return "[{\"hole\":false,\"open\":false,\"lines\":[[" + pt(x, y) + "," + pt(x + w, y) + "],[" + pt(x + w, y) +
           "," + pt(x + w, y + h) + "],[" + pt(x + w, y + h) + "," + pt(x, y + h) + "],[" + pt(x, y + h) + "," +
           pt(x, y) + "]]}]";
}

// The shape must not be null, since it is dereferenced unchecked. The cast drops const only to
// call getBbox().
float leftEdge(const Shape* shape) {
    return const_cast<Shape*>(shape)->getBbox().getLeft();
}

// An inline list starts at frame 0, while a data file names the frame of its first entry in
// "index". With index 5, frame 6 takes entry 6 - 5 = 1, whose left edge is 2. Frames before the
// first entry take the first shape and frames past the end keep the last.
TEST(MaskRenderTest, PicksTheShapeOfEachFrame) {
    TemplateFolder folder;
    Config config(folder.folder());
    struct Case {
        const char* name;
        std::string json;
        // The rectangles differ only in x, so the left edge is enough to tell which one was
        // picked.
        std::vector<std::pair<int64_t, float>> frameToLeft; // frame, left edge of its shape
    };
    folder.writeData("mask.json", "{\"index\":5,\"data\":[" + rectPath(1, 0, 4, 4) + "," + rectPath(2, 0, 4, 4) + "]}");
    const Case kCases[] = {
        {"inline", "[" + rectPath(0, 0, 4, 4) + "," + rectPath(1, 0, 4, 4) + "," + rectPath(2, 0, 4, 4) + "]",
         {{0, 0}, {1, 1}, {2, 2}, {10, 2}}},
        {"data file", "\"mask.json\"", {{0, 1}, {5, 1}, {6, 2}, {7, 2}, {40, 2}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        MaskRender mask(nullptr);
        rapidjson::Document doc = parseJson(c.json);
        mask.loadFromJson(doc, &config);
        // Stops the test here when nothing loaded: shapeAtFrame() returns null for an empty mask,
        // and leftEdge() would dereference it.
        ASSERT_FALSE(mask.shapeData().empty());
        for (const auto& f : c.frameToLeft) {
            EXPECT_FLOAT_EQ(leftEdge(mask.shapeAtFrame(f.first)), f.second) << "frame " << f.first;
        }
    }
}

TEST(MaskRenderTest, UnreadableDataFileLeavesNoShapes) {
    TemplateFolder folder;
    Config config(folder.folder());
    folder.writeData("broken.json", "{\"index\":");
    folder.writeData("array.json", "[1,2]");
    // These are JSON texts: the quoted ones parse to file names, the last to an empty inline list.
    // In order: truncated JSON, a root that is an array instead of an object, a file never
    // written, a name that steps up a directory, and no shapes.
    for (const char* name : {"\"broken.json\"", "\"array.json\"", "\"missing.json\"", "\"../config.json\"", "[]"}) {
        SCOPED_TRACE(name);
        MaskRender mask(nullptr);
        rapidjson::Document doc = parseJson(name);
        mask.loadFromJson(doc, &config);
        EXPECT_TRUE(mask.shapeData().empty());
        EXPECT_EQ(mask.shapeAtFrame(0), nullptr);
    }
}

TEST(MaskRenderTest, ResolutionRatioScalesLoadedShapes) {
    for (int ratio : {100, 50}) {
        SCOPED_TRACE(ratio);
        Config config(64, 64, 25, 20, "main", 8);
        // Set before loadFromJson() so that the load sees the ratio. At 50 the 16 pixel wide
        // rectangle must come out 16 * 50 / 100 = 8 wide.
        config.getSettings()->setResolutionRatio(ratio);
        MaskRender mask(nullptr);
        rapidjson::Document doc = parseJson("[" + rectPath(8, 8, 16, 16) + "]");
        mask.loadFromJson(doc, &config);
        ASSERT_EQ(mask.shapeData().size(), 1u);
        EXPECT_FLOAT_EQ(mask.shapeData()[0]->getBbox().getSize().x, 16.0f * ratio / 100);
    }
}

TEST(MaskRenderTest, SetShapeDataOwnsOnlyWhenAsked) {
    // One raw pointer passes through both masks. The first must leave it alive; the second takes
    // it over, so the test itself never deletes it.
    Shape* mine = Shape::createRect(0, 0, 4, 4);
    {
        MaskRender mask(nullptr);
        mask.setShapeData({mine}, false);
        ASSERT_EQ(mask.shapeData().size(), 1u);
        // Without ownership the mask holds a different object, so its destruction at the end of
        // this block cannot take ours along.
        EXPECT_NE(mask.shapeData()[0], mine);
    }
    EXPECT_FLOAT_EQ(mine->getBbox().getSize().x, 4.0f); // still ours, untouched
    MaskRender owner(nullptr);
    owner.setShapeData({mine}, true); // deleted with the mask (ASan checks)
    EXPECT_EQ(owner.shapeData()[0], mine);
}

class MaskDrawTest : public GLTest {};

// The 24 x 24 layer at (4, 4) covers composition pixels 4..27, and the mask's 12 x 12 rectangle
// lands on 8..19. So (12, 12) is inside the mask, while (6, 6) and (25, 25) are on the layer to
// either side of it. The last point checks that inverting does not paint beyond the layer.
TEST_F(MaskDrawTest, MaskCutsTheLayerToItsShape) {
    struct Case {
        const char* name;
        bool inverse;
        bool enabled;
        Rgba8 inside, outside;
    };
    const Rgba8 red{255, 0, 0, 255}, clear{0, 0, 0, 0};
    const Case kCases[] = {
        {"mask", false, true, red, clear},
        {"inverted", true, true, clear, red},
        {"disabled", false, false, red, red},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DrawScene scene;
        scene.addSource("red", 24, 24, red);
        // The layer sits at (4, 4); its mask covers layer pixels 4..16.
        RenderAVLayer* layer = scene.addLayer("red", 4, 4);
        layer->setMaskShapeData({Shape::createRect(4, 4, 12, 12)}, true);
        layer->setMaskShapeInverse(c.inverse);
        layer->getMaskRender()->setEnable(c.enabled);
        Pixels p = scene.drawFrame(0);
        EXPECT_TRUE(pixelNear(scene.at(p, 12, 12), c.inside, kTolerance));
        EXPECT_TRUE(pixelNear(scene.at(p, 6, 6), c.outside, kTolerance));
        EXPECT_TRUE(pixelNear(scene.at(p, 25, 25), c.outside, kTolerance));
        EXPECT_TRUE(pixelNear(scene.at(p, 30, 30), clear, kTolerance)); // outside the layer
    }
}

TEST_F(MaskDrawTest, MaskFromLayerJsonAndOpacity) {
    DrawScene scene;
    scene.addSource("red", 32, 32, Rgba8{255, 0, 0, 255});
    RenderAVLayer* layer = scene.addLayer("red", 0, 0);
    rapidjson::Document doc = parseJson("{\"source\":\"red\",\"range\":[0,20],\"mask\":[" + rectPath(0, 0, 16, 32) + "]}");
    layer->loadFromJson(doc, &scene.config);
    // The record carries neither placement nor opacity, so both are set after the load.
    DrawScene::place(layer, 0, 0, 0);
    layer->setAlphaAtTime(0.5f, 0);
    ASSERT_TRUE(layer->hasMask());
    Pixels p = scene.drawFrame(0);
    // Opacity reaches only alpha, 0.5 * 255 rounded to 128; red stays 255 because the expected
    // colour is not premultiplied.
    EXPECT_TRUE(pixelNear(scene.at(p, 8, 16), Rgba8{255, 0, 0, 128}, kTolerance));
    EXPECT_TRUE(pixelNear(scene.at(p, 24, 16), Rgba8{0, 0, 0, 0}, kTolerance));
}

TEST_F(MaskDrawTest, NewLayerSizeTakesANewStencil) {
    DrawScene scene;
    scene.addSource("small", 8, 8, Rgba8{255, 0, 0, 255});
    scene.addSource("large", 16, 16, Rgba8{255, 0, 0, 255});
    RenderAVLayer* layer = scene.addLayer("small", 0, 0);
    layer->setMaskShapeData({Shape::createRect(0, 0, 4, 4)}, true);
    scene.drawFrame(0);
    // The stencil is asked for after a draw, and its width is read before the next one, which may
    // replace the buffer.
    StencilBuffer* first = layer->getMaskRender()->getStencilBuffer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 8);
    layer->setSourceID("large", true);
    scene.drawFrame(1);
    StencilBuffer* second = layer->getMaskRender()->getStencilBuffer();
    ASSERT_NE(second, nullptr);
    // Compares sizes rather than pointers, since a new buffer could be given the address of a
    // freed one.
    EXPECT_EQ(second->width, 16);
    EXPECT_EQ(second->height, 16);
}

// The adjustment layer's effect paints the top-left quarter of the picture
// green; its mask keeps it to composition pixels 0..12 on both axes.
TEST_F(MaskDrawTest, AdjustmentEffectAppliesOnlyInsideItsMask) {
    struct Case {
        const char* name;
        bool masked;
        // Expected at (4, 4), which is in both the mask and the painted quarter, and at (14, 14),
        // which is in the quarter (0..15) but past the mask's edge at 12.
        Rgba8 insideMask, quarterOutsideMask;
    };
    const Rgba8 blue{0, 0, 255, 255}, green{0, 255, 0, 255};
    // The effect used to be drawn only outside the mask, wiping the
    // picture there: the mask's stencil was non-zero inside the shape.
    const Case kCases[] = {
        {"masked", true, green, blue},
        {"mask disabled", false, green, green},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DrawScene scene;
        scene.addSource("blue", 32, 32, blue);
        // Added before the adjustment layer to give its effect a picture to work on.
        scene.addLayer("blue", 0, 0);
        RenderAdjustmentLayer* adjustment = new RenderAdjustmentLayer(&scene.renderer);
        scene.renderer.addLayer(adjustment, false, LayerGroupNormal);
        // This layer is not made by scene.addLayer(), so its duration and placement are set by
        // hand. Placed at the origin, its mask coordinates equal composition pixels.
        adjustment->setLayerDuration(TimeUnit(int64_t(20), DrawScene::kFps));
        DrawScene::place(adjustment, 0, 0, 0);
        adjustment->addEffect(new MarkEffect(adjustment));
        adjustment->setMaskShapeData({Shape::createRect(0, 0, 12, 12)}, true);
        adjustment->getMaskRender()->setEnable(c.masked);
        Pixels p = scene.drawFrame(0);
        EXPECT_TRUE(pixelNear(scene.at(p, 4, 4), c.insideMask, kTolerance));
        EXPECT_TRUE(pixelNear(scene.at(p, 14, 14), c.quarterOutsideMask, kTolerance));
        EXPECT_TRUE(pixelNear(scene.at(p, 24, 24), blue, kTolerance));
        // Left half but below the quarter: with the mask disabled, an effect painted upside down
        // would show green here.
        EXPECT_TRUE(pixelNear(scene.at(p, 4, 24), blue, kTolerance));
    }
}

} // namespace
} // namespace zktest
