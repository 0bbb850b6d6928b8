/*
 * Checks how Config takes in the user's files, either as a list of paths or as a JSON description,
 * and what each leaves in the assets, the file list, the stored text and the adapt flag. An
 * ordinary template gets the paths written straight into its replaceable assets, while a dynamic
 * one keeps its assets and uses the files to plan its length. The planning tests go on from there
 * to the ConfigUtils reader that Config makes from the current files, and to the duration that
 * follows from them. Each test builds its own Config, and the order of calls on it matters,
 * because later files take the place of earlier ones.
 */
#include "engine/config/Config.h"
#include "engine/config/ConfigUtils.h"

#include "ConfigFolder.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZKVideoEngine::Core::Config;
using ZKVideoEngine::Core::ConfigUtils;
using ZKVideoEngine::Core::VeReplaceableAssetInfo;

namespace {

// Replaceable picture p1, text t, picture p2, then a fixed picture.
const char* kSlots = R"({"type": 1, "main": "m", "fps": 30, "comps": [{"name": "m", "size": [8, 8], "duration": 10}],
    "assets": [
      {"key": "p1", "type": 1, "name": "own1.png", "ui": {}, "ui_key": "a", "ui_extra": "first"},
      {"key": "t", "type": 6, "name": "text", "ui": {}, "ui_key": "b"},
      {"key": "fixed", "type": 1, "name": "fixed.png"},
      {"key": "p2", "type": 1, "name": "own2.png", "ui": {}, "ui_key": "a", "ui_extra": "second"}]})";

// Entrance E (60 frames, one slot), segments A (two slots, 90 frames, offset
// -10) and B (one slot, 45 frames), exit X (30 frames, one slot).
const char* kDynamic = R"({"type": 2, "fps": 30, "size": [64, 64],
    "offsets": {"A": -10, "B": {"time": 0, "style": 1}},
    "sources": [{"name": "S", "duration": 30, "layers": [{"type": 1, "ui_key": "_dynamic_img_", "range": [0, 0, 30]}]}],
    "entrance": {"name": "E", "duration": 60, "layers": [{"type": 1, "source": "k1"}]},
    "segments": [{"name": "A", "duration": 90, "layers": [{"type": 1, "source": "k1"}, {"type": 1, "source": "k2"}]},
                 {"name": "B", "duration": 45, "layers": [{"type": 1, "source": "k3"}]}],
    "exit": {"name": "X", "duration": 30, "layers": [{"type": 1, "source": "k4"}]},
    "assets": [{"key": "k1", "type": 3, "name": "S"}, {"key": "k2", "type": 3, "name": "S"},
               {"key": "k3", "type": 3, "name": "S"}, {"key": "k4", "type": 3, "name": "S"},
               {"key": "pic", "type": 1, "name": "pic.png", "ui": {}}]})";

// Copies the names in asset order, so a result taken before a call can be compared with one taken
// after it.
std::vector<std::string> names(const Config& config) {
    std::vector<std::string> out;
    for (const auto* asset : config.assets()) out.push_back(asset->name);
    return out;
}

} // namespace

