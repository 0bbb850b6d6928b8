// Every kind of media source: created through the renderer, probed, counted
// by the layers that use it and released. No pixels are read here.

#include "SourceScene.h"
#include "StubProviders.h"

#include "../GifWriter.h"
#include "core/FileManager.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderComp.h"
#include "media/VideoSequenceData.h"
#include "support/LogRecorder.h"
#include "text/UserTextData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

using namespace ZKVideoEngine::Core;
using mediatest::fixture;
using sourcetest::SourceScene;

namespace {

// Binary mode keeps the bytes as they are on disk, which the size and content checks on a copied
// picture rely on. A file that can't be opened gives an empty string, not an error.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds a 6 x 4 GIF of three flat frames, using palette entries 1 to 3, and returns its path in
// the fixture folder. No delay is set here, so the 0.3 s expected of it comes from what solidFrame
// gives each frame.
std::string writeGif(const std::string& name) {
    mediatest::GifPlan plan;
    plan.width = 6;
    plan.height = 4;
    plan.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    plan.frames = {mediatest::solidFrame(0, 0, 6, 4, 1), mediatest::solidFrame(0, 0, 6, 4, 2),
                   mediatest::solidFrame(0, 0, 6, 4, 3)};
    const std::string path = std::string(ZK_TEST_FIXTURE_DIR) + "/" + name;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, so it doesn't compile in a
    // function that returns a string.
    EXPECT_TRUE(mediatest::writeBytes(path, mediatest::encodeGif(plan).data));
    return path;
}

// Two items of 2.0 s each, which is where the 4.0 s expected of the "clips" source comes from.
VideoSequenceData twoClips() {
    VideoSequenceData sequence;
    sequence.items = {{fixture("seq-a.mp4"), 2.0}, {fixture("seq-b.mp4"), 2.0}};
    return sequence;
}

} // namespace

