/*
 * Exercises Config through its four ways in: JSON text plus a folder, a folder holding
 * config.json, plain values in memory, and a copy. Most tests compare the accessors with known
 * input, and several parse configContent() again, because loading rewrites names, keys and uuids
 * inside the JSON as well. Prefixes and generated uuids come from the shared
 * Unique::kUniqueCounter, so expected values are worked out from the counter just before a Config
 * is built. Tests that write files do so in a scratch folder of their own, and refusals are
 * checked by the result and often by a LogRecorder that must already be listening when the call is
 * made.
 */
#include "engine/config/Config.h"

#include "ConfigFolder.h"
#include "core/FileCodec.h"
#include "core/Log.h"
#include "core/Unique.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using ZKVideoEngine::Core::Config;
using ZKVideoEngine::Core::TemplateAssetInfo;
namespace Unique = ZKVideoEngine::Core::Unique;

namespace {

// The spaces after colons and commas matter: the first test searches the rewritten text for a
// space to prove it was written compactly, and no name in here contains one.
const char* kSimple =
    R"({"type": 0, "main": "m", "fps": 25, "comps": [{"name": "m", "size": [720, 1280], "duration": 100, "layers": []}]})";

// `extra` is pasted in front of "comps", so when it is not empty it must be complete members
// ending in a comma, such as "description": "d", with the comma included. `layers` is pasted as a
// raw JSON array. A mistake in either shows up as a parse error of the whole template.
std::string mainTemplate(const std::string& extra, const std::string& layers = "[]") {
    return R"({"type": 1, "main": "m", "fps": 30, "version": "2.2.0",)" + extra +
           R"("comps": [{"name": "m", "size": [64, 48], "duration": 10, "layers": )" + layers + "}]}";
}

// Returns a reference into `doc`, which must outlive it and hold a non-empty "comps" array.
const rapidjson::Value& firstComp(const rapidjson::Document& doc) {
    return doc["comps"][0];
}

} // namespace

TEST(Config, PrefixesNamesAndReadsTheMainComposition) {
    zktest::ConfigFolder folder;
    // The prefix is the counter's next value: 7& when the counter stands at 6.
    const std::string p = std::to_string(Unique::kUniqueCounter.load() + 1) + "&";
    // Nothing may draw from the counter between reading it and this construction, or the expected
    // prefix is off by one.
    Config config(kSimple, folder.folder());
    EXPECT_TRUE(config.isValid());
    EXPECT_EQ(config.prefix(), p);
    EXPECT_EQ(config.mainCompName(), p + "m");
    EXPECT_EQ(config.mainCompWidth(), 720);
    EXPECT_EQ(config.mainCompHeight(), 1280);
    EXPECT_EQ(config.duration(), 100u);
    EXPECT_DOUBLE_EQ(config.frameRate(), 25.0);
    EXPECT_EQ(config.folder(), folder.folder());

    // The accessors and the rewritten text must carry the same prefix, since a name looked up from
    // one has to be found in the other.
    rapidjson::Document doc = zktest::parsed(config.configContent());
    EXPECT_STREQ(doc["main"].GetString(), (p + "m").c_str());
    EXPECT_STREQ(firstComp(doc)["name"].GetString(), (p + "m").c_str());
    // Written compactly.
    EXPECT_EQ(config.configContent().find(' '), std::string::npos);
}

// The prefix depends on the load, not on the folder, so the names of two instances of one template
// do not collide.
TEST(Config, SameFolderLoadedTwiceGetsTwoPrefixes) {
    zktest::ConfigFolder folder;
    folder.write("config.json", kSimple);
    Config a(folder.folder());
    Config b(folder.folder().substr(0, folder.folder().size() - 1)); // the "/" is added
    ASSERT_TRUE(a.isValid());
    ASSERT_TRUE(b.isValid());
    EXPECT_NE(a.prefix(), b.prefix());
    EXPECT_NE(a.mainCompName(), b.mainCompName());
    EXPECT_EQ(b.folder(), folder.folder());
}

