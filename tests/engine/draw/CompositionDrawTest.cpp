// Compositions drawn on llvmpipe: 2D layers with per-frame transforms and
// opacity, blend modes, track mattes and a text source. Pixels compare
// within 2/255.

#include "DrawScene.h"
#include "engine/gl/Driver.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLProgramCache.h"
#include "engine/render/BlendMode.h"
#include "engine/render/MaskRender.h"
#include "engine/render/RenderAdjustmentLayer.h"
#include "engine/render/TrackMatteType.h"
#include "core/Json.h"
#include "core/RenderSettings.h"
#include "text/TextSourceProvider.h"
#include "shape/Shape.h"

#include <cmath>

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

// Every layer used to compile its own programs, so the GL memory and the
// build time of a scene grew with its layer count.
TEST_F(CompositionDrawTest, LayersOfOneKindShareTheirPrograms) {
    const EGLContext context = Driver::EGL()->eglGetCurrentContext();
    std::vector<size_t> programs;
    for (int count : {2, 64}) {
        SCOPED_TRACE(count);
        DrawScene scene;
        scene.addSource("red", 4, 4, Rgba8{255, 0, 0, 255});
        scene.addSource("blue", 4, 4, Rgba8{0, 0, 255, 255});
        for (int i = 0; i < count; ++i) scene.addLayer(i % 2 ? "blue" : "red", (i % 8) * 4, (i / 8) * 4);
        Pixels p = scene.drawFrame(0);
        EXPECT_TRUE(pixelNear(scene.at(p, 1, 1), Rgba8{255, 0, 0, 255}, kTolerance));
        EXPECT_TRUE(pixelNear(scene.at(p, 5, 1), Rgba8{0, 0, 255, 255}, kTolerance));
        if (count > 8) { EXPECT_TRUE(pixelNear(scene.at(p, 29, 29), Rgba8{0, 0, 255, 255}, kTolerance)); }
        programs.push_back(GLProgramCache::programCount(context));
    }
    EXPECT_EQ(programs[0], programs[1]);
    EXPECT_LT(programs[1], 10u);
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

// The host's context is the boundary of the passes' state contract: what a
// host leaves on used to reach the passes (a scissor box cut the frame, a
// depth test hid the layers).
TEST_F(CompositionDrawTest, StateTheHostLeftOnDoesNotReachThePasses) {
    DrawScene scene;
    scene.addSource("blue", 32, 32, Rgba8{0, 0, 255, 255});
    scene.addSource("green", 8, 8, Rgba8{0, 255, 0, 255});
    scene.addLayer("blue", 0, 0);
    RenderAVLayer* top = scene.addLayer("green", 20, 20);
    top->setAlphaAtTime(0.5f, 0);
    OpenGLSuite* gl = Driver::GL();
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_ONE, GL_ONE);
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(0, 0, 4, 4);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_NEVER);
    gl->glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    gl->glClearColor(1, 0, 0, 1);
    Pixels p = scene.drawFrame(0);
    EXPECT_TRUE(pixelNear(scene.at(p, 2, 2), Rgba8{0, 0, 255, 255}, kTolerance));
    EXPECT_TRUE(pixelNear(scene.at(p, 16, 16), Rgba8{0, 0, 255, 255}, kTolerance));
    EXPECT_TRUE(pixelNear(scene.at(p, 24, 24), Rgba8{0, 128, 127, 255}, kTolerance));
}

// Straight-alpha Normal "over", as the compositing pass mixes it.
Rgba8 over(Rgba8 top, float opacity, Rgba8 beneath) {
    const float sa = top.a / 255.f * opacity;
    const float da = beneath.a / 255.f;
    const float fa = sa + da * (1 - sa);
    if (fa <= 0) return Rgba8{0, 0, 0, 0};
    auto mix = [&](uint8_t d, uint8_t t) { return static_cast<uint8_t>(std::lround(d + (t - d) * (sa / fa))); };
    return Rgba8{mix(beneath.r, top.r), mix(beneath.g, top.g), mix(beneath.b, top.b),
                 static_cast<uint8_t>(std::lround(fa * 255))};
}