// The create calls sit in the table itself, so all eleven sources exist side by side in one
// renderer before the first row is checked. Nothing is updated: the expected sizes and durations
// must come from creation and probing alone.
TEST(SourceKinds, EveryKindIsCreatedAndProbed) {
    // Providers handed in outlive the sources that show them.
    sourcetest::StubTextProvider text;
    sourcetest::StubVideoProvider outside(40, 20, 10.0, 25.0);
    // Locals are destroyed in reverse order, so declaring the scene after the two providers makes
    // the renderer and its sources go first. Moving it above them would leave sources pointing at
    // dead providers.
    SourceScene scene(30);
    RenderManager* r = scene.renderer;
    const std::string picture = readBytes(fixture("quadrants.png"));
    // 60 frames at 30 fps give the 2.0 s that the "comp" row expects.
    const std::string comp = r->createPreComp(50, 40, 60, 30.0, "inner");
    ASSERT_FALSE(comp.empty());

    struct Case {
        const char* id;
        // The id returned by the create call, which must equal the id asked for.
        std::string made;
        AVSourceType type;
        AVFileType file;
        int width, height;
        // Stills and other kinds without a length of their own last one frame of the 30 fps scene,
        // 1/30 s. The picture sequence has no rate override, so its ten files last 10/30 s.
        double seconds; // source duration
        bool animated;
    };
    const Case kCases[] = {
        {"video", r->createAVFileSource(fixture("index.mp4"), "video", 0, "{}"), AVSourceType::File, AVFileType::Video,
         64, 48, 2.0, true},
        {"picture", r->createAVFileSource(fixture("quadrants.png"), "picture", 0, "{}"), AVSourceType::File,
         AVFileType::Image, 32, 16, 1 / 30.0, false},
        {"memory", r->createImageSourceFromMemory(picture.data(), picture.size(), "memory", "{}"), AVSourceType::File,
         AVFileType::Image, 32, 16, 1 / 30.0, false},
        {"sequence", r->createImageSequenceSource(sourcetest::pictureSequence(10), "sequence", 0, "{}"),
         AVSourceType::File, AVFileType::ImageSequence, 8, 8, 10 / 30.0, true},
        {"gif", r->createAVFileSource(writeGif("kinds.gif"), "gif", 0, "{}"), AVSourceType::File, AVFileType::Gif, 6,
         4, 0.3, true},
        {"clips", r->createVideoSequenceSource(twoClips(), "clips", nullptr), AVSourceType::File,
         AVFileType::VideoSequence, 64, 48, 4.0, true},
        {"texture", r->createTextureSource(GLTexture(7, true), ColorFormat::RGBA, 16, 8, "texture"),
         AVSourceType::Texture, AVFileType::None, 16, 8, 1 / 30.0, false},
        {"comp", r->createCompSource(r->comp(comp), "comp", "{}"), AVSourceType::Comp, AVFileType::None, 50, 40, 2.0,
         false},
        {"solid", r->createSolidSource(Color(1, 0, 0, 1), 12, 10, "solid", "{}"), AVSourceType::Solid,
         AVFileType::None, 12, 10, 1 / 30.0, false},
        {"text", r->createTextSource(&text, "text", "{}"), AVSourceType::Text, AVFileType::None, 0, 0, 1 / 30.0, true},
        {"outside", r->createCustomVideoProviderSource(&outside, "outside", 0), AVSourceType::CustomProvider,
         AVFileType::None, 40, 20, 10.0, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        // Fatal, because the lookup below needs the source to be registered under this id. A
        // failure ends the whole test, not just this row.
        ASSERT_EQ(c.made, c.id);
        AVSource* s = scene.source(c.id);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->valid);
        EXPECT_EQ(s->sourceType(), c.type);
        EXPECT_EQ(s->fileType(), c.file);
        EXPECT_EQ(s->width(false), c.width);
        EXPECT_EQ(s->height(false), c.height);
        // The tolerance of 1 ms is far below one scene frame (about 33 ms), so a duration wrong by
        // a single frame still fails.
        EXPECT_NEAR(s->sourceDuration().seconds(), c.seconds, 1e-3);
        EXPECT_EQ(s->hasAnimatedSource(), c.animated);
        // Creating a source adds no user; only a layer that takes it does.
        EXPECT_TRUE(s->noneUseThisSource());
    }
    EXPECT_EQ(scene.source("video")->getConfigJson(), "{}");
    // A key already registered keeps its first source; the second is not kept.
    EXPECT_EQ(r->createSolidSource(Color(), 1, 1, "solid", ""), "");
    // A width of 12 belongs to the first solid; 1 would mean that the refused call had replaced
    // it.
    EXPECT_EQ(scene.source("solid")->width(false), 12);
}

// A failed probe doesn't make the create call fail: the id comes back and the source is
// registered, only with valid off. Callers therefore have to look at valid, not at the returned
// id.
TEST(SourceKinds, ProbeFailuresLeaveAnInertSource) {
    SourceScene scene(30);
    RenderManager* r = scene.renderer;
    struct Case {
        const char* id;
        std::string path;
        const char* log;
    };
    const Case kCases[] = {
        {"missing", fixture("no-such-file.mp4"), "File not found: "},
        {"empty picture", fixture("empty.png"), "Could not open file: "},
        {"not media", fixture("random.bin"), "Unsupported file:"},
        {"bad gif", fixture("unknown.gif"), "not valid"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.id);
        // A new recorder for each row, made before the create call because the probe logs during
        // it. A shared one could let an earlier row's message satisfy a later row.
        zktest::LogRecorder rec;
        ASSERT_EQ(r->createAVFileSource(c.path, c.id, 0, ""), c.id);
        AVSource* s = scene.source(c.id);
        EXPECT_FALSE(s->valid);
        EXPECT_TRUE(rec.contains(c.log));
        // Exactly zero, even for the empty picture: the one-frame duration of a still is given
        // only to a picture that could be probed.
        EXPECT_EQ(s->sourceDuration().seconds(), 0.0);
        EXPECT_EQ(s->originalFrameRate(), 0.0);
    }
    zktest::LogRecorder rec;
    r->createVideoSequenceSource(VideoSequenceData(), "no clips", nullptr);
    EXPECT_FALSE(scene.source("no clips")->valid);
    EXPECT_TRUE(rec.contains("Video sequence invalid :"));
    r->createTextSource("", false, "no text", "");
    EXPECT_FALSE(scene.source("no text")->valid);
}

