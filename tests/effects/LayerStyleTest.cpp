// The layer styles on an opaque disc, drawn through a template: the stroke,
// the colour overlay and the drop shadow each against the formulas they
// draw, their order, their rows, and rows that are broken. GL on llvmpipe;
// pixels compare within 2/255.

#include "TemplateScene.h"

#include "effects/stylized/ColorOverlayLayerStyle.h"
#include "effects/stylized/DropShadowLayerStyle.h"
#include "effects/basic/GaussianBlurEffect.h"
#include "effects/stylized/StrokeLayerStyle.h"
#include "engine/render/RenderLayerStyleManager.h"
#include "support/LogRecorder.h"

#include <cmath>
#include <memory>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kSize = 64;
const float kRadius = 16;
const float kDisc[4] = {0.2f, 0.6f, 0.9f, 1.0f};

Image disc() {
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (std::hypot(x + 0.5f - kSize / 2.f, y + 0.5f - kSize / 2.f) < kRadius)
                for (int c = 0; c < 4; ++c) img.at(x, y)[c] = kDisc[c];
    return img;
}

std::string config(const std::string& styles) {
    return R"({"type":1,"version":"2.1.0","main":"main","fps":25,
  "assets":[{"key":"disc","type":1,"name":"disc.png","size":[64,64]}],
  "comps":[{"name":"main","size":[64,64],"duration":40,"bg":"#00000000","layers":[
    {"uuid":"disc","type":1,"source":"disc","range":[0,40],"layerStyles":[)" +
           styles + "]}]}]}";
}

class LayerStyleTest : public GLTest {
protected:
    void load(const std::string& styles, int ratio = 100) {
        scene.reset(new TemplateScene);
        scene->addPicture("disc.png", disc());
        scene->load(config(styles), kSize, kSize, ratio);
    }
    // (x, y) with y downward, as the composition lays it out.
    static Rgba8 at(const Pixels& p, int x, int y) { return p.at(x, p.height - 1 - y); }
    static float distance(int x, int y, float cx = kSize / 2.f) {
        return std::hypot(x + 0.5f - cx, y + 0.5f - kSize / 2.f);
    }
    static Rgba8 rgba(float r, float g, float b, float a) {
        auto q = [](float v) { return static_cast<uint8_t>(std::lround(v * 255)); };
        return Rgba8{q(r), q(g), q(b), q(a)};
    }
    // The main composition is the renderer itself.
    RenderAVLayer* discLayer() {
        RenderAVLayer* layer = nullptr;
        for (RenderLayer* l : scene->context().layers())
            if (l->layerID() == "disc") layer = dynamic_cast<RenderAVLayer*>(l);
        EXPECT_NE(layer, nullptr);
        return layer;
    }
    static Rgba8 discColour() { return rgba(kDisc[0], kDisc[1], kDisc[2], kDisc[3]); }
    std::unique_ptr<TemplateScene> scene;
};

// Calls f with every style of type Style on the scene's layers.
template <typename Style, typename F>
void forEachStyle(TemplateScene& scene, F&& f) {
    for (RenderLayer* l : scene.context().layers()) {
        auto* av = dynamic_cast<RenderAVLayer*>(l);
        if (av == nullptr) continue;
        for (RenderLayerStyle* style : av->layerStyles()) {
            if (auto* s = dynamic_cast<Style*>(style)) f(*s);
        }
    }
}

// Every pixel whose place is certain: inside the disc, inside the ring, or
// beyond it.
TEST_F(LayerStyleTest, AnOutsideStrokeIsARingOfItsColourAroundTheUnchangedDisc) {
    load(R"({"name":"frameFX/enabled","data":[0, 1,0,0,1, 4, 1]})");
    Pixels out = scene->draw(0);
    int ring = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float d = distance(x, y);
            SCOPED_TRACE(::testing::Message() << x << ", " << y);
            if (d < kRadius - 1) {
                EXPECT_TRUE(rgbaNear(at(out, x, y), discColour(), kTolerance));
            } else if (d > kRadius + 1 && d < kRadius + 3) {
                EXPECT_TRUE(rgbaNear(at(out, x, y), Rgba8{255, 0, 0, 255}, kTolerance));
                ++ring;
            } else if (d > kRadius + 5) {
                EXPECT_EQ(at(out, x, y).a, 0);
            }
        }
    }
    EXPECT_GT(ring, 200);
}

// Inside keeps the stroke within the disc; centre straddles the edge at
// half the width each side.
TEST_F(LayerStyleTest, InsideAndCentreStrokesSitOnTheirSideOfTheEdge) {
    struct Case {
        int position;
        float strokeFrom, strokeTo; // distances from the centre that are stroke
    };
    const Case kCases[] = {{2, kRadius - 3, kRadius - 1}, {3, kRadius - 1, kRadius + 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.position);
        // Width 4: centre reaches 2 px either side.
        load(R"({"name":"frameFX/enabled","data":[0, 0,1,0,1, 4, )" + std::to_string(c.position) + "]}");
        Pixels out = scene->draw(0);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const float d = distance(x, y);
                SCOPED_TRACE(::testing::Message() << x << ", " << y);
                if (d > c.strokeFrom + 0.3f && d < c.strokeTo - 0.3f) {
                    EXPECT_TRUE(rgbaNear(at(out, x, y), Rgba8{0, 255, 0, 255}, kTolerance));
                } else if (d < kRadius - 5) {
                    EXPECT_TRUE(rgbaNear(at(out, x, y), discColour(), kTolerance));
                } else if (d > kRadius + 3) {
                    EXPECT_EQ(at(out, x, y).a, 0);
                }
            }
        }
    }
}

