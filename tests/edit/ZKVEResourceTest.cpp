/*
 * Builds resources from files, package folders, texture ids, composites and JSON clip lists, and
 * checks what they report: validity, kind, size, duration and path. Most tests are tables: a row
 * goes to a constructor, which does the probing, and the getters are compared with the row.
 * Refusals are told apart from plain failures by counting log messages, so the recorder has to
 * exist before the resources are made. Composites come from an edit manager, which the last test
 * sets up for them.
 */
#include "EditFixtures.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVEVideoSequenceDelegate.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZKEdit;
using edittest::fixture;

namespace {

// Accepts each file and does nothing; the tests need only its address, to see that resources hand
// back the delegate they were given.
struct NullDelegate : ZKVEVideoSequenceDelegate {
    bool fileUsed(const std::string&, double) override { return true; }
    void fileUnused(const std::string&) override {}
    void unusedAll() override {}
};

} // namespace

TEST(ZKVEResource, ProbesOfFixtureFiles) {
    struct Case {
        ZKVEResourceType type;
        const char* name;
        // Validity is separate from the probed values: the wrongtype package opened as a sticker
        // is invalid, yet still reports its kind, size, duration and name.
        bool valid;
        ZKVEMediaFileType kind;
        int width, height;
        double duration;
        // The last part of the path, without a trailing slash. It is empty for missing files and
        // unreadable packages, but random.bin keeps its name although it is invalid.
        const char* description;
    };
    // Pictures report a duration of 3 seconds. Sizes are as displayed: a quarter turn swaps the
    // sides, so rotated90.mp4 is 48x64 where rotated180.mp4 stays 64x48. The stream without a
    // duration is still valid and reports 0.
    const Case kCases[] = {
        {ZKVE_RESOURCE_MEDIA_FILE, "exif6.jpg", true, ZKVE_MEDIA_FILE_PICTURE, 16, 32, 3.0, "exif6.jpg"},
        {ZKVE_RESOURCE_MEDIA_FILE, "plain.jpg", true, ZKVE_MEDIA_FILE_PICTURE, 32, 16, 3.0, "plain.jpg"},
        {ZKVE_RESOURCE_MEDIA_FILE, "anim.gif", true, ZKVE_MEDIA_FILE_GIF, 24, 16, 1.0, "anim.gif"},
        {ZKVE_RESOURCE_MEDIA_FILE, "clip.mp4", true, ZKVE_MEDIA_FILE_VIDEO, 64, 48, 2.0, "clip.mp4"},
        {ZKVE_RESOURCE_MEDIA_FILE, "rotated90.mp4", true, ZKVE_MEDIA_FILE_VIDEO, 48, 64, 2.0, "rotated90.mp4"},
        {ZKVE_RESOURCE_MEDIA_FILE, "rotated180.mp4", true, ZKVE_MEDIA_FILE_VIDEO, 64, 48, 2.0, "rotated180.mp4"},
        {ZKVE_RESOURCE_MEDIA_FILE, "noduration.h264", true, ZKVE_MEDIA_FILE_VIDEO, 64, 48, 0.0, "noduration.h264"},
        {ZKVE_RESOURCE_MEDIA_FILE, "random.bin", false, ZKVE_MEDIA_FILE_UNKNOWN, 0, 0, 0, "random.bin"},
        {ZKVE_RESOURCE_MEDIA_FILE, "missing.mp4", false, ZKVE_MEDIA_FILE_UNKNOWN, 0, 0, 0, ""},
        {ZKVE_RESOURCE_AUDIO_FILE, "tone.wav", true, ZKVE_MEDIA_FILE_AUDIO, 0, 0, 2.0, "tone.wav"},
        {ZKVE_RESOURCE_AUDIO_FILE, "plain.jpg", false, ZKVE_MEDIA_FILE_UNKNOWN, 0, 0, 0, "plain.jpg"},
        {ZKVE_RESOURCE_AUDIO_FILE, "missing.wav", false, ZKVE_MEDIA_FILE_UNKNOWN, 0, 0, 0, ""},
        {ZKVE_RESOURCE_STICKER, "sticker", true, ZKVE_MEDIA_FILE_PACKAGE, 320, 240, 2.0, "sticker"},
        {ZKVE_RESOURCE_TEXT_STYLE, "textstyle", true, ZKVE_MEDIA_FILE_PACKAGE, 320, 240, 2.0, "textstyle"},
        {ZKVE_RESOURCE_TEXT_BUBBLE, "textbubble", true, ZKVE_MEDIA_FILE_PACKAGE, 320, 240, 2.0, "textbubble"},
        {ZKVE_RESOURCE_TEXT_ANIMATION, "textanim", true, ZKVE_MEDIA_FILE_PACKAGE, 320, 240, 2.0, "textanim"},
        {ZKVE_RESOURCE_FILTER, "filter", true, ZKVE_MEDIA_FILE_PACKAGE, 320, 240, 2.0, "filter"},
        {ZKVE_RESOURCE_TRANSITION, "transition", true, ZKVE_MEDIA_FILE_PACKAGE, 320, 240, 2.0, "transition"},
        {ZKVE_RESOURCE_ANIMATION, "animation", true, ZKVE_MEDIA_FILE_PACKAGE, 320, 240, 2.0, "animation"},
        {ZKVE_RESOURCE_VIDEO_EFFECT, "videoeffect", true, ZKVE_MEDIA_FILE_PACKAGE, 320, 240, 2.0, "videoeffect"},
        {ZKVE_RESOURCE_TRACK_ANIMATION, "trackanim", true, ZKVE_MEDIA_FILE_PACKAGE, 320, 240, 2.0, "trackanim"},
        // A folder naming a filter is no sticker, but is a filter.
        {ZKVE_RESOURCE_STICKER, "wrongtype", false, ZKVE_MEDIA_FILE_PACKAGE, 320, 240, 2.0, "wrongtype"},
        {ZKVE_RESOURCE_FILTER, "wrongtype/", true, ZKVE_MEDIA_FILE_PACKAGE, 320, 240, 2.0, "wrongtype"},
        {ZKVE_RESOURCE_STICKER, "noconfig", false, ZKVE_MEDIA_FILE_UNKNOWN, 0, 0, 0, ""},
        {ZKVE_RESOURCE_STICKER, "brokenconfig", false, ZKVE_MEDIA_FILE_UNKNOWN, 0, 0, 0, ""},
        {ZKVE_RESOURCE_STICKER, "missing-folder", false, ZKVE_MEDIA_FILE_UNKNOWN, 0, 0, 0, ""},
        // Not package types, whatever the folder holds.
        {ZKVE_RESOURCE_TEXTURE, "sticker", false, ZKVE_MEDIA_FILE_PACKAGE, 320, 240, 2.0, "sticker"},
        {static_cast<ZKVEResourceType>(14), "sticker", false, ZKVE_MEDIA_FILE_PACKAGE, 320, 240, 2.0, "sticker"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const ZKVEResource r(c.type, fixture(c.name));
        EXPECT_EQ(r.isValid(), c.valid);
        EXPECT_EQ(r.resourceType(), c.type);
        EXPECT_EQ(r.fileType(), c.kind);
        EXPECT_EQ(r.width(), c.width);
        EXPECT_EQ(r.height(), c.height);
        EXPECT_NEAR(r.duration(), c.duration, 1e-3);
        EXPECT_EQ(r.description(), c.description);
        // The fixture packages carry ids made from their folder names, so this shows that the
        // right folder was read, also in the rows that are invalid.
        if (c.kind == ZKVE_MEDIA_FILE_PACKAGE) { EXPECT_EQ(r.packageUUid(), std::string("uuid-") + c.description); }
    }
    const ZKVEResource tone(ZKVE_RESOURCE_AUDIO_FILE, fixture("tone.wav"));
    EXPECT_EQ(tone.sampleRate(), 8000);
    EXPECT_EQ(tone.channels(), 1);
    EXPECT_EQ(tone.resourcePath(), fixture("tone.wav"));
    // An audio file that does not open keeps no path.
    EXPECT_EQ(ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, fixture("plain.jpg")).resourcePath(), "");

    // A composite cannot be named by a path: invalid, and of no type.
    const ZKVEResource composite(ZKVE_RESOURCE_COMPOSITE, fixture("sticker"));
    // Here the requested type is dropped, whereas the failing rows of the table keep theirs.
    EXPECT_FALSE(composite.isValid());
    EXPECT_EQ(composite.resourceType(), ZKVE_RESOURCE_NONE);
    EXPECT_FALSE(ZKVEResource().isValid());
    EXPECT_EQ(ZKVEResource().resourceType(), ZKVE_RESOURCE_NONE);
}