TEST(SourceKinds, RotatedVideoReportsTheTurnedSize) {
    SourceScene scene(30);
    // The fixture asks for a quarter turn: the picture shows 48 wide.
    scene.renderer->createAVFileSource(fixture("rotated.mp4"), "turned", 0, "");
    AVSource* s = scene.source("turned");
    ASSERT_TRUE(s->valid);
    EXPECT_EQ(s->width(false), 48);
    EXPECT_EQ(s->height(false), 64);
    // A rotation of 30 degrees or of a half turn keeps the size.
    for (double degrees : {30.0, 180.0, 330.0}) {
        SCOPED_TRACE(degrees);
        sourcetest::StubVideoProvider provider(40, 20, 1.0, 25.0);
        provider.getMetadata().rotation = degrees;
        // Gives p30, p180 and p330. The ids are distinct, as a key that is already registered is
        // refused.
        const std::string id = "p" + std::to_string(static_cast<int>(degrees));
        scene.renderer->createCustomVideoProviderSource(&provider, id, 0);
        EXPECT_EQ(scene.source(id)->width(false), 40);
        EXPECT_EQ(scene.source(id)->height(false), 20);
        // The provider lives only for this pass of the loop, so its source has to be removed
        // before the closing brace destroys it.
        scene.renderer->removeSource(id, true);
    }
}

// An end past the content, or an end of -1, becomes the content's 2.0 s, and the duration is end
// minus start: 0.5 to 20 becomes 0.5 to 2.0, lasting 1.5 s. When the end is not after the start,
// both values are stored as given but the clip is not applied, so the duration stays 2.0 s.
TEST(SourceKinds, ClipIsClampedToTheContent) {
    SourceScene scene(30);
    scene.renderer->createAVFileSource(fixture("index.mp4"), "video", 0, "");
    AVSource* s = scene.source("video");
    struct Case {
        double start, end;
        double wantStart, wantEnd, wantSeconds;
    };
    const Case kCases[] = {
        {0.5, 20, 0.5, 2.0, 1.5},   // end past the content
        {0.75, -1, 0.75, 2.0, 1.25}, // up to the end
        {0, 0, 0, 0, 2.0},          // no clip in force: the whole clip
        {0.001, 0.0005, 0.001, 0.0005, 2.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.start);
        VeReplaceableAssetInfo info;
        info.clipStart = c.start;
        info.clipEnd = c.end;
        // One source takes all the rows in turn, so each clip has to be clamped against the file's
        // length and not against the clip before it. After the first row the duration is 1.5 s,
        // yet the second must still end at 2.0.
        s->setSourceExtraAttribute(info);
        EXPECT_DOUBLE_EQ(s->sourceExtraAttribute().clipStart, c.wantStart);
        EXPECT_DOUBLE_EQ(s->sourceExtraAttribute().clipEnd, c.wantEnd);
        EXPECT_NEAR(s->sourceDuration().seconds(), c.wantSeconds, 1e-9);
    }
}

