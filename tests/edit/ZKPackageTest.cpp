/*
 * Checks how media resources become edit packages, and how those packages are written as JSON
 * records and read back. Data goes in a circle: a resource is handed to the package factory, the
 * package writes its record through recordOf, and resourceFrom parses that text into a resource
 * again. The edit manager goes along wherever a composite is involved, since a composite is
 * recorded by its uuid and has to be found again through the manager. A record whose content
 * cannot be opened comes back as a plain texture resource, and the last cases follow such a
 * resource through a further save. Packages from the factory belong to the caller, hence the
 * unique_ptr around the results that are kept.
 */
#include "EditFixtures.h"
#include "core/Json.h"
#include "edit/ZKAnimationPackage.h"
#include "edit/ZKAudioFilePackage.h"
#include "edit/ZKCompositePackage.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKFilterPackage.h"
#include "edit/ZKMediaFilePackage.h"
#include "edit/ZKStickerPackage.h"
#include "edit/ZKTextAnimationPackage.h"
#include "edit/ZKTextBubblePackage.h"
#include "edit/ZKTextStylePackage.h"
#include "edit/ZKTexturePackage.h"
#include "edit/ZKTrackAnimationPackage.h"
#include "edit/ZKTransitionPackage.h"
#include "edit/ZKVideoEffectPackage.h"
#include "engine/config/Config.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace ZKEdit;
using edittest::fixture;
namespace Json = ZKVideoEngine::Core::Json;

namespace {

// The log line goes on with the type number and a comma. Tests that look for a certain type append
// both, so that 9 does not also match the line of type 99.
const char kUnavailable[] = "Resource unavailable: type:";

// The record is compact JSON without spaces, which lets the tests compare it with a literal
// character by character, member order included. The returned string is a copy, so it outlives the
// local buffer.
std::string recordOf(const ZKPackage& package) {
    rapidjson::StringBuffer buffer;
    ZKJsonWriter w(buffer);
    package.toJson(w);
    return buffer.GetString();
}

// The result of the parse is left unchecked on purpose: a text such as "not json" must still reach
// the factory, which has to answer it with a usable resource. The manager may be null for records
// that name no composite.
ZKVEResource resourceFrom(const std::string& text, ZKEditManagerInternal* manager = nullptr) {
    rapidjson::Document doc;
    Json::parse(text, doc);
    return ZKPackage::createResourceFromJson(doc, manager);
}

// A null package gives false, as dynamic_cast passes null through. A class derived from T is
// accepted too, so this tells the kinds apart only as far as they do not derive from each other.
template <typename T>
bool is(const ZKPackage* p) {
    return dynamic_cast<const T*>(p) != nullptr;
}

} // namespace

