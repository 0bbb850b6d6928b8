// Bringing sources to a time on llvmpipe: each case updates a source at a
// layer time and reads back the frame its texture shows. Fixture frames code
// their index in their colour (red 8n, green 255 - 8n); the index is read
// within 3 per channel, pictures within 1.

#include "SourceScene.h"
#include "StubProviders.h"

#include "../GifWriter.h"
#include "engine/gl/Driver.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderComp.h"
#include "media/VideoSequenceData.h"
#include "support/LogRecorder.h"
#include "text/UserTextData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace ZKVideoEngine::Core;
using mediatest::fixture;
using sourcetest::codedIndex;
using sourcetest::shownColour;
using sourcetest::SourceScene;
using zktest::Rgba8;

namespace {

const int kPictureTolerance = 1;
const int kVideoTolerance = 3;

class SourceUpdate : public zktest::GLTest {};

struct TimeCase {
    const char* name;
    double layerSeconds;
    bool loop;
    double fps;         // rate override, 0 for none
    double clipStart, clipEnd;
    bool playback;
    bool backwards;     // the layer's stretch is negative
    double wantSeconds; // source time
};

// Sets the source up as the case says and updates it once at the case's time.
AVSource* prepareAndUpdate(SourceScene& scene, const std::string& id, const TimeCase& c) {
    AVSource* s = scene.source(id);
    VeReplaceableAssetInfo info;
    info.loop = c.loop ? 1 : 0;
    info.clipStart = c.clipStart;
    info.clipEnd = c.clipEnd;
    s->setSourceExtraAttribute(info);
    s->setFrameRate(c.fps);
    s->setPlayback(c.playback);
    RenderAVLayer* layer = scene.layerFor(id);
    if (c.backwards) layer->setStretch(-1);
    std::map<std::string, std::vector<double>> times;
    const TimeUnit t(c.layerSeconds, 30.0);
    s->generateSourceTime(layer, t, times);
    EXPECT_EQ(times[id].size(), 1u);
    if (!times[id].empty()) {
        EXPECT_NEAR(times[id][0], c.wantSeconds, 1e-6);
    }
    s->update(layer, t, false);
    return s;
}

std::string writeGif(const std::string& name) {
    mediatest::GifPlan plan;
    plan.width = 6;
    plan.height = 4;
    // Palette entries 1..3 code frames 0..2 like the video fixture.
    plan.palette = {{0, 0, 0}, {0, 255, 128}, {8, 247, 128}, {16, 239, 128}};
    plan.frames = {mediatest::solidFrame(0, 0, 6, 4, 1), mediatest::solidFrame(0, 0, 6, 4, 2),
                   mediatest::solidFrame(0, 0, 6, 4, 3)};
    const std::string path = std::string(ZK_TEST_FIXTURE_DIR) + "/" + name;
    EXPECT_TRUE(mediatest::writeBytes(path, mediatest::encodeGif(plan).data));
    return path;
}

} // namespace

TEST_F(SourceUpdate, VideoShowsTheFrameOfItsSourceTime) {
    // index.mp4: 30 frames at 15 fps, 2 s.
    const TimeCase kCases[] = {
        {"own rate", 0.5, true, 0, -1, -1, false, false, 0.5},
        {"loop wraps", 2.5, true, 0, -1, -1, false, false, 0.5},
        {"override doubles", 0.62, true, 30, -1, -1, false, false, 1.24},
        {"override wraps", 1.52, true, 30, -1, -1, false, false, 1.04},
        // With the loop off the override used to be ignored (0.62 s shown).
        {"override, loop off", 0.62, false, 30, -1, -1, false, false, 1.24},
        {"loop off holds the end", 5.0, false, 0, -1, -1, false, false, 2.0},
        {"clip", 0.3, true, 0, 0.4, 1.4, false, false, 0.7},
        {"clip wraps", 1.3, true, 0, 0.4, 1.4, false, false, 0.7},
        {"clip reversed", 0.3, true, 0, 0.4, 1.4, true, false, 1.1},
        {"reversed", 0.5, true, 0, -1, -1, true, false, 1.5},
        // Played backwards, the end lands on the last frame, not on 0.
        {"negative stretch at the end", 2.0, true, 0, -1, -1, false, true, 2.0 - 1e-5},
    };
    SourceScene scene(30);
    int n = 0;
    for (const TimeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string id = "video" + std::to_string(n++);
        ASSERT_EQ(scene.renderer->createAVFileSource(fixture("index.mp4"), id, 0, ""), id);
        AVSource* s = prepareAndUpdate(scene, id, c);
        const int want = std::min(29, static_cast<int>(std::floor(c.wantSeconds * 15)));
        EXPECT_EQ(codedIndex(shownColour(s, 64, 48)), want);
    }
    EXPECT_EQ(zktest::glError(), 0u);
}