TEST(Config, LayerSourcesUuidsAndIntegerParents) {
    zktest::ConfigFolder folder;
    // The prefix takes the first counter value and each generated uuid takes the next one; layers
    // that already have a string uuid take none. With the counter at 6, the prefix is 7&, the
    // second layer becomes layer_8 and the third layer_9, while "a" and "d" stay as they are.
    const uint64_t n = Unique::kUniqueCounter.load() + 1;
    auto counter = [n](uint64_t step) { return std::to_string(n + step); };
    const std::string layers =
        R"([{"uuid": "a", "source": "s1"}, {"parent": 0, "source": ""}, {"uuid": 7, "parent": 5}, {"uuid": "d", "parent": "a"}])";
    Config config(mainTemplate("", layers), folder.folder());
    ASSERT_TRUE(config.isValid());
    rapidjson::Document doc = zktest::parsed(config.configContent());
    const rapidjson::Value& l = firstComp(doc)["layers"];
    EXPECT_STREQ(l[0]["uuid"].GetString(), "a");
    EXPECT_STREQ(l[0]["source"].GetString(), (counter(0) + "&s1").c_str());
    EXPECT_STREQ(l[1]["source"].GetString(), "") << "an empty source stays empty";
    EXPECT_EQ(l[1]["uuid"].GetString(), "layer_" + counter(1));
    // An integer parent is an index into the layer list and is replaced by that layer's uuid: 0
    // points at the first layer, "a".
    EXPECT_STREQ(l[1]["parent"].GetString(), "a");
    // A uuid of another type is replaced, never doubled.
    EXPECT_EQ(l[2]["uuid"].GetString(), "layer_" + counter(2));
    // The two members are uuid and parent. RapidJSON lets an object hold the same name twice, so
    // reading the uuid alone would not reveal a leftover integer one; the count would be 3.
    EXPECT_EQ(l[2].MemberCount(), 2u);
    EXPECT_STREQ(l[2]["parent"].GetString(), "") << "parent 5 of a four-layer list";
    EXPECT_STREQ(l[3]["parent"].GetString(), "a") << "a string parent is kept";
}

TEST(Config, AssetKeysAndCompositionNamesArePrefixed) {
    zktest::ConfigFolder folder;
    const std::string extra =
        R"("assets": [{"key": "k", "type": 3, "name": "c"}, {"key": "p", "type": 1, "name": "a.png", "size": [4, 2],
            "ui": {}, "ui_key": "u", "ui_extra": "x", "preset": ["/p/1.png", 5, "/p/2.png"], "fps": 12.5, "num": 3},
            7, {"key": 5, "type": "3", "name": "n"}],)";
    Config config(mainTemplate(extra), folder.folder());
    // One record for each array element, in the order of the array, even for the element that is
    // no object. The checks below index by position, hence the ASSERT.
    ASSERT_EQ(config.assets().size(), 4u);
    const std::string& prefix = config.prefix();
    const TemplateAssetInfo* comp = config.assets()[0];
    EXPECT_EQ(comp->key, prefix + "k");
    // The name is prefixed here because an asset of type 3 names a composition, and composition
    // names are prefixed too. The type 1 asset below names a file, which must keep its name to be
    // found on disk.
    EXPECT_EQ(comp->name, prefix + "c");
    EXPECT_EQ(comp->kind, 3);
    const TemplateAssetInfo* picture = config.assets()[1];
    EXPECT_EQ(picture->key, prefix + "p");
    EXPECT_EQ(picture->name, "a.png");
    EXPECT_EQ(picture->width, 4);
    EXPECT_EQ(picture->height, 2);
    // An empty "ui" object is enough to make the asset replaceable.
    EXPECT_TRUE(picture->replaceable);
    EXPECT_EQ(picture->uiKey, "u");
    EXPECT_EQ(picture->uiExtra, "x");
    // The number in the middle is dropped and the strings keep their order.
    EXPECT_EQ(picture->preset, (std::vector<std::string>{"/p/1.png", "/p/2.png"}));
    EXPECT_DOUBLE_EQ(picture->fps, 12.5);
    EXPECT_EQ(picture->num, 3);
    // The record's json is the element after rewriting, so its key already has the prefix.
    rapidjson::Document element = zktest::parsed(picture->json);
    EXPECT_STREQ(element["key"].GetString(), (prefix + "p").c_str());
    // Not an object: a record of defaults holding the element's text.
    EXPECT_EQ(config.assets()[2]->kind, 0);
    EXPECT_EQ(config.assets()[2]->json, "7");
    // Wrong types are skipped key by key.
    EXPECT_EQ(config.assets()[3]->key, "");
    // "3" in quotes is not taken as a type, so the kind stays 0 and the name "n" gets no prefix,
    // unlike the first asset's.
    EXPECT_EQ(config.assets()[3]->kind, 0);
    EXPECT_EQ(config.assets()[3]->name, "n");
}

