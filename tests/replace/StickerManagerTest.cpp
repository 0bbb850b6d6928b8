// Stickers over a template context: placement by the anchor kinds, the time
// mapping of the loop kinds, pause and restart, the hit test, replaceable
// slots and the templates and files that cannot be used.

#include "CutPicture.h"
#include "OverlayScene.h"

#include "support/LogRecorder.h"

#include "media/GifWriter.h"

#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "media/AVSource.h"
#include "replace/StickerManager.h"

#include <fstream>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;

OverlayTemplate stickerTemplate(int width, int height, const std::string& record, int duration = 40) {
    OverlayTemplate t;
    t.type = 0x80;
    t.width = width;
    t.height = height;
    t.duration = duration;
    t.extra = R"("sticker":{)" + record + "},";
    return t;
}

// With one replaceable picture slot "pic" (pic.png, w x h) shown by the
// main composition's layer "piclayer".
OverlayTemplate withSlot(OverlayTemplate t, int w, int h) {
    t.assets = R"(,{"key":"pic","type":1,"name":"pic.png","ui":{"type":1},"size":[)" + std::to_string(w) + "," +
               std::to_string(h) + "]}";
    t.layers = R"(,{"uuid":"piclayer","type":1,"source":"pic","range":[0,)" + std::to_string(t.duration) + "]}";
    return t;
}

void expectVec(const Vec3& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

// The layer of comp that shows the source, null when none does.
RenderAVLayer* layerShowing(RenderComp* comp, const std::string& sourceId) {
    for (RenderLayer* layer : comp->layers()) {
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
        if (av && av->sourceID() == sourceId) return av;
    }
    return nullptr;
}

class StickerManagerTest : public GLTest {};

TEST_F(StickerManagerTest, PlacedByTheDefaultAnchor) {
    struct Case {
        const char* record;
        int w, h;
        float ax, ay; // the layer's anchor: the sticker's centre
        float px, py; // its position
    };
    const Case kCases[] = {
        // Anchor kind 3 (top right) at (100, 50): (100 - 200 + 100, 50 - 0 + 50).
        {R"("anchor":3,"position":[100.0,50.0])", 200, 100, 100, 50, 0, 100},
        // Percent of the 1280 x 720 scene: the centre lands on (640, 360).
        {R"("absolute":false,"position":[50.0,50.0])", 200, 100, 100, 50, 640, 360},
        {R"("anchor":9,"position":[10.0,10.0])", 200, 100, 100, 50, -90, -40},
        {R"("anchor":1)", 200, 100, 100, 50, 100, 50},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.record);
        OverlayScene scene(glContext()->context(), 1280, 720);
        LoadedOverlay t(stickerTemplate(c.w, c.h, c.record));
        StickerManager* stickers = scene.context->stickerManager();
        const std::string name = stickers->add(t.config.get(), 0, false);
        ASSERT_EQ(name, t.config->mainCompName());
        expectVec(stickers->anchor(name), c.ax, c.ay, 0);
        expectVec(stickers->position(name), c.px, c.py, 0);
        EXPECT_FALSE(stickers->layer(name)->enabled());
        stickers->setRotation(name, 30);
        stickers->setScale(name, 2, 3);
        // z stays 1: it used to be set to 0, a singular layer matrix.
        expectVec(stickers->scale(name), 2, 3, 1);
        for (int i = 0; i < 2; ++i) stickers->resetTransform(name);
        expectVec(stickers->position(name), c.px, c.py, 0);
        expectVec(stickers->scale(name), 1, 1, 1);
        expectVec(stickers->rotation(name), 0, 0, 0);
        stickers->moveToCenter(name);
        expectVec(stickers->position(name), 640, 360, 0);
    }
}

