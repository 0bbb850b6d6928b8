// Template folders loaded into a template context on a pixel-buffer context
// and drawn on llvmpipe: the scene, its name prefixes, frame stepping, the
// frame cache's prefetch, unused sources, overlays and the read-back
// bracket. Pixels compare within 2/255.

#include "SceneTemplate.h"

#include "../draw/DrawScene.h"

#include "engine/config/Config.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/render/RenderContext.h"
#include "media/AVSource.h"
#include "media/SourceManager.h"
#include "support/LogRecorder.h"

#include <memory>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kSize = 64;
const Rgba8 kRed{255, 0, 0, 255};
const Rgba8 kGreen{0, 255, 0, 255};
const Rgba8 kYellow{255, 255, 0, 255};
const Rgba8 kClear{0, 0, 0, 0};

// A 64 x 64 scene at 25 fps, 20 frames, transparent background:
// - a 16 x 16 picture (red top half, green bottom half) moved by a packed
//   per-frame transform to (frame, 0);
// - a 32 x 32 precomposition at (32, 32) holding a 16 x 16 yellow solid at
//   its origin;
// - a precomposition "spare" with its own solid that no layer shows.
std::string templateJson(int fps = 25, int attr = 0) {
    return R"({"type":1,"version":"2.1.0","main":"main","settings":{"attr":)" + std::to_string(attr) +
           R"(},"fps":)" + std::to_string(fps) + R"(,
      "assets":[
        {"key":"pic","type":1,"name":"pic.png"},
        {"key":"solid","type":4,"name":"#FFFFFF00","size":[16,16]},
        {"key":"pre","type":3,"name":"inner"},
        {"key":"spare_src","type":3,"name":"spare"},
        {"key":"spare_solid","type":4,"name":"#FF0000FF","size":[8,8]}],
      "comps":[
        {"name":"main","size":[64,64],"duration":20,"bg":"#00000000","layers":[
          {"uuid":"pic_layer","type":1,"source":"pic","range":[0,20],"transform":"move.json"},
          {"uuid":"pre_layer","type":1,"source":"pre","range":[0,20],"transform":{"p":[32,32]}}]},
        {"name":"inner","size":[32,32],"duration":20,"layers":[
          {"uuid":"solid_layer","type":1,"source":"solid","range":[0,20],"transform":{"p":[0,0]}}]},
        {"name":"spare","size":[16,16],"duration":20,"layers":[
          {"uuid":"spare_layer","type":1,"source":"spare_solid","range":[0,20]}]}]})";
}

void writeTemplate(const SceneTemplate& t, int fps = 25, int attr = 0) {
    t.writeConfig(templateJson(fps, attr));
    SceneTemplate::writePng(t.folder() + "assets/pic.png", 16, 16, kRed, kGreen);
    std::string moves = "[";
    for (int f = 0; f < 20; ++f) moves += (f ? "," : "") + std::string("{\"p\":[") + std::to_string(f) + ",0]}";
    t.writePacked("datas/move.json", moves + "]");
}

// The configuration and the context built on it, in the order they must go.
struct LoadedTemplate {
    LoadedTemplate(const SceneTemplate& t, GLContext* gl, bool frameCache = false) : config(t.folder()) {
        config.getSettings()->enableSourceCache(frameCache);
        context.reset(new RenderContext(&config, gl, false, 0u, -1));
    }
    ~LoadedTemplate() { context.reset(); }

    Pixels drawFrame(int64_t frame) {
        context->setCurrentCompTime(TimeUnit(frame, 25.0));
        context->draw(GLTexture());
        return readTexture(context->getOutputTexture().id, kSize, kSize);
    }
    std::string name(const std::string& bare) const { return config.prefix() + bare; }

    Config config;
    std::unique_ptr<RenderContext> context;
};

// Composition coordinates: y down from the top row.
Rgba8 at(const Pixels& p, int x, int y) {
    return p.at(x, kSize - 1 - y);
}

class TemplateContextTest : public GLTest {};