// Used to go wrong: a folder without its trailing "/" probed as valid while
// the folder's readers then joined names onto it without one.
TEST(ZKVEResource, FolderPathsAreNormalised) {
    const std::string kFolders[] = {fixture("sticker"), fixture("sticker/"), fixture("sticker//")};
    for (const std::string& folder : kFolders) {
        SCOPED_TRACE(folder);
        const ZKVEResource r(ZKVE_RESOURCE_STICKER, folder);
        EXPECT_TRUE(r.isValid());
        EXPECT_EQ(r.resourcePath(), fixture("sticker/"));
    }
}

// Paths from projects and packages open as local files only, and a package
// reads nothing outside its folder.
TEST(ZKVEResource, RefusesSchemesAndEscapes) {
    zktest::LogRecorder log;
    struct Case { ZKVEResourceType type; std::string path; };
    const Case kCases[] = {
        {ZKVE_RESOURCE_MEDIA_FILE, "http://127.0.0.1:9/clip.mp4"},
        {ZKVE_RESOURCE_MEDIA_FILE, "file://" + fixture("clip.mp4")},
        {ZKVE_RESOURCE_MEDIA_FILE, "concat:" + fixture("clip.mp4") + "|" + fixture("clip.mp4")},
        {ZKVE_RESOURCE_AUDIO_FILE, "file:" + fixture("tone.wav")},
        {ZKVE_RESOURCE_AUDIO_FILE, "content://media/1"},
        {ZKVE_RESOURCE_STICKER, "file://" + fixture("sticker")},
        {ZKVE_RESOURCE_FILTER, "http://127.0.0.1:9/filter/"},
        {ZKVE_RESOURCE_STICKER, fixture("escape")},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.path);
        const ZKVEResource r(c.type, c.path);
        EXPECT_FALSE(r.isValid());
        EXPECT_EQ(r.fileType(), ZKVE_MEDIA_FILE_UNKNOWN);
    }
    // Seven rows fail on the scheme in their path, and only the escape package gets past that
    // check to fail on what it refers to. The exact counts also show that no row is logged twice.
    EXPECT_EQ(log.count("Resource path refused"), 7u);
    EXPECT_EQ(log.count("outside its folder"), 1u);
    // A relative path is still a path.
    EXPECT_FALSE(ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, "relative/clip:1.mp4").isValid());
    // The colon comes after a slash, so it starts no scheme. The resource is invalid because
    // nothing opens under that name, and the count stays at seven.
    EXPECT_EQ(log.count("Resource path refused"), 7u);
}

