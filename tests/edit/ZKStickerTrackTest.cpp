// Sticker tracks drawn for real on llvmpipe: a package's main composition
// shown as a track, replaces of its picture slot, copies, renders replaced
// before a frame, refused packages and the sticker record.

#include "EditFixtures.h"
#include "EditScene.h"
#include "core/Json.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKJsonWriter.h"
#include "edit/ZKStickerTrackImpl.h"
#include "edit/ZKVEEditManager.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVEStickerTrack.h"
#include "edit/ZKVETrackGroup.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "support/LogRecorder.h"
#include "support/ScratchTemplate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace ZKEdit;
using namespace edittest;

namespace {

// Colours of a frame are compared within 2/255.
const int kTolerance = 2;
const int kW = 64;
const int kH = 64;
// Where no sticker is drawn, the frame reads back as opaque black.
const zktest::Rgba8 kBlack{0, 0, 0, 255};
const zktest::Rgba8 kRed{255, 0, 0, 255};
const zktest::Rgba8 kGreen{0, 255, 0, 255};
const zktest::Rgba8 kBlue{0, 0, 255, 255};

// A sticker package of 32 x 32 whose main composition shows one picture slot
// (ui key "photo") filled with the given colour.
class StickerFolder {
public:
    explicit StickerFolder(zktest::Rgba8 colour) {
        // The composition lasts 60 frames at 30 fps, 2 s, and its background is transparent, so
        // only the picture covers the edit. The slot's "ui_key" is what makes it replaceable.
        folder.writePlain("config.json", R"({"type":1,"mod_type":66,"description":"dot","uuid":"uuid-dot",
          "fps":30,"duration":60,"size":[32,32],"main":"main",
          "assets":[{"key":"pic","type":1,"name":"pic.png","size":[32,32],"ui_key":"photo","ui":{}}],
          "comps":[{"name":"main","size":[32,32],"duration":60,"bg":"#00000000","layers":[
            {"uuid":"pic_l","type":1,"source":"pic","range":[0,60],"transform":{"p":[0,0]}}]}]})");
        // The file must exist under the name the asset list gives. folder() is joined without a
        // slash, so it has to end in one.
        zktest::ScratchTemplate::writePng(folder.folder() + "assets/pic.png", 32, 32, colour, colour);
    }
    // Each call builds a new resource from the folder. A test that changes the folder later has to
    // take its resource first.
    ZKVEResource resource() const { return ZKVEResource(ZKVE_RESOURCE_STICKER, folder.folder()); }
    std::string host(const std::string& name) const { return folder.root() + "/host/" + name; }

    // The directory on disk goes away with this member, so a StickerFolder must live as long as
    // its package is needed.
    zktest::ScratchTemplate folder;
};

class StickerTrack : public zktest::GLTest {
protected:
    StickerTrack() : zktest::GLTest(kW, kH) {}
    std::unique_ptr<ZKVEEditManager> makeEdit() {
        std::unique_ptr<ZKVEEditManager> edit(new ZKVEEditManager(ZKVEOptions(kW, kH), false, 0, 0));
        edit->setGLContext(glContext()->context());
        // 90 frames are 3 s at 30 fps, longer than the 2 s that the helper below gives a sticker
        // by default.
        edit->setDurationInFrame(90);
        return edit;
    }
    // The code starts as a failure, so seeing ZKVE_ERROR_NONE proves that the call wrote it. The
    // EXPECT does not stop the test on null, so callers assert the pointer themselves. The tests
    // never delete the track; they go through the edit.
    ZKVEStickerTrack* sticker(ZKVEEditManager& edit, const ZKVEResource& resource, double duration = 2.0) {
        ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
        ZKVEStickerTrack* t = edit.createStickerTrack(resource, duration, &code);
        EXPECT_NE(t, nullptr) << code;
        EXPECT_EQ(code, ZKVE_ERROR_NONE);
        return t;
    }
    // The frame index has to be set before drawing, and the pixels are read straight after, before
    // another draw replaces them.
    zktest::Pixels frame(ZKVEEditManager& edit, long index) {
        edit.setCurrentFrame(index);
        edit.draw();
        return readFrame(kW, kH);
    }
    // Gives null when the track is not a sticker implementation; callers check the track first.
    static ZKStickerTrackImpl* impl(ZKVEStickerTrack* track) { return dynamic_cast<ZKStickerTrackImpl*>(track); }
};

} // namespace