// Frame f of the sticker to its composition frame, over 100 frames. The
// composition clamps what lies past its end to its last frame.
TEST_F(StickerManagerTest, TimeMappingOfTheLoopKinds) {
    struct Segment {
        int from, to;  // sticker frames, inclusive
        int comp;      // composition frame at from
        int step;      // 1: counts up with f; 0: held
    };
    struct Case {
        const char* label;
        std::string record;
        int duration;
        std::vector<Segment> segments;
        int removedAt; // first frame after which a removal is queued; -1: never
    };
    const Case kCases[] = {
        {"whole composition, two loops, interval 10", R"("loop_type":1,"loop_num":2,"interval":10)", 30,
         {{0, 29, 0, 1}, {30, 39, 29, 0}, {40, 69, 0, 1}, {70, 79, 29, 0}, {80, 99, 0, 1}}, 80},
        {"whole composition for ever", R"("loop_type":1,"loop":true)", 30,
         {{0, 29, 0, 1}, {30, 59, 0, 1}, {60, 89, 0, 1}, {90, 99, 0, 1}}, -1},
        {"intro, two loops with a held interval, outro", R"("loop_type":0,"start_time":10,"end_time":20,"interval":5,"loop_num":2)",
         40, {{0, 19, 0, 1}, {20, 24, 20, 0}, {25, 34, 10, 1}, {35, 54, 20, 1}, {55, 99, 39, 0}}, -1},
        // A zero-length loop segment holds instead of dividing by zero.
        {"zero-length segment for ever", R"("loop_type":0,"loop":true)", 30, {{0, 99, 0, 0}}, -1},
        {"zero-length segment, three loops", R"("loop_type":0,"start_time":5,"end_time":5,"loop_num":3)", 30,
         {{0, 29, 0, 1}, {30, 99, 29, 0}}, -1},
        // Loop count 0 and no loop: the sticker plays no loop and goes at its first frame.
        {"default record", "", 30, {{0, 29, 0, 1}, {30, 59, 0, 1}, {60, 89, 0, 1}, {90, 99, 0, 1}}, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        OverlayScene scene(glContext()->context(), 64, 64);
        LoadedOverlay t(stickerTemplate(32, 32, c.record, c.duration));
        StickerManager* stickers = scene.context->stickerManager();
        const std::string name = stickers->add(t.config.get(), 0, false);
        ASSERT_FALSE(name.empty());
        RenderComp* main = scene.context->comp(name);
        ASSERT_NE(main, nullptr);
        for (const Segment& s : c.segments) {
            for (int f = s.from; f <= s.to; ++f) {
                SCOPED_TRACE(f);
                EXPECT_TRUE(main->setCurrentCompTime(TimeUnit(int64_t(f), 25.0)));
                EXPECT_EQ(main->currentLocalTime().frame(false), s.comp + s.step * (f - s.from));
                const bool queued = stickers->pendingRemovals() > 0;
                EXPECT_EQ(queued, c.removedAt >= 0 && f >= c.removedAt);
            }
        }
    }
}

TEST_F(StickerManagerTest, PauseResumeAndRestart) {
    OverlayScene scene(glContext()->context(), 64, 64);
    LoadedOverlay t(stickerTemplate(32, 32, R"("loop_type":1,"loop_num":1)", 30));
    StickerManager* stickers = scene.context->stickerManager();
    const std::string name = stickers->add(t.config.get(), 0, false);
    RenderComp* main = scene.context->comp(name);
    main->setCurrentCompTime(TimeUnit(int64_t(5), 25.0));
    stickers->pause(name);
    EXPECT_TRUE(stickers->paused(name));
    main->setCurrentCompTime(TimeUnit(int64_t(9), 25.0));
    EXPECT_EQ(main->currentLocalTime().frame(false), 5);
    stickers->resume(name);
    main->setCurrentCompTime(TimeUnit(int64_t(10), 25.0));
    EXPECT_EQ(main->currentLocalTime().frame(false), 10);
    main->setCurrentCompTime(TimeUnit(int64_t(31), 25.0));
    EXPECT_EQ(stickers->pendingRemovals(), 1u);
    EXPECT_FALSE(stickers->layer(name)->enabled());
    // Removing twice queues twice; the second entry finds nothing.
    stickers->remove(name);
    EXPECT_EQ(stickers->pendingRemovals(), 2u);
    scene.drawFrame(0);
    EXPECT_FALSE(stickers->contains(name));
    EXPECT_TRUE(scene.context->layers().empty());
    EXPECT_TRUE(scene.context->allComps().empty());
    EXPECT_TRUE(scene.context->allSources().empty());
}

// Two overlapping stickers: the one drawn later wins; hidden and removed
// stickers are passed over (they used to be returned).
TEST_F(StickerManagerTest, TheTopmostEnabledStickerWinsTheHitTest) {
    OverlayScene scene(glContext()->context(), 200, 200);
    LoadedOverlay lower(stickerTemplate(100, 100, R"("position":[100.0,100.0])"));
    LoadedOverlay upper(stickerTemplate(100, 100, R"("position":[130.0,130.0])"));
    StickerManager* stickers = scene.context->stickerManager();
    const std::string a = stickers->add(lower.config.get(), 0, false);
    const std::string b = stickers->add(upper.config.get(), 0, false);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    // Placed but not shown yet.
    EXPECT_EQ(stickers->getStickerAtPoint(120, 120), "");
    stickers->setEnable(a, true);
    stickers->setEnable(b, true);
    EXPECT_EQ(stickers->getStickerAtPoint(120, 120), b);
    EXPECT_EQ(stickers->getStickerAtPoint(60, 60), a);
    EXPECT_EQ(stickers->getStickerAtPoint(175, 175), b);
    EXPECT_EQ(stickers->getStickerAtPoint(195, 10), "");
    stickers->swap(a, b);
    EXPECT_EQ(stickers->getStickerAtPoint(120, 120), a);
    stickers->swap(a, b);
    // A scaled sticker is still found (its matrix used to be singular).
    stickers->setScale(b, 0.5f, 0.5f);
    EXPECT_EQ(stickers->getStickerAtPoint(130, 130), b);
    EXPECT_EQ(stickers->getStickerAtPoint(100, 100), a);
    stickers->resetTransform(b);
    stickers->setEnable(b, false);
    EXPECT_EQ(stickers->getStickerAtPoint(120, 120), a);
    stickers->setEnable(b, true);
    stickers->remove(b);
    EXPECT_EQ(stickers->getStickerAtPoint(120, 120), a);
    EXPECT_TRUE(stickers->contains(b));
}

TEST_F(StickerManagerTest, PlacingOrdersTheGroup) {
    OverlayScene scene(glContext()->context(), 64, 64);
    LoadedOverlay a(stickerTemplate(32, 32, ""));
    LoadedOverlay b(stickerTemplate(32, 32, ""));
    LoadedOverlay c(stickerTemplate(32, 32, ""));
    StickerManager* stickers = scene.context->stickerManager();
    const std::string na = stickers->add(a.config.get(), 0, false);
    const std::string nc = stickers->insertAt(c.config.get(), 0, 0);
    const std::string nb = stickers->insertAbove(b.config.get(), 0, nc);
    EXPECT_EQ(stickers->insertBelow(b.config.get(), 0, "no such sticker"), "");
    // Next to itself: refused, and it keeps its place.
    EXPECT_EQ(stickers->insertAbove(b.config.get(), 0, nb), "");
    auto order = [&] {
        std::vector<RenderLayer*> l = scene.context->layers();
        return l;
    };
    std::vector<RenderLayer*> expected{stickers->layer(nc), stickers->layer(nb), stickers->layer(na)};
    EXPECT_EQ(order(), expected);
    // Adding a loaded name again moves its layer: never listed twice.
    EXPECT_EQ(stickers->add(c.config.get(), 5, false), nc);
    expected = {stickers->layer(nb), stickers->layer(na), stickers->layer(nc)};
    EXPECT_EQ(order(), expected);
    EXPECT_EQ(stickers->layer(nc)->layerInPoint().frame(false), 5);
}

TEST_F(StickerManagerTest, AddingAgainTakesTheNewConfiguration) {
    OverlayScene scene(glContext()->context(), 200, 200);
    LoadedOverlay t(stickerTemplate(100, 100, R"("anchor":1,"position":[10.0,20.0])"));
    StickerManager* stickers = scene.context->stickerManager();
    std::unique_ptr<Config> first(new Config(*t.config));
    const std::string name = stickers->add(first.get(), 0, false);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(stickers->add(t.config.get(), 3, false), name);
    // Used to keep reading the first configuration, which its owner may free.
    first.reset();
    stickers->resetTransform(name);
    expectVec(stickers->position(name), 60, 70, 0);
    stickers->restart(name);
    EXPECT_EQ(scene.context->layers().size(), 1u);
}

TEST_F(StickerManagerTest, ReAddedWhileItsRemovalIsPendingItStays) {
    OverlayScene scene(glContext()->context(), 64, 64);
    LoadedOverlay t(stickerTemplate(64, 64, R"("loop":true,"position":[32.0,32.0])"));
    StickerManager* stickers = scene.context->stickerManager();
    const std::string name = stickers->add(t.config.get(), 0, false);
    stickers->setEnable(name, true);
    stickers->remove(name);
    // Used to be freed at the next frame start all the same, its layer still listed.
    EXPECT_EQ(stickers->add(t.config.get(), 0, false), name);
    stickers->setEnable(name, true);
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_TRUE(rgbaNear(scene.drawFrame(frame).at(40, 40), Rgba8{255, 0, 0, 255}, kTolerance));
    }
    EXPECT_TRUE(stickers->contains(name));
    EXPECT_EQ(stickers->pendingRemovals(), 0u);
    EXPECT_EQ(scene.context->layers().size(), 1u);
}

