// The per-frame rows of the effects: inline rows, data files (plain and
// packed), row selection by frame, and hostile or broken data: short rows,
// elements of the wrong kind, values out of range, missing files, names
// that try to leave the template's datas/ folder. Each fault is logged and
// leaves rows the effects can draw with.

#include "effects/basic/EffectRows.h"
#include "effects/basic/EffectJson.h"

#include "core/Json.h"
#include "engine/config/Config.h"
#include "support/LogRecorder.h"
#include "support/ScratchTemplate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const char* kConfig = R"({"type":1,"version":"2.1.0","main":"main","fps":25,
  "comps":[{"name":"main","size":[32,32],"duration":20}]})";

// A contrast-like row: two required values and one optional.
EffectRows pairRows() {
    return EffectRows("test", EffectRows::Form::Array,
                      {{"contrast", 1, -10, 10}, {"brightness", 0, -100, 100}, {"extra", 7, 0, 100}}, 2);
}

struct Fixture {
    ScratchTemplate folder;
    std::unique_ptr<Config> config;
    Fixture() { config.reset(new Config(kConfig, folder.folder())); }
    // The rows of a record {"data": data}.
    void load(EffectRows& rows, const std::string& data) {
        rapidjson::Document doc;
        ASSERT_TRUE(Json::parse("{\"data\":" + data + "}", doc));
        rows.load(doc, config.get());
    }
};

TEST(EffectRows, FramesTakeTheirRowAndThePastTheLast) {
    Fixture f;
    std::string text = "[";
    for (int i = 0; i < 10; ++i) text += std::string(i ? "," : "") + "[" + std::to_string(i) + ", 0]";
    text += "]";
    for (bool packed : {false, true}) {
        SCOPED_TRACE(packed ? "packed" : "plain");
        if (packed) {
            f.folder.writePacked("datas/rows.dat", text);
        } else {
            f.folder.write("datas/rows.dat", text);
        }
        EffectRows rows = pairRows();
        f.load(rows, "\"rows.dat\"");
        ASSERT_EQ(rows.count(), 10u);
        EXPECT_TRUE(rows.animated());
        for (int64_t frame = 0; frame < 10; ++frame) EXPECT_EQ(rows.row(frame)[0], float(frame)) << frame;
        EXPECT_EQ(rows.row(25)[0], 9.f);
        EXPECT_EQ(rows.row(-1)[0], 9.f);
        // The optional value never given keeps its default.
        EXPECT_EQ(rows.row(3)[2], 7.f);
    }
}