// The bit 0x200 is added to the type when the version is old and an asset of type 6 is present;
// both conditions are needed. It is combined with the bits already there: type 1 becomes 0x201,
// and a type that already has the bit stays 0x200.
TEST(Config, OldTemplatesWithTextAssetsGetTheTextAssetBit) {
    struct Case {
        const char* version;
        int type;
        bool textAsset;
        int expected;
    };
    const Case kCases[] = {
        {"1.9.9", 0, true, 0x200},
        {"2.0.5", 0, true, 0},
        {"1.9.9", 0x200, true, 0x200},
        {"1.9.9", 1, false, 1},
        {"1.0", 1, true, 0x201},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.version) + " type " + std::to_string(c.type));
        zktest::ConfigFolder folder;
        std::string text = std::string(R"({"version": ")") + c.version + R"(", "type": )" + std::to_string(c.type) +
                           R"(, "assets": [{"key": "t", "type": )" + (c.textAsset ? "6" : "1") + "}]}";
        // The text has no main composition, size or frame rate, so validity is not checked; the
        // type is worked out regardless.
        Config config(text, folder.folder());
        EXPECT_EQ(config.templateType(), c.expected);
        rapidjson::Document doc = zktest::parsed(config.configContent());
        // The changed type is also written back to the text, so whoever parses configContent()
        // sees the same value as templateType().
        EXPECT_EQ(doc["type"].GetInt(), c.expected);
    }
}

TEST(Config, FrameRateTypes) {
    struct Case {
        const char* fps;
        double expected;
        bool valid;
    };
    // Integers and fractions are both accepted, and 29.97 must keep double precision, since its
    // float value would fail EXPECT_DOUBLE_EQ. A quoted number reads as 0, and so does 1e39, which
    // fits a double but exceeds the float range of about 3.4e38. A rate of 0 makes the template
    // invalid.
    const Case kCases[] = {{"29.97", 29.97, true}, {"30", 30, true}, {"\"30\"", 0, false}, {"1e39", 0, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fps);
        zktest::ConfigFolder folder;
        // The composition has no "duration", and the two good rates are still valid: a missing
        // duration does not refuse a template.
        Config config(std::string(R"({"type": 1, "main": "m", "fps": )") + c.fps +
                          R"(, "comps": [{"name": "m", "size": [8, 8]}]})",
                      folder.folder());
        EXPECT_DOUBLE_EQ(config.frameRate(), c.expected);
        EXPECT_EQ(config.isValid(), c.valid);
    }
}

