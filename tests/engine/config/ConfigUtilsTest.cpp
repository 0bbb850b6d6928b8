#include "engine/config/ConfigUtils.h"

#include "ConfigFolder.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using ZKVideoEngine::Core::ConfigUtils;
using ZKVideoEngine::Core::VeReplaceableAssetInfo;

namespace {

std::vector<VeReplaceableAssetInfo> files(const std::vector<std::string>& paths) {
    std::vector<VeReplaceableAssetInfo> out;
    for (const std::string& p : paths) {
        VeReplaceableAssetInfo info;
        info.path = p;
        out.push_back(info);
    }
    return out;
}

VeReplaceableAssetInfo clip(const std::string& path, double start, double end) {
    VeReplaceableAssetInfo info;
    info.path = path;
    info.clipStart = start;
    info.clipEnd = end;
    return info;
}

// Entrance E (60 frames, one slot), segments A (two slots, 90 frames, offset
// -10) and B (one slot, 45 frames), exit X (30 frames, one slot).
const char* kPlan = R"({"type": 2, "fps": 30, "size": [64, 64], "uuid": "u-1", "mod_type": 4,
    "offsets": {"A": -10, "B": {"time": 0, "style": 1}, "E": 99},
    "sources": [{"name": "S", "layers": [{"type": 1}]}],
    "entrance": {"name": "E", "duration": 60, "layers": [{"type": 1, "source": "k1"}]},
    "segments": [{"name": "A", "duration": 90, "layers": [{"type": 1, "source": "k1"}, {"type": 1, "source": "k2"}]},
                 {"name": "B", "duration": 45, "layers": [{"type": 1, "source": "k3"}]}],
    "exit": {"name": "X", "duration": 30, "layers": [{"type": 1, "source": "k4"}]},
    "assets": [{"key": "k1", "type": 3, "name": "S"}, {"key": "k2", "type": 3, "name": "S"},
               {"key": "k3", "type": 3, "name": "S"}, {"key": "k4", "type": 3, "name": "S"}]})";

// One single-slot segment V (30 frames) whose source composition shows the
// user's video through a slot layer of the given range.
std::string spreadTemplate(const std::string& range, int offset = 0) {
    return R"({"type": 2, "fps": 30, "offsets": {"V": )" + std::to_string(offset) + R"(},
        "sources": [{"name": "S", "fps": 30, "layers": [{"type": 4}, {"type": 1, "ui_key": "_dynamic_img_", "range": )" +
           range + R"(}]}],
        "segments": [{"name": "V", "duration": 30, "layers": [{"type": 1, "source": "kv"}]}],
        "assets": [{"key": "kv", "type": 3, "name": "S"}]})";
}

std::vector<int> fileIndexes(const ConfigUtils& reader) {
    std::vector<int> out;
    for (const auto& entry : reader.plan) out.push_back(entry.file);
    return out;
}

} // namespace

