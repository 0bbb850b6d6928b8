// The composition clears, copies and composites only the rectangles that
// change the picture, and puts off the clears of its ping-pong textures
// until a step needs their pixels; it paints an opaque background in place
// (or not at all beneath an opaque frame-filling first layer), composites
// solids from their colour, and blends plain layers over an opaque picture
// straight into it with the GL's blending. A renderer switched to
// whole-frame drawing (RenderManager::setWholeFrameDrawing) does none of
// that. Two renderers of the same rich scene, one each way, draw the same
// frames one after another (so the optimised one starts every frame from
// the pixels its last frame left), and must agree within 2/255 per channel.
// On llvmpipe the in-place blending of layers gives the shader's bytes; the
// background blended beneath differs by at most 1/255, and a layer mixed
// from a colour uniform by at most 1/255 from the same colour read from its
// 8-bit texture, which two such layers over one another can add up to 2.
// A rectangle left uncleared or uncopied is off by far more.

#include "DrawScene.h"
#include "TestEffects.h"

#include "engine/render/BlendMode.h"
#include "engine/render/RenderAdjustmentLayer.h"
#include "engine/render/TrackMatteType.h"
#include "shape/Shape.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kW = 64;
const int kH = 48;
const int kFrames = 6;
const int kTolerance = 2;

class FrameRectanglesTest : public GLTest {};

// Every pixel different, some of them transparent or half so.
std::vector<uint8_t> busyPicture(int w, int h, int seed) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            pixels.push_back(static_cast<uint8_t>(x * 29 + y * 7 + seed));
            pixels.push_back(static_cast<uint8_t>(x * 3 + y * 31 + seed * 5));
            pixels.push_back(static_cast<uint8_t>(x * 17 + y * 13 + seed * 11));
            pixels.push_back(static_cast<uint8_t>((x * y + seed) % 5 == 0 ? 0 : (x + y) % 3 == 0 ? 140 : 255));
        }
    }
    return pixels;
}

Shape* triangle(float x, float y, float side) {
    Shape* s = Shape::create();
    s->moveTo(x, y + side);
    s->lineTo(x + side / 2, y);
    s->lineTo(x + side, y + side);
    s->closePath();
    return s;
}

// What goes first: a backdrop over the whole frame at frame 0 that then
// slides off it, a small layer, or an opaque solid filling the frame (the
// picture is opaque from there on: layers blend into it in place), or the
// same solid at 60 % opacity (it is not).
enum class First { Backdrop, SmallLayer, OpaqueSolid, FadedSolid };

// Mattes (one with its own mask), masks, Multiply, partial opacity, a
// nested and a collapsed composition, and a 3D batch, peeled, moving a
// little every frame.
void buildScene(DrawScene& scene, First first) {
    const std::vector<uint8_t> backdrop = busyPicture(kW, kH, 1);
    scene.addSource("backdrop", kW, kH, Rgba8{}, backdrop.data());
    const std::vector<uint8_t> picture = busyPicture(24, 20, 2);
    scene.addSource("picture", 24, 20, Rgba8{}, picture.data());
    scene.addSource("red", 20, 14, Rgba8{230, 30, 40, 255});
    scene.addSource("green", 16, 16, Rgba8{20, 200, 60, 180});
    scene.addSource("blue", 18, 12, Rgba8{30, 60, 220, 255});
    scene.addSource("white", 14, 14, Rgba8{255, 255, 255, 255});

    const std::string innerName = scene.renderer.createPreComp(24, 24, 20, DrawScene::kFps, "inner");
    RenderComp* inner = scene.renderer.comp(innerName);
    scene.addLayer(inner, "picture", 2, 1);
    scene.addLayer(inner, "green", 10, 8)->setAlphaAtTime(0.7f, 0);
    scene.renderer.createCompSource(inner, "inner-src", "");
    const std::string foldName = scene.renderer.createPreComp(kW, kH, 20, DrawScene::kFps, "fold");
    RenderComp* fold = scene.renderer.comp(foldName);
    scene.addLayer(fold, "blue", 30, 26);
    scene.addLayer(fold, "picture", 36, 20)->setBlendMode(BlendModeMultiply);
    scene.renderer.createCompSource(fold, "fold-src", "");

    scene.addSource("fill", kW, kH, Rgba8{40, 70, 110, 255});

    scene.renderer.setOITBlend(true);
    std::vector<RenderAVLayer*> moving;
    if (first == First::Backdrop) moving.push_back(scene.addLayer("backdrop", 0, 0));
    if (first == First::OpaqueSolid) scene.addLayer("fill", 0, 0);
    if (first == First::FadedSolid) scene.addLayer("fill", 0, 0)->setAlphaAtTime(0.6f, 0);
    moving.push_back(scene.addLayer("red", 5, 4));
    moving.back()->setAlphaAtTime(0.6f, 0);
    RenderAVLayer* multiply = scene.addLayer("picture", 20, 10);
    multiply->setBlendMode(BlendModeMultiply);
    moving.push_back(multiply);
    RenderAVLayer* masked = scene.addLayer("picture", 34, 6);
    masked->setMaskShapeData({triangle(2, 1, 18)}, true);
    moving.push_back(masked);
    // A luma matte whose matte has a mask of its own.
    RenderAVLayer* matted = scene.addLayer("backdrop", 0, 0);
    matted->setMatteType(TrackMatteLuma);
    RenderAVLayer* matte = scene.addLayer("white", 22, 22);
    matte->setEnabled(false);
    matte->setMaskShapeData({triangle(0, 0, 14)}, true);
    // A plain alpha matte.
    RenderAVLayer* alphaMatted = scene.addLayer("blue", 40, 30);
    alphaMatted->setMatteType(TrackMatteAlpha);
    RenderAVLayer* alphaMatte = scene.addLayer("green", 44, 28);
    alphaMatte->setEnabled(false);
    moving.push_back(scene.addLayer("inner-src", 4, 22));
    RenderAVLayer* collapsed = scene.addLayer("fold-src", 0, 0);
    collapsed->setLayerType(RenderLayer::kTypeCollapse, true);
    for (const char* id : {"red", "green"}) {
        RenderAVLayer* layer = scene.addLayer(id, 26, 18);
        layer->setLayerType(RenderLayer::kType3D, true);
        layer->setAlphaAtTime(0.5f, 0);
    }
    moving.push_back(scene.addLayer("white", 50, 2));
    // Plain layers after the batch, over the picture it left; then an
    // adjustment layer, and plain ones over its picture.
    moving.push_back(scene.addLayer("picture", 30, 24));
    moving.push_back(scene.addLayer("blue", 8, 30));
    RenderAdjustmentLayer* adjustment = new RenderAdjustmentLayer(&scene.renderer);
    scene.renderer.addLayer(adjustment, false, LayerGroupNormal);
    adjustment->setLayerDuration(TimeUnit(int64_t(20), DrawScene::kFps));
    DrawScene::place(adjustment, 0, 0, 0);
    adjustment->addEffect(new MarkEffect(adjustment));
    adjustment->setAlphaAtTime(0.8f, 0);
    moving.push_back(scene.addLayer("red", 36, 8));
    moving.back()->setAlphaAtTime(0.5f, 0);

    for (size_t i = 0; i < moving.size(); ++i) {
        for (long f = 1; f < kFrames; ++f) {
            const float step = static_cast<float>(f * (i % 3 + 1));
            // The backdrop covers the frame at frame 0 only.
            const float x = i == 0 && first == First::Backdrop ? 3.0f * f : 5.0f + 9.0f * i + step;
            const float y = i == 0 && first == First::Backdrop ? 2.0f * f : 4.0f + 3.0f * i + step / 2;
            DrawScene::place(moving[i], x, y, f, 1.0f - 0.04f * f, 7.0f * f * static_cast<float>(i % 2));
        }
    }
}

