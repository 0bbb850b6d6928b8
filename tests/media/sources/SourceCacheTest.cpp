// File sources reading their frames from the renderer's frame cache (on at
// its floor), checked by colour on llvmpipe within 3 per channel.

#include "SourceScene.h"

#include "media/SourceManager.h"

#include <gtest/gtest.h>

using namespace ZKVideoEngine::Core;
using mediatest::fixture;
using sourcetest::codedIndex;
using sourcetest::shownColour;
using sourcetest::SourceScene;

namespace {

class SourceCache : public zktest::GLTest {};

} // namespace

TEST_F(SourceCache, FileSourcesShowFramesFromTheCache) {
    SourceScene scene(15, false, true);
    SourceManager* cache = scene.renderer->sourceManager();
    ASSERT_NE(cache, nullptr);
    scene.renderer->createAVFileSource(fixture("index.mp4"), "a", 0, "");
    scene.renderer->createAVFileSource(fixture("index.mp4"), "b", 0, "");
    AVSource* a = scene.source("a");
    ASSERT_TRUE(a->valid);
    EXPECT_EQ(a->fileType(), AVFileType::Video);
    EXPECT_EQ(a->width(false), 64);
    // Two sources of one file share one entry.
    EXPECT_EQ(cache->entryOf("a"), cache->entryOf("b"));

    RenderAVLayer* layer = scene.layerFor("a");
    for (int frame : {3, 4, 20}) {
        SCOPED_TRACE(frame);
        a->update(layer, TimeUnit(int64_t(frame), 15.0), false);
        EXPECT_EQ(codedIndex(shownColour(a, 64, 48)), frame);
        EXPECT_TRUE(cache->isCached("a", frame / 15.0));
    }
    // The second source finds the frame decoded for the first.
    const int64_t decodes = cache->synchronousDecodeCount();
    AVSource* b = scene.source("b");
    b->update(scene.layerFor("b"), TimeUnit(int64_t(20), 15.0), false);
    EXPECT_EQ(codedIndex(shownColour(b, 64, 48)), 20);
    EXPECT_EQ(cache->synchronousDecodeCount(), decodes);

    scene.renderer->createImageSequenceSource(sourcetest::pictureSequence(10), "seq", 10, "");
    AVSource* seq = scene.source("seq");
    EXPECT_EQ(seq->fileType(), AVFileType::ImageSequence);
    seq->update(scene.layerFor("seq"), TimeUnit(0.45, 15.0), false);
    EXPECT_EQ(codedIndex(shownColour(seq, 8, 8)), 4);
    EXPECT_EQ(zktest::glError(), 0u);
}

TEST_F(SourceCache, RotatedSourcesEachKeepTheirOwnTurnedFrame) {
    // Sources on one rotated file used to draw through their entry's single
    // rotation pass: a redraw of the same frame showed the other source's
    // frame, and removing the cache's entries deleted the pass they drew with.
    SourceScene scene(15, false, true);
    SourceManager* cache = scene.renderer->sourceManager();
    ASSERT_NE(cache, nullptr);
    scene.renderer->createAVFileSource(fixture("rotated.mp4"), "a", 0, "");
    scene.renderer->createAVFileSource(fixture("rotated.mp4"), "b", 0, "");
    AVSource* a = scene.source("a");
    AVSource* b = scene.source("b");
    ASSERT_TRUE(a->valid);
    EXPECT_EQ(a->width(false), 48); // a quarter turn
    EXPECT_EQ(a->height(false), 64);
    RenderAVLayer* layerA = scene.layerFor("a");
    RenderAVLayer* layerB = scene.layerFor("b");

    a->update(layerA, TimeUnit(int64_t(3), 15.0), false);
    b->update(layerB, TimeUnit(int64_t(10), 15.0), false);
    a->update(layerA, TimeUnit(int64_t(3), 15.0), false); // the same frame: nothing new to draw
    EXPECT_EQ(codedIndex(shownColour(a, 48, 64)), 3);
    EXPECT_EQ(codedIndex(shownColour(b, 48, 64)), 10);

    cache->removeAllSource();
    a->update(layerA, TimeUnit(int64_t(4), 15.0), false);
    EXPECT_EQ(codedIndex(shownColour(a, 48, 64)), 3); // nothing new without the cache's entry
    EXPECT_EQ(codedIndex(shownColour(b, 48, 64)), 10);
    EXPECT_EQ(zktest::glError(), 0u);
}