TEST_F(TemplateContextTest, LoadsAndDrawsFramesZeroAndTwelve) {
    SceneTemplate t;
    writeTemplate(t);
    LoadedTemplate scene(t, glContext()->context());
    ASSERT_TRUE(scene.context->isValid());
    RenderContext& ctx = *scene.context;
    EXPECT_NE(ctx.comp(scene.name("inner")), nullptr);
    EXPECT_NE(ctx.comp(scene.name("spare")), nullptr);
    EXPECT_EQ(ctx.allSources().size(), 5u);
    EXPECT_EQ(ctx.layers().size(), 2u);

    struct Probe {
        int x, y;
        Rgba8 frame0, frame12;
    };
    const Probe kProbes[] = {
        {4, 4, kRed, kClear},         // the picture moved 12 to the right
        {4, 12, kGreen, kClear},
        {20, 4, kClear, kRed},        // 20 - 12 = 8: the picture's ninth column
        {26, 12, kClear, kGreen},
        {36, 36, kYellow, kYellow},   // the precomposition's solid
        {52, 52, kClear, kClear},     // the precomposition outside its solid
    };
    Pixels f0 = scene.drawFrame(0);
    Pixels f12 = scene.drawFrame(12);
    for (const Probe& probe : kProbes) {
        SCOPED_TRACE(testing::Message() << "(" << probe.x << ", " << probe.y << ")");
        EXPECT_TRUE(pixelNear(at(f0, probe.x, probe.y), probe.frame0, kTolerance));
        EXPECT_TRUE(pixelNear(at(f12, probe.x, probe.y), probe.frame12, kTolerance));
    }
    EXPECT_EQ(glError(), 0u);
}

TEST_F(TemplateContextTest, SettingsAttrSwitchesOrderIndependentBlending) {
    for (int attr : {0, 1}) {
        SCOPED_TRACE(attr);
        SceneTemplate t;
        writeTemplate(t, 25, attr);
        LoadedTemplate scene(t, glContext()->context());
        EXPECT_EQ(scene.context->oitBlend(), attr == 1);
        for (auto& entry : scene.context->allComps()) EXPECT_EQ(entry.second->oitBlend(), attr == 1) << entry.first;
    }
}

TEST_F(TemplateContextTest, TwoLoadsGetDistinctPrefixes) {
    SceneTemplate t;
    writeTemplate(t);
    LoadedTemplate a(t, glContext()->context());
    LoadedTemplate b(t, glContext()->context());
    ASSERT_FALSE(a.config.prefix().empty());
    EXPECT_NE(a.config.prefix(), b.config.prefix());
    EXPECT_NE(a.context->name(), b.context->name());
    EXPECT_NE(a.context->comp(a.name("inner")), nullptr);
    EXPECT_EQ(a.context->comp(b.name("inner")), nullptr);
    EXPECT_NE(b.context->source(b.name("pic")), nullptr);
    EXPECT_EQ(b.context->source(a.name("pic")), nullptr);
    // Both draw their own scene.
    EXPECT_TRUE(pixelNear(at(a.drawFrame(0), 36, 36), kYellow, kTolerance));
    EXPECT_TRUE(pixelNear(at(b.drawFrame(0), 36, 36), kYellow, kTolerance));
}

TEST_F(TemplateContextTest, ReadBracketBindsTheFrame) {
    SceneTemplate t;
    writeTemplate(t);
    LoadedTemplate scene(t, glContext()->context());
    Pixels drawn = scene.drawFrame(0);
    scene.context->beginReadContent();
    GLint bound = 0;
    Driver::GL()->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    Pixels read = readFramebuffer(static_cast<uint32_t>(bound), kSize, kSize);
    scene.context->endReadContent();
    EXPECT_NE(bound, 0);
    EXPECT_TRUE(pixelNear(at(read, 4, 4), at(drawn, 4, 4), kTolerance));
    EXPECT_TRUE(pixelNear(at(read, 36, 36), kYellow, kTolerance));
    EXPECT_EQ(scene.context->frameBufferManager()->stackDepth(), 0u);
}

