/*
 * Checks ZKVEVariant as a tagged value: its kind codes, conversions and equality, its JSON text in
 * both directions, and the ZKUtilTools helpers that turn an affine into the engine's form and
 * interpolate two variants. The tests mostly run tables of cases in a loop. Those that read JSON
 * go through readBack, which parses into a copy of a chosen start value, so a refused text shows
 * as that start value surviving.
 */
#include "core/Affine.h"
#include "edit/ZKUtilTools.h"
#include "edit/ZKVEVariant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace ZKEdit;

namespace {

// Gives back only the resulting variant, so a caller detects a refusal by passing a start value
// the text could not produce. With the default null start, a refused text and a null record look
// the same.
ZKVEVariant readBack(const std::string& text, const ZKVEVariant& start = ZKVEVariant()) {
    ZKVEVariant v = start;
    v.setFromJsonString(text);
    return v;
}

} // namespace

// Each kind is a single bit, which is what lets a record's type name several kinds at once, as 768
// = 512 + 256 does in ReaderRules. Bool counts as a number but not as an integer.
TEST(ZKVEVariant, KindsTestsAndGetters) {
    struct Case { ZKVEVariant v; int32_t type; bool number, integer; };
    const Case kCases[] = {
        {ZKVEVariant(), 0, false, false},
        {ZKVEVariant(true), 1, true, false},
        {ZKVEVariant(0.25f), 2, true, false},
        {ZKVEVariant(0.1), 4, true, false},
        {ZKVEVariant(-3), 8, true, true},
        {ZKVEVariant(7u), 16, true, true},
        {ZKVEVariant(-9L), 32, true, true},
        {ZKVEVariant(9UL), 64, true, true},
        {ZKVEVariant("text"), 128, false, false},
        {ZKVEVariant(ZKVEVec2{1, 2}), 256, false, false},
        {ZKVEVariant(ZKVEVec3{1, 2, 3}), 512, false, false},
        {ZKVEVariant(ZKVEVec4{1, 2, 3, 4}), 1024, false, false},
        {ZKVEVariant(ZKVEColor{0.1f, 0.2f, 0.3f, 0.4f}), 4096, false, false},
        {ZKVEVariant(ZKVEAffine{1, 0, 0, 1, 10, 20}), 8192, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.v.type(), c.type);
        EXPECT_EQ(c.v.isNumber(), c.number);
        EXPECT_EQ(c.v.isInteger(), c.integer);
        // Copy construction and assignment over an existing null variant are separate paths, and
        // both must carry the kind.
        ZKVEVariant copy(c.v);
        EXPECT_EQ(copy.type(), c.type);
        ZKVEVariant assigned;
        assigned = c.v;
        EXPECT_EQ(assigned.type(), c.type);
    }
    // A getter of another numeric kind converts, dropping the fraction: 2.9 gives 2, not 3.
    EXPECT_EQ(ZKVEVariant(2.9f).getInt(), 2);
    EXPECT_EQ(ZKVEVariant(std::string("x")).getString(), "x");
    EXPECT_TRUE(ZKVEVariant(0.5f) == ZKVEVariant(0.5f));
    EXPECT_TRUE(ZKVEVariant(1) != ZKVEVariant(1L));  // same value, other kind
}

TEST(ZKVEVariant, AffineOrderThroughTheEngine) {
    // Public order m00, m10, m01, m11, m02, m12; a point goes x' = m00 x + m01 y + m02.
    const ZKVEAffine a{2, 3, 4, 5, 6, 7};
    // The six values all differ, so two swapped slots cannot pass unnoticed.
    const auto engine = ZKUtilTools::ConvertZKAffineToVeAffine(a);
    EXPECT_FLOAT_EQ(engine.m00, 2);
    EXPECT_FLOAT_EQ(engine.m10, 3);
    EXPECT_FLOAT_EQ(engine.m01, 4);
    EXPECT_FLOAT_EQ(engine.m11, 5);
    EXPECT_FLOAT_EQ(engine.m02, 6);
    EXPECT_FLOAT_EQ(engine.m12, 7);
    float x = 1, y = 1;
    engine.transform(x, y);
    // For the point (1, 1) this is 12 and the next 15; with m10 and m01 exchanged, x would come
    // out as 2 + 3 + 6 = 11.
    EXPECT_FLOAT_EQ(x, 2 + 4 + 6);
    EXPECT_FLOAT_EQ(y, 3 + 5 + 7);
    const ZKVEAffine back = ZKVEVariant(a).getAffine();
    EXPECT_FLOAT_EQ(back.m10, 3);
    EXPECT_FLOAT_EQ(back.m01, 4);
    EXPECT_FLOAT_EQ(back.m12, 7);
}

