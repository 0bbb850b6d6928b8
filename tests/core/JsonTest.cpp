// The JSON front door: getters answer their default for a missing key, a
// wrong type or an index past the end; parsing refuses malformed and too
// deep texts and skips a byte-order mark.

#include "core/Json.h"

#include "support/LogRecorder.h"
#include "support/ScratchTemplate.h"

#include <gtest/gtest.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <string>

using namespace ZKVideoEngine::Core;

namespace {

// Builds nesting from a piece of several characters, which the fill constructor of std::string
// cannot do. A count of 0 gives an empty text.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failure
// the caller still gets the document, and the text is in the message.
rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document doc;
    EXPECT_TRUE(Json::parse(text, doc)) << text;
    return doc;
}

TEST(Json, GettersAnswerTheirDefault) {
    const rapidjson::Document doc =
        parsed(R"({"i": 7, "f": 2.5, "s": "x", "b": true, "big": 1e300, "wide": 5000000000, "a": [1, "two", 3.5]})");
    // A reference into doc, valid only as long as doc lives and is not changed.
    const rapidjson::Value& a = doc["a"];
    struct Case {
        const char* name;
        // Every result is widened to double so that one table serves all number types. The values
        // used, such as 5000000000 and 3.5, are exact in double, so comparing with == is sound.
        double got, expected;
    };
    // The default -1 occurs nowhere in the text, so it can only come from the fallback. 5000000000
    // exceeds the int maximum 2147483647, and 1e300 exceeds the float maximum of about 3.4e38, so
    // both give the default rather than a truncated or infinite value.
    const Case kCases[] = {
        {"int", double(Json::getInt(doc, "i", -1)), 7},
        {"int, missing key", double(Json::getInt(doc, "none", -1)), -1},
        {"int, wrong type", double(Json::getInt(doc, "s", -1)), -1},
        {"int, a real", double(Json::getInt(doc, "f", -1)), -1},
        {"int, wider than 32 bits", double(Json::getInt(doc, "wide", -1)), -1},
        {"int64, wider than 32 bits", double(Json::getInt64(doc, "wide", -1)), 5000000000.0},
        {"float from an integer", double(Json::getFloat(doc, "i", -1)), 7},
        {"float outside the float range", double(Json::getFloat(doc, "big", -1)), -1},
        {"double outside the float range", Json::getDouble(doc, "big", -1), 1e300},
        {"bool", double(Json::getBool(doc, "b", false)), 1},
        {"bool, wrong type", double(Json::getBool(doc, "i", false)), 0},
        {"of a non-object", double(Json::getInt(a, "i", -1)), -1},
        {"element", double(Json::floatAt(a, 2, -1)), 3.5},
        {"element, wrong type", double(Json::floatAt(a, 1, -1)), -1},
        {"element past the end", double(Json::floatAt(a, 3, -1)), -1},
        {"int element past the end", double(Json::intAt(a, 99, -1)), -1},
        {"element of a non-array", double(Json::doubleAt(doc, 0, -1)), -1},
        {"size of a non-array", double(Json::size(doc)), 0},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.got, c.expected) << c.name;
    EXPECT_EQ(Json::getString(doc, "s", "d"), "x");
    EXPECT_EQ(Json::getString(doc, "i", "d"), "d");
    EXPECT_EQ(Json::stringAt(a, 1, "d"), "two");
    EXPECT_EQ(Json::stringAt(a, 3, "d"), "d");
    // The lookups that return a pointer have no default and answer null, both past the end and for
    // a member of something that is not an object.
    EXPECT_EQ(Json::at(a, 3), nullptr);
    EXPECT_EQ(Json::member(a, "i"), nullptr);
}