TEST(ConfigUtils, OrdinaryTemplate) {
    const char* text = R"({"type": 1, "main": "m", "fps": 30, "duration": 7, "description": "d", "uuid": "id",
        "mod_type": 66, "version": "2.1.0", "ui_version": "3.0",
        "comps": [{"name": "n", "fps": 29.97, "layers": [{"type": 1, "source": "s", "uuid": "l1", "ui_key": "u",
                    "enabled": true, "range": [2.5, 3.4, 10.6]}, {"range": [1, 2]}]},
                  {"name": "m", "size": [1080, 1920], "duration": 150}, 5],
        "assets": [{"key": "a", "type": 3, "name": "n", "ui": {}}, {"key": "a", "type": 1}, {"key": "b"}]})";
    ConfigUtils reader(text, {}, false);
    ASSERT_TRUE(reader.loaded);
    EXPECT_EQ(reader.width, 1080);
    EXPECT_EQ(reader.height, 1920);
    EXPECT_EQ(reader.duration, 150u);
    EXPECT_FLOAT_EQ(reader.getDuration(), 5.0f);
    EXPECT_EQ(reader.description, "d");
    EXPECT_EQ(reader.uuid, "id");
    EXPECT_EQ(reader.moduleType, 66);
    EXPECT_EQ(reader.version, "2.1.0");
    EXPECT_EQ(reader.uiVersion, "3.0");
    ASSERT_EQ(reader.others.size(), 2u);
    EXPECT_TRUE(reader.others.at("m")->timeline);
    const ConfigUtils::CompData* n = reader.others.at("n");
    EXPECT_FALSE(n->timeline);
    EXPECT_DOUBLE_EQ(n->fps, 30.0);
    EXPECT_DOUBLE_EQ(reader.others.at("m")->fps, 30.0) << "the root rate";
    ASSERT_EQ(n->layers.size(), 2u);
    const ConfigUtils::LayerData* l = n->layers[0];
    EXPECT_EQ(l->start, 3);
    EXPECT_EQ(l->in, 3);
    EXPECT_EQ(l->out, 14) << "the in point plus the length";
    EXPECT_TRUE(l->enabled);
    EXPECT_EQ(l->uuid, "l1");
    EXPECT_EQ(l->uiKey, "u");
    EXPECT_EQ(l->comp, n);
    EXPECT_EQ(n->layers[1]->type, 0x400);
    EXPECT_EQ(n->layers[1]->out, 0) << "a range of two numbers is ignored";
    EXPECT_EQ(reader.layersBySource.at("s").size(), 1u);
    EXPECT_EQ(reader.layersBySource.at("").size(), 1u);
    ASSERT_EQ(reader.assets.size(), 3u);
    EXPECT_EQ(reader.assetsByKey.at("a"), reader.assets[0]) << "the first of equal keys";
    EXPECT_TRUE(reader.assets[0]->replaceable);
    EXPECT_EQ(reader.compAssets.size(), 1u);
    EXPECT_TRUE(reader.plan.empty());
}

TEST(ConfigUtils, TextThatDoesNotLoad) {
    for (const char* text : {"", "[1]", "{\"type\": ", "\"x\""}) {
        SCOPED_TRACE(text);
        ConfigUtils reader(text, files({"a.mp4"}), true);
        EXPECT_FALSE(reader.loaded);
        EXPECT_EQ(reader.duration, 0u);
        EXPECT_EQ(reader.type, 1);
        EXPECT_EQ(reader.version, "1.0.0");
        EXPECT_TRUE(reader.plan.empty());
    }
}

TEST(ConfigUtils, DynamicCompositionsTakeTheRootRateOnlyWhenItCameFirst) {
    ConfigUtils after(R"({"type": 2, "others": [{"name": "o"}, {"name": "p", "fps": 24.5}], "fps": 25})", {}, false);
    EXPECT_DOUBLE_EQ(after.others.at("o")->fps, 0.0);
    EXPECT_DOUBLE_EQ(after.others.at("p")->fps, 25.0) << "halves away from zero";
    EXPECT_FLOAT_EQ(after.fps, 25.f);
    ConfigUtils before(R"({"type": 2, "fps": 25, "others": [{"name": "o"}]})", {}, false);
    EXPECT_DOUBLE_EQ(before.others.at("o")->fps, 25.0);
}