TEST(Config, StickerRecord) {
    struct Case {
        const char* position;
        float x, y;
    };
    // A position is taken only from exactly two numbers written as floating point. RapidJSON
    // parses 10 as an integer and 2e1 as a double, so [10, 20] leaves 0, 0 while [1.5, 2e1] gives
    // 1.5, 20. One or three numbers also leave the default.
    const Case kCases[] = {{"[10, 20]", 0, 0}, {"[10.0, 20.0]", 10, 20}, {"[1.5, 2e1]", 1.5f, 20},
                           {"[1.0, 2.0, 3.0]", 0, 0}, {"[1.0]", 0, 0}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.position);
        zktest::ConfigFolder folder;
        Config config(mainTemplate(std::string(R"("sticker": {"position": )") + c.position +
                                   R"(, "absolute": false, "anchor": 3, "start_time": 4, "end_time": 9,
                                     "loop_num": 2, "loop": true, "interval": 5, "loop_type": 2},)"),
                      folder.folder());
        ASSERT_NE(config.stickerData(), nullptr);
        const auto& s = *config.stickerData();
        EXPECT_FLOAT_EQ(s.position.x, c.x);
        EXPECT_FLOAT_EQ(s.position.y, c.y);
        EXPECT_FALSE(s.absolute);
        EXPECT_EQ(s.anchor, 3);
        EXPECT_EQ(s.startTime, 4);
        EXPECT_EQ(s.endTime, 9);
        EXPECT_EQ(s.loopNum, 2);
        // The remaining loops start out equal to loop_num; no key sets them separately.
        EXPECT_EQ(s.loopNumLeft, 2);
        EXPECT_TRUE(s.loop);
        EXPECT_EQ(s.interval, 5);
        EXPECT_EQ(s.loopType, 2);
        // No key in the record gives this field or lastFrame; both start at -1.
        EXPECT_EQ(s.reserved, -1);
        EXPECT_EQ(s.lastFrame, -1);
    }
}

TEST(Config, CameraRecordKeyCarriesThePrefix) {
    zktest::ConfigFolder folder;
    Config plain(mainTemplate(""), folder.folder());
    // Without a "camera" key there is no record at all, so callers have to check for null.
    EXPECT_EQ(plain.cameraData(), nullptr);
    // The same key appears twice on purpose. RapidJSON keeps both members, and the later one wins
    // as a whole: the first sets filling to 1, the second leaves it out, and the result is the
    // default 2 rather than a mixture of the two.
    Config config(mainTemplate(R"("camera": {"filling": 1}, "camera": {"camera_Key": "cam", "loop_num": 3,
                                  "start_time": 1, "end_time": 2, "loop": true, "interval": 4, "loop_type": 0},)"),
                  folder.folder());
    ASSERT_NE(config.cameraData(), nullptr);
    const auto& c = *config.cameraData();
    EXPECT_EQ(c.cameraKey, config.prefix() + "cam");
    EXPECT_EQ(c.filling, 2) << "a second \"camera\" starts from the defaults";
    EXPECT_EQ(c.loopNum, 3);
    EXPECT_EQ(c.startTime, 1);
    EXPECT_EQ(c.endTime, 2);
    EXPECT_TRUE(c.loop);
    EXPECT_EQ(c.interval, 4);
    EXPECT_EQ(c.loopType, 0);
}

// Type 2 takes its size from the root, 320 x 240, and not from the 8 x 8 composition. It reads
// "sources" where other templates read "comps", and ignores the "sticker" and "camera" records
// given here.
TEST(Config, DynamicTemplatesReadTheirRootKeys) {
    zktest::ConfigFolder folder;
    const char* text = R"({"type": 2, "main": "m", "fps": 30, "size": [320, 240], "bg": "#FF0000", "expand": 2,
        "comps": [{"name": "m", "size": [8, 8], "duration": 50}], "sticker": {"anchor": 4}, "camera": {},
        "sources": [{"name": "s", "layers": [{"source": "k"}]}], "offsets": {"seg": 5},
        "entrance": {"name": "e"}, "assets": [{"key": "k", "type": 3, "name": "s"}]})";
    Config config(text, folder.folder());
    EXPECT_TRUE(config.isValid());
    EXPECT_TRUE(config.isDynamic());
    EXPECT_EQ(config.mainCompName(), "");
    EXPECT_EQ(config.mainCompWidth(), 320);
    EXPECT_EQ(config.mainCompHeight(), 240);
    EXPECT_EQ(config.expand(), 2);
    ZKVideoEngine::Core::Color bg = config.backgroundColor();
    EXPECT_FLOAT_EQ(bg.r(), 1.f);
    EXPECT_FLOAT_EQ(bg.g(), 0.f);
    EXPECT_EQ(config.cameraData(), nullptr);
    // The sticker record exists but keeps its default anchor, although the text says 4.
    EXPECT_EQ(config.stickerData()->anchor, 0);

    const std::string& p = config.prefix();
    rapidjson::Document doc = zktest::parsed(config.configContent());
    EXPECT_STREQ(doc["main"].GetString(), (p + "m").c_str()) << "the root name is prefixed all the same";
    EXPECT_STREQ(doc["comps"][0]["name"].GetString(), "m") << "comps are not a dynamic template's";
    EXPECT_STREQ(doc["sources"][0]["name"].GetString(), (p + "s").c_str());
    EXPECT_STREQ(doc["sources"][0]["layers"][0]["source"].GetString(), (p + "k").c_str());
    EXPECT_STREQ(doc["entrance"]["name"].GetString(), (p + "e").c_str());
    // In "offsets" the prefix goes on the member name, because the name is the reference; the
    // value 5 is untouched.
    EXPECT_TRUE(doc["offsets"].HasMember((p + "seg").c_str()));
    EXPECT_EQ(doc["offsets"][(p + "seg").c_str()].GetInt(), 5);
}