TEST(ZKPackage, FactoryBuildsThePackageOfEachType) {
    ZKEditManagerInternal manager(ZKVEOptions(640, 360), false, 0, 0);
    // The test holds this pointer without deleting it. Its uuid is what the factory looks up
    // later, so the manager must stay alive as long as the composite packages are in use.
    ZKCompositeImpl* composite = manager.createComposite(100, 50, 30, nullptr);
    struct Case {
        ZKVEResource resource;
        // A plain function per row lets one loop check a different package class each time, as the
        // class is a template argument and cannot be stored as data.
        std::function<bool(const ZKPackage*)> kind;
    };
    const Case kCases[] = {
        {ZKVEResource(5u, 8, 8, true), is<ZKTexturePackage>},
        {ZKVEResource(composite), is<ZKCompositePackage>},
        {ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, fixture("tone.wav")), is<ZKAudioFilePackage>},
        {ZKVEResource(ZKVE_RESOURCE_MEDIA_FILE, fixture("clip.mp4")), is<ZKMediaFilePackage>},
        {ZKVEResource(ZKVE_RESOURCE_STICKER, fixture("sticker")), is<ZKStickerPackage>},
        {ZKVEResource(ZKVE_RESOURCE_TEXT_STYLE, fixture("textstyle")), is<ZKTextStylePackage>},
        {ZKVEResource(ZKVE_RESOURCE_TEXT_BUBBLE, fixture("textbubble")), is<ZKTextBubblePackage>},
        {ZKVEResource(ZKVE_RESOURCE_TEXT_ANIMATION, fixture("textanim")), is<ZKTextAnimationPackage>},
        {ZKVEResource(ZKVE_RESOURCE_FILTER, fixture("filter")), is<ZKFilterPackage>},
        {ZKVEResource(ZKVE_RESOURCE_TRANSITION, fixture("transition")), is<ZKTransitionPackage>},
        {ZKVEResource(ZKVE_RESOURCE_ANIMATION, fixture("animation")), is<ZKAnimationPackage>},
        {ZKVEResource(ZKVE_RESOURCE_VIDEO_EFFECT, fixture("videoeffect")), is<ZKVideoEffectPackage>},
        {ZKVEResource(ZKVE_RESOURCE_TRACK_ANIMATION, fixture("trackanim")), is<ZKTrackAnimationPackage>},
    };
    for (const Case& c : kCases) {
        // The type number goes into any failure message, since the rows have no name of their own.
        SCOPED_TRACE(c.resource.resourceType());
        // Checked before the factory runs, so that a fixture that cannot be opened is reported
        // here and not as a missing package.
        ASSERT_TRUE(c.resource.isValid());
        std::unique_ptr<ZKPackage> p(ZKPackage::createPackageFromResource(c.resource, &manager));
        ASSERT_TRUE(p);
        EXPECT_TRUE(c.kind(p.get()));
        EXPECT_TRUE(p->isValid());
        EXPECT_TRUE(p->resource().isValid());
        // The package hands out a resource of its own, which has to agree in type with the one it
        // was built from.
        EXPECT_EQ(p->resource().resourceType(), c.resource.resourceType());
    }
    // An invalid resource, or one of a wrong type, makes no package.
    EXPECT_EQ(ZKPackage::createPackageFromResource(ZKVEResource(), &manager), nullptr);
    // The same folder opens as a filter package further down, so the null here comes from the type
    // that was asked for and not from a folder that cannot be read.
    EXPECT_EQ(ZKPackage::createPackageFromResource(ZKVEResource(ZKVE_RESOURCE_STICKER, fixture("wrongtype")), &manager),
              nullptr);
    // A composite resource needs the edit manager that holds the composite.
    std::unique_ptr<ZKPackage> orphan(ZKPackage::createPackageFromResource(ZKVEResource(composite), nullptr));
    // Two kinds of failure are told apart: a wrong resource gives no package at all, while a
    // composite without a manager gives a package that exists but is not valid.
    ASSERT_TRUE(orphan);
    EXPECT_FALSE(orphan->isValid());
    std::unique_ptr<ZKPackage> found(ZKPackage::createPackageFromResource(ZKVEResource(composite), &manager));
    EXPECT_EQ(static_cast<ZKCompositePackage*>(found.get())->composite(), composite);

    // The typed packages check their own module type.
    EXPECT_FALSE(ZKStickerPackage(fixture("wrongtype")).isValid());
    EXPECT_TRUE(ZKFilterPackage(fixture("wrongtype")).isValid());
    EXPECT_FALSE(ZKTrackAnimationPackage(fixture("sticker")).isValid());
    EXPECT_FALSE(ZKTextBubblePackage(fixture("noconfig")).isValid());
}