TEST(ConfigUtils, SlotsAreDistinctAndNestedCompositionsAddTheirs) {
    const char* text = R"({"type": 2,
        "sources": [{"name": "SA"}, {"name": "SB"}, {"name": "SC"}],
        "others": [{"name": "N", "layers": [{"type": 1, "source": "c"}, {"type": 1, "source": "a"}]}],
        "segments": [{"name": "G", "layers": [{"type": 1, "source": "a"}, {"type": 1, "source": "a"},
                      {"type": 1, "source": "b"}, {"type": 1, "source": "n"}, {"type": 4, "source": "c2"},
                      {"type": 1, "source": "pic"}]}],
        "assets": [{"key": "a", "type": 3, "name": "SA"}, {"key": "b", "type": 3, "name": "SB"},
                   {"key": "c", "type": 3, "name": "SC"}, {"key": "c2", "type": 3, "name": "SC"},
                   {"key": "n", "type": 3, "name": "N"}, {"key": "pic", "type": 1, "name": "SA"}]})";
    ConfigUtils reader(text, {}, false);
    ASSERT_EQ(reader.segments.size(), 1u);
    EXPECT_EQ(reader.segments[0]->slots, (std::vector<std::string>{"a", "b", "c"}));
}

// A composition that shows itself, directly or through another, used to make
// the slot count recurse until the stack ran out.
TEST(ConfigUtils, SelfNestingCompositionsEndTheSlotCount) {
    const char* text = R"({"type": 2, "sources": [{"name": "S"}],
        "others": [{"name": "L", "layers": [{"type": 1, "source": "kl"}, {"type": 1, "source": "ks"},
                                            {"type": 1, "source": "km"}]},
                   {"name": "M", "layers": [{"type": 1, "source": "kl"}, {"type": 1, "source": "kt"}]}],
        "segments": [{"name": "G", "duration": 10, "layers": [{"type": 1, "source": "kl"}]}],
        "assets": [{"key": "kl", "type": 3, "name": "L"}, {"key": "km", "type": 3, "name": "M"},
                   {"key": "ks", "type": 3, "name": "S"}, {"key": "kt", "type": 3, "name": "S"}]})";
    zktest::LogRecorder log;
    ConfigUtils reader(text, files({"1", "2"}), false);
    ASSERT_EQ(reader.segments.size(), 1u);
    EXPECT_EQ(reader.segments[0]->slots, (std::vector<std::string>{"ks", "kt"}));
    EXPECT_TRUE(log.contains("shows itself"));
    EXPECT_EQ(reader.duration, 10u) << "two slots, two files: one copy";
}

TEST(ConfigUtils, DynamicPlan) {
    ConfigUtils reader(kPlan, files({"1", "2", "3", "4", "5"}), false);
    ASSERT_TRUE(reader.loaded);
    EXPECT_EQ(reader.uuid, "u-1");
    EXPECT_EQ(reader.moduleType, 4);
    EXPECT_EQ(reader.width, 64);
    ASSERT_NE(reader.entrance, nullptr);
    ASSERT_NE(reader.exit, nullptr);
    EXPECT_EQ(reader.entrance->time, 99) << "the offset is read";
    EXPECT_EQ(reader.segments[1]->style, 1);
    EXPECT_EQ(reader.segments[0]->slots.size(), 2u);
    EXPECT_EQ(reader.duration, 215u);
    struct Placed {
        const char* name;
        double start;
    };
    // The entrance's own offset is not applied.
    const Placed kExpected[] = {{"E", 0}, {"A", 50}, {"B", 140}, {"X", 185}};
    ASSERT_EQ(reader.plan.size(), 4u);
    for (size_t i = 0; i < reader.plan.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reader.plan[i].comp->name, kExpected[i].name);
        EXPECT_DOUBLE_EQ(reader.plan[i].start, kExpected[i].start);
        EXPECT_EQ(reader.plan[i].file, -1);
    }
    EXPECT_EQ(reader.planStarts.at("A"), (std::vector<uint64_t>{50}));
    EXPECT_FLOAT_EQ(reader.getDuration(), 215.f / 30);

    ConfigUtils empty(kPlan, {}, false);
    EXPECT_EQ(empty.duration, 90u) << "no segment, the exit still at 60";
    ASSERT_EQ(empty.plan.size(), 2u);
    EXPECT_DOUBLE_EQ(empty.plan[1].start, 60);
}