TEST(ZKVEVariant, JsonTextFormRoundTrips) {
    // typeBack is the kind after reading, which is not always the kind written: a double returns
    // as float (4 to 2), and every integer kind returns as signed 64-bit (32).
    struct Case { ZKVEVariant v; const char* text; int32_t typeBack; };
    const Case kCases[] = {
        {ZKVEVariant(), R"({"type":0,"value":null})", 0},
        {ZKVEVariant(true), R"({"type":1,"value":true})", 1},
        {ZKVEVariant(0.25f), R"({"type":2,"value":0.25})", 2},
        {ZKVEVariant(0.5), R"({"type":4,"value":0.5})", 2},
        {ZKVEVariant(-3), R"({"type":8,"value":-3})", 32},
        {ZKVEVariant(7u), R"({"type":16,"value":7})", 32},
        {ZKVEVariant(-9L), R"({"type":32,"value":-9})", 32},
        {ZKVEVariant(18446744073709551615UL), R"({"type":64,"value":-1})", 32},
        {ZKVEVariant("a \"q\""), R"({"type":128,"value":"a \"q\""})", 128},
        {ZKVEVariant(ZKVEVec2{1, 2}), R"({"type":256,"value":[1.0,2.0]})", 256},
        {ZKVEVariant(ZKVEVec3{1, 2, 3}), R"({"type":512,"value":[1.0,2.0,3.0]})", 512},
        {ZKVEVariant(ZKVEVec4{1, 2, 3, 4}), R"({"type":1024,"value":[1.0,2.0,3.0,4.0]})", 1024},
        {ZKVEVariant(ZKVEColor{0.5f, 0.25f, 0, 1}), R"({"type":4096,"value":[0.5,0.25,0.0,1.0]})", 4096},
        {ZKVEVariant(ZKVEAffine{1, 0, 0, 1, 10, 20}), R"({"type":8192,"value":[1.0,0.0,0.0,1.0,10.0,20.0]})", 8192},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        // The text is compared exactly, so key order, the lack of spaces and 1.0 rather than 1 are
        // all part of the form.
        EXPECT_EQ(c.v.toJsonString(), c.text);
        const ZKVEVariant back = readBack(c.text, ZKVEVariant("before"));
        if (c.typeBack == 0) {
            // A null record leaves a variant that was not null as it was.
            EXPECT_EQ(back.getString(), "before");
            continue;
        }
        EXPECT_EQ(back.type(), c.typeBack);
        // Equality also compares kinds, so it can hold only where the kind survives the trip.
        if (c.typeBack == c.v.type()) { EXPECT_TRUE(back == c.v); }
        // Casting the unsigned value gives one expectation for all integer kinds: -3 stays -3, and
        // 18446744073709551615 wraps to -1, the number its text holds.
        if (c.v.isInteger()) { EXPECT_EQ(back.getInt64(), static_cast<int64_t>(c.v.getUInt64())); }
        if (c.v.isFloat() || c.v.isDouble()) { EXPECT_FLOAT_EQ(back.getFloat(), c.v.getFloat()); }
    }
    // A double comes back as the float nearest to it.
    const ZKVEVariant tenth = readBack(ZKVEVariant(0.1).toJsonString());
    EXPECT_TRUE(tenth.isFloat());
    // Compared exactly, without the tolerance of EXPECT_FLOAT_EQ, because the very nearest float
    // is required.
    EXPECT_EQ(tenth.getFloat(), 0.1f);
}