// A sequence has one frame per file, at the scene's rate when the rate argument is 0 and otherwise
// at the rate given. The stills show that the override does not reach them.
TEST(SourceKinds, DurationsOfStillsAndSequences) {
    SourceScene scene(30);
    RenderManager* r = scene.renderer;
    r->createImageSequenceSource(sourcetest::pictureSequence(10), "ten", 0, "");
    EXPECT_EQ(scene.source("ten")->sourceDuration().frame(false), 10);
    EXPECT_DOUBLE_EQ(scene.source("ten")->sourceDuration().fps(), 30.0);
    r->createImageSequenceSource(sourcetest::pictureSequence(10), "ten at 25", 25, "");
    EXPECT_DOUBLE_EQ(scene.source("ten at 25")->sourceDuration().fps(), 25.0);
    // A still lasts one frame of the scene whatever its override says.
    r->createAVFileSource(fixture("pixel.png"), "still", 25, "");
    EXPECT_EQ(scene.source("still")->sourceDuration().frame(false), 1);
    EXPECT_DOUBLE_EQ(scene.source("still")->sourceDuration().fps(), 30.0);
    r->createImageSequenceSource(sourcetest::pictureSequence(1), "one", 0, "");
    // With a single file there is nothing to play, so the sequence counts as not animated, unlike
    // the ten-file one.
    EXPECT_FALSE(scene.source("one")->hasAnimatedSource());
    EXPECT_EQ(scene.source("ten")->getFullFilePath(3), fixture("seqpic-3.png"));
    // An index past the end is held at the last file: 12 in a list of ten gives file 9. It does
    // not wrap round to file 2.
    EXPECT_EQ(scene.source("ten")->getFullFilePath(12), fixture("seqpic-9.png"));
}

// Replacing the main file probes the new one and drops the loop and clip set for the old one. On a
// source that isn't a file the call changes nothing.
TEST(SourceKinds, SetMainMediaFileActsOnFileSourcesOnly) {
    // The second argument switches on asset looping in the settings. That is why the file source
    // below has its loop on before any attribute is set.
    SourceScene scene(30, true);
    RenderManager* r = scene.renderer;
    r->createAVFileSource(fixture("index.mp4"), "file", 0, "");
    AVSource* file = scene.source("file");
    EXPECT_EQ(file->sourceExtraAttribute().loop, 1); // the renderer loops assets
    // Both values differ from those expected after the swap, so the checks can tell a reset from
    // attributes that were never set.
    VeReplaceableAssetInfo clip;
    clip.clipStart = 0.5;
    clip.loop = 1;
    file->setSourceExtraAttribute(clip);
    file->setMainMediaFile(fixture("quadrants.png"));
    EXPECT_EQ(file->fileType(), AVFileType::Image);
    EXPECT_EQ(file->width(false), 32);
    // The loop goes to 0 and not back to the 1 it had at creation, although asset looping is still
    // on in this scene.
    EXPECT_EQ(file->sourceExtraAttribute().loop, 0);
    EXPECT_EQ(file->sourceExtraAttribute().clipStart, -1);

    r->createSolidSource(Color(), 5, 5, "solid", "");
    scene.source("solid")->setMainMediaFile(fixture("quadrants.png"));
    EXPECT_EQ(scene.source("solid")->mainFile(), "");
    // The solid keeps its own width of 5; taking the picture would have made it 32.
    EXPECT_EQ(scene.source("solid")->width(false), 5);

    // A composition source starts with the loop off.
    const std::string comp = r->createPreComp(10, 10, 30, 30.0, "c");
    r->createCompSource(r->comp(comp), "comp", "");
    EXPECT_EQ(scene.source("comp")->sourceExtraAttribute().loop, 0);
}

// layerFor attaches its layer to the source, which enters that layer among the source's users.
// Swapping or removing a layer's source takes it out again, and the sweep goes by what is left.
TEST(SourceKinds, UsersAreCountedByTheLayers) {
    SourceScene scene(30);
    RenderManager* r = scene.renderer;
    r->createAVFileSource(fixture("index.mp4"), "video", 0, "");
    r->createAVFileSource(fixture("quadrants.png"), "still", 0, "");
    AVSource* video = scene.source("video");
    RenderAVLayer* a = scene.layerFor("video");
    RenderAVLayer* b = scene.layerFor("video");
    EXPECT_EQ(video->passesUseThisSource().size(), 2u);
    // The layer type is a set of bits, so each kind is tested with a mask and not by equality.
    EXPECT_TRUE(a->layerType() & RenderLayer::kTypeVideoSource);

    // A swapped source leaves no kind bits of the old one behind (the layer
    // used to be video and still at once).
    a->setSourceID("still", true);
    EXPECT_TRUE(a->layerType() & RenderLayer::kTypeStillSource);
    EXPECT_FALSE(a->layerType() & RenderLayer::kTypeVideoSource);
    EXPECT_EQ(video->passesUseThisSource().size(), 1u);
    EXPECT_EQ(scene.source("still")->passesUseThisSource().count(a), 1u);

    // The sweep deletes only sources no layer uses.
    r->createSolidSource(Color(), 4, 4, "unused", "");
    r->clearUnusedSource(false);
    EXPECT_EQ(scene.source("unused"), nullptr);
    // Compared by address: the same object must survive the sweep, not a new one under the same
    // id.
    EXPECT_EQ(scene.source("video"), video);
    // This was the last user, so the next sweep deletes the source and the video pointer dangles.
    // From here on it may only be looked up by id.
    b->removeSource();
    r->clearUnusedSource(false);
    EXPECT_EQ(scene.source("video"), nullptr);
}