TEST(ConfigUtils, RemainderPlacesAnExactOrSingleSlotSegments) {
    struct Case {
        int files;
        std::vector<std::string> placed;
    };
    // Segments: T (three slots), P (two slots), Q and R (one slot each).
    const Case kCases[] = {
        {3, {"T"}},
        {5, {"T", "P"}},
        {4, {"T", "Q"}},
        {7, {"T", "P", "Q", "R"}},
    };
    const char* text = R"({"type": 2, "sources": [{"name": "S"}],
        "segments": [{"name": "T", "duration": 1, "layers": [{"type": 1, "source": "a"}, {"type": 1, "source": "b"},
                      {"type": 1, "source": "c"}]},
                     {"name": "P", "duration": 1, "layers": [{"type": 1, "source": "a"}, {"type": 1, "source": "b"}]},
                     {"name": "Q", "duration": 1, "layers": [{"type": 1, "source": "a"}]},
                     {"name": "R", "duration": 1, "layers": [{"type": 1, "source": "a"}]}],
        "assets": [{"key": "a", "type": 3, "name": "S"}, {"key": "b", "type": 3, "name": "S"},
                   {"key": "c", "type": 3, "name": "S"}]})";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.files);
        ConfigUtils reader(text, files(std::vector<std::string>(c.files, "f.png")), false);
        std::vector<std::string> placed;
        for (const auto& entry : reader.plan) placed.push_back(entry.comp->name);
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(reader.duration, c.placed.size());
    }
    // With no single-slot segment and no exact match the remainder places nothing.
    const char* noSingles = R"({"type": 2, "sources": [{"name": "S"}],
        "segments": [{"name": "P", "duration": 1, "layers": [{"type": 1, "source": "a"}, {"type": 1, "source": "b"}]}],
        "assets": [{"key": "a", "type": 3, "name": "S"}, {"key": "b", "type": 3, "name": "S"}]})";
    ConfigUtils reader(noSingles, files({"1", "2", "3"}), false);
    EXPECT_EQ(reader.plan.size(), 1u);
    // Segments without slots take no file and are never the end of the plan.
    ConfigUtils slotless(R"({"type": 2, "segments": [{"name": "Z", "duration": 5}]})", files({"1"}), false);
    EXPECT_TRUE(slotless.plan.empty());
    EXPECT_EQ(slotless.duration, 0u);
}

TEST(ConfigUtils, VideoRunsOnlyWithAdapt) {
    // Clipped, so no file is opened: each copy of V covers one second of three.
    std::vector<VeReplaceableAssetInfo> list = {clip("x.MP4", 0, 3), clip("y.mov", 0, 3), clip("z.jpg", 0, 3)};
    ConfigUtils adapt(spreadTemplate("[0, 0, 30]"), list, true);
    EXPECT_EQ(fileIndexes(adapt), (std::vector<int>{0, 0, 0, 1, 1, 1, -1}));
    EXPECT_EQ(adapt.duration, 210u);
    ASSERT_EQ(adapt.plan.size(), 7u);
    EXPECT_DOUBLE_EQ(adapt.plan[1].clipStart, 30);
    EXPECT_DOUBLE_EQ(adapt.plan[2].clipStart, 60);
    EXPECT_DOUBLE_EQ(adapt.plan[2].clipLength, 30) << "the last copy takes the rest";
    EXPECT_DOUBLE_EQ(adapt.plan[1].clipLength, 0);
    EXPECT_EQ(adapt.planStarts.at("V").size(), 7u);

    ConfigUtils plain(spreadTemplate("[0, 0, 30]"), list, false);
    EXPECT_EQ(fileIndexes(plain), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(plain.duration, 90u);
}

// A segment without slots skipped the spread and was placed itself, which
// gave a shorter plan than the rule: the spread runs for it too, and the file
// index stays until a segment with slots takes the video.
TEST(ConfigUtils, SegmentWithoutSlotsSpreadsTheVideoToo) {
    // Z: no slots, 30 frames; B: one slot, 45 frames, whose slot layer covers
    // one second of the one-second clip.
    const char* text = R"({"type": 2, "fps": 30,
        "sources": [{"name": "S", "fps": 30, "layers": [{"type": 1, "ui_key": "_dynamic_img_", "range": [0, 0, 30]}]}],
        "segments": [{"name": "Z", "duration": 30, "layers": [{"type": 4}]},
                     {"name": "B", "duration": 45, "layers": [{"type": 1, "source": "kv"}]}],
        "assets": [{"key": "kv", "type": 3, "name": "S"}]})";
    // The spread Z starts places the video once: the file index then moves
    // on by one (it used to stay, and B spread the same video again).
    ConfigUtils reader(text, {clip("v.mp4", 0, 1)}, true);
    std::vector<std::string> placed;
    for (const auto& entry : reader.plan) placed.push_back(entry.comp->name);
    EXPECT_EQ(placed, (std::vector<std::string>{"B"}));
    EXPECT_EQ(fileIndexes(reader), (std::vector<int>{0}));
    EXPECT_EQ(reader.duration, 45u);
    EXPECT_EQ(reader.planStarts.count("Z"), 0u);

    // Without adapt the slotless segment is placed as a part of its own.
    ConfigUtils plain(text, {clip("v.mp4", 0, 1)}, false);
    EXPECT_EQ(plain.duration, 75u);
}