// Every layer must find the whole picture beneath it, wherever the layers
// before it drew, frame after frame, whatever the two textures the
// composition draws into last held. Checked on every pixel against the
// layers stacked on the CPU.
TEST_F(CompositionDrawTest, EveryLayerKeepsThePictureBeneathOutsideItself) {
    struct Box {
        const char* source;
        int w, h;
        Rgba8 colour;
        float opacity;
        int x[3], y[3]; // top-left corner per frame
    };
    const Box kBoxes[] = {
        {"wide", 24, 10, Rgba8{255, 0, 0, 255}, 1.0f, {0, 8, 4}, {0, 20, 10}},
        {"tall", 6, 28, Rgba8{0, 255, 0, 200}, 0.8f, {20, 2, 12}, {2, 0, 4}},
        {"small", 8, 8, Rgba8{0, 0, 255, 255}, 0.5f, {4, 24, 18}, {22, 4, 26}},
        {"corner", 12, 12, Rgba8{255, 255, 0, 255}, 1.0f, {24, 0, 26}, {24, 0, 0}},
        {"late", 10, 6, Rgba8{255, 0, 255, 160}, 1.0f, {10, 14, 0}, {12, 26, 16}},
    };
    DrawScene scene;
    for (const Box& b : kBoxes) {
        scene.addSource(b.source, b.w, b.h, b.colour);
        RenderAVLayer* layer = scene.addLayer(b.source, 0, 0);
        for (int f = 0; f < 3; ++f) {
            DrawScene::place(layer, static_cast<float>(b.x[f]), static_cast<float>(b.y[f]), f);
            layer->setAlphaAtTime(b.opacity, f);
        }
    }
    for (int64_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Pixels p = scene.drawFrame(frame);
        int wrong = 0;
        for (int y = 0; y < scene.height(); ++y) {
            for (int x = 0; x < scene.width(); ++x) {
                Rgba8 want{0, 0, 0, 0};
                for (const Box& b : kBoxes) {
                    const int bx = b.x[frame], by = b.y[frame];
                    if (x >= bx && x < bx + b.w && y >= by && y < by + b.h) want = over(b.colour, b.opacity, want);
                }
                const ::testing::AssertionResult near = pixelNear(scene.at(p, x, y), want, kTolerance);
                if (!near && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y << ": " << near.message();
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A text layer takes the size of its text and is shifted by where the text
// lies in the layer, so the picture lands at its rectangle. The source text
// changes at frame 3 to a full block, so only the composition's own time
// shows it.
TEST_F(CompositionDrawTest, TextSourceDrawsAtItsTextRectangle) {
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    RenderSettings::loadFontFile(font);
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(R"({"text_property":{"default":"x","size":12,"fill":"#00FF00",
        "font_file":"DejaVuSans.ttf"},
        "document":{"value":[{"index":0,"value":"x"},{"index":3,"value":"\u2588"}]}})",
                            doc));
    // Outlives the scene, whose source only borrows it.
    TextSourceProvider provider(doc, nullptr, true);
    DrawScene scene;
    provider.setRenderManager(&scene.renderer);
    new AVSource("text", &scene.renderer, &provider);
    RenderAVLayer* layer = scene.addLayer("text", 10, 10);
    EXPECT_EQ(layer->layerType() & 0x9, 0x9);

    Pixels p = scene.drawFrame(3);
    const Rect rect = provider.getTextRect();
    EXPECT_EQ(layer->width(false), int(rect.getSize().x));
    EXPECT_EQ(layer->height(false), int(rect.getSize().y));
    GLTexture texture;
    provider.updateTextureWithCurrentFrameData(&scene.renderer, &texture);
    const Pixels text = readTexture(texture.id, int(rect.getSize().x), int(rect.getSize().y));
    int opaque = 0, clear = 0;
    for (int y = 0; y < text.height; ++y) {
        for (int x = 0; x < text.width; ++x) {
            // Texture rows run bottom first; the composition's top first.
            const int cx = 10 + int(rect.getLeft()) + x;
            const int cy = 10 + int(rect.getTop()) + (text.height - 1 - y);
            if (cx < 0 || cy < 0 || cx >= scene.width() || cy >= scene.height()) continue;
            const uint8_t a = text.at(x, y).a;
            SCOPED_TRACE(std::to_string(cx) + "," + std::to_string(cy));
            if (a == 255) {
                ++opaque;
                EXPECT_TRUE(pixelNear(scene.at(p, cx, cy), Rgba8{0, 255, 0, 255}, kTolerance));
            } else if (a == 0) {
                ++clear;
                EXPECT_TRUE(pixelNear(scene.at(p, cx, cy), Rgba8{0, 0, 0, 0}, kTolerance));
            }
        }
    }
    // The block covers most of its cell; an "x" would cover far less.
    EXPECT_GT(opaque, 30);
    EXPECT_GT(clear, 5);
    // Nothing lands beside the layer's rectangle.
    EXPECT_TRUE(pixelNear(scene.at(p, 9 + int(rect.getLeft()), 10 + int(rect.getCenterY())), Rgba8{0, 0, 0, 0},
                          kTolerance));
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