TEST_F(StickerManagerTest, ReplaceSourceCropsToCover) {
    OverlayScene scene(glContext()->context(), 64, 64);
    LoadedOverlay t(withSlot(stickerTemplate(100, 50, R"("loop_type":1,"loop":true)", 20), 100, 50));
    ScratchTemplate::writePng(t.folder.folder() + "assets/pic.png", 100, 50, Rgba8{255, 0, 0, 255},
                              Rgba8{255, 0, 0, 255});
    const std::string picture = t.folder.root() + "/host/new.png";
    ScratchTemplate::writePng(picture, 200, 200, Rgba8{0, 0, 255, 255}, Rgba8{0, 255, 0, 255});
    // The config loads after the picture exists.
    Config config(t.folder.folder());
    StickerManager* stickers = scene.context->stickerManager();
    const std::string name = stickers->add(&config, 0, false);
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(stickers->getReplaceableAssetCount(name), 1);
    RenderAVLayer* slotLayer = layerShowing(scene.context->comp(name), config.prefix() + "pic");
    ASSERT_NE(slotLayer, nullptr);
    const std::string oldId = slotLayer->sourceID();

    LogRecorder log;
    EXPECT_FALSE(stickers->replaceSource(name, t.folder.root() + "/host/missing.png", 0, false));
    EXPECT_TRUE(log.contains("cannot be read"));
    EXPECT_EQ(slotLayer->sourceID(), oldId);
    // Its header reads, its pixels do not: it used to take the slot and show nothing.
    const std::string wide = t.folder.root() + "/host/wide20000.png";
    writeTooWidePng(wide);
    EXPECT_FALSE(stickers->replaceSource(name, wide, 0, false));
    EXPECT_FALSE(stickers->replaceSourceWithNoCrop(name, wide, 0));
    EXPECT_EQ(slotLayer->sourceID(), oldId);
    EXPECT_FALSE(stickers->replaceSource(name, picture, 1, false));
    EXPECT_FALSE(stickers->replaceSource("no such sticker", picture, 0, false));
    const size_t sources = scene.context->allSources().size();

    ASSERT_TRUE(stickers->replaceSource(name, picture, 0, true));
    EXPECT_EQ(scene.context->allSources().size(), sources + 2);
    RenderAVLayer* crop = stickers->getCropLayer(name, 0);
    ASSERT_NE(crop, nullptr);
    // Cover: max(100 / 200, 50 / 200) = 0.5 about the picture's centre.
    expectVec(crop->getScale(0), 0.5f, 0.5f, 1);
    expectVec(crop->getAnchor(0), 100, 100, 0);
    expectVec(crop->getPosition(0), 50, 25, 0);
    EXPECT_EQ(crop->parentComp()->width(false), 100);
    EXPECT_EQ(crop->parentComp()->height(false), 50);
    AVSource* shown = slotLayer->layerSource();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->sourceComp(), crop->parentComp());
    EXPECT_NE(shown->sourceExtraAttribute().loop, 0);
    EXPECT_EQ(stickers->getReplacedSourcePaths(name).at(0), picture);
    // A picture never continues across loops, whatever the flag says.
    RenderComp* main = scene.context->comp(name);
    main->setCurrentCompTime(TimeUnit(int64_t(25), 25.0));
    EXPECT_EQ(shown->timeOffset, 0);

    Mat4 local, world;
    EXPECT_TRUE(stickers->getCropLayerTransform(name, 0, local, world));
    EXPECT_FLOAT_EQ(local[0], 0.5f);
    Mat4 moved = local;
    moved[12] += 10;
    EXPECT_TRUE(stickers->setCropLayerTransform(name, 0, moved));
    expectVec(crop->getPosition(0), 60, 25, 0);
    EXPECT_FALSE(stickers->getCropLayerTransform(name, 3, local, world));

    // The old source stays registered; its pictures go at the next frame start.
    scene.drawFrame(0);
    EXPECT_NE(scene.context->source(oldId), nullptr);
}