// A frame rate of 0, a missing and a malformed description: each gives a
// context that draws nothing and creates nothing.
TEST_F(TemplateContextTest, UnusableTemplatesDrawNothing) {
    struct Case {
        const char* label;
        int fps;
        const char* config; // null: the good description at that rate; "": none
    };
    const Case kCases[] = {
        {"frame rate 0", 0, nullptr},
        {"no config.json", 25, ""},
        {"malformed", 25, "{\"type\":1,\"comps\":["},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        SceneTemplate t;
        writeTemplate(t, c.fps);
        if (c.config && !*c.config) std::filesystem::remove(t.folder() + "config.json");
        if (c.config && *c.config) t.writeConfig(c.config);
        // The output texture is filled beforehand: a draw would overwrite it.
        const uint32_t output = makeSolidTexture(kSize, kSize, Rgba8{10, 20, 30, 255});
        {
            Config config(t.folder());
            RenderContext ctx(&config, glContext()->context(), false, output, -1);
            EXPECT_FALSE(ctx.isValid());
            ctx.setCurrentCompTime(TimeUnit(int64_t(0), 25.0));
            ctx.draw(GLTexture());
            EXPECT_TRUE(ctx.allSources().empty());
            EXPECT_TRUE(ctx.allComps().empty());
            EXPECT_TRUE(ctx.layers().empty());
            EXPECT_EQ(ctx.createSolidSource(Color(1, 0, 0, 1), 4, 4, "s", ""), "");
            EXPECT_EQ(ctx.createAVFileSource(t.folder() + "assets/pic.png", "f", 0, ""), "");
            EXPECT_EQ(ctx.createPreComp(8, 8, 10, 25, "c"), "");
            EXPECT_TRUE(ctx.isComeToEnd());
            EXPECT_FALSE(ctx.stepForward());
            EXPECT_EQ(ctx.addWatermark(t.folder() + "assets/pic.png", Vec2(0, 0), Vec2(0, 0), Vec2(1, 1)), "");
            EXPECT_TRUE(ctx.layers().empty());
        }
        Pixels p = readTexture(output, kSize, kSize);
        EXPECT_TRUE(rgbaNear(p.at(5, 5), Rgba8{10, 20, 30, 255}, 0));
        deleteTexture(output);
    }
}

TEST_F(TemplateContextTest, StepsToTheEndAndPrefetchesInsideTheScene) {
    SceneTemplate t;
    writeTemplate(t);
    LoadedTemplate scene(t, glContext()->context(), true);
    RenderContext& ctx = *scene.context;
    ASSERT_NE(ctx.sourceManager(), nullptr);
    // The picture registered with the cache as it was made.
    EXPECT_NE(ctx.sourceManager()->entryOf(scene.name("pic")), nullptr);

    scene.drawFrame(17);
    EXPECT_EQ(ctx.sourceManager()->currentFrame(), 18);
    ASSERT_TRUE(ctx.setCurrentCompTime(TimeUnit(int64_t(18), 25.0)));
    EXPECT_FALSE(ctx.isComeToEnd());
    EXPECT_TRUE(ctx.stepForward());
    EXPECT_EQ(ctx.currentLocalTime().frame(false), 19);
    EXPECT_TRUE(ctx.isComeToEnd());
    // At the last frame there is no next frame to prefetch.
    ctx.draw(GLTexture());
    EXPECT_EQ(ctx.sourceManager()->currentFrame(), 18);
    EXPECT_FALSE(ctx.stepForward());
    EXPECT_EQ(ctx.currentLocalTime().frame(false), 19);
    EXPECT_TRUE(ctx.stepBackward());
    EXPECT_EQ(ctx.currentLocalTime().frame(false), 18);

    // Without a GL context there is never a frame cache.
    LoadedTemplate offline(t, nullptr, true);
    EXPECT_EQ(offline.context->sourceManager(), nullptr);
    EXPECT_EQ(offline.context->allSources().size(), 5u);
}

TEST_F(TemplateContextTest, ClearUnusedSourceDropsTheUnusedPrecomposition) {
    SceneTemplate t;
    writeTemplate(t);
    LoadedTemplate scene(t, glContext()->context());
    RenderContext& ctx = *scene.context;
    ctx.clearUnusedSource(false);
    // Without removeComps the unused composition source only goes itself.
    EXPECT_EQ(ctx.source(scene.name("spare_src")), nullptr);
    EXPECT_NE(ctx.comp(scene.name("spare")), nullptr);
    EXPECT_NE(ctx.source(scene.name("spare_solid")), nullptr);

    LoadedTemplate again(t, glContext()->context());
    RenderContext& c2 = *again.context;
    c2.clearUnusedSource(true);
    EXPECT_EQ(c2.comp(again.name("spare")), nullptr);
    EXPECT_EQ(c2.source(again.name("spare_src")), nullptr);
    EXPECT_EQ(c2.source(again.name("spare_solid")), nullptr);
    // What the scene shows stays.
    for (const char* kept : {"pic", "solid", "pre"}) EXPECT_NE(c2.source(again.name(kept)), nullptr) << kept;
    EXPECT_NE(c2.comp(again.name("inner")), nullptr);
    EXPECT_TRUE(pixelNear(at(again.drawFrame(0), 36, 36), kYellow, kTolerance));
}