TEST(ConfigUtils, SpreadMeasuresTheVideoFile) {
    zktest::ConfigFolder folder;
    const std::string video = folder.root() + "/two.mp4";
    const std::string make = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=red:s=64x48:r=15:d=2 "
                             "-c:v mpeg4 '" + video + "'";
    ASSERT_EQ(system(make.c_str()), 0);
    ConfigUtils reader(spreadTemplate("[0, 0, 30]"), files({video}), true);
    ASSERT_EQ(reader.plan.size(), 2u);
    EXPECT_NEAR(reader.plan[1].clipLength, 30, 1.0);
    EXPECT_EQ(reader.duration, 60u);

    // A file that cannot be opened has no length: one copy, nothing left to show.
    ConfigUtils missing(spreadTemplate("[0, 0, 30]"), files({folder.root() + "/missing.mp4"}), true);
    ASSERT_EQ(missing.plan.size(), 1u);
    EXPECT_EQ(missing.plan[0].file, 0);
    EXPECT_DOUBLE_EQ(missing.plan[0].clipLength, 0);
}

// With only a clip start set, the first copy's end was compared with the
// clip's length (-1 - start): the first copy always ended the video. The
// end is the video's own end on the same time line as the clip start.
TEST(ConfigUtils, SpreadWithOnlyAClipStartRunsToTheVideosEnd) {
    zktest::ConfigFolder folder;
    const std::string video = folder.root() + "/three.mp4";
    const std::string make = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i color=c=red:s=32x32:r=15:d=3 "
                             "-c:v mpeg4 '" + video + "'";
    ASSERT_EQ(system(make.c_str()), 0);
    ConfigUtils reader(spreadTemplate("[0, 0, 30]"), {clip(video, 1, -1)}, true);
    ASSERT_EQ(reader.plan.size(), 2u);
    EXPECT_DOUBLE_EQ(reader.plan[0].clipStart, 30);
    EXPECT_DOUBLE_EQ(reader.plan[1].clipStart, 60);
    EXPECT_NEAR(reader.plan[1].clipLength, 30, 1.0);
    // Both bounds set: the clip end, not the length, is where the copies stop.
    ConfigUtils both(spreadTemplate("[0, 0, 30]"), {clip("v.mp4", 2, 4)}, true);
    ASSERT_EQ(both.plan.size(), 2u);
    EXPECT_DOUBLE_EQ(both.plan[1].clipStart, 90);
    // Only a clip end: the first copy starts at the video's start, not at -1 s.
    ConfigUtils endOnly(spreadTemplate("[0, 0, 30]"), {clip("v.mp4", -1, 2)}, true);
    ASSERT_EQ(endOnly.plan.size(), 2u);
    EXPECT_DOUBLE_EQ(endOnly.plan[0].clipStart, 0);
    EXPECT_DOUBLE_EQ(endOnly.plan[1].clipStart, 30);
}