TEST(EffectRows, InlineRowsAndForms) {
    Fixture f;
    struct Case {
        const char* what;
        EffectRows::Form form;
        const char* data;
        size_t count;
        float first;
    };
    const Case kCases[] = {
        {"an inline array is one row", EffectRows::Form::Array, "[2, 5]", 1, 2},
        {"an inline number is one row", EffectRows::Form::Number, "3", 1, 3},
        {"an array where a number is the row gives none", EffectRows::Form::Number, "[2]", 0, 0},
        {"an object gives none", EffectRows::Form::Array, "{\"a\":1}", 0, 0},
        {"null gives none", EffectRows::Form::Array, "null", 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EffectRows rows("test", c.form, {{"a", 0, -10, 10}, {"b", 0, -10, 10}}, c.form == EffectRows::Form::Array ? 2 : 1);
        f.load(rows, c.data);
        ASSERT_EQ(rows.count(), c.count);
        EXPECT_FALSE(rows.animated());
        if (c.count) {
            EXPECT_EQ(rows.row(0)[0], c.first);
        } else {
            EXPECT_EQ(rows.row(0), nullptr);
        }
    }
}

TEST(EffectRows, BrokenRowsAreLoggedAndRepeatTheRowBefore) {
    Fixture f;
    struct Case {
        const char* what;
        const char* text;
        std::vector<float> firsts; // value 0 of each row
        std::vector<float> seconds;
        const char* logged;
        size_t lines = 1; // one per value at fault, not one per row
    };
    const Case kCases[] = {
        // A skipped element used to move every later row up one frame.
        {"an element that is no row", R"([[1, 10], "x", [3, 30]])", {1, 1, 3}, {10, 10, 30}, "are not rows of numbers"},
        {"a non-number inside a row", R"([[1, 10], [2, "y"], [3, 30]])", {1, 1, 3}, {10, 10, 30},
         "are not rows of numbers"},
        // Short rows used to be read past their end.
        {"a row shorter than the effect reads", R"([[1, 10], [2], [3, 30]])", {1, 1, 3}, {10, 10, 30},
         "hold fewer than 2 values"},
        {"a broken first row takes the defaults", R"([[], [3, 30]])", {1, 3}, {0, 30}, "hold fewer than 2 values"},
        {"values out of range are clamped", R"([[50, -1000], [1e300, 5]])", {10, 10}, {-100, 5}, "out of range", 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        LogRecorder log;
        f.folder.write("datas/broken.json", c.text);
        EffectRows rows = pairRows();
        f.load(rows, "\"broken.json\"");
        ASSERT_EQ(rows.count(), c.firsts.size());
        for (size_t i = 0; i < c.firsts.size(); ++i) {
            EXPECT_EQ(rows.row(int64_t(i))[0], c.firsts[i]) << i;
            EXPECT_EQ(rows.row(int64_t(i))[1], c.seconds[i]) << i;
        }
        EXPECT_EQ(log.count(c.logged), c.lines);
    }
}

TEST(EffectRows, OptionalValuesCarryOverFromTheRowBefore) {
    Fixture f;
    f.folder.write("datas/rows.json", "[[1, 2], [1, 2, 40], [1, 2], [1, 2, 60]]");
    EffectRows rows = pairRows();
    f.load(rows, "\"rows.json\"");
    ASSERT_EQ(rows.count(), 4u);
    const float expected[] = {7, 40, 40, 60};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rows.row(i)[2], expected[i]) << i;
}

TEST(EffectRows, UnreadableDataFilesGiveNoRowsAndALogLine) {
    Fixture f;
    // A file outside datas/ that a hostile name could reach.
    const std::string outside = "[[5, 5]]";
    std::ofstream(f.folder.root() + "/outside/rows.json") << outside;
    std::ofstream(f.folder.folder() + "config-rows.json") << outside;
    f.folder.write("datas/object.json", "{\"rows\": [[1, 2]]}");
    f.folder.write("datas/broken.json", "[[1, 2],");
    struct Case {
        const char* what;
        const char* data;
        const char* logged;
    };
    const Case kCases[] = {
        {"a missing file", "\"missing.json\"", "not found"},
        {"a name leaving datas/ for the template", "\"../config-rows.json\"", "refused"},
        {"a name leaving the template", "\"../../outside/rows.json\"", "refused"},
        {"an absolute name", "\"/etc/passwd\"", "refused"},
        {"a file that does not parse", "\"broken.json\"", "parse error"},
        {"a file whose root is no array", "\"object.json\"", "holds no rows"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        LogRecorder log;
        EffectRows rows = pairRows();
        f.load(rows, c.data);
        EXPECT_EQ(rows.count(), 0u);
        EXPECT_EQ(rows.row(0), nullptr);
        EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }
}

TEST(EffectRows, CodeAddsRowsWithinRange) {
    EffectRows rows("test", EffectRows::Form::Number, {{"size", 0, 0, 100}}, 1);
    const float values[] = {5, -3, 500};
    for (float v : values) rows.add(&v);
    ASSERT_EQ(rows.count(), 3u);
    EXPECT_EQ(rows.row(0)[0], 5.f);
    EXPECT_EQ(rows.row(1)[0], 0.f);
    EXPECT_EQ(rows.row(2)[0], 100.f);
}

// The whole numbers of the keyed tables (mosaic, reflection, frame) by one
// rule. Used to go wrong: the reflection and the frame refused 2.0 where the
// mosaic took it, and the mosaic's cast did not truncate the same way.
TEST(EffectJson, WholeNumbersTruncateAndSaturate) {
    struct Case {
        const char* json;
        bool read;
        int value;
    };
    const Case kCases[] = {
        {"3", true, 3},          {"2.0", true, 2},          {"2.7", true, 2},         {"-2.7", true, -2},
        {"1e30", true, INT32_MAX}, {"-1e30", true, INT32_MIN}, {"\"3\"", false, 7}, {"true", false, 7},
        {"null", false, 7},      {"[3]", false, 7},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.json);
        rapidjson::Document doc;
        ASSERT_TRUE(Json::parse(c.json, doc));
        int out = 7;
        EXPECT_EQ(EffectJson::readInteger(doc, out), c.read);
        EXPECT_EQ(out, c.value);
    }
}

} // namespace
} // namespace zktest