TEST(ZKPackage, TemplateDataOfTheirOwn) {
    const ZKTrackAnimationPackage anim(fixture("trackanim"));
    EXPECT_EQ(anim.resourceData()->width, 720);  // "/size" replaces the probe's size
    EXPECT_EQ(anim.resourceData()->height, 1280);
    // The asset size is separate from the resource size above: one folder yields 720 x 1280 for
    // the resource and 540 x 960 for the asset.
    EXPECT_EQ(anim.assetWidth(), 540);
    EXPECT_EQ(anim.assetHeight(), 960);
    const ZKTrackAnimationPackage noAnim(fixture("noconfig"));
    // Without a config the asset size stays at 0 x 0, so code that divides by it has to check
    // first.
    EXPECT_EQ(noAnim.assetWidth(), 0);
    EXPECT_EQ(noAnim.assetHeight(), 0);

    const ZKTextStylePackage style(fixture("textstyle"));
    EXPECT_EQ(style.getFillColor(), ZKVideoEngine::Core::Color(1, 0, 0, 1));
    // The alpha is a whole byte value, 128 of 255, or about 0.502. Writing 0.5 here would not be
    // the same colour.
    EXPECT_EQ(style.getStrokeColor(), ZKVideoEngine::Core::Color(0, 1, 0, 128.f / 255));
    EXPECT_FLOAT_EQ(style.getStrokeWidth(), 3.5f);
    EXPECT_EQ(style.getStrokeStyle(), 0);
    // A folder without the keys keeps the defaults.
    const ZKTextStylePackage plain(fixture("sticker"));
    EXPECT_EQ(plain.getFillColor(), ZKVideoEngine::Core::Color(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(plain.getStrokeWidth(), 0);
    EXPECT_EQ(plain.getStrokeStyle(), 1);
    ZKTextStylePackage edited(fixture("sticker"));
    rapidjson::Document doc;
    // The fill is a valid short colour, #00F for blue. The stroke is a number where a colour text
    // belongs and the width is a text where a number belongs: both must be passed over without
    // stopping the fill from loading.
    Json::parse(R"({"style":{"fill":"#00F","stroke":7,"width":"3","strokeOverFill":false}})", doc);
    edited.loadFromJson(doc);
    EXPECT_EQ(edited.getFillColor(), ZKVideoEngine::Core::Color(0, 0, 1, 1));
    EXPECT_EQ(edited.getStrokeColor(), ZKVideoEngine::Core::Color(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(edited.getStrokeWidth(), 0);
    EXPECT_EQ(edited.getStrokeStyle(), 1);

    // The folder's Config is built on first use, the same for either folder spelling.
    for (const std::string& folder : {fixture("sticker"), fixture("sticker/")}) {
        ZKStickerPackage sticker(folder);
        ZKVideoEngine::Core::Config* config = sticker.configObject();
        ASSERT_NE(config, nullptr);
        EXPECT_TRUE(config->isValid());
        EXPECT_EQ(config->folder(), fixture("sticker/"));
        // The second call must give the very same object, not an equal one, so the pointers are
        // compared.
        EXPECT_EQ(sticker.configObject(), config);
    }
    ZKTrackAnimationPackage content(fixture("trackanim"));
    EXPECT_NE(content.configContent().find("asset_size"), std::string::npos);
}

TEST(ZKPackage, RecordsRoundTrip) {
    ZKEditManagerInternal manager(ZKVEOptions(640, 360), false, 0, 0);
    ZKCompositeImpl* composite = manager.createComposite(100, 50, 30, nullptr);

    ZKVEResource media(ZKVE_RESOURCE_MEDIA_FILE, fixture("clip.mp4"));
    // The fields are set as volume, then name, but the record below lists name first: their order
    // in the text does not follow the order of the calls.
    media.setField("volume", ZKVEVariant(0.5f));
    media.setField("name", ZKVEVariant("a\"b"));
    std::unique_ptr<ZKPackage> mediaPackage(ZKPackage::createPackageFromResource(media, &manager));
    const std::string mediaRecord = recordOf(*mediaPackage);
    // Each extra field is stored as a text that holds JSON itself, so it is escaped a second time.
    // The quote in a"b is \" in the inner JSON and becomes \\\" in the record.
    EXPECT_EQ(mediaRecord, R"({"type":4,"w":64,"h":48,"path":")" + fixture("clip.mp4") +
                               R"(","ext":{"name":"{\"type\":128,\"value\":\"a\\\"b\"}",)"
                               R"("volume":"{\"type\":2,\"value\":0.5}"}})");

    std::unique_ptr<ZKPackage> texture(ZKPackage::createPackageFromResource(ZKVEResource(9u, 4, 3, false), &manager));
    EXPECT_EQ(recordOf(*texture), R"({"type":1,"w":4,"h":3,"tex":9,"flip":false,"ext":{}})");
    std::unique_ptr<ZKPackage> comp(ZKPackage::createPackageFromResource(ZKVEResource(composite), &manager));
    // A composite is written as its uuid, not its content, so the record can only be read back
    // with a manager that knows this uuid.
    EXPECT_EQ(recordOf(*comp), R"({"type":2,"w":100,"h":50,"comp":")" + composite->uuid() + R"(","ext":{}})");

    // Read back: the same resources, fields included.
    const ZKVEResource mediaBack = resourceFrom(mediaRecord, &manager);
    EXPECT_TRUE(mediaBack.isValid());
    EXPECT_EQ(mediaBack.resourceType(), ZKVE_RESOURCE_MEDIA_FILE);
    EXPECT_FLOAT_EQ(mediaBack.getField("volume").getFloat(), 0.5f);
    EXPECT_EQ(mediaBack.getField("name").getString(), "a\"b");
    const ZKVEResource textureBack = resourceFrom(recordOf(*texture), &manager);
    EXPECT_EQ(textureBack.textureId(), 9u);
    EXPECT_FALSE(textureBack.flip());
    const ZKVEResource compBack = resourceFrom(recordOf(*comp), &manager);
    EXPECT_TRUE(compBack.isValid());
    EXPECT_EQ(compBack.compositeId(), composite->uuid());
    for (const char* folder : {"sticker", "textanim", "trackanim"}) {
        // The letters pick the type: only "sticker" has t as its second letter, and of the other
        // two "textanim" has a as its fifth letter where "trackanim" has k. A new folder in the
        // list needs this choice extended.
        std::unique_ptr<ZKPackage> p(ZKPackage::createPackageFromResource(
            ZKVEResource(folder[1] == 't' ? ZKVE_RESOURCE_STICKER
                                          : (folder[4] == 'a' ? ZKVE_RESOURCE_TEXT_ANIMATION : ZKVE_RESOURCE_TRACK_ANIMATION),
                         fixture(folder)),
            &manager));
        ASSERT_TRUE(p);
        const ZKVEResource back = resourceFrom(recordOf(*p), &manager);
        EXPECT_TRUE(back.isValid()) << folder;
        EXPECT_EQ(back.resourceType(), p->resourceData()->resourceType);
    }
}

// Used to lose data: what a record carried beyond the package's own probe (the
// extra fields, and members this version does not know) was gone after the
// package built from it was saved again.
TEST(ZKPackage, RecordFieldsSurviveTheNextSave) {
    // Members "future" and "zz" stand on both sides of "ext" to show that neither their place nor
    // their shape matters. The saved text keeps their order but moves "ext" to the end.
    const std::string record = R"({"type":1,"w":4,"h":3,"tex":2,"flip":true,"future":{"k":[1,2]},)"
                               R"("ext":{"gain":"{\"type\":2,\"value\":0.25}"},"zz":7})";
    const ZKVEResource resource = resourceFrom(record);
    ASSERT_TRUE(resource.isValid());
    std::unique_ptr<ZKPackage> package(ZKPackage::createPackageFromResource(resource, nullptr));
    ASSERT_TRUE(package);
    // The package is checked before the text is, so a lost field can be traced to the building of
    // the package or to the writing.
    EXPECT_FLOAT_EQ(package->resource().getField("gain").getFloat(), 0.25f);
    EXPECT_EQ(recordOf(*package), R"({"type":1,"w":4,"h":3,"tex":2,"flip":true,"future":{"k":[1,2]},"zz":7,)"
                                  R"("ext":{"gain":"{\"type\":2,\"value\":0.25}"}})");
}