TEST_F(LayerStyleTest, AColourOverlayBlendsItsColourAndKeepsTheAlpha) {
    struct Case {
        const char* row;
        float expected[4]; // inside the disc
    };
    const Case kCases[] = {
        // Normal at half its alpha: halfway from the disc to red.
        {"[0, 1,0,0,0.5]", {0.6f, 0.3f, 0.45f, 1}},
        // Multiply, opaque: the product.
        {"[3, 1,0.5,0.5,1]", {0.2f, 0.3f, 0.45f, 1}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.row);
        load(std::string(R"({"name":"solidFill/enabled","data":)") + c.row + "}");
        Pixels out = scene->draw(0);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const float d = distance(x, y);
                SCOPED_TRACE(::testing::Message() << x << ", " << y);
                if (d < kRadius - 1) {
                    EXPECT_TRUE(rgbaNear(at(out, x, y), rgba(c.expected[0], c.expected[1], c.expected[2], 1),
                                         kTolerance));
                } else if (d > kRadius + 1) {
                    // The overlay never covers what the layer leaves empty.
                    EXPECT_EQ(at(out, x, y).a, 0);
                }
            }
        }
    }
}

// Angle 0 puts the light on the right: the shadow falls 10 px to the left.
TEST_F(LayerStyleTest, ADropShadowAtAngleZeroFallsItsDistanceToTheLeft) {
    load(R"({"name":"dropShadow/enabled","data":[0, 1,0,1,1, 0, 10, 0]})");
    Pixels out = scene->draw(0);
    const float shadowCentre = kSize / 2.f - 10;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float d = distance(x, y);
            const float s = distance(x, y, shadowCentre);
            SCOPED_TRACE(::testing::Message() << x << ", " << y);
            if (d < kRadius - 1) {
                EXPECT_TRUE(rgbaNear(at(out, x, y), discColour(), kTolerance));
            } else if (d > kRadius + 1 && s < kRadius - 1) {
                EXPECT_TRUE(rgbaNear(at(out, x, y), Rgba8{255, 0, 255, 255}, kTolerance));
            } else if (d > kRadius + 1 && s > kRadius + 1) {
                EXPECT_EQ(at(out, x, y).a, 0);
            }
        }
    }
}