// Paths are matched by position among the replaceable assets only: index 0 is p1, 1 is t and 2 is
// p2. The fixed picture has no "ui" and uses up no path.
TEST(ReplaceSettings, PathsFillTheReplaceableSlotsInOrder) {
    zktest::ConfigFolder folder;
    struct Case {
        std::vector<std::string> paths;
        std::vector<std::string> expected;
    };
    // In the first row "/u/c.png" has index 2 and so reaches p2, the fourth asset. In the second
    // row the list ends at the text's position, so p2 has no path and keeps own2.png.
    const Case kCases[] = {
        // The text keeps its text but takes "b" out of the list.
        {{"/u/a.png", "/u/b.png", "/u/c.png"}, {"/u/a.png", "text", "fixed.png", "/u/c.png"}},
        {{"/u/a.png", ""}, {"/u/a.png", "text", "fixed.png", "own2.png"}},
        {{"/u/a.png"}, {"/u/a.png", "text", "fixed.png", "own2.png"}},
        {{}, {"own1.png", "text", "fixed.png", "own2.png"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.paths.size());
        Config config(kSlots, folder.folder());
        config.setReplaceableFilePaths(c.paths, true);
        EXPECT_EQ(names(config), c.expected);
        // The list keeps all the paths given, even one that changed no asset: the first row has
        // three files but only two replaced pictures.
        EXPECT_EQ(config.replaceableFiles().size(), c.paths.size()) << "empty paths count when not dynamic";
        EXPECT_FALSE(config.adaptVideo()) << "adapt only reaches dynamic templates";
        for (const auto* asset : config.assets()) {
            // Only the test's paths begin with "/u/", so the prefix tells a replaced asset from
            // one that still has the template's own name. Searching backwards from position 0 can
            // match only at the start.
            EXPECT_EQ(asset->replaced, asset->name.rfind("/u/", 0) == 0);
            if (asset->replaced) {
                EXPECT_EQ(asset->num, 1);
            }
        }
        // A plain path carries no settings, so each file gets the defaults: no loop, full volume,
        // and -1 for a clip bound that is not set.
        for (const VeReplaceableAssetInfo& file : config.replaceableFiles()) {
            EXPECT_EQ(file.loop, 0);
            EXPECT_FLOAT_EQ(file.volume, 1.0f);
            EXPECT_EQ(file.clipStart, -1);
            EXPECT_EQ(file.clipEnd, -1);
        }
    }
}

// The empty path is dropped before the files are counted, so "/u/2.png" moves from index 2 to 1.
// The asset "pic" has a "ui" and would take a path in an ordinary template, but here it keeps its
// name.
TEST(ReplaceSettings, DynamicPathsDropEmptiesAndLeaveTheAssets) {
    zktest::ConfigFolder folder;
    Config config(kDynamic, folder.folder());
    std::vector<std::string> before = names(config);
    config.setReplaceableFilePaths({"/u/1.png", "", "/u/2.png"}, true);
    ASSERT_EQ(config.replaceableFiles().size(), 2u);
    EXPECT_EQ(config.replaceableFiles()[1].path, "/u/2.png");
    EXPECT_EQ(names(config), before);
    EXPECT_TRUE(config.adaptVideo());
    // The flag follows the latest call, even one with no files.
    config.setReplaceableFilePaths({}, false);
    EXPECT_FALSE(config.adaptVideo());
}

TEST(ReplaceSettings, ReplaceDescriptionReadsEachElement) {
    zktest::ConfigFolder folder;
    Config config(kSlots, folder.folder());
    // The text starts with a UTF-8 byte order mark, which parsing has to skip but replaceJson()
    // still returns. It stands in a literal of its own because escapes are not processed inside a
    // raw string.
    const std::string json = "\xEF\xBB\xBF" R"([
        {"main_file": "x.mp4", "volume": 0.5, "loop": 0, "attr": {"clip_start": 1.5, "clip_end": 4.0, "loop": 1}},
        {"main_file": "y.png", "volume": 0.25, "loop": 2, "attr": {}},
        {"volume": 2},
        {"main_file": 7, "loop": true}])";
    ASSERT_TRUE(config.setReplaceableConfig(json, true));
    EXPECT_EQ(config.replaceJson(), json);
    const auto& files = config.replaceableFiles();
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].path, "x.mp4");
    // The loop inside "attr" wins over the outer one: 1 replaces 0 here. The second element has an
    // empty "attr", so its outer loop of 2 stays and its clip bounds remain -1.
    EXPECT_EQ(files[0].loop, 1);
    EXPECT_FLOAT_EQ(files[0].volume, 0.5f);
    EXPECT_DOUBLE_EQ(files[0].clipStart, 1.5);
    EXPECT_DOUBLE_EQ(files[0].clipEnd, 4.0);
    EXPECT_EQ(files[1].path, "y.png");
    EXPECT_EQ(files[1].loop, 2);
    EXPECT_FLOAT_EQ(files[1].volume, 0.25f);
    EXPECT_EQ(files[1].clipStart, -1);
    // Not dynamic: an element without a file name still takes a slot.
    EXPECT_EQ(files[2].path, "");
    EXPECT_FLOAT_EQ(files[2].volume, 2.f);
    EXPECT_EQ(files[3].path, "");
    EXPECT_EQ(files[3].loop, 0) << "a boolean loop reads as 0";
    EXPECT_FALSE(config.adaptVideo());
    // The description is applied later by the replace managers, not here.
    EXPECT_EQ(config.assets()[0]->name, "own1.png");
}