TEST_F(StickerTrack, ShowsItsPackageAndAReplaceShowsTheNewPicture) {
    StickerFolder red(kRed);
    zktest::ScratchTemplate::writePng(red.host("blue.png"), 32, 32, kBlue, kBlue);
    auto edit = makeEdit();
    ZKVEStickerTrack* track = sticker(*edit, red.resource());
    ASSERT_NE(track, nullptr);
    // Creating a track does not put it in a group; the test adds it to one before it draws.
    ASSERT_TRUE(edit->addGroupAtIndex(-1)->addTrack(track, 0));
    track->setTrackPosition(20, 40);

    // The 32 x 32 picture around (20, 40); the rest is the black background.
    zktest::Pixels first = frame(*edit, 0);
    EXPECT_EQ(track->trackWidth(), 32);
    EXPECT_EQ(track->trackHeight(), 32);
    // The square spans x 4 to 36 and y 24 to 56. (6, 26) is just inside its corner, (40, 40) is to
    // its right and (20, 10) above it.
    EXPECT_TRUE(zktest::rgbaNear(first.at(20, 40), kRed, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(first.at(6, 26), kRed, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(first.at(40, 40), kBlack, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(first.at(20, 10), kBlack, kTolerance));

    // The package has a single asset with a ui key, so the replacement list below needs exactly
    // one entry.
    ASSERT_EQ(impl(track)->getReplaceableAssets().size(), 1u);
    impl(track)->replaceWithJson(R"([{"type":1,"main_file":")" + red.host("blue.png") + R"(","attr":{"adapt_type":0}}])",
                                 nullptr);
    zktest::Pixels replaced = frame(*edit, 1);
    // The new picture has the slot's size, so the square keeps its place and only the colour
    // changes.
    EXPECT_TRUE(zktest::rgbaNear(replaced.at(20, 40), kBlue, kTolerance));
    EXPECT_TRUE(zktest::rgbaNear(replaced.at(40, 40), kBlack, kTolerance));
}

TEST_F(StickerTrack, DurationLoopAndACopyThatOutlivesItsOriginal) {
    StickerFolder red(kRed);
    auto edit = makeEdit();
    struct Case {
        double given, want;
    };
    // Zero and negative durations fall back to 3 s, not to the package's own 2 s. A valid duration
    // is kept even when it is longer than the edit.
    for (const Case& c : {Case{0.0, 3.0}, Case{-1.0, 3.0}, Case{5.5, 5.5}}) {
        SCOPED_TRACE(c.given);
        ZKVEStickerTrack* t = sticker(*edit, red.resource(), c.given);
        ASSERT_NE(t, nullptr);
        EXPECT_DOUBLE_EQ(t->trackDuration(), c.want);
        // Looping is on for a new sticker without being asked for.
        EXPECT_TRUE(t->loop());
        // Each track is removed before the next case, so the edit does not collect them.
        edit->deleteTrack(t->trackId());
    }

    ZKVEStickerTrack* original = sticker(*edit, red.resource());
    ASSERT_NE(original, nullptr);
    // Turned off on the original only, to show below that a clone does not take this setting over:
    // the copy starts looping again.
    original->setLoop(false);
    ZKVETrack* copied = edit->cloneTrack(original->trackId());
    auto* copy = dynamic_cast<ZKVEStickerTrack*>(copied);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->loop());
    ASSERT_NE(copy->resource(), nullptr);
    EXPECT_EQ(copy->resource()->resourcePath(), original->resource()->resourcePath());
    EXPECT_DOUBLE_EQ(copy->trackDuration(), 2.0);
    // The copy needs a group of its own; the original was never put in one.
    ASSERT_TRUE(edit->addGroupAtIndex(-1)->addTrack(copy, 0));
    // The copy has compositions and sources of its own: the original's going
    // takes nothing it shows.
    edit->deleteTrack(original->trackId());
    // Frame 0 is drawn but not checked. The pixels are compared on the next frame, after a whole
    // draw has passed since the original was deleted.
    frame(*edit, 0);
    zktest::Pixels after = frame(*edit, 1);
    // The copy was never moved, so its picture lies around the centre of the 64 x 64 frame.
    EXPECT_TRUE(zktest::rgbaNear(after.at(32, 32), kRed, kTolerance));
}

TEST_F(StickerTrack, ASecondPackageBeforeTheFirstFrameReplacesThePendingOne) {
    StickerFolder red(kRed);
    StickerFolder green(kGreen);
    auto edit = makeEdit();
    ZKVEStickerTrack* track = sticker(*edit, red.resource());
    ASSERT_NE(track, nullptr);
    ASSERT_TRUE(edit->addGroupAtIndex(-1)->addTrack(track, 0));
    // The package's main composition is built when the track is created, before any frame is
    // drawn.
    ZKVideoEngine::Core::RenderComp* firstMain = impl(track)->getCurrentRender();
    ASSERT_NE(firstMain, nullptr);
    // The name is copied because firstMain must not be used once the package is replaced; the
    // later lookup goes by this string.
    const std::string firstName = firstMain->name();
    ZKVideoEngine::Core::RenderManager* renderer = edit->internal()->render();
    // Shows that the renderer knows the composition by name, without which the null lookup after
    // the replacement would prove nothing.
    ASSERT_EQ(renderer->comp(firstName), firstMain);

    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    ASSERT_TRUE(impl(track)->setResource(green.resource(), 2.0, &code));
    EXPECT_EQ(code, ZKVE_ERROR_NONE);
    // The first render never showed and is gone at once.
    EXPECT_EQ(renderer->comp(firstName), nullptr);
    zktest::Pixels shown = frame(*edit, 0);
    EXPECT_TRUE(zktest::rgbaNear(shown.at(32, 32), kGreen, kTolerance));

    // A refused resource changes nothing.
    code = ZKVE_ERROR_NONE;
    // The media file is a real fixture but not a sticker. The code was set to no error just
    // before, so the mismatch has to come from this call.
    EXPECT_FALSE(impl(track)->setResource(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("clip.mp4")), 1.0, &code));
    EXPECT_EQ(code, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH);
    // The track still reports the green package, and the next frame still draws it.
    EXPECT_EQ(track->resource()->resourcePath(), green.resource().resourcePath());
    zktest::Pixels still = frame(*edit, 1);
    EXPECT_TRUE(zktest::rgbaNear(still.at(32, 32), kGreen, kTolerance));
}

TEST_F(StickerTrack, HostilePackagesAreRefusedAndLogged) {
    auto edit = makeEdit();
    struct Case {
        const char* name;
        ZKVEResourceType type;
        ZKVE_ERROR_CODE want;
    };
    // The first five are given as stickers but cannot be used as such, which makes the resource
    // invalid. The last two are declared as other types, which is reported as a mismatch instead.
    const Case kCases[] = {
        {"noconfig", ZKVE_RESOURCE_STICKER, ZKVE_ERROR_INVALID_RESOURCE},
        {"brokenconfig", ZKVE_RESOURCE_STICKER, ZKVE_ERROR_INVALID_RESOURCE},
        {"wrongtype", ZKVE_RESOURCE_STICKER, ZKVE_ERROR_INVALID_RESOURCE},
        {"escape", ZKVE_RESOURCE_STICKER, ZKVE_ERROR_INVALID_RESOURCE},
        {"no-such-folder", ZKVE_RESOURCE_STICKER, ZKVE_ERROR_INVALID_RESOURCE},
        {"clip.mp4", ZKVE_RESOURCE_MEDIA_FILE, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH},
        {"filter", ZKVE_RESOURCE_FILTER, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so a line logged for an earlier one cannot satisfy the
        // check.
        zktest::LogRecorder log;
        ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
        EXPECT_EQ(edit->createStickerTrack(ZKVEResource(c.type, fixture(c.name)), 1.0, &code), nullptr);
        EXPECT_EQ(code, c.want);
        EXPECT_TRUE(log.contains("createStickerTrack")) << "no log line";
    }
    // No refusal may leave a track behind in the edit.
    EXPECT_TRUE(edit->tracks().empty());
}

TEST_F(StickerTrack, APackageWhoseTemplateWillNotLoadKeepsThePackageWithoutARender) {
    StickerFolder red(kRed);
    // Taken while the folder is still intact, so this resource stays valid after the config is
    // broken.
    const ZKVEResource probed = red.resource();
    ASSERT_TRUE(probed.isValid());
    // The folder changes between the probe and the track.
    red.folder.writePlain("config.json", "{\"mod_type\":66,");
    auto edit = makeEdit();
    zktest::LogRecorder log;
    ZKVE_ERROR_CODE code = ZKVE_ERROR_FAILED;
    // Creation succeeds because the resource is valid; the template failure is only logged and
    // does not come back as an error.
    ZKVEStickerTrack* track = edit->createStickerTrack(probed, 1.0, &code);
    ASSERT_NE(track, nullptr) << code;
    EXPECT_TRUE(log.contains("sticker template error"));
    EXPECT_TRUE(track->isValid());
    // Code that uses the current render has to allow for null on a valid track.
    EXPECT_EQ(impl(track)->getCurrentRender(), nullptr);
    ASSERT_TRUE(edit->addGroupAtIndex(-1)->addTrack(track, 0));
    zktest::Pixels shown = frame(*edit, 0);
    // Without a render the track draws nothing, and the frame is just the background.
    EXPECT_TRUE(zktest::rgbaNear(shown.at(32, 32), kBlack, kTolerance));
}

TEST_F(StickerTrack, TheStickerRecordSavesThePackageAndLoadsItBack) {
    // Held by pointer so that the folder can be removed halfway through the test.
    auto red = std::make_unique<StickerFolder>(kRed);
    // Saved from a 32 x 32 edit with the sticker at half size around (10, 20).
    std::string text;
    {
        std::unique_ptr<ZKVEEditManager> edit(new ZKVEEditManager(ZKVEOptions(32, 32, 30), false, 0, 0));
        edit->setGLContext(glContext()->context());
        edit->setDurationInFrame(90);
        ZKVEStickerTrack* track = sticker(*edit, red->resource(), 1.5);
        ASSERT_NE(track, nullptr);
        ASSERT_TRUE(edit->addGroupAtIndex(-1)->addTrack(track, 0));
        track->setTrackPosition(10, 20);
        track->setTrackScale(0.5f, 0.5f);
        // The text outlives this edit, which is destroyed at the end of the block, so the loads
        // below depend on the record alone.
        text = edit->internal()->projectJson();
    }
    EXPECT_NE(text.find("\"sticker\":{\"pack\":{\"type\":5"), std::string::npos) << text;
    // The record refers to the package by its folder path, so loading needs that folder to be
    // there still.
    EXPECT_NE(text.find(red->folder.folder()), std::string::npos);

    // The project is loaded in the constructor, before the GL context is set, into an edit twice
    // as large as the saved one.
    auto load = [this](const std::string& json) {
        std::unique_ptr<ZKEditManagerInternal> edit(new ZKEditManagerInternal(ZKVEOptions(kW, kH, 30), json, false, 0, 0));
        edit->setGLContext(glContext()->context());
        return edit;
    };
    {
        // Loaded at 64 x 64: the whole picture around (20, 40).
        auto big = load(text);
        ASSERT_EQ(big->tracks().size(), 1u);
        auto* loaded = dynamic_cast<ZKVEStickerTrack*>(big->tracks().begin()->second);
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loaded->resource(), nullptr);
        // The duration is a time and is not rescaled with the size.
        EXPECT_DOUBLE_EQ(loaded->trackDuration(), 1.5);
        // From 32 to 64 everything doubles: position (10, 20) becomes (20, 40) and scale 0.5
        // becomes 1, so the square spans x 4 to 36 and y 24 to 56.
        big->setCurrentFrame(0);
        big->draw();
        zktest::Pixels shown = readFrame(kW, kH);
        EXPECT_TRUE(zktest::rgbaNear(shown.at(20, 40), kRed, kTolerance));
        // Inside the rescaled square only.
        EXPECT_TRUE(zktest::rgbaNear(shown.at(32, 52), kRed, kTolerance));
        EXPECT_TRUE(zktest::rgbaNear(shown.at(45, 40), kBlack, kTolerance));
        EXPECT_TRUE(zktest::rgbaNear(shown.at(20, 15), kBlack, kTolerance));
    }

    // Where the folder has gone the pack comes back as a texture, which a
    // sticker refuses: the track is not made, and the rest of the edit loads.
    red.reset();
    // The recorder has to exist before the load, since the refusal is logged while the project is
    // being read.
    zktest::LogRecorder log;
    auto gone = load(text);
    EXPECT_TRUE(gone->tracks().empty());
    EXPECT_TRUE(log.contains("createTrackFromJson"));
}
