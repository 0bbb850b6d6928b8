// The composition skips clearing the texture a layer draws into, and copies
// only the rectangle where the picture beneath differs from it, for the
// layers it lists as writing every pixel of their composite
// (RenderComp::writesWholeComposite). This checks that list against what the
// layers really draw: every layer kind and configuration the list calls
// plain is drawn over the same picture beneath into a destination filled
// first with one garbage colour and then with another; the two results must
// be the same pixel for pixel (a pixel the layer left alone keeps its
// garbage). A new layer kind or option that leaves pixels alone and is let
// into the list fails here once it has a row in the table. Results compare
// exactly: the same inputs draw the same pixels.

#include "DrawScene.h"
#include "PictureTextProvider.h"
#include "TestEffects.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/render/BlendMode.h"
#include "engine/render/MaskRender.h"
#include "engine/render/RenderAdjustmentLayer.h"
#include "engine/render/RenderCameraLayer.h"
#include "engine/render/RenderNullLayer.h"
#include "engine/render/TrackMatteType.h"
#include "shape/Shape.h"

#include <functional>
#include <memory>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kSide = 32;

// A picture that is different in every pixel, with some transparency, so
// that no blend of it with the layer can pass for the garbage colour.
std::vector<uint8_t> pattern(int w, int h, int seed) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            pixels.push_back(static_cast<uint8_t>((x * 37 + y * 11 + seed) & 0xFF));
            pixels.push_back(static_cast<uint8_t>((x * 5 + y * 41 + seed * 3) & 0xFF));
            pixels.push_back(static_cast<uint8_t>((x * 19 + y * 23 + seed * 7) & 0xFF));
            pixels.push_back(static_cast<uint8_t>(((x + y) % 4 == 0) ? 120 : 255));
        }
    }
    return pixels;
}

// The scene every row starts from: a picture source, a solid source, a
// nested composition showing the picture, a text source and a picture
// beneath for the layer to draw over.
struct Bench {
    Bench() {
        const std::vector<uint8_t> pic = pattern(12, 10, 1);
        scene.addSource("pic", 12, 10, Rgba8{}, pic.data());
        const std::vector<uint8_t> full = pattern(kSide, kSide, 2);
        scene.addSource("full", kSide, kSide, Rgba8{}, full.data());
        scene.addSource("solid", 12, 10, Rgba8{200, 40, 90, 200});
        nested = scene.renderer.comp(scene.renderer.createPreComp(16, 16, 20, DrawScene::kFps, "inner"));
        scene.addLayer(nested, "pic", 3, 2);
        scene.renderer.createCompSource(nested, "inner-src", "");
        const std::vector<uint8_t> text = pattern(8, 6, 3);
        textTexture = makeTexture(8, 6, text.data());
        textProvider.reset(new PictureTextProvider(textTexture, Rect(3, 2, 8, 6)));
        new AVSource("text", &scene.renderer, textProvider.get());
        const std::vector<uint8_t> beneath = pattern(kSide, kSide, 4);
        beneathTexture = makeTexture(kSide, kSide, beneath.data());
    }
    ~Bench() {
        deleteTexture(textTexture);
        deleteTexture(beneathTexture);
    }

    RenderAVLayer* av(const std::string& source, float x, float y) { return scene.addLayer(source, x, y); }
    RenderAdjustmentLayer* adjustment() {
        RenderAdjustmentLayer* layer = new RenderAdjustmentLayer(&scene.renderer);
        scene.renderer.addLayer(layer, false, LayerGroupNormal);
        layer->setLayerDuration(TimeUnit(int64_t(20), DrawScene::kFps));
        DrawScene::place(layer, 0, 0, 0);
        layer->addEffect(new MarkEffect(layer));
        return layer;
    }
    // A layer of a second source placed right after layer, as its matte.
    void matte(RenderAVLayer* layer, TrackMatteType type, bool plainMatte) {
        layer->setMatteType(type);
        RenderAVLayer* m = scene.addLayer("full", 2, 3);
        m->setEnabled(false);
        if (!plainMatte) m->setMaskShapeData({Shape::createRect(4, 4, 20, 18)}, true);
    }