TEST(Config, InMemoryConfiguration) {
    Config config(640, 360, 30, 90, "zk_edit_manager_2111", 8);
    EXPECT_TRUE(config.isValid());
    EXPECT_EQ(config.version(), ZKVideoEngine::Core::ZKVersion());
    EXPECT_EQ(config.uiVersion(), "");
    EXPECT_EQ(config.stickerData(), nullptr);
    // Names given in memory are kept as they are, without the prefix that loaded templates get.
    EXPECT_EQ(config.mainCompName(), "zk_edit_manager_2111");
    EXPECT_EQ(config.duration(), 90u);
    EXPECT_EQ(config.getConfigUtils(), nullptr) << "nothing was loaded";
    config.getSettings()->setResolutionRatio(50);
    // The ratio is a percentage applied to both sides: 640 x 50 / 100 = 320 and 360 x 50 / 100 =
    // 180.
    EXPECT_EQ(config.outputWidth(), 320);
    EXPECT_EQ(config.outputHeight(), 180);
}

TEST(Config, MusicSetters) {
    zktest::ConfigFolder folder;
    const std::string existing = folder.write("song.wav", "x");
    Config config(mainTemplate(""), folder.folder());
    EXPECT_EQ(config.musicFile(), "");
    struct Step {
        bool path; // setMusicPath, else setMusicFile
        std::string value;
        std::string expected;
    };
    // The steps run in order on one Config, so each expected value depends on the step before.
    // setMusicFile goes by the extension alone, ignoring case, and does not need the file to
    // exist; a refused name leaves the previous one in place, and an empty one clears it.
    // setMusicPath does not take a path that is missing on disk.
    const Step kSteps[] = {
        {false, "/music/a.MP3", "/music/a.MP3"},
        {false, "/music/b.ogg", "/music/a.MP3"},
        {false, "/music/aac", "/music/a.MP3"}, // no dot: the whole path is the extension
        {false, "WAV", "WAV"},
        {false, "", ""},
        {true, "/missing/c.mp3", ""},
        {true, existing, existing},
        {false, "/music/d.aac", "/music/d.aac"},
    };
    for (const Step& s : kSteps) {
        SCOPED_TRACE(s.value);
        if (s.path) {
            config.setMusicPath(s.value);
        } else {
            config.setMusicFile(s.value);
        }
        EXPECT_EQ(config.musicFile(), s.expected);
    }
}

// The files are added from the least to the most preferred, wav, aac, mp3, so each new one must
// win over those already there. Every check builds a new Config, which looks at the folder again.
TEST(Config, DefaultMusicIsTakenInOrder) {
    zktest::ConfigFolder folder;
    folder.write("config.json", mainTemplate(""));
    folder.write("music.wav", "w");
    EXPECT_EQ(Config(folder.folder()).musicFile(), folder.folder() + "music.wav");
    folder.write("music.aac", "a");
    EXPECT_EQ(Config(folder.folder()).musicFile(), folder.folder() + "music.aac");
    folder.write("music.mp3", "m");
    EXPECT_EQ(Config(folder.folder()).musicFile(), folder.folder() + "music.mp3");
}