// Given in the reverse order, the styles still draw overlay, shadow, stroke:
// the shadow is the shadow's colour (the overlay came before it), the ring
// is the stroke's and the disc shows the layer's own picture, which the
// outside stroke lays on top.
TEST_F(LayerStyleTest, StylesDrawInTheOrderOfTheirKinds) {
    load(R"({"name":"frameFX/enabled","data":[0, 1,0,0,1, 4, 1]},
            {"name":"dropShadow/enabled","data":[0, 0,0,1,1, 0, 12, 0]},
            {"name":"solidFill/enabled","data":[0, 1,1,0,1]},
            {"name":"frameFX/enabled","data":[0, 0,1,0,1, 8, 1]})");
    const std::vector<RenderLayerStyle*>& styles = discLayer()->layerStyles();
    ASSERT_EQ(styles.size(), 3u);
    EXPECT_NE(dynamic_cast<ColorOverlayLayerStyle*>(styles[0]), nullptr);
    EXPECT_NE(dynamic_cast<DropShadowLayerStyle*>(styles[1]), nullptr);
    EXPECT_NE(dynamic_cast<StrokeLayerStyle*>(styles[2]), nullptr);
    Pixels out = scene->draw(0);
    // The first stroke record is the one kept.
    EXPECT_EQ(dynamic_cast<StrokeLayerStyle*>(styles[2])->current().size, 4.f);
    EXPECT_TRUE(rgbaNear(at(out, 32, 32), discColour(), kTolerance));
    EXPECT_TRUE(rgbaNear(at(out, 32 + 16 + 1, 32), Rgba8{255, 0, 0, 255}, kTolerance));
    EXPECT_TRUE(rgbaNear(at(out, 32 - 16 - 8, 32), Rgba8{0, 0, 255, 255}, kTolerance));
}

// At half the preview size the stroke is half as wide and the shadow falls
// half as far, in a picture of half the size.
TEST_F(LayerStyleTest, AtHalfPreviewSizeStrokeAndShadowAreScaled) {
    load(R"({"name":"frameFX/enabled","data":[0, 1,0,0,1, 8, 1]},
            {"name":"dropShadow/enabled","data":[0, 0,0,1,1, 0, 12, 0]})",
         50);
    Pixels out = scene->draw(0);
    ASSERT_EQ(out.width, kSize / 2);
    // Unscaled, the shadow would reach the left edge.
    EXPECT_EQ(at(out, 0, 16).a, 0);
    const float r = kRadius / 2, half = kSize / 4.f;
    for (int y = 0; y < kSize / 2; ++y) {
        for (int x = 0; x < kSize / 2; ++x) {
            const float d = std::hypot(x + 0.5f - half, y + 0.5f - half);
            const float s = std::hypot(x + 0.5f - (half - 6), y + 0.5f - half);
            SCOPED_TRACE(::testing::Message() << x << ", " << y);
            if (d < r - 1) {
                EXPECT_TRUE(rgbaNear(at(out, x, y), discColour(), kTolerance));
            } else if (d > r + 1 && d < r + 3) {
                EXPECT_TRUE(rgbaNear(at(out, x, y), Rgba8{255, 0, 0, 255}, kTolerance));
            } else if (d > r + 6 && s < r - 1) {
                EXPECT_TRUE(rgbaNear(at(out, x, y), Rgba8{0, 0, 255, 255}, kTolerance));
            } else if (d > r + 6 && s > r + 1) {
                EXPECT_EQ(at(out, x, y).a, 0);
            }
        }
    }
}