// A record naming a file that is gone keeps its track: texture 0 of the
// record's size, after one warning.
TEST(ZKPackage, UnavailableRecordsBecomeTextureZero) {
    ZKEditManagerInternal manager(ZKVEOptions(640, 360), false, 0, 0);
    // The kind is the type number the warning must print. It is 0 when the record has no type or
    // one that is not a number, and stays 99 for a number no package has.
    struct Case { std::string text; int kind, width, height; };
    const Case kCases[] = {
        {R"({"type":4,"w":1280,"h":720,"path":")" + fixture("gone.mp4") + R"("})", 4, 1280, 720},
        {R"({"type":2,"w":10,"h":20,"comp":"no-such-composite"})", 2, 10, 20},
        {R"({"type":2,"w":10,"h":20,"comp":5})", 2, 10, 20},
        {R"({"w":3,"h":4})", 0, 3, 4},
        {R"({"type":"4","w":"3","h":4.5,"path":"x"})", 0, 0, 0},
        {R"({"type":5,"w":1,"h":1,"path":")" + fixture("wrongtype") + R"("})", 5, 1, 1},
        {R"({"type":9,"w":1,"h":1})", 9, 1, 1},
        {R"({"type":3,"w":1,"h":1,"path":"http://127.0.0.1:9/a.mp3"})", 3, 1, 1},
        {R"({"type":5,"w":1,"h":1,"path":")" + fixture("escape") + R"("})", 5, 1, 1},
        {R"({"type":99,"w":1,"h":1,"path":"/"})", 99, 1, 1},
        {"[]", 0, 0, 0},
        {"null", 0, 0, 0},
        {"not json", 0, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // The recorder is made anew for each row, so a count of 1 means one warning for this
        // record alone.
        zktest::LogRecorder log;
        const ZKVEResource r = resourceFrom(c.text, &manager);
        EXPECT_TRUE(r.isValid());
        EXPECT_EQ(r.resourceType(), ZKVE_RESOURCE_TEXTURE);
        EXPECT_EQ(r.textureId(), 0u);
        EXPECT_FALSE(r.flip());
        EXPECT_EQ(r.width(), c.width);
        // The size comes from the record, as there is no file to ask. Values that are not whole
        // numbers count as 0: the text "3" and the number 4.5 both give 0.
        EXPECT_EQ(r.height(), c.height);
        EXPECT_EQ(log.count(kUnavailable), 1u);
        EXPECT_EQ(log.count(std::string(kUnavailable) + std::to_string(c.kind) + ","), 1u);
    }
    // A texture record needs no file: no warning.
    zktest::LogRecorder log;
    EXPECT_TRUE(resourceFrom(R"({"type":1,"tex":"x"})").isValid());
    EXPECT_EQ(log.count(kUnavailable), 0u);
    // Extra fields that are not variant texts are passed over.
    const ZKVEResource odd = resourceFrom(R"({"type":1,"ext":{"a":1,"b":"nope","c":"{\"type\":1,\"value\":true}"}})");
    // Two of the three entries are stored although "b" reads as null, so the size is checked as
    // well as the values.
    EXPECT_EQ(odd.fields().size(), 2u);
    EXPECT_TRUE(odd.getField("b").isNull());
    EXPECT_TRUE(odd.getField("c").getBool());
    // An "ext" that is not an object gives no fields and does not spoil the resource.
    EXPECT_TRUE(resourceFrom(R"({"type":1,"ext":[1]})").fields().empty());
}

// A record whose file was missing used to be saved as {"type": 1, "tex": 0},
// so the project no longer named the file when it came back.
TEST(ZKPackage, UnavailableRecordsKeepTheirTypeAndPathOnSave) {
    ZKEditManagerInternal manager(ZKVEOptions(640, 360), false, 0, 0);
    const std::string gone = fixture("gone.mp4");
    // The saved text differs from the read one only by what a save adds, such as the empty "ext",
    // as long as the record names a path or a composite.
    struct Case { std::string text, saved; };
    const Case kCases[] = {
        {R"({"type":4,"w":1280,"h":720,"path":")" + gone + R"("})",
         R"({"type":4,"w":1280,"h":720,"path":")" + gone + R"(","ext":{}})"},
        {R"({"type":2,"w":10,"h":20,"comp":"no-such-composite","zz":1})",
         R"({"type":2,"w":10,"h":20,"comp":"no-such-composite","zz":1,"ext":{}})"},
        {R"({"type":9,"w":1,"h":1,"path":")" + fixture("no-such-filter") + R"("})",
         R"({"type":9,"w":1,"h":1,"path":")" + fixture("no-such-filter") + R"(","ext":{}})"},
        // Nothing named: the stand-in is saved as what it is.
        {R"({"type":9,"w":1,"h":1})", R"({"type":1,"w":1,"h":1,"tex":0,"flip":false,"ext":{}})"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        zktest::LogRecorder log;
        const ZKVEResource r = resourceFrom(c.text, &manager);
        // In memory the resource is a texture and can be drawn as one. The type of the record
        // shows up again only in the saved text below.
        EXPECT_EQ(r.resourceType(), ZKVE_RESOURCE_TEXTURE);
        std::unique_ptr<ZKPackage> package(ZKPackage::createPackageFromResource(r, &manager));
        ASSERT_TRUE(package);
        EXPECT_EQ(recordOf(*package), c.saved);
        // Saved and read again, it says the same.
        std::unique_ptr<ZKPackage> again(ZKPackage::createPackageFromResource(resourceFrom(c.saved, &manager), &manager));
        EXPECT_EQ(recordOf(*again), c.saved);
    }
}