TEST(Json, ParseRefusesMalformedAndTooDeepTexts) {
    struct Case {
        const char* name;
        std::string text;
        bool parses;
        Json::ParseError error;
    };
    const std::string bom = "\xEF\xBB\xBF";
    // The depth limit is inclusive: kMaxDepth brackets parse and one more is refused. The last two
    // texts are never closed either, so TooDeep rather than Malformed shows that the depth check
    // fires before the end is reached.
    const Case kCases[] = {
        {"object", R"({"a": [1]})", true, Json::ParseError::None},
        {"byte-order mark", bom + R"({"a": 1})", true, Json::ParseError::None},
        {"byte-order mark alone", bom, false, Json::ParseError::Malformed},
        {"empty", "", false, Json::ParseError::Malformed},
        {"truncated", R"({"a": )", false, Json::ParseError::Malformed},
        {"trailing text", "[1] [2]", false, Json::ParseError::Malformed},
        {"at the limit", std::string(Json::kMaxDepth, '[') + std::string(Json::kMaxDepth, ']'), true,
         Json::ParseError::None},
        {"one past the limit", std::string(Json::kMaxDepth + 1, '[') + std::string(Json::kMaxDepth + 1, ']'), false,
         Json::ParseError::TooDeep},
        {"objects past the limit", repeat("{\"a\":", 300), false, Json::ParseError::TooDeep},
        // Refused at the first level past the limit, not read to the end.
        {"2 MB of [", std::string(2 * 1024 * 1024, '['), false, Json::ParseError::TooDeep},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        rapidjson::Document doc;
        // The document starts as an object, so finding it null afterwards proves that a refused
        // parse clears what it held.
        doc.SetObject();
        Json::ParseError error = Json::ParseError::None;
        EXPECT_EQ(Json::parse(c.text, doc, Json::kMaxDepth, &error), c.parses);
        EXPECT_EQ(error, c.error);
        if (!c.parses) { EXPECT_TRUE(doc.IsNull()); }
    }
    rapidjson::Document doc;
    // A null pointer with length 0 is refused like an empty text.
    EXPECT_FALSE(Json::parse(nullptr, 0, doc));
    // "[[1]]" is two levels deep, as the number adds none, so it passes with limit 2 and fails
    // with limit 1.
    EXPECT_TRUE(Json::parse("[[1]]", doc, 2));
    EXPECT_FALSE(Json::parse("[[1]]", doc, 1));
    // The object is level 1, the outer array level 2, and both [1] and the empty {} are level 3.
    EXPECT_EQ(Json::depth(parsed(R"({"a": [[1], {}]})"), Json::kMaxDepth), 3);
    EXPECT_EQ(Json::write(parsed(" { \"a\" : [ 1 , 2 ] } ")), R"({"a":[1,2]})");
}

TEST(Json, DataFilesAreRefusedWithALogLine) {
    zktest::ScratchTemplate t;
    t.write("datas/plain.json", "\xEF\xBB\xBF[1, 2]");
    t.writePacked("datas/packed.json", R"({"index": 3})");
    t.write("datas/deep.json", std::string(1000, '['));
    t.write("datas/bad.json", "[1,");
    struct Case {
        const char* name;
        bool reads;
        // Null means that the read must log nothing at all.
        const char* line;
    };
    const Case kCases[] = {
        {"plain.json", true, nullptr},
        {"packed.json", true, nullptr},
        {"deep.json", false, "nested deeper than 256 levels"},
        {"bad.json", false, "parse error"},
        {"missing.json", false, "not found"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case keeps lines of earlier files out of the counts.
        zktest::LogRecorder log;
        rapidjson::Document doc;
        EXPECT_EQ(Json::readDataFile(t.folder() + "datas/" + c.name, doc), c.reads);
        if (c.line) {
            // The file's name has to stand directly before the reason, and the line must appear
            // exactly once.
            EXPECT_EQ(log.count(std::string(c.name) + " " + c.line), 1u);
        } else {
            EXPECT_TRUE(log.entries().empty());
        }
    }
    rapidjson::Document doc;
    // An empty path is refused as well.
    EXPECT_FALSE(Json::readDataFile("", doc));
}

} // namespace

TEST(Json, NumbersReadBackAsTheValuesWritten) {
    // The reader's fast conversion read 1.0333333333333335 as ...337, so a
    // saved project changed a little on every load; its exact one read
    // "0e38" as about 1.8e19.
    const double values[] = {31.0 / 30, 0.1, 1.0 / 3, 2.0 / 3 * 1e-300, 123456.789e200, -4.9e-324, 1e308, -0.0};
    for (double v : values) {
        SCOPED_TRACE(v);
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        // The value is wrapped in an array so that it can be read back by index.
        writer.StartArray();
        writer.Double(v);
        writer.EndArray();
        rapidjson::Document doc;
        ASSERT_TRUE(Json::parse(buffer.GetString(), buffer.GetSize(), doc));
        // The comparison is exact because one changed last digit is the failure looked for. The
        // default 7.0 is not among the values, so a failed read cannot pass.
        EXPECT_EQ(Json::doubleAt(doc, 0, 7.0), v);
        // -0.0 == 0.0 is true, so the sign needs its own check.
        EXPECT_EQ(std::signbit(Json::doubleAt(doc, 0, 7.0)), std::signbit(v));
    }
    struct Case {
        const char* text;
        double value;
        bool isInt;
    };
    // A zero stays zero whatever its exponent, and 1e-400, too small for a double, is read as 0
    // instead of refused. A fraction or an exponent makes the number a real, so isInt holds only
    // for 7 and -7.
    const Case cases[] = {{"0e38", 0, false}, {"0.0e300", 0, false}, {"-0e5", 0, false}, {"1e-400", 0, false},
                          {"2.5E+3", 2500, false}, {"7", 7, true}, {"-7", -7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        rapidjson::Document doc;
        ASSERT_TRUE(Json::parse(std::string("[") + c.text + "]", doc));
        EXPECT_EQ(doc[0].GetDouble(), c.value);
        EXPECT_EQ(doc[0].IsInt(), c.isInt);
    }
    rapidjson::Document doc;
    // Overflow is treated differently from underflow: a number too large for a double fails the
    // whole parse instead of becoming infinity.
    EXPECT_FALSE(Json::parse("[1e400]", doc));
}