// Reading a second description used to append to the first, so every file
// showed twice; the second now replaces the first.
TEST(ReplaceSettings, SecondDescriptionReplacesTheFirst) {
    zktest::ConfigFolder folder;
    Config config(kSlots, folder.folder());
    // Starting from a path list shows that a description also displaces files set the other way,
    // not just those of an earlier description.
    config.setReplaceableFilePaths({"/u/old.png"}, false);
    ASSERT_TRUE(config.setReplaceableConfig(R"([{"main_file": "a.png"}])", false));
    ASSERT_TRUE(config.setReplaceableConfig(R"([{"main_file": "b.png"}])", false));
    ASSERT_EQ(config.replaceableFiles().size(), 1u);
    EXPECT_EQ(config.replaceableFiles()[0].path, "b.png");
    EXPECT_EQ(config.replaceJson(), R"([{"main_file": "b.png"}])");
}

// A missing and an empty "main_file" are both skipped, so the third element becomes file 0. An
// ordinary template would keep a place for each.
TEST(ReplaceSettings, DynamicDescriptionSkipsElementsWithoutAFile) {
    zktest::ConfigFolder folder;
    Config config(kDynamic, folder.folder());
    ASSERT_TRUE(config.setReplaceableConfig(R"([{"volume": 1}, {"main_file": ""}, {"main_file": "v.mp4"}])", true));
    ASSERT_EQ(config.replaceableFiles().size(), 1u);
    EXPECT_EQ(config.replaceableFiles()[0].path, "v.mp4");
    EXPECT_TRUE(config.adaptVideo());
}

TEST(ReplaceSettings, BadDescriptionsChangeNothing) {
    zktest::ConfigFolder folder;
    Config config(kSlots, folder.folder());
    // This good description is the state that must survive. All the cases run on the same Config,
    // so damage done by one would also show in those after it.
    ASSERT_TRUE(config.setReplaceableConfig(R"([{"main_file": "keep.png"}])", false));
    struct Case {
        const char* json;
        bool logged;
    };
    // The root must be an array, so the well-formed object is refused just like the cut-off text
    // and the mark with nothing after it.
    const Case kCases[] = {{"", false}, {"{\"main_file\": \"x\"}", true}, {"[{", true}, {"\xEF\xBB\xBF", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.json);
        // A recorder for each case keeps an earlier case's message from satisfying this one's
        // check.
        zktest::LogRecorder log;
        EXPECT_FALSE(config.setReplaceableConfig(c.json, true));
        EXPECT_EQ(log.contains("ReplaceJson parse error!"), c.logged);
        ASSERT_EQ(config.replaceableFiles().size(), 1u);
        EXPECT_EQ(config.replaceableFiles()[0].path, "keep.png");
        EXPECT_EQ(config.replaceJson(), R"([{"main_file": "keep.png"}])");
    }
}