// A replaced GIF keeps its place from loop to loop: each new loop moves
// the time offset of the slot's source on by one period.
TEST_F(StickerManagerTest, ReplaceSourceKeepsTheTimeOffset) {
    OverlayScene scene(glContext()->context(), 64, 64);
    LoadedOverlay t(withSlot(stickerTemplate(20, 20, R"("loop_type":1,"loop":true,"interval":5)", 20), 20, 20));
    ScratchTemplate::writePng(t.folder.folder() + "assets/pic.png", 20, 20, Rgba8{255, 0, 0, 255},
                              Rgba8{255, 0, 0, 255});
    mediatest::GifPlan plan;
    plan.width = plan.height = 20;
    plan.palette = {{0, 0, 0}, {255, 255, 255}};
    for (int i = 0; i < 2; ++i) {
        mediatest::GifFrame frame;
        frame.width = frame.height = 20;
        frame.delay = 4;
        frame.pixels.assign(400, static_cast<uint8_t>(i));
        plan.frames.push_back(frame);
    }
    const mediatest::GifBytes gif = mediatest::encodeGif(plan);
    ASSERT_FALSE(gif.data.empty());
    const std::string path = t.folder.root() + "/host/clip.gif";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(gif.data.data()),
                                                static_cast<std::streamsize>(gif.data.size()));
    Config config(t.folder.folder());
    StickerManager* stickers = scene.context->stickerManager();
    const std::string name = stickers->add(&config, 0, false);
    RenderAVLayer* slot = layerShowing(scene.context->comp(name), config.prefix() + "pic");
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(stickers->replaceSource(name, path, 0, true));
    AVSource* shown = slot->layerSource();
    ASSERT_NE(shown, nullptr);
    RenderComp* main = scene.context->comp(name);
    // Period 20 + 5 frames at 25 fps: one second per loop.
    const struct {
        int frame;
        double offset;
    } kSteps[] = {{3, 0}, {24, 0}, {25, 1}, {60, 2}, {77, 3}, {10, 0}};
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.frame);
        main->setCurrentCompTime(TimeUnit(int64_t(step.frame), 25.0));
        EXPECT_DOUBLE_EQ(shown->timeOffset, step.offset);
    }
}