TEST(Config, AddAudioTrackGivesAnIdOnce) {
    Config config(8, 8, 30, 10, "m", 8);
    ZKVideoEngine::Public::AudioTrackInfo info;
    info.path = "/a.mp3";
    // An empty id is replaced by a generated one, which is both returned and stored in `info`, so
    // the argument has to be a variable the call can change.
    std::string id = config.addAudioTrack(info);
    EXPECT_FALSE(id.empty());
    EXPECT_EQ(info.id, id) << "written into the caller's record";
    ZKVideoEngine::Public::AudioTrackInfo named;
    named.id = "mine";
    // An id set by the caller is returned unchanged.
    EXPECT_EQ(config.addAudioTrack(named), "mine");
    ASSERT_EQ(config.audioTracks().size(), 2u);
    EXPECT_EQ(config.audioTracks()[0].path, "/a.mp3");
    EXPECT_EQ(config.audioTracks()[1].id, "mine");
}

TEST(Config, PackedDescriptionAndDataFiles) {
    zktest::ConfigFolder folder;
    // The text starts with a UTF-8 byte order mark, which is no part of JSON and has to be skipped
    // after unpacking, before parsing.
    folder.writePacked("config.json", "\xEF\xBB\xBF" + mainTemplate(R"("description": "packed",)"));
    folder.writePacked("datas/t.json", R"({"v": 1})");
    Config config(folder.folder());
    ASSERT_TRUE(config.isValid());
    EXPECT_EQ(config.description(), "packed");
    EXPECT_EQ(config.mainCompWidth(), 64);

    // Names are relative to datas/. The caller owns the returned object and must delete it; null
    // means the file could not be loaded.
    FileCodec* codec = config.loadDataFile("t.json");
    ASSERT_NE(codec, nullptr);
    // Only the first `length` bytes of `text` are the file's content, so compare or parse no more
    // than that.
    EXPECT_EQ(codec->text.substr(0, codec->length), R"({"v": 1})");
    delete codec;
    EXPECT_EQ(config.loadDataFile("missing.json"), nullptr);

    zktest::LogRecorder log;
    // This file does exist, so the null result comes from the refusal to leave datas/ and not from
    // a missing file.
    EXPECT_EQ(config.loadDataFile("../config.json"), nullptr);
    EXPECT_EQ(config.dataFile("../config.json"), "");
    EXPECT_EQ(config.assetFile("/etc/passwd"), "");
    EXPECT_TRUE(log.contains("refused"));
    // A path is returned even though this test never creates a.png: assetFile checks where the
    // name leads, not that a file is there.
    EXPECT_EQ(config.assetFile("a.png"), folder.folder() + "assets/a.png");
    EXPECT_EQ(config.assetFolder(), folder.folder() + "assets/");
}

TEST(Config, CopyIsDeep) {
    zktest::ConfigFolder folder;
    Config original(mainTemplate(R"("assets": [{"key": "p", "type": 1, "name": "a.png", "ui": {}}],
                                   "camera": {"camera_Key": "c"}, "description": "d", "settings": {"attr": 1},)"),
                    folder.folder());
    original.getSettings()->setResolutionRatio(50);
    // The asset counts as replaceable through its "ui" key, so "/u/1.png" takes the place of
    // "a.png". It is done before copying to show that the copy takes the current state, not the
    // one first loaded.
    original.setReplaceableFilePaths({"/u/1.png"}, false);
    ASSERT_NE(original.getConfigUtils(), nullptr);
    Config copy(original);
    ASSERT_EQ(copy.assets().size(), 1u);
    // The records must be different objects with equal contents; with shared pointers, changing or
    // destroying one Config would reach into the other.
    EXPECT_NE(copy.assets()[0], original.assets()[0]);
    EXPECT_EQ(copy.assets()[0]->name, "/u/1.png");
    EXPECT_NE(copy.cameraData(), original.cameraData());
    EXPECT_EQ(copy.cameraData()->cameraKey, original.cameraData()->cameraKey);
    EXPECT_NE(copy.stickerData(), original.stickerData());
    EXPECT_NE(copy.getSettings(), original.getSettings());
    EXPECT_EQ(copy.getSettings()->resolutionRatio(), 50);
    // A copy draws no new prefix. The names in its text and records already carry the original's,
    // and a different one would no longer match them.
    EXPECT_EQ(copy.prefix(), original.prefix());
    EXPECT_EQ(copy.configContent(), original.configContent());
    EXPECT_EQ(copy.description(), "d");
    EXPECT_EQ(copy.attrSettings(), 1);
    EXPECT_EQ(copy.replaceableFiles().size(), 1u);
    ASSERT_NE(copy.getConfigUtils(), nullptr);
    EXPECT_NE(copy.getConfigUtils(), original.getConfigUtils()) << "the copy makes its own reader";
}