TEST(ReplaceSettings, LookUpsByUIKey) {
    zktest::ConfigFolder folder;
    Config config(kSlots, folder.folder());
    std::vector<ZKVideoEngine::Core::TemplateAssetInfo*> replaceable = config.getReplaceableAssets();
    ASSERT_EQ(replaceable.size(), 3u);
    // The same pointer is expected, not an equal copy. Index 2 here is index 3 in assets() because
    // the fixed picture is left out.
    EXPECT_EQ(replaceable[2], config.assets()[3]);

    // p2 has the key "a" too, with "second" as its extra data, so this shows that the first match
    // in asset order wins.
    EXPECT_EQ(config.getExtraDataForUIKey("a"), "first");
    EXPECT_EQ(config.getExtraDataForUIKey("zz"), "");
    EXPECT_EQ(config.getExtraDataForUIKey(""), "");
    rapidjson::Document json = zktest::parsed(config.getAssetJsonForUIKey("a"));
    EXPECT_STREQ(json["name"].GetString(), "own1.png");
    EXPECT_EQ(config.getAssetJsonForUIKey(""), "");
    EXPECT_EQ(config.getAssetJsonForUIKey("zz"), "");

    // Two assets share "a": only the first changes.
    EXPECT_TRUE(config.setFileForAsset("a", "/u/new.png"));
    EXPECT_EQ(config.assets()[0]->name, "/u/new.png");
    EXPECT_TRUE(config.assets()[0]->replaced);
    EXPECT_EQ(config.assets()[0]->num, 1);
    EXPECT_EQ(config.assets()[3]->name, "own2.png");
    EXPECT_FALSE(config.setFileForAsset("", "/u/x.png"));
    EXPECT_FALSE(config.setFileForAsset("zz", "/u/x.png"));
    // An asset without a ui key is never matched by the empty key.
    EXPECT_EQ(config.assets()[2]->name, "fixed.png");
}

TEST(ReplaceSettings, StructureReaderIsMadeOnDemandAndDroppedOnChange) {
    zktest::ConfigFolder folder;
    Config ordinary(kSlots, folder.folder());
    ConfigUtils* reader = ordinary.getConfigUtils();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(ordinary.getConfigUtils(), reader) << "cached";
    EXPECT_EQ(reader->width, 8);
    EXPECT_EQ(reader->assets.size(), 4u);

    Config dynamic(kDynamic, folder.folder());
    EXPECT_EQ(dynamic.getConfigUtils(), nullptr) << "a dynamic template without files";
    dynamic.setReplaceableFilePaths({"1", "2", "3", "4", "5"}, false);
    ConfigUtils* planned = dynamic.getConfigUtils();
    ASSERT_NE(planned, nullptr);
    // Five files fill all five slots. E runs 0 to 60, A starts at 60 - 10 = 50 and ends at 140, B
    // ends at 185 and X at 215.
    EXPECT_EQ(planned->duration, 215u);
    dynamic.setReplaceableFilePaths({"1"}, false);
    // The reader is fetched again after the files change, and "planned" is not used any more.
    // Durations are compared rather than pointers, since a new object may get the old one's
    // address.
    ConfigUtils* replanned = dynamic.getConfigUtils();
    ASSERT_NE(replanned, nullptr);
    // One file leaves no segment in the plan, only E and X: 60 + 30 = 90.
    EXPECT_EQ(replanned->duration, 90u) << "the reader follows the new files";
}

TEST(ReplaceSettings, DynamicDurationIsPlannedFromTheFiles) {
    zktest::ConfigFolder folder;
    Config config(kDynamic, folder.folder());
    EXPECT_TRUE(config.isValid());
    // The length is known even though getConfigUtils() gives null for a dynamic template without
    // files.
    EXPECT_EQ(config.duration(), 90u) << "no files: entrance and exit";
    config.setReplaceableFilePaths({"1", "2", "3", "4", "5"}, false);
    EXPECT_EQ(config.duration(), 215u);

    Config ordinary(kSlots, folder.folder());
    ordinary.setReplaceableFilePaths({"1", "2", "3", "4", "5"}, false);
    // The length of an ordinary template is that of its main composition, however many files are
    // set.
    EXPECT_EQ(ordinary.duration(), 10u);
}