TEST(ZKVEVariant, ReaderRules) {
    // A type of 128 marks a refused row, where the start string must remain and first is not
    // looked at. Otherwise first is the x of a 2-vector or the value read as float.
    struct Case { const char* text; int32_t type; float first; };
    const Case kCases[] = {
        {R"({"type":1,"value":true})", 1, 1},
        {R"({"type":2,"value":3})", 2, 3},          // an integer under float reads as float
        {R"({"type":1,"value":2.5})", 2, 2.5f},     // a number under bool reads as float
        {R"({"type":4,"value":1e300})", 128, 0},    // beyond the float range: unchanged
        {R"({"type":256,"value":[1,2,3]})", 256, 1},
        {R"({"type":768,"value":[4,5,6]})", 256, 4},  // the 2-vector bit is checked first
        {R"({"type":512,"value":[1,2]})", 128, 0},  // too few elements
        {R"({"type":8192,"value":[1,2,3,4,5]})", 128, 0},
        {R"({"type":128,"value":[7,8]})", 128, 0},  // an array under string alone: no kind bit
        {R"({"type":384,"value":[7,8]})", 256, 7},
        {R"({"type":256,"value":["x",2]})", 256, 0},  // an element that is not a number reads 0
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const ZKVEVariant v = readBack(c.text, ZKVEVariant("keep"));
        EXPECT_EQ(v.type(), c.type);
        // The kind alone would not prove a refusal, since a string read from the text would also
        // be 128; the content settles it.
        if (c.type == 128) {
            EXPECT_EQ(v.getString(), "keep");
        } else if (v.isVec2()) {
            EXPECT_FLOAT_EQ(v.getVec2().x, c.first);
        } else {
            EXPECT_FLOAT_EQ(v.getFloat(), c.first);
        }
    }
}

// The start value is a plain int because the reader yields integers as kind 32, so isInt() holds
// only if nothing was written.
TEST(ZKVEVariant, MalformedTextsLeaveTheValue) {
    const char* kTexts[] = {
        "",
        "not json",
        "[1,2]",
        "{\"value\":1}",
        "{\"type\":\"2\",\"value\":1}",
        "{\"type\":2}",
        "{\"type\":2.5,\"value\":1}",
        "{\"type\":99999999999,\"value\":1}",
        "{\"type\":2,\"value\":{\"a\":1}}",
        "{\"type\":2,\"value\":1",
        "\xEF\xBB\xBF",
    };
    for (const char* text : kTexts) {
        SCOPED_TRACE(text);
        const ZKVEVariant v = readBack(text, ZKVEVariant(42));
        EXPECT_TRUE(v.isInt());
        EXPECT_EQ(v.getInt(), 42);
    }
    // Nesting far beyond any record is refused rather than walked.
    std::string deep = "{\"type\":256,\"value\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // A parser that recursed once per bracket could exhaust the stack at 100000 levels.
    EXPECT_EQ(readBack(deep, ZKVEVariant(1)).getInt(), 1);
    // A byte-order mark in front of a good record is skipped.
    EXPECT_TRUE(readBack("\xEF\xBB\xBF{\"type\":1,\"value\":false}").isBool());
}

// Two numbers of any kinds give a float, a + (b - a) * t, so false and 1.0 at 0.5 give 0.5. A
// number with a vector, two colours or two strings give null.
TEST(ZKVEVariant, Lerp) {
    struct Case { ZKVEVariant a, b; float t; bool null; float expect; };
    const Case kCases[] = {
        {ZKVEVariant(0.f), ZKVEVariant(10.f), 0.25f, false, 2.5f},
        {ZKVEVariant(0), ZKVEVariant(10), 0.5f, false, 5.f},
        {ZKVEVariant(false), ZKVEVariant(1.0), 0.5f, false, 0.5f},
        {ZKVEVariant(0.f), ZKVEVariant(10.f), 2.f, false, 20.f},  // no clamping
        {ZKVEVariant(0.f), ZKVEVariant(ZKVEVec2{1, 1}), 0.5f, true, 0},
        {ZKVEVariant(ZKVEColor{}), ZKVEVariant(ZKVEColor{1, 1, 1, 1}), 0.5f, true, 0},
        {ZKVEVariant("a"), ZKVEVariant("b"), 0.5f, true, 0},
    };
    for (const Case& c : kCases) {
        const ZKVEVariant r = ZKUtilTools::Lerp(c.a, c.b, c.t);
        EXPECT_EQ(r.isNull(), c.null);
        if (!c.null) {
            EXPECT_TRUE(r.isFloat());
            EXPECT_FLOAT_EQ(r.getFloat(), c.expect);
        }
    }
    // Components are interpolated separately. y starts at 10, so a result that forgot the start
    // value would give 5 instead of 15, while x alone would still pass.
    const ZKVEVariant v = ZKUtilTools::Lerp(ZKVEVariant(ZKVEVec2{0, 10}), ZKVEVariant(ZKVEVec2{10, 20}), 0.5f);
    ASSERT_TRUE(v.isVec2());
    EXPECT_FLOAT_EQ(v.getVec2().x, 5);
    EXPECT_FLOAT_EQ(v.getVec2().y, 15);
}