TEST(ZKVEResource, VideoSequenceDescriptions) {
    const std::string clip = fixture("clip.mp4");
    NullDelegate delegate;
    struct Case { std::string text; bool valid; int width, height; double duration; };
    // Durations add up: 1.5 + 2 = 3.5, with the size taken from the clips. Where width, height and
    // fps are all given, a missing clip does no harm and its duration of 4 is used as written.
    // With the width as a string and no height, the size would have to come from a clip that does
    // not open.
    const Case kCases[] = {
        {"", false, 0, 0, 0},
        {"not json}", false, 0, 0, 0},   // ends with "}": a description, which does not parse
        {"{\"list\":", false, 0, 0, 0},
        {R"({"list":[]})", false, 0, 0, 0},
        {R"({"list":[{"path":")" + clip + R"(","duration":1.5},{"path":")" + clip +
             R"(","duration":2}],"sample_rate":44100,"channels":2})",
         true, 64, 48, 3.5},
        {R"({"width":100,"height":50,"fps":25,"list":[{"path":"/no/such.mp4","duration":4}]})", true, 100, 50, 4},
        {R"({"width":"100","list":[{"path":"/no/such.mp4","duration":4}]})", false, 0, 0, 0},
        {R"({"list":[7,{"path":")" + clip + R"("}]})", false, 0, 0, 0},  // the first item has no file
        {R"({"width":10,"height":10,"fps":30,"list":[{"path":"http://127.0.0.1:9/a.mp4","duration":1}]})", false, 0,
         0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const ZKVEResource r(ZKVE_RESOURCE_MEDIA_FILE, c.text);
        // The kind follows from the form of the text, not from parsing it, so descriptions that
        // fail still count as sequences and not as unknown files.
        EXPECT_EQ(r.fileType(), ZKVE_MEDIA_FILE_VIDEO_SEQUENCE);
        EXPECT_EQ(r.isValid(), c.valid);
        EXPECT_EQ(r.width(), c.width);
        EXPECT_EQ(r.height(), c.height);
        EXPECT_NEAR(r.duration(), c.duration, 1e-9);
        const ZKVEResource withDelegate(c.text, &delegate);
        EXPECT_EQ(withDelegate.isValid(), c.valid);
        EXPECT_EQ(withDelegate.videoSequenceDelegate(), &delegate);
    }
    // Index 4 is the row with two clips, a sample rate and channels; a row added above it would
    // shift it.
    const ZKVEResource seq(kCases[4].text, &delegate);
    EXPECT_EQ(seq.sampleRate(), 44100);
    EXPECT_EQ(seq.channels(), 2);
    // A copy points to the same delegate. Resources do not own it: here it lives on the stack and
    // has to outlast them.
    const ZKVEResource copy = seq;
    EXPECT_EQ(copy.videoSequenceDelegate(), &delegate);
    // With a delegate even a plain file path is read as a description.
    EXPECT_FALSE(ZKVEResource(clip, &delegate).isValid());
}