// A shadow blur of at least 4 preview pixels blurs the alpha at a reduced
// size (half, a quarter or an eighth, as large as it allows), and the shadow
// is moved, blended and put under the layer in one pass, which also does a
// colour overlay before it. On a layer of hard
// edges, soft alpha and noise, over a background, the frame stays near the
// one of the full-size blur and the two blends (the renderer's whole-frame
// drawing): a mean difference of at most 1/255 and 99 % of the pixels
// within 4/255, at ratios 100 and 50.
TEST_F(LayerStyleTest, AShadowBlurredAtAReducedSizeInOnePassStaysNearTheFullSizeOne) {
    const int w = 192, h = 128;
    Image picture = edgesAlphaNoisePicture(w, h, 0.05f);
    // Transparent round the picture, so that the shadow shows.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < 24 || y < 24 || x >= w - 24 || y >= h - 24) picture.at(x, y)[3] = 0;
    struct Case {
        const char* row;
        int reduction[2]; // at ratios 100 and 50
        bool beneath;     // a picture layer under the styled one
        const char* others = "";
    };
    const Case kCases[] = {
        {"[0, 0.2,0.1,0.6,0.8, 45, 10, 20]", {8, 4}, false},
        {"[0, 0.2,0.1,0.6,0.8, 120, 7, 9]", {4, 2}, false},
        {"[0, 0.9,0.3,0.1,0.7, 300, 5, 5]", {2, 1}, false},
        {"[3, 0.9,0.8,0.2,1, 200, 12, 12]", {4, 2}, true},
        // The overlay is done by the shadow's pass as it reads its input.
        {"[0, 0,0,0,0.8, 45, 20, 8]", {4, 2}, true,
         R"(, {"name":"solidFill/enabled","data":[10, 0.3,0.9,0.4,0.6]})"},
    };
    for (const Case& c : kCases) {
        for (int r : {0, 1}) {
            const int ratio = r == 0 ? 100 : 50;
            SCOPED_TRACE(::testing::Message() << c.row << " at " << ratio);
            const std::string config = R"({"type":1,"version":"2.1.0","main":"main","fps":25,
  "assets":[{"key":"pic","type":1,"name":"pic.png","size":[192,128]},{"key":"bg","type":1,"name":"bg.png","size":[192,128]}],
  "comps":[{"name":"main","size":[192,128],"duration":40,"bg":"#00000000","layers":[
    {"uuid":"pic","type":1,"source":"pic","range":[0,40],"layerStyles":[
      {"name":"dropShadow/enabled","data":)" + std::string(c.row) + "}" + c.others + R"(]})" +
                                       (c.beneath ? R"(, {"uuid":"bg","type":1,"source":"bg","range":[0,40]})" : "") +
                                       "]}]}";
            Pixels frames[2];
            int reduction = 0;
            for (bool whole : {false, true}) {
                TemplateScene one;
                one.addPicture("pic.png", picture);
                one.addPicture("bg.png", edgesAlphaNoisePicture(w, h, 0.1f));
                one.load(config, w, h, ratio);
                one.context().setWholeFrameDrawing(whole);
                frames[whole] = one.draw(0);
                forEachStyle<DropShadowLayerStyle>(one, [&](DropShadowLayerStyle& shadow) {
                    if (!whole) reduction = shadow.lastReduction();
                });
            }
            EXPECT_EQ(reduction, c.reduction[r]);
            const Closeness near = closeness(frames[0], imageOf(frames[1]));
            EXPECT_TRUE(near.holds()) << near;
        }
    }
}

// The styles that draw exactly read the layer picture itself as the first
// input and draw into destinations that are not cleared first (they write
// every pixel), a colour overlay is done by the stroke as it reads its
// input, and the stroke reads its ring only in the tiles its reach map
// leaves open: the frame is the same, pixel for pixel, as the one of
// whole-frame drawing, which copies the picture, clears each destination,
// draws the overlay in a pass of its own and reads the ring wherever the
// pixel leaves it open. On a layer
// transparent round an opaque middle with soft alpha (its edge close to the
// frame's, in tiles the frame cuts), over a background, at ratios 100 and
// 50; a ring wider than the map reaches (at ratio 100) is read everywhere.
TEST_F(LayerStyleTest, ExactStylesDrawTheSamePixelsWithoutTheCopyAndTheClears) {
    // Sides that are not whole tiles at either ratio.
    const int w = 124, h = 90;
    Image picture = edgesAlphaNoisePicture(w, h, 0.05f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < 20 || y < 20 || x >= w - 3 || y >= h - 2) picture.at(x, y)[3] = 0;
            else if (x > w / 2) picture.at(x, y)[3] = 1;
    const char* const kStyles[] = {
        R"({"name":"solidFill/enabled","data":[0, 1,0,0,0.5]}, {"name":"frameFX/enabled","data":[0, 0,0,1,1, 6, 1]})",
        R"({"name":"solidFill/enabled","data":[3, 0.5,1,0.2,1]}, {"name":"frameFX/enabled","data":[5, 1,1,0,0.8, 4, 3]})",
        // Modes whose blend functions share helpers, in both styles.
        R"({"name":"solidFill/enabled","data":[25, 0.2,0.4,1,0.7]}, {"name":"frameFX/enabled","data":[27, 1,0.5,0,1, 5, 3]})",
        R"({"name":"solidFill/enabled","data":[19, 0.9,0.4,0.1,1]}, {"name":"frameFX/enabled","data":[14, 0,1,1,1, 5, 2]})",
        R"({"name":"frameFX/enabled","data":[0, 0,1,0,1, 5, 2]})",
        R"({"name":"frameFX/enabled","data":[0, 0,1,0,1, 300, 1]})",
    };
    for (const char* styles : kStyles) {
        for (int ratio : {100, 50}) {
            SCOPED_TRACE(::testing::Message() << styles << " at " << ratio);
            const std::string config = R"({"type":1,"version":"2.1.0","main":"main","fps":25,
  "assets":[{"key":"pic","type":1,"name":"pic.png","size":[124,90]},{"key":"bg","type":1,"name":"bg.png","size":[124,90]}],
  "comps":[{"name":"main","size":[124,90],"duration":40,"bg":"#00000000","layers":[
    {"uuid":"pic","type":1,"source":"pic","range":[0,40],"layerStyles":[)" + std::string(styles) + R"(]},
    {"uuid":"bg","type":1,"source":"bg","range":[0,40]}]}]})";
            Pixels frames[2];
            for (bool whole : {false, true}) {
                TemplateScene one;
                one.addPicture("pic.png", picture);
                one.addPicture("bg.png", edgesAlphaNoisePicture(w, h, 0.1f));
                one.load(config, w, h, ratio);
                one.context().setWholeFrameDrawing(whole);
                frames[whole] = one.draw(0);
                forEachStyle<StrokeLayerStyle>(one, [&](StrokeLayerStyle& stroke) {
                    EXPECT_EQ(stroke.lastReached(),
                              !whole && stroke.scaledSize() + 1 <= StrokeLayerStyle::kReachTile * StrokeLayerStyle::kMaxReach);
                });
            }
            ASSERT_EQ(frames[0].width, frames[1].width);
            int differ = 0;
            for (int y = 0; y < frames[0].height; ++y)
                for (int x = 0; x < frames[0].width; ++x) {
                    const Rgba8 a = frames[0].at(x, y), b = frames[1].at(x, y);
                    differ += a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
                }
            EXPECT_EQ(differ, 0);
        }
    }
}