    // The layer drawn over the picture beneath into a destination that
    // first holds garbage.
    Pixels drawOver(RenderLayer* layer, Rgba8 garbage) {
        const TimeUnit t(int64_t(0), DrawScene::kFps);
        scene.renderer.setCurrentCompTime(t);
        scene.renderer.prepareForFrame(t);
        GLRenderDestination target(kSide, kSide, -1, true, -1);
        GLFrameBufferManager* frameBuffers = scene.renderer.frameBufferManager();
        frameBuffers->pushDestination(&target);
        OpenGLSuite* gl = Driver::GL();
        gl->glClearColor(garbage.r / 255.f, garbage.g / 255.f, garbage.b / 255.f, garbage.a / 255.f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        layer->draw(GLTexture(beneathTexture, false), t);
        frameBuffers->popDestination(false);
        return readFramebuffer(target.framebuffer(), kSide, kSide);
    }

    // Outlives the scene, whose text source only borrows it.
    std::unique_ptr<PictureTextProvider> textProvider;
    DrawScene scene{kSide, kSide};
    RenderComp* nested = nullptr;
    uint32_t textTexture = 0;
    uint32_t beneathTexture = 0;
};

class WholeCompositeTest : public GLTest {};

TEST_F(WholeCompositeTest, EveryLayerCalledPlainWritesEveryPixelOfItsComposite) {
    struct Row {
        const char* what;
        bool plain; // what the list is expected to say
        std::function<RenderLayer*(Bench&)> make;
    };
    const Row kRows[] = {
        {"solid, partly outside the composition", true, [](Bench& b) { return b.av("solid", 24, 26); }},
        {"picture, turned and scaled, half opaque (edge band)", true,
         [](Bench& b) {
             RenderAVLayer* l = b.av("pic", 10, 8);
             DrawScene::place(l, 10, 8, 0, 1.5f, 30);
             l->setAlphaAtTime(0.5f, 0);
             return l;
         }},
        {"picture covering the whole composition", true, [](Bench& b) { return b.av("full", 0, 0); }},
        {"multiply blend", true,
         [](Bench& b) {
             RenderAVLayer* l = b.av("pic", 6, 6);
             l->setBlendMode(BlendModeMultiply);
             return l;
         }},
        {"bicubic resampling", true,
         [](Bench& b) {
             RenderAVLayer* l = b.av("pic", 6, 6);
             DrawScene::place(l, 6, 6, 0, 1.7f);
             l->setResampleMode(LayerResampleBicubicBell);
             return l;
         }},
        {"masked", true,
         [](Bench& b) {
             RenderAVLayer* l = b.av("full", 0, 0);
             l->setMaskShapeData({Shape::createRect(5, 5, 12, 9)}, true);
             return l;
         }},
        {"inverted mask", true,
         [](Bench& b) {
             RenderAVLayer* l = b.av("full", 0, 0);
             l->setMaskShapeData({Shape::createRect(5, 5, 12, 9)}, true);
             l->setMaskShapeInverse(true);
             return l;
         }},
        {"with an effect", true,
         [](Bench& b) {
             RenderAVLayer* l = b.av("pic", 4, 9);
             l->addEffect(new MarkEffect(l));
             return l;
         }},
        {"alpha matte, plain matte layer", true,
         [](Bench& b) {
             RenderAVLayer* l = b.av("full", 0, 0);
             b.matte(l, TrackMatteAlpha, true);
             return l;
         }},
        {"inverted luma matte, masked matte layer", true,
         [](Bench& b) {
             RenderAVLayer* l = b.av("full", 0, 0);
             b.matte(l, TrackMatteLumaInverted, false);
             return l;
         }},
        {"3D, turned about its vertical axis", true,
         [](Bench& b) {
             RenderAVLayer* l = b.av("full", 0, 0);
             l->setLayerType(RenderLayer::kType3D, true);
             l->setRotationAtTime(Vec3(0, 50, 0), 0);
             return l;
         }},
        {"text", true, [](Bench& b) { return b.av("text", 7, 5); }},
        {"nested composition", true, [](Bench& b) { return b.av("inner-src", 5, 4); }},
        {"collapsed composition with an effect", true,
         [](Bench& b) {
             RenderAVLayer* l = new RenderAVLayer(&b.scene.renderer);
             b.scene.renderer.addLayer(l, false, LayerGroupNormal);
             l->setLayerType(RenderLayer::kTypeCollapse, true);
             l->setSourceID("inner-src", true);
             l->setLayerDuration(TimeUnit(int64_t(20), DrawScene::kFps));
             DrawScene::place(l, 0, 0, 0);
             l->addEffect(new MarkEffect(l));
             return l;
         }},
        {"collapsed composition with a mask", true,
         [](Bench& b) {
             RenderAVLayer* l = new RenderAVLayer(&b.scene.renderer);
             b.scene.renderer.addLayer(l, false, LayerGroupNormal);
             l->setLayerType(RenderLayer::kTypeCollapse, true);
             l->setSourceID("inner-src", true);
             l->setLayerDuration(TimeUnit(int64_t(20), DrawScene::kFps));
             DrawScene::place(l, 0, 0, 0);
             l->setMaskShapeData({Shape::createRect(2, 2, 10, 10)}, true);
             return l;
         }},
        {"adjustment layer", true, [](Bench& b) { return b.adjustment(); }},
        {"adjustment layer, half opaque, masked (stencil)", true,
         [](Bench& b) {
             RenderAdjustmentLayer* l = b.adjustment();
             l->setAlphaAtTime(0.5f, 0);
             l->setMaskShapeData({Shape::createRect(3, 4, 14, 12)}, true);
             return l;
         }},
        {"3D adjustment layer", true,
         [](Bench& b) {
             RenderAdjustmentLayer* l = b.adjustment();
             l->setLayerType(RenderLayer::kType3D, true);
             return l;
         }},
        {"composition as a layer", false,
         [](Bench& b) {
             RenderComp* comp = new RenderComp(&b.scene.renderer, 16, 16, 20, "as-layer");
             return static_cast<RenderLayer*>(comp);
         }},
        {"null layer", false,
         [](Bench& b) {
             RenderLayer* l = new RenderNullLayer(&b.scene.renderer);
             b.scene.renderer.addLayer(l, false, LayerGroupNormal);
             return l;
         }},
        {"camera layer", false,
         [](Bench& b) {
             RenderLayer* l = new RenderCameraLayer(&b.scene.renderer);
             b.scene.renderer.addLayer(l, false, LayerGroupNormal);
             return l;
         }},
    };
    const Rgba8 kGarbage[2] = {Rgba8{255, 0, 255, 255}, Rgba8{0, 255, 0, 0}};
    int checked = 0;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        Bench bench;
        RenderLayer* layer = row.make(bench);
        const bool plain = RenderComp::writesWholeComposite(layer);
        EXPECT_EQ(plain, row.plain);
        if (!plain) continue;
        ++checked;
        const Pixels a = bench.drawOver(layer, kGarbage[0]);
        const Pixels b = bench.drawOver(layer, kGarbage[1]);
        int leftAlone = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const Rgba8 pa = a.at(x, y), pb = b.at(x, y);
                if (pa.r == pb.r && pa.g == pb.g && pa.b == pb.b && pa.a == pb.a) continue;
                if (++leftAlone <= 3) ADD_FAILURE() << "pixel " << x << "," << y << " keeps what was there before";
            }
        }
        EXPECT_EQ(leftAlone, 0);
        // The layer drew something of its own: the result is not just the
        // picture beneath.
        const Pixels beneath = readTexture(bench.beneathTexture, kSide, kSide);
        bool changed = false;
        for (int y = 0; y < kSide && !changed; ++y) {
            for (int x = 0; x < kSide && !changed; ++x) changed = !rgbaNear(a.at(x, y), beneath.at(x, y), 2);
        }
        EXPECT_TRUE(changed);
    }
    EXPECT_GE(checked, 18);
}

} // namespace
} // namespace zktest