TEST_F(SourceUpdate, VideoFollowsTheTimeFrameAfterFrame) {
    SourceScene scene(15);
    scene.renderer->createAVFileSource(fixture("index.mp4"), "video", 0, "");
    AVSource* s = scene.source("video");
    RenderAVLayer* layer = scene.layerFor("video");
    for (int frame : {0, 1, 2, 10, 4, 29}) {
        SCOPED_TRACE(frame);
        s->update(layer, TimeUnit(int64_t(frame), 15.0), false);
        EXPECT_EQ(codedIndex(shownColour(s, 64, 48)), frame);
    }
    // A source no layer uses stays inert.
    scene.renderer->createAVFileSource(fixture("index.mp4"), "unused", 0, "");
    scene.source("unused")->update(layer, TimeUnit(int64_t(3), 15.0), false);
    EXPECT_EQ(scene.source("unused")->lastFrame(), -1);
}

TEST_F(SourceUpdate, RotatedVideoIsTurnedUpright) {
    SourceScene scene(15);
    scene.renderer->createAVFileSource(fixture("rotated.mp4"), "turned", 0, "");
    AVSource* s = scene.source("turned");
    s->update(scene.layerFor("turned"), TimeUnit(int64_t(6), 15.0), false);
    const GLTexture shown = s->glTexture();
    ASSERT_NE(shown.id, 0u);
    // The texture shown is the rotation pass's, at the turned size.
    EXPECT_EQ(codedIndex(zktest::readTexture(shown.id, 48, 64).at(24, 32)), 6);
    EXPECT_EQ(zktest::glError(), 0u);
}

TEST_F(SourceUpdate, PictureSequenceShowsTheFileOfItsTime) {
    // Ten 8x8 pictures; file i codes i.
    const TimeCase kCases[] = {
        {"loop off clamps to the last file", 2.0, false, 10, -1, -1, false, false, 9},
        {"loop on wraps", 2.0, true, 10, -1, -1, false, false, 0},
        {"frame 3", 0.35, true, 10, -1, -1, false, false, 3},
        {"scene rate without override", 0.1, true, 0, -1, -1, false, false, 3},
        // Reversed, index N - i: file 0 was never shown and time 0 ran past the end.
        {"reversed start", 0.0, true, 10, -1, -1, true, false, 9},
        {"reversed frame 3", 0.35, true, 10, -1, -1, true, false, 6},
        {"reversed end", 0.95, true, 10, -1, -1, true, false, 0},
        {"negative stretch", 1.0, false, 10, -1, -1, false, true, 9},
    };
    SourceScene scene(30);
    int n = 0;
    for (const TimeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string id = "seq" + std::to_string(n++);
        scene.renderer->createImageSequenceSource(sourcetest::pictureSequence(10), id, 0, "");
        AVSource* s = prepareAndUpdate(scene, id, c);
        EXPECT_EQ(codedIndex(shownColour(s, 8, 8)), static_cast<int>(c.wantSeconds));
        EXPECT_EQ(s->lastSourceTime(), c.wantSeconds);
    }
}