TEST(ZKVEResource, TexturesCompositesAndFields) {
    // Texture 0 counts as valid. The size is taken as given, and no graphics context is needed.
    const ZKVEResource texture(0u, 640, 360, false);
    EXPECT_TRUE(texture.isValid());
    EXPECT_EQ(texture.resourceType(), ZKVE_RESOURCE_TEXTURE);
    EXPECT_EQ(texture.textureId(), 0u);
    EXPECT_FALSE(texture.flip());
    EXPECT_EQ(texture.fileType(), ZKVE_MEDIA_FILE_UNKNOWN);
    EXPECT_DOUBLE_EQ(texture.duration(), 3.0);
    EXPECT_TRUE(ZKVEResource().flip());

    ZKEditManagerInternal manager(ZKVEOptions(1280, 720, 30), false, 0, 0);
    ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
    EXPECT_EQ(manager.createComposite(0, 10, 60, &code), nullptr);
    EXPECT_EQ(code, ZKVE_ERROR_FAILED);
    // The 60 is in frames and the manager runs at 30 fps, so the duration below is 60 / 30 = 2
    // seconds. The manager finds the composite by its id.
    ZKCompositeImpl* composite = manager.createComposite(320, 240, 60, &code);
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(manager.composite(composite->uuid()), composite);
    EXPECT_EQ(manager.composite(manager.uuid()), nullptr);  // the root is not found by id
    EXPECT_EQ(manager.uuid(), "zk_edit_manager_2111");
    const ZKVEResource r(composite);
    EXPECT_TRUE(r.isValid());
    EXPECT_EQ(r.resourceType(), ZKVE_RESOURCE_COMPOSITE);
    EXPECT_EQ(r.width(), 320);
    EXPECT_EQ(r.height(), 240);
    EXPECT_DOUBLE_EQ(r.duration(), 2.0);
    EXPECT_EQ(r.compositeId(), composite->uuid());
    // Without a size of its own a composite takes the manager's, hence the width of 1280.
    const ZKCompositeImpl* follow = manager.createComposite(30, &code);
    EXPECT_EQ(ZKVEResource(const_cast<ZKCompositeImpl*>(follow)).width(), 1280);
    // Null is allowed: the resource is invalid but keeps the composite type, unlike a composite
    // named by a path.
    const ZKVEResource none(static_cast<ZKVEComposite*>(nullptr));
    EXPECT_FALSE(none.isValid());
    EXPECT_EQ(none.resourceType(), ZKVE_RESOURCE_COMPOSITE);

    ZKVEResource fields(0u, 1, 1, true);
    EXPECT_TRUE(fields.getField("a").isNull());
    fields.setField("a", ZKVEVariant(1));
    // Setting a key again replaces the value together with its type, an integer before and a float
    // after.
    fields.setField("a", ZKVEVariant(2.5f));
    fields.setField("b", ZKVEVariant("x"));
    EXPECT_FLOAT_EQ(fields.getField("a").getFloat(), 2.5f);
    // The copy has its own fields, so the removals and the clearing below must leave both of its
    // entries in place.
    const ZKVEResource copied = fields;
    fields.removeField("b");
    fields.removeField("zz");
    EXPECT_EQ(fields.fields().size(), 1u);
    EXPECT_EQ(copied.fields().size(), 2u);
    fields.clearFields();
    EXPECT_TRUE(fields.fields().empty());
    EXPECT_EQ(copied.getField("b").getString(), "x");
}