TEST(SourceKinds, LayerKeepingASourceIsCountedAsAUser) {
    SourceScene scene(30);
    RenderManager* r = scene.renderer;
    r->createSolidSource(Color(), 4, 4, "kept", "");
    // Built by hand because layerFor would attach the source. It still goes into scene.layers, so
    // that it is destroyed before the renderer.
    RenderAVLayer* layer = scene.layers.emplace_back(new RenderAVLayer(r)).get();
    layer->setSourceID("kept", false); // named, not attached
    ASSERT_EQ(layer->layerSource(), scene.source("kept"));
    // The layer now holds the source: the sweep used to delete it under it.
    r->clearUnusedSource(false);
    EXPECT_EQ(scene.source("kept"), layer->layerSource());
}

// No layer uses the source, so the sweep takes it, and with true it takes the composition behind
// it as well. The other sweeps in these tests pass false.
TEST(SourceKinds, CompositionSourceSweepTakesItsComposition) {
    SourceScene scene(30);
    RenderManager* r = scene.renderer;
    const std::string comp = r->createPreComp(10, 10, 30, 30.0, "inner");
    r->createCompSource(r->comp(comp), "shows inner", "");
    r->clearUnusedSource(true);
    EXPECT_EQ(r->comp("inner"), nullptr);
    EXPECT_EQ(scene.source("shows inner"), nullptr);
}

TEST(SourceKinds, CopiesAreIndependent) {
    SourceScene scene(30);
    RenderManager* r = scene.renderer;
    const std::string picture = readBytes(fixture("quadrants.png"));
    r->createImageSourceFromMemory(picture.data(), picture.size(), "memory", "{\"k\":1}");
    r->createTextSource(fixture("quadrants.png"), false, "text", "");
    // Changed after creation and before the copy, so the copy must take over the present state;
    // rebuilding it from the creation arguments would miss this text.
    scene.source("text")->getUserTextData()->content = "changed";
    // Gives the original a user, so that the check for no users on the copy proves that users are
    // not copied along.
    scene.layerFor("memory");

    const std::string copyId = r->duplicateSource("memory");
    ASSERT_FALSE(copyId.empty());
    AVSource* copy = scene.source(copyId);
    EXPECT_NE(copyId, "memory");
    EXPECT_TRUE(copy->noneUseThisSource());
    EXPECT_EQ(copy->getConfigJson(), "{\"k\":1}");
    // The copy of a picture in memory used to have no bytes to decode.
    ASSERT_EQ(copy->imageSize(), picture.size());
    // Different addresses but equal bytes: the copy owns its own buffer, so neither source depends
    // on the other's lifetime.
    EXPECT_NE(copy->imageData(), scene.source("memory")->imageData());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy->imageData()), copy->imageSize()), picture);
    EXPECT_TRUE(copy->valid);
    EXPECT_EQ(copy->width(false), 32);

    AVSource* textCopy = scene.source(r->duplicateSource("text"));
    ASSERT_NE(textCopy, nullptr);
    // Checked before the content, since two sources sharing one object would show equal text
    // without any copy having been made.
    ASSERT_NE(textCopy->getUserTextData(), scene.source("text")->getUserTextData());
    EXPECT_EQ(textCopy->getUserTextData()->content, "changed");
    EXPECT_EQ(r->duplicateSource("no such id"), "");
}