TEST_F(SourceUpdate, GifAndVideoSequence) {
    SourceScene scene(30);
    const std::string gif = writeGif("update.gif");
    // Three frames of 0.1 s.
    const TimeCase kGif[] = {
        {"first", 0.05, true, 0, -1, -1, false, false, 0.05},
        {"third", 0.25, true, 0, -1, -1, false, false, 0.25},
        {"wrapped", 0.35, true, 0, -1, -1, false, false, 0.05},
    };
    int n = 0;
    for (const TimeCase& c : kGif) {
        SCOPED_TRACE(c.name);
        const std::string id = "gif" + std::to_string(n++);
        scene.renderer->createAVFileSource(gif, id, 0, "");
        AVSource* s = prepareAndUpdate(scene, id, c);
        EXPECT_EQ(codedIndex(shownColour(s, 6, 4)), static_cast<int>(c.wantSeconds * 10));
    }

    VideoSequenceData sequence;
    sequence.items = {{fixture("seq-a.mp4"), 2.0}, {fixture("small-blue0.mp4"), 1.0}};
    scene.renderer->createVideoSequenceSource(sequence, "clips", nullptr);
    // The second clip is 32 x 24 (blue 0, the first clip's blue is 128) and
    // lands in the corner of the first clip's texture. The check used to read
    // the centre, which keeps the first clip's frame, at frame 7 of both.
    struct ClipCase {
        TimeCase time;
        int x, y, index, blue;
    };
    const ClipCase kClips[] = {
        {{"first clip", 0.5, true, 0, -1, -1, false, false, 0.5}, 32, 24, 7, 128},
        // 0.25 s into the second clip: its frame 3.
        {{"second clip", 2.25, true, 0, -1, -1, false, false, 2.25}, 16, 12, 3, 0},
    };
    for (const ClipCase& c : kClips) {
        SCOPED_TRACE(c.time.name);
        AVSource* s = prepareAndUpdate(scene, "clips", c.time);
        const GLTexture shown = s->glTexture();
        ASSERT_NE(shown.id, 0u);
        const Rgba8 pixel = zktest::readTexture(shown.id, 64, 48).at(c.x, c.y);
        EXPECT_EQ(codedIndex(pixel), c.index);
        EXPECT_NEAR(pixel.b, c.blue, kVideoTolerance);
    }
}