// Templates and files that cannot make a sticker: a logged line, nothing
// placed, and the scene still draws.
TEST_F(StickerManagerTest, BadStickerTemplates) {
    struct Case {
        const char* label;
        int type;
        bool withMain;
        bool writeConfig;
        const char* logged;
        int width;
    };
    const Case kCases[] = {
        {"not a sticker", 4, true, true, "Not a sticker template", 32},
        // Its size comes from the main composition, so it fails the checks too.
        {"no main composition", 0x80, false, true, "is not valid", 32},
        {"no config.json", 0x80, true, false, "Not a sticker template", 32},
        // Used to be added and answer with its name although its size failed the checks.
        {"failed validation", 0x80, true, true, "is not valid", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        OverlayScene scene(glContext()->context(), 64, 64);
        OverlayTemplate t = stickerTemplate(c.width, 32, "");
        t.type = c.type;
        t.withMain = c.withMain;
        ScratchTemplate folder;
        if (c.writeConfig) folder.writeConfig(t.json());
        Config config(folder.folder());
        LogRecorder log;
        EXPECT_EQ(scene.context->stickerManager()->add(&config, 0, false), "");
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_TRUE(scene.context->layers().empty());
        EXPECT_TRUE(scene.context->allComps().empty());
        EXPECT_TRUE(rgbaNear(scene.drawFrame(0).at(8, 8), Rgba8{0, 0, 0, 0}, kTolerance));
    }
    {
        OverlayScene scene(glContext()->context(), 64, 64);
        LoadedOverlay t(stickerTemplate(64, 64, R"("loop":true,"position":[32.0,32.0])"));
        StickerManager* stickers = scene.context->stickerManager();
        const std::string name = stickers->add(t.config.get(), 0, false);
        stickers->setEnable(name, true);
        EXPECT_TRUE(rgbaNear(scene.drawFrame(0).at(40, 40), Rgba8{255, 0, 0, 255}, kTolerance)) << "plain";
    }
    // A sticker whose slot picture is missing still draws its other layers.
    OverlayScene scene(glContext()->context(), 64, 64);
    LoadedOverlay t(withSlot(stickerTemplate(64, 64, R"("loop":true,"position":[32.0,32.0])"), 16, 16));
    StickerManager* stickers = scene.context->stickerManager();
    LogRecorder log;
    const std::string name = stickers->add(t.config.get(), 0, false);
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(log.contains("cannot be shown"));
    stickers->setEnable(name, true);
    EXPECT_TRUE(rgbaNear(scene.drawFrame(0).at(40, 40), Rgba8{255, 0, 0, 255}, kTolerance));
}

} // namespace
} // namespace zktest