// A spread started by a two-slot segment moved the file index on by two, so
// the video after the spread one was dropped without a word.
TEST(ConfigUtils, SpreadMovesOnByOneFile) {
    const char* text = R"({"type": 2, "fps": 30,
        "sources": [{"name": "S", "fps": 30, "layers": [{"type": 1, "ui_key": "_dynamic_img_", "range": [0, 0, 30]}]}],
        "segments": [{"name": "A", "duration": 60, "layers": [{"type": 1, "source": "k1"}, {"type": 1, "source": "k2"}]},
                     {"name": "V", "duration": 30, "layers": [{"type": 1, "source": "k1"}]}],
        "assets": [{"key": "k1", "type": 3, "name": "S"}, {"key": "k2", "type": 3, "name": "S"}]})";
    ConfigUtils reader(text, {clip("v.mp4", 0, 1), clip("w.mp4", 0, 1), clip("p.png", 0, 1)}, true);
    EXPECT_EQ(fileIndexes(reader), (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(reader.duration, 90u);
}

// A slot layer of no length with no time offset never reached the end of
// the video, so the spread placed copies for ever.
TEST(ConfigUtils, SpreadThatNeverEndsIsStopped) {
    struct Case {
        const char* range;
        int offset;
        const char* sourceFps;
    };
    const Case kCases[] = {{"[0, 0, 0]", 0, "30"}, {"[0, 0, 0]", -5, "30"}, {"[0, 0, 30]", 0, "0"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.range);
        std::string text = spreadTemplate(c.range, c.offset);
        text.replace(text.find("\"fps\": 30, \"layers\""), 9, std::string("\"fps\": ") + c.sourceFps);
        zktest::LogRecorder log;
        ConfigUtils reader(text, {clip("v.mp4", 0, 60)}, true);
        EXPECT_GE(reader.plan.size(), 1u);
        EXPECT_LE(reader.plan.size(), 2u);
    }
    // A huge clip with a tiny step ends at the cap.
    zktest::LogRecorder log;
    ConfigUtils capped(spreadTemplate("[0, 0, 1]"), {clip("v.mp4", 0, 1e9)}, true);
    EXPECT_EQ(capped.plan.size(), 10000u);
    EXPECT_TRUE(log.contains("spread stopped after 10000 parts"));
}

TEST(ConfigUtils, AbsurdNumbersStayInRange) {
    const char* text = R"({"type": 2, "fps": 1e30, "size": [1e40, 2],
        "sources": [{"name": "S", "layers": [{"type": 1, "range": [1e300, -1e300, 1e300]}]}],
        "segments": [{"name": "G", "duration": -9223372036854775807, "layers": [{"type": 1, "source": "k"}]},
                     {"name": "H", "duration": 9223372036854775807, "layers": [{"type": 1, "source": "k"}]}],
        "offsets": {"G": -2147483648, "H": 2147483647},
        "assets": [{"key": "k", "type": 3, "name": "S"}]})";
    ConfigUtils reader(text, {clip("a.mp4", 0, 1), clip("b.mp4", 0, 1), clip("c.png", 0, 1)}, true);
    EXPECT_TRUE(reader.loaded);
    EXPECT_EQ(reader.width, 0) << "a real is not a size";
    EXPECT_EQ(reader.sources.at("S")->layers[0]->start, INT32_MAX);
    EXPECT_EQ(reader.sources.at("S")->layers[0]->in, INT32_MIN);
    EXPECT_FALSE(reader.plan.empty());
}