TEST_F(SourceUpdate, PicturesUploadOnceUntilReleased) {
    SourceScene scene(30);
    const std::string copy = std::string(ZK_TEST_FIXTURE_DIR) + "/upload-once.png";
    std::filesystem::copy_file(fixture("quadrants.png"), copy, std::filesystem::copy_options::overwrite_existing);
    scene.renderer->createAVFileSource(copy, "picture", 0, "");
    AVSource* s = scene.source("picture");
    RenderAVLayer* layer = scene.layerFor("picture");
    s->update(layer, TimeUnit(int64_t(0), 30.0), false);
    const GLTexture first = s->glTexture();
    // Rows come top first from the platform decoder: row 0 holds the top.
    EXPECT_TRUE(first.flipped);
    EXPECT_TRUE(zktest::rgbaNear(zktest::readTexture(first.id, 32, 16).at(0, 0), Rgba8{255, 0, 0, 255},
                                 kPictureTolerance));
    std::filesystem::remove(copy);
    s->update(layer, TimeUnit(int64_t(5), 30.0), false);
    EXPECT_EQ(s->glTexture().id, first.id); // not read again

    s->forceUnload(true);
    s->update(layer, TimeUnit(int64_t(6), 30.0), false);
    // Released, it reads the file again: gone now, the default picture shows.
    EXPECT_EQ(s->glTexture().id, scene.renderer->defaultTexture().id);

    // A picture in memory decodes bottom row first.
    std::ifstream in(fixture("quadrants.png"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    scene.renderer->createImageSourceFromMemory(bytes.data(), bytes.size(), "memory", "");
    AVSource* memory = scene.source("memory");
    memory->update(scene.layerFor("memory"), TimeUnit(int64_t(0), 30.0), false);
    EXPECT_FALSE(memory->glTexture().flipped);
    EXPECT_TRUE(zktest::rgbaNear(zktest::readTexture(memory->glTexture().id, 32, 16).at(0, 0), Rgba8{0, 0, 255, 255},
                                 kPictureTolerance));
    EXPECT_EQ(zktest::glError(), 0u);
}

TEST_F(SourceUpdate, UploadOfAnotherSizeRespecifiesTheTexture) {
    GLTexture texture;
    int w = 0, h = 0;
    AVSource::updateImageTexture(fixture("pixel.png"), &texture, &w, &h);
    EXPECT_EQ(w, 1);
    // A larger picture into the 1x1 texture used to be cut to its old size.
    AVSource::updateImageTexture(fixture("quadrants.png"), &texture, &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(zktest::glError(), 0u);
    const zktest::Pixels p = zktest::readTexture(texture.id, 32, 16);
    EXPECT_TRUE(zktest::rgbaNear(p.at(0, 0), Rgba8{255, 0, 0, 255}, kPictureTolerance));
    EXPECT_TRUE(zktest::rgbaNear(p.at(31, 0), Rgba8{0, 255, 0, 255}, kPictureTolerance));
    EXPECT_TRUE(zktest::rgbaNear(p.at(0, 15), Rgba8{0, 0, 255, 255}, kPictureTolerance));
    zktest::deleteTexture(texture.id);

    zktest::LogRecorder rec;
    AVSource::updateImageTexture(static_cast<ZKPixelData*>(nullptr), &texture, nullptr, nullptr, 0, 0);
    EXPECT_TRUE(rec.contains("invalid pixelData"));
    // A picture the loader cannot read uploads nothing and reports 0 x 0.
    GLTexture none;
    AVSource::updateImageTexture(fixture("empty.png"), &none, &w, &h);
    EXPECT_EQ(none.id, 0u);
    EXPECT_EQ(w, 0);
}

TEST_F(SourceUpdate, SolidIsClearedOnceAndLeavesNoClearColour) {
    SourceScene scene(30);
    scene.renderer->createSolidSource(Color(1, 0.5f, 0, 1), 12, 10, "solid", "");
    AVSource* s = scene.source("solid");
    RenderAVLayer* layer = scene.layerFor("solid");
    s->update(layer, TimeUnit(int64_t(0), 30.0), false);
    const uint32_t id = s->glTexture().id;
    EXPECT_TRUE(zktest::rgbaNear(shownColour(s, 12, 10), Rgba8{255, 128, 0, 255}, kPictureTolerance));
    s->update(layer, TimeUnit(int64_t(1), 30.0), false);
    EXPECT_EQ(s->glTexture().id, id);
    // The solid's colour used to stay the clear colour of every later clear.
    float clear[4] = {1, 1, 1, 1};
    Driver::GL()->glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0.0f);
}

TEST_F(SourceUpdate, TextRedrawsOnNewFramesAndChanges) {
    sourcetest::StubTextProvider text;
    SourceScene scene(30);
    text.rect = Rect(3, 4, 20.7f, 10.2f);
    scene.renderer->createTextSource(&text, "text", "");
    AVSource* s = scene.source("text");
    RenderAVLayer* layer = scene.layerFor("text");
    s->update(layer, TimeUnit(int64_t(0), 30.0), true);
    s->update(layer, TimeUnit(int64_t(0), 30.0), true);
    EXPECT_EQ(text.reads.size(), 1u);
    text.dirty = true;
    s->update(layer, TimeUnit(int64_t(0), 30.0), true);
    EXPECT_EQ(text.reads.size(), 2u);
    EXPECT_EQ(s->width(false), 20);
    EXPECT_EQ(s->height(false), 10);
    EXPECT_FLOAT_EQ(s->getTextAnchorOffset(false).x, 3);

    // The user's overrides are applied at the next frame and then cleared.
    s->getUserTextData()->content = "hello";
    s->update(layer, TimeUnit(int64_t(1), 30.0), true);
    ASSERT_EQ(text.applied.size(), 1u);
    EXPECT_EQ(text.applied[0], "hello");
    EXPECT_TRUE(s->getUserTextData()->content.empty());
    // The provider belongs to the caller: a release keeps it.
    s->forceUnload(true);
    EXPECT_EQ(s->provider(), &text);
}

TEST_F(SourceUpdate, OutsideProviderTiming) {
    // Unknown length: each read moves on; a failed read starts over at 0.
    sourcetest::StubVideoProvider live(16, 16, 0, 0);
    sourcetest::StubVideoProvider clip(16, 16, 10, 25);
    SourceScene scene(30);
    scene.renderer->createCustomVideoProviderSource(&live, "live", 0);
    AVSource* s = scene.source("live");
    RenderAVLayer* layer = scene.layerFor("live");
    s->update(layer, TimeUnit(int64_t(4), 30.0), false);
    s->update(layer, TimeUnit(int64_t(4), 30.0), false);
    EXPECT_EQ(s->lastFrame(), 1);
    live.failuresLeft = 1;
    s->update(layer, TimeUnit(int64_t(5), 30.0), false);
    EXPECT_EQ(s->lastFrame(), 1);
    EXPECT_EQ(live.reads.back(), 0.0); // at a rate of 0 this read used to be at NaN s
    live.failuresLeft = 2;
    s->update(layer, TimeUnit(int64_t(6), 30.0), false);
    EXPECT_EQ(s->lastFrame(), 0);

    // 10 s at 25 fps played at 50 with the loop on: 6 s reads 2 s.
    scene.renderer->createCustomVideoProviderSource(&clip, "clip", 50);
    AVSource* c = scene.source("clip");
    VeReplaceableAssetInfo loop;
    loop.loop = 1;
    c->setSourceExtraAttribute(loop);
    c->update(scene.layerFor("clip"), TimeUnit(6.0, 30.0), false);
    ASSERT_FALSE(clip.reads.empty());
    EXPECT_NEAR(clip.reads.back(), 2.0, 1e-9);
    EXPECT_NEAR(c->sourceDuration().fps(), 50, 1e-9);
    EXPECT_NEAR(c->originalFrameRate(), 25, 1e-9);
}

TEST_F(SourceUpdate, CompositionTimeFollowsLoopAndReverse) {
    SourceScene scene(30);
    const std::string name = scene.renderer->createPreComp(16, 16, 60, 30.0, "inner"); // 2 s
    scene.renderer->createCompSource(scene.renderer->comp(name), "comp", "");
    AVSource* s = scene.source("comp");
    VeReplaceableAssetInfo loop;
    loop.loop = 1;
    s->setSourceExtraAttribute(loop);
    s->setPlayback(true);
    RenderAVLayer* layer = scene.layerFor("comp");
    s->update(layer, TimeUnit(0.5, 30.0), false);
    EXPECT_NEAR(scene.renderer->comp(name)->currentLocalTime().seconds(), 1.5, 1e-6);
    EXPECT_EQ(scene.renderer->comp(name)->currentOwner(), layer);
    EXPECT_FALSE(scene.renderer->comp(name)->isContentDirty());
    // The composition's own picture is what the source shows.
    EXPECT_EQ(s->glTexture().id, scene.renderer->comp(name)->getOutputTexture().id);
}

TEST_F(SourceUpdate, CompositionFramesCachedWhileDepthPeeling) {
    SourceScene scene(30);
    RenderComp* inner = scene.renderer->comp(scene.renderer->createPreComp(16, 16, 60, 30.0, "inner"));
    scene.renderer->createSolidSource(Color(0, 1, 0, 1), 16, 16, "green", "");
    RenderAVLayer* green = new RenderAVLayer(inner);
    inner->addLayer(green, false, LayerGroupNormal);
    green->setSourceID("green", true);
    scene.renderer->createCompSource(inner, "comp", "");
    AVSource* s = scene.source("comp");
    RenderAVLayer* layer = scene.layerFor("comp");
    s->setCacheCompTextureForOIT(true);
    s->update(layer, TimeUnit(int64_t(0), 30.0), true);
    const GLTexture first = s->glTexture();
    ASSERT_NE(first.id, 0u);
    EXPECT_TRUE(zktest::rgbaNear(shownColour(s, 16, 16), Rgba8{0, 255, 0, 255}, kPictureTolerance));
    s->update(layer, TimeUnit(int64_t(1), 30.0), true);
    EXPECT_NE(s->glTexture().id, first.id);
    s->update(layer, TimeUnit(int64_t(0), 30.0), true);
    EXPECT_EQ(s->glTexture().id, first.id); // drawn once per composition frame

    // A release deletes the cached frames once: switching the cache off
    // afterwards used to delete their names again, taking textures that
    // reuse them.
    s->forceUnload(false);
    const uint32_t other = zktest::makeSolidTexture(4, 4, Rgba8{1, 2, 3, 4});
    const uint32_t another = zktest::makeSolidTexture(4, 4, Rgba8{1, 2, 3, 4});
    s->setCacheCompTextureForOIT(false);
    EXPECT_TRUE(Driver::GL()->glIsTexture(other));
    EXPECT_TRUE(Driver::GL()->glIsTexture(another));
    EXPECT_EQ(zktest::glError(), 0u);
    zktest::deleteTexture(other);
    zktest::deleteTexture(another);
}