// Two composition assets showing one composition, one of them unused: the
// sweep deleted the composition through the unused one while the used one
// still drew it (use after free at the next draw).
TEST_F(TemplateContextTest, ClearUnusedSourceKeepsACompositionAnotherSourceShows) {
    SceneTemplate t;
    writeTemplate(t);
    std::string json = templateJson();
    const std::string pre = R"({"key":"pre","type":3,"name":"inner"},)";
    json.insert(json.find(pre) + pre.size(), R"({"key":"pre_twin","type":3,"name":"inner"},)");
    t.writeConfig(json);
    LoadedTemplate scene(t, glContext()->context());
    RenderContext& ctx = *scene.context;
    ASSERT_NE(ctx.source(scene.name("pre_twin")), nullptr);
    ctx.clearUnusedSource(true);
    EXPECT_EQ(ctx.source(scene.name("pre_twin")), nullptr);
    ASSERT_NE(ctx.source(scene.name("pre")), nullptr);
    ASSERT_NE(ctx.comp(scene.name("inner")), nullptr);
    EXPECT_EQ(ctx.source(scene.name("pre"))->sourceComp(), ctx.comp(scene.name("inner")));
    EXPECT_EQ(ctx.comp(scene.name("spare")), nullptr);
    EXPECT_TRUE(pixelNear(at(scene.drawFrame(0), 36, 36), kYellow, kTolerance));
}

TEST_F(TemplateContextTest, WatermarkShowsOnExactlyItsFrames) {
    SceneTemplate t;
    writeTemplate(t);
    const std::string mark = t.root() + "/host/mark.png";
    SceneTemplate::writePng(mark, 8, 8, kGreen, kGreen);
    LoadedTemplate scene(t, glContext()->context());
    RenderContext& ctx = *scene.context;
    // 0.2 s for 0.2 s at 25 fps: frames 5 to 9, at (40, 0), twice as large.
    const std::string id = ctx.addWatermark(mark, Vec2(40, 0), Vec2(0.2f, 0.2f), Vec2(2, 2));
    ASSERT_FALSE(id.empty());
    EXPECT_EQ(ctx.layerGroup(ctx.layers().back()->layerID()), LayerGroupOverlay);
    const struct {
        int64_t frame;
        bool shown;
    } kFrames[] = {{4, false}, {5, true}, {9, true}, {10, false}};
    for (const auto& f : kFrames) {
        SCOPED_TRACE(f.frame);
        Pixels p = scene.drawFrame(f.frame);
        EXPECT_TRUE(pixelNear(at(p, 54, 14), f.shown ? kGreen : kClear, kTolerance));
        EXPECT_TRUE(pixelNear(at(p, 58, 18), kClear, kTolerance));
    }
    // Over everything: a mark on the precomposition's solid covers it.
    const std::string over = ctx.addWatermark(mark, Vec2(32, 32), Vec2(0, 0), Vec2(1, 1));
    EXPECT_TRUE(pixelNear(at(scene.drawFrame(15), 36, 36), kGreen, kTolerance));

    ctx.removeWatermark(id);
    ctx.removeWatermark(over);
    EXPECT_EQ(ctx.source(id), nullptr);
    EXPECT_EQ(ctx.layers().size(), 2u);
    EXPECT_TRUE(pixelNear(at(scene.drawFrame(5), 54, 14), kClear, kTolerance));
    EXPECT_TRUE(pixelNear(at(scene.drawFrame(5), 36, 36), kYellow, kTolerance));
    // An id no layer shows changes nothing.
    ctx.removeWatermark("nobody");
    EXPECT_EQ(ctx.layers().size(), 2u);
}

} // namespace
} // namespace zktest