// Data is released only once each layer using the source has unloaded it. A release shows as
// lastFrame going back to -1, the value of a source that was never updated.
TEST(SourceKinds, UnloadWaitsForEveryUser) {
    sourcetest::StubTextProvider text;
    SourceScene scene(30);
    scene.renderer->createTextSource(&text, "text", "");
    AVSource* s = scene.source("text");
    RenderAVLayer* a = scene.layerFor("text");
    RenderAVLayer* b = scene.layerFor("text");
    // Loads frame 0 first; without it lastFrame would already be -1 and the release below could
    // not be seen.
    s->update(a, TimeUnit(int64_t(0), 30.0), true);
    ASSERT_EQ(s->lastFrame(), 0);
    s->unload(a);
    EXPECT_EQ(s->lastFrame(), 0); // b still needs it
    // The same layer unloading twice still counts as one user; a plain counter would reach two
    // here and release the data while b needs it.
    s->unload(a);
    EXPECT_EQ(s->lastFrame(), 0);
    s->unload(b);
    EXPECT_EQ(s->lastFrame(), -1);

    // A user that unloaded and then left must not count for those that stay:
    // the one left used to be unable to release the data at all.
    s->update(a, TimeUnit(int64_t(1), 30.0), true);
    // Second round, at frame 1 to tell it from the first. Here a unloads and then leaves, so b is
    // the only user and its unload alone must release the data.
    s->update(b, TimeUnit(int64_t(1), 30.0), true);
    s->unload(a);
    a->removeSource();
    // Leaving does not release anything by itself while b is still attached and has not unloaded.
    EXPECT_EQ(s->lastFrame(), 1);
    s->unload(b);
    EXPECT_EQ(s->lastFrame(), -1);

    // Without users an unload releases at once.
    b->removeSource();
    s->unload(nullptr);
    EXPECT_EQ(s->lastFrame(), -1);
}

// A composition source passes the question on to the layers inside its composition, so the times
// come back under the ids of the sources those layers show.
TEST(SourceKinds, CompositionSourceReportsTheTimesOfWhatItShows) {
    SourceScene scene(30);
    RenderManager* r = scene.renderer;
    RenderComp* inner = r->comp(r->createPreComp(64, 48, 60, 30.0, "inner")); // 2 s
    r->createAVFileSource(fixture("index.mp4"), "video", 0, "");
    // Made for the inner composition and handed to it by addLayer. It isn't in scene.layers, and
    // the test must not delete it.
    RenderAVLayer* shows = new RenderAVLayer(inner);
    inner->addLayer(shows, false, LayerGroupNormal);
    shows->setSourceID("video", true);
    r->createCompSource(inner, "comp", "");
    AVSource* comp = scene.source("comp");
    VeReplaceableAssetInfo loop;
    // The loop is on, but 1.5 s lies inside the composition's 2 s, so nothing wraps and the
    // expected time shows the rate change alone.
    loop.loop = 1;
    comp->setSourceExtraAttribute(loop);
    comp->setFrameRate(60); // twice the composition's rate
    std::map<std::string, std::vector<double>> times;
    comp->generateSourceTime(scene.layerFor("comp"), TimeUnit(0.75, 30.0), times);
    // 0.75 s at twice the rate is 1.5 s into the composition, whose layer
    // shows the video at its own time; nothing is recorded under the comp.
    ASSERT_EQ(times["video"].size(), 1u);
    EXPECT_NEAR(times["video"][0], 1.5, 1e-6);
    // Uses count because indexing the map with a missing key would insert it.
    EXPECT_EQ(times.count("comp"), 0u);
    // Asking leaves the composition at the time it had.
    EXPECT_NEAR(inner->currentLocalTime().seconds(), 0, 1e-9);
}