// Rows: one per frame, the first before frame 0 and the last past the end;
// a data-file element that is not a row and a short row each repeat the row
// before, logged, so the rows after them keep their frames. Used to go
// wrong: the styles had a reader of their own that skipped the element that
// was not a row (the later rows moved a frame earlier) and gave a short row
// the style's defaults.
TEST_F(LayerStyleTest, RowsFollowTheFrameAndBrokenRowsRepeatTheRowBefore) {
    scene.reset(new TemplateScene);
    scene->addPicture("disc.png", disc());
    scene->writeData("overlay.json", R"([[0, 1,0,0,1], "not a row", [0, 0,1,0,1], [0, 0,0], [0, 0,0,1,1]])");
    LogRecorder log;
    scene->load(config(R"({"name":"solidFill/enabled","data":"overlay.json"})"), kSize, kSize);
    EXPECT_EQ(log.count("are not rows of numbers; each repeats the row before"), 1u);
    EXPECT_EQ(log.count("hold fewer than 5 values; each repeats the row before"), 1u);
    struct Case {
        int64_t frame;
        Rgba8 inside;
    };
    const Case kCases[] = {{0, {255, 0, 0, 255}}, {1, {255, 0, 0, 255}},
                           {2, {0, 255, 0, 255}},  {3, {0, 255, 0, 255}}, {4, {0, 0, 255, 255}},
                           {30, {0, 0, 255, 255}}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.frame);
        EXPECT_TRUE(rgbaNear(at(scene->draw(c.frame), 32, 32), c.inside, kTolerance));
    }
}