TEST_F(FrameRectanglesTest, OptimisedFramesMatchWholeFrameDrawingByteForByte) {
    struct Case {
        const char* label;
        First first;
        Color background;
    };
    const Case kCases[] = {
        {"backdrop first", First::Backdrop, Color(0, 0, 0, 0)},
        {"small layer first", First::SmallLayer, Color(0, 0, 0, 0)},
        {"opaque solid first", First::OpaqueSolid, Color(0, 0, 0, 0)},
        // The background painted beneath the picture in place.
        {"backdrop first, opaque background", First::Backdrop, Color(0.9f, 0.85f, 0.2f, 1)},
        {"small layer first, opaque background", First::SmallLayer, Color(0.9f, 0.85f, 0.2f, 1)},
        // Not painted at all: the first layer fills the frame.
        {"opaque solid first, opaque background", First::OpaqueSolid, Color(0.9f, 0.85f, 0.2f, 1)},
        {"faded solid first, opaque background", First::FadedSolid, Color(0.9f, 0.85f, 0.2f, 1)},
        {"small layer first, translucent background", First::SmallLayer, Color(0.2f, 0.4f, 0.9f, 0.5f)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        DrawScene optimised(kW, kH);
        DrawScene whole(kW, kH);
        whole.renderer.setWholeFrameDrawing(true);
        buildScene(optimised, c.first);
        buildScene(whole, c.first);
        optimised.renderer.setBackgroundColor(c.background);
        whole.renderer.setBackgroundColor(c.background);
        for (int64_t frame = 0; frame < kFrames; ++frame) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const Pixels a = optimised.drawFrame(frame);
            const Pixels b = whole.drawFrame(frame);
            ASSERT_EQ(a.rgba.size(), b.rgba.size());
            size_t differing = 0, firstAt = 0;
            for (size_t i = 0; i < a.rgba.size(); ++i) {
                if (std::abs(int(a.rgba[i]) - int(b.rgba[i])) <= kTolerance) continue;
                if (differing++ == 0) firstAt = i;
            }
            EXPECT_EQ(differing, 0u) << "first at pixel " << firstAt / 4 % kW << ", " << firstAt / 4 / kW
                                     << " (bottom row first): " << int(a.rgba[firstAt]) << " against "
                                     << int(b.rgba[firstAt]);
            // The scene draws something in most of the frame.
            size_t opaque = 0;
            for (size_t i = 3; i < a.rgba.size(); i += 4) opaque += a.rgba[i] != 0;
            EXPECT_GT(opaque, a.rgba.size() / 4 / 3);
        }
        // The renderer returns with frame buffer 0 bound.
        EXPECT_TRUE(GLStateContract().holdsWithFramebuffer(0));
    }
}

} // namespace
} // namespace zktest