// Every bad description is refused with a line in the log and no crash.
TEST(Config, BadTemplatesAreRefusedWithALogLine) {
    struct Case {
        const char* name;
        std::string text; // empty: no config.json at all
        const char* logged;
    };
    // The brackets are balanced, so this is well-formed JSON: 300 arrays inside one another,
    // refused for its depth alone.
    const std::string deep = std::string(R"({"type": 1, "x": )") + std::string(300, '[') + std::string(300, ']') + "}";
    // Each text is wrong in one respect, so that the logged line can be tied to it. Without a type
    // the composition is not read, and the size stays 0 x 0 although the text gives 8 x 8; the
    // same happens when "main" names no composition.
    const Case kCases[] = {
        {"missing", "", "Template invalid"},
        {"malformed", R"({"type": 1, "main": )", "Template config.json parse error"},
        {"root array", "[1, 2]", "Template config.json parse error"},
        {"not json", "\x01\x02 binary", "Template config.json parse error"},
        {"no type", R"({"main": "m", "fps": 30, "comps": [{"name": "m", "size": [8, 8]}]})", "Template size refused (0 x 0)"},
        {"main missing", R"({"type": 1, "main": "x", "fps": 30, "comps": [{"name": "m", "size": [8, 8]}]})",
         "Template size refused (0 x 0)"},
        {"too wide", R"({"type": 1, "main": "m", "fps": 30, "comps": [{"name": "m", "size": [20000, 8]}]})",
         "Template size refused (20000 x 8)"},
        {"negative size", R"({"type": 1, "main": "m", "fps": 30, "comps": [{"name": "m", "size": [-8, 8]}]})",
         "Template size refused (-8 x 8)"},
        {"zero fps", R"({"type": 1, "main": "m", "fps": 0, "comps": [{"name": "m", "size": [8, 8]}]})",
         "Template frame rate refused (0)"},
        {"absurd fps", R"({"type": 1, "main": "m", "fps": 5000, "comps": [{"name": "m", "size": [8, 8]}]})",
         "Template frame rate refused (5000)"},
        {"negative duration",
         R"({"type": 1, "main": "m", "fps": 30, "comps": [{"name": "m", "size": [8, 8], "duration": -5}]})",
         "Template duration refused (-5)"},
        {"too deep", deep, "nested deeper than"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        zktest::ConfigFolder folder;
        // For the "missing" case the folder exists but holds no config.json.
        if (!c.text.empty()) folder.write("config.json", c.text);
        zktest::LogRecorder log;
        Config config(folder.folder());
        EXPECT_FALSE(config.isValid());
        EXPECT_TRUE(log.contains(c.logged));
        // Still usable as an empty description.
        EXPECT_EQ(config.duration(), 0u);
        // Deleting null is allowed, so this line holds for either result; it checks that loading a
        // data file from an invalid Config does not crash.
        delete config.loadDataFile("x.json");
    }
    zktest::LogRecorder log;
    // The text itself is valid, so the folder is the only reason for refusal, and none of the text
    // is kept.
    Config missingFolder(kSimple, "/nonexistent/zk-config-folder");
    EXPECT_FALSE(missingFolder.isValid());
    EXPECT_TRUE(log.contains("Template invalid"));
    EXPECT_EQ(missingFolder.configContent(), "");
}

// Linked assets/, datas/ and config.json were read from wherever they
// pointed; links that stay inside the template keep working.
TEST(Config, LinksOutOfTheTemplateAreNotFollowed) {
    namespace fs = std::filesystem;
    zktest::ConfigFolder folder;
    // std::ofstream creates no directories, so outside/ must already be there under root(). It
    // lies next to the template folder, not in it.
    const std::string outside = folder.root() + "/outside/";
    // Each temporary stream is closed at the end of its statement, so the files are complete
    // before a Config reads them.
    std::ofstream(outside + "config.json") << mainTemplate("");
    std::ofstream(outside + "secret.json") << "[1]";
    std::ofstream(outside + "music.mp3") << "mp3";
    {
        fs::create_symlink(outside + "music.mp3", folder.folder() + "music.mp3");
        folder.write("config.json", mainTemplate(""));
        Config config(folder.folder());
        EXPECT_TRUE(config.isValid());
        // A refused music link only costs the music; the template itself stays valid.
        EXPECT_EQ(config.musicFile(), "") << "music behind a link out of the folder";
    }
    {
        // The old entry has to go first, because create_symlink fails when the name is taken.
        fs::remove(folder.folder() + "config.json");
        fs::create_symlink(outside + "config.json", folder.folder() + "config.json");
        zktest::LogRecorder log;
        Config config(folder.folder());
        EXPECT_FALSE(config.isValid());
        EXPECT_TRUE(log.contains("Template invalid"));
    }
    fs::remove(folder.folder() + "config.json");
    folder.write("real.json", mainTemplate(""));
    // A relative link target is resolved from the link's own directory, so this one stays inside
    // the template.
    fs::create_symlink("real.json", folder.folder() + "config.json");
    fs::remove_all(folder.folder() + "assets");
    fs::remove_all(folder.folder() + "datas");
    // From here assets/ leads out of the template while datas/ leads to a folder inside it, so one
    // Config shows both outcomes.
    fs::create_directory_symlink(outside, folder.folder() + "assets");
    fs::create_directories(folder.folder() + "inner");
    folder.write("inner/t.json", "[2]");
    fs::create_directory_symlink(folder.folder() + "inner", folder.folder() + "datas");
    Config config(folder.folder());
    ASSERT_TRUE(config.isValid()) << "a config.json link inside the folder is read";
    zktest::LogRecorder log;
    // secret.json can be reached through the link, so the empty result means that the place a link
    // leads to is checked, not just the spelling of the name.
    EXPECT_EQ(config.assetFile("secret.json"), "");
    EXPECT_TRUE(log.contains("refused"));
    std::unique_ptr<FileCodec> inside(config.loadDataFile("t.json"));
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(inside->text.substr(0, inside->length), "[2]");
}

// A named pipe in place of config.json or a data file blocked the reader in
// open for ever.
TEST(Config, NamedPipesAreNoTemplateFiles) {
    zktest::ConfigFolder folder;
    // Opening a pipe for reading waits for a writer, and this test has none. If the file type were
    // not checked before opening, the test would hang instead of failing.
    ASSERT_EQ(mkfifo((folder.folder() + "config.json").c_str(), 0600), 0);
    {
        zktest::LogRecorder log;
        Config config(folder.folder());
        EXPECT_FALSE(config.isValid());
        EXPECT_TRUE(log.contains("Template invalid"));
    }
    // The pipe must be removed before the regular file is written under the same name, since
    // opening it for writing would wait for a reader.
    std::filesystem::remove(folder.folder() + "config.json");
    folder.write("config.json", mainTemplate(""));
    ASSERT_EQ(mkfifo((folder.folder() + "datas/pipe.json").c_str(), 0600), 0);
    Config config(folder.folder());
    // With a valid template the null below can only be about the pipe.
    ASSERT_TRUE(config.isValid());
    EXPECT_EQ(config.loadDataFile("pipe.json"), nullptr);
}