// A row of another blend mode rebuilds the program for its frame: Normal,
// then Multiply, then Normal again.
TEST_F(LayerStyleTest, TheBlendModeFollowsTheRows) {
    scene.reset(new TemplateScene);
    scene->addPicture("disc.png", disc());
    scene->writeData("modes.json", "[[0, 1,0.5,0.5,1], [3, 1,0.5,0.5,1], [0, 1,0.5,0.5,1]]");
    scene->load(config(R"({"name":"solidFill/enabled","data":"modes.json"})"), kSize, kSize);
    const Rgba8 normal = rgba(1, 0.5f, 0.5f, 1), multiply = rgba(0.2f, 0.3f, 0.45f, 1);
    EXPECT_TRUE(rgbaNear(at(scene->draw(0), 32, 32), normal, kTolerance));
    EXPECT_TRUE(rgbaNear(at(scene->draw(1), 32, 32), multiply, kTolerance));
    EXPECT_TRUE(rgbaNear(at(scene->draw(2), 32, 32), normal, kTolerance));
}

// Data that is not rows, or names a file outside the template's datas/
// folder, leaves the style with its defaults: the overlay's opaque white.
TEST_F(LayerStyleTest, DataThatIsNotRowsOrEscapesTheTemplateKeepsTheDefaults) {
    const char* const kData[] = {R"({"r":1})", "12", R"("missing.json")", R"("../../outside/rows.json")",
                                 R"("/etc/hostname")", R"("broken.json")", R"("object.json")"};
    for (const char* data : kData) {
        SCOPED_TRACE(data);
        scene.reset(new TemplateScene);
        scene->addPicture("disc.png", disc());
        scene->writeData("broken.json", "[[0, 1,0,0,1]");
        scene->writeData("object.json", R"({"rows":[[0, 1,0,0,1]]})");
        scene->folder().write("../outside/rows.json", "[[0, 1,0,0,1]]");
        scene->load(config(std::string(R"({"name":"solidFill/enabled","data":)") + data + "}"), kSize, kSize);
        EXPECT_TRUE(rgbaNear(at(scene->draw(0), 32, 32), Rgba8{255, 255, 255, 255}, kTolerance));
    }
}

// Used to go wrong: a blend mode past the last one left the stroke's
// program without its blend function, so nothing was drawn.
TEST_F(LayerStyleTest, UnknownBlendModesAndShortInlineRowsAreLoggedAndDrawSanely) {
    LogRecorder log;
    load(R"({"name":"frameFX/enabled","data":[99, 1,0,0,1, 4, 1]},
            {"name":"solidFill/enabled","data":[0, 1]})");
    EXPECT_EQ(log.count("name no blend mode"), 1u);
    EXPECT_EQ(log.count("hold fewer than 5 values"), 1u);
    Pixels out = scene->draw(0);
    // The overlay kept its default white; the stroke draws Normal.
    EXPECT_TRUE(rgbaNear(at(out, 32, 32), discColour(), kTolerance));
    EXPECT_TRUE(rgbaNear(at(out, 32 + 16 + 1, 32), Rgba8{255, 0, 0, 255}, kTolerance));
}

// A copy keeps its rows and draws for the layer it was given to.
TEST_F(LayerStyleTest, ClonesKeepTheirRowsAndBelongToTheNewLayer) {
    load(R"({"name":"dropShadow/enabled","data":[0, 1,0,1,0.5, 45, 10, 3]})");
    RenderAVLayer* layer = discLayer();
    scene->draw(0);
    // The blur takes the row's size.
    auto* drawn = dynamic_cast<DropShadowLayerStyle*>(layer->layerStyles().front());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->blur()->sigma(), 3.f);
    RenderAVLayer other(&scene->context());
    for (RenderLayerStyle* style : layer->layerStyles()) {
        std::unique_ptr<RenderLayerStyle> copy(RenderLayerStyleManager::cloneLayerStyle(style, &other));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->parent(), &other);
        auto* shadow = dynamic_cast<DropShadowLayerStyle*>(copy.get());
        ASSERT_NE(shadow, nullptr);
        shadow->prepareForFrame(TimeUnit(int64_t(0), 25.0));
        EXPECT_EQ(shadow->current().distance, 10.f);
        EXPECT_FALSE(shadow->hasAnimation());
        // The offset moves away from the light: 225 degrees.
        EXPECT_NEAR(shadow->offset().getTransform(Vec2()).x, -7.0711f, 1e-3);
    }
}

} // namespace
} // namespace zktest
