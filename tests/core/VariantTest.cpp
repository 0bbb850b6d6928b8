/*
 * Pins down how Variant behaves for each kind of value it can hold, using its public interface
 * alone. Table-driven cases cover the type code and equality, while direct expectations cover the
 * getters, copying and assignment. Every value goes in through a constructor and comes back
 * through a getter that may belong to another kind, so most expectations describe conversions. The
 * tests share no state and can run in any order.
 */
#include "core/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

using namespace ZKVideoEngine::Core;

// Null has code 0 and every other kind has one bit of its own, from 1 for bool to 8192 for Affine.
// A bool counts as a number but not as an integer, so the two predicates differ for it as well as
// for float and double.
TEST(Variant, TypeCodesAndPredicates) {
    struct Case { Variant v; int32_t code; bool number, integer; };
    const Case kCases[] = {
        {Variant(), 0, false, false},
        {Variant(true), 1, true, false},
        {Variant(1.5f), 2, true, false},
        {Variant(1.5), 4, true, false},
        {Variant(1), 8, true, true},
        {Variant(1u), 16, true, true},
        {Variant(1L), 32, true, true},
        {Variant(1UL), 64, true, true},
        {Variant("a"), 128, false, false},
        {Variant(Vec2(1, 2)), 256, false, false},
        {Variant(Vec3(1, 2, 3)), 512, false, false},
        {Variant(Vec4(1, 2, 3, 4)), 1024, false, false},
        {Variant(Quaternion()), 2048, false, false},
        {Variant(Color()), 4096, false, false},
        {Variant(Affine()), 8192, false, false},
    };
    for (const Case& c : kCases) {
        // All rows share the same expectation lines, so the trace adds the code to a failure
        // message to show which row broke.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.v.type(), c.code);
        EXPECT_EQ(c.v.isNumber(), c.number);
        EXPECT_EQ(c.v.isInteger(), c.integer);
    }
    EXPECT_TRUE(Variant().isNull());
    EXPECT_TRUE(Variant(true).isBool());
    EXPECT_TRUE(Variant(1L).isInt64());
    EXPECT_TRUE(Variant(1UL).isUInt64());
    EXPECT_TRUE(Variant(std::string("x")).isString());
    EXPECT_TRUE(Variant(Affine()).isAffine());
    EXPECT_FALSE(Variant(1).isUInt());
}

TEST(Variant, NumericConversions) {
    // Fractions are cut towards zero, not rounded or floored: 2.5 gives 2 here and -2.5 gives -2
    // below.
    EXPECT_EQ(Variant(2.5f).getInt(), 2);
    EXPECT_TRUE(Variant(2.5f).getBool());
    EXPECT_FALSE(Variant(0.5f).getBool());             // getBool goes through getInt
    EXPECT_EQ(Variant(-2.5).getInt64(), -2);
    EXPECT_EQ(Variant(-2.5).getInt(), -2);
    EXPECT_EQ(Variant(true).getDouble(), 1.0);
    EXPECT_EQ(Variant(false).getFloat(), 0.0f);
    EXPECT_EQ(Variant(true).getUInt64(), 1u);

    EXPECT_EQ(Variant(-1).getUInt64(), 18446744073709551615ULL);  // sign-extended
    EXPECT_EQ(Variant(-1).getUInt(), 4294967295u);
    EXPECT_EQ(Variant(4294967295u).getInt64(), 4294967295LL);     // zero-extended
    // 4294967295 has all 32 bits set, which is the bit pattern of -1 in a signed 32-bit integer.
    EXPECT_EQ(Variant(4294967295u).getInt(), -1);
    EXPECT_EQ(Variant(-1L).getUInt64(), UINT64_MAX);

    // 64-bit values keep their low 32 bits in the 32-bit getters.
    const long big = (1L << 32) + 7;
    EXPECT_EQ(Variant(big).getInt(), 7);
    EXPECT_EQ(Variant(big).getUInt(), 7u);
    // The low 32 bits of 2^32 are all zero. As getBool goes through getInt, this nonzero value
    // reads as false.
    EXPECT_FALSE(Variant(1L << 32).getBool());

    EXPECT_EQ(Variant(0.1).getFloat(), 0.1f);
    // The expected value is 0.1f widened, not 0.1, because widening keeps the rounding error the
    // float already has.
    EXPECT_EQ(Variant(0.1f).getDouble(), static_cast<double>(0.1f));
    EXPECT_EQ(Variant(-3).getDouble(), -3.0);
    // A double can't hold 2^64 - 1, so both sides round to 2^64 and compare equal.
    EXPECT_EQ(Variant(18446744073709551615UL).getDouble(), 18446744073709551615.0);
    EXPECT_EQ(Variant(7UL).getFloat(), 7.0f);
}

TEST(Variant, FloatingValuesOutOfRangeSaturate) {
    // These casts were undefined and came out as INT_MIN-like garbage.
    EXPECT_EQ(Variant(1e20f).getInt(), INT32_MAX);
    // Values beyond the target range stop at its nearer end. For unsigned targets that end is 0,
    // so -2.5 gives 0 and doesn't wrap to a huge number.
    EXPECT_EQ(Variant(-1e20).getInt(), INT32_MIN);
    EXPECT_EQ(Variant(1e30).getInt64(), INT64_MAX);
    EXPECT_EQ(Variant(1e30).getUInt64(), UINT64_MAX);
    EXPECT_EQ(Variant(5e9).getUInt(), UINT32_MAX);
    // NaN has no nearer end of the range, so it is given the fixed result 0.
    EXPECT_EQ(Variant(std::nan("")).getInt64(), 0);
    EXPECT_EQ(Variant(-2.5f).getUInt(), 0u);
    EXPECT_EQ(Variant(-2.5).getUInt64(), 0u);
    // The limits themselves are exact in a double and must come through unchanged. 4294967294.0,
    // one below the unsigned limit, shows that clamping doesn't start too early.
    EXPECT_EQ(Variant(2147483647.0).getInt(), INT32_MAX);
    EXPECT_EQ(Variant(-2147483648.0).getInt(), INT32_MIN);
    EXPECT_EQ(Variant(4294967295.0).getUInt(), UINT32_MAX);
    EXPECT_EQ(Variant(4294967294.0).getUInt(), 4294967294u);
}

TEST(Variant, NonNumericKindsReadTheirLeadingBytes) {
    Variant null;
    EXPECT_EQ(null.getInt(), 0);
    EXPECT_EQ(null.getDouble(), 0.0);
    EXPECT_EQ(null.getString(), "");
    // Text and numbers are not converted into each other: "12" reads as 0, not 12, and 42 reads as
    // an empty text, not "42".
    EXPECT_EQ(Variant("12").getInt(), 0);
    EXPECT_EQ(Variant(42).getString(), "");
    EXPECT_EQ(Variant(Vec2(3, 4)).getFloat(), 3.0f);

    Vec3 widened = Variant(Vec2(3, 4)).getVec3();
    // A Vec2 supplies x and y only, so the third component must read as zero and not as leftover
    // memory.
    EXPECT_EQ(widened.x, 3.0f);
    EXPECT_EQ(widened.y, 4.0f);
    EXPECT_EQ(widened.z, 0.0f);

    Color c = Variant(Color(0.1f, 0.2f, 0.3f, 0.4f)).getColor();
    EXPECT_FLOAT_EQ(c.b(), 0.3f);
    Affine a = Variant(Affine(1, 2, 3, 4, 5, 6)).getAffine();
    EXPECT_EQ(a, Affine(1, 2, 3, 4, 5, 6));
    Quaternion q = Variant(Quaternion(0.1f, 0.2f, 0.3f, 0.9f)).getQuaternion();
    EXPECT_FLOAT_EQ(q.w, 0.9f);
    Vec4 v4 = Variant(Vec4(1, 2, 3, 4)).getVec4();
    EXPECT_EQ(v4.w, 4.0f);
}

// The type codes must match before values are compared, so 1 and 1u differ. Floats allow a small
// tolerance: a gap of about 5e-7 is equal, one of 1e-5 is not. Doubles are stricter, since 1e-12
// already separates them. Texts compare over their full length, past an embedded zero byte.
TEST(Variant, Equality) {
    struct Case { Variant a, b; bool equal; };
    const Case kCases[] = {
        {Variant(), Variant(), false},                      // two nulls are never equal
        {Variant(1.0f), Variant(1.0000005f), true},
        {Variant(1.0f), Variant(1.00001f), false},
        {Variant(1.0), Variant(1.0), true},
        {Variant(1.0), Variant(1.0 + 1e-12), false},
        {Variant(1), Variant(1u), false},                   // different codes
        {Variant(1.0f), Variant(1.0), false},
        {Variant(true), Variant(true), true},
        {Variant(true), Variant(false), false},
        {Variant(-5L), Variant(-5L), true},
        {Variant(7UL), Variant(8UL), false},
        {Variant("abc"), Variant(std::string("abc")), true},
        {Variant("abc"), Variant("abd"), false},
        {Variant(std::string("a\0b", 3)), Variant(std::string("a\0c", 3)), false},
        {Variant(Vec2(1, 2)), Variant(Vec2(1, 2)), true},
        {Variant(Vec2(1, 2)), Variant(Vec3(1, 2, 0)), false},
        {Variant(Vec3(1, 2, 3)), Variant(Vec3(1, 2, 4)), false},
        {Variant(Color(-1, 0, 0, 1)), Variant(Color(0, -1, 0, 0)), true},  // both nil colours
        {Variant(Affine()), Variant(Affine(1, 0, 0, 1, 0, 0)), true},
    };
    for (size_t i = 0; i < sizeof(kCases) / sizeof(kCases[0]); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(kCases[i].a == kCases[i].b, kCases[i].equal);
        // The two operators must stay exact opposites, also for two nulls, where == is false and
        // != is true.
        EXPECT_EQ(kCases[i].a != kCases[i].b, !kCases[i].equal);
    }
}

TEST(Variant, CopiesOwnTheirTextAndValue) {
    std::string source = "first";
    Variant original(source);
    Variant copy(original);
    source = "changed";
    original = Variant("other");
    // Both the source string and the original Variant have changed by now, so a copy that shared
    // either one's text would fail here.
    EXPECT_EQ(copy.getString(), "first");
    EXPECT_TRUE(copy.isString());

    Variant assigned;
    assigned = copy;
    EXPECT_EQ(assigned.getString(), "first");
    // Self-assignment must not release or clear the text before it has been read.
    assigned = assigned;
    EXPECT_EQ(assigned.getString(), "first");

    // A null pointer used to crash when taken as a text.
    Variant fromNull(static_cast<const char*>(nullptr));
    // A null pointer still makes a Variant of the string kind with an empty text; it doesn't
    // become a null Variant.
    EXPECT_TRUE(fromNull.isString());
    EXPECT_EQ(fromNull.getString(), "");
}

TEST(Variant, AssignmentLeavesNoBytesOfTheOldValue) {
    // Assigning a null or a narrower kind used to keep the old payload's bytes,
    // so a null read back the previous x and a Vec2 the previous z.
    Variant v(Vec3(5, 6, 7));
    v = Variant();
    EXPECT_EQ(v.getFloat(), 0.0f);
    EXPECT_EQ(v.getString(), "");

    v = Variant(Vec3(5, 6, 7));
    v = Variant(Vec2(1, 2));
    EXPECT_EQ(v.getVec3().z, 0.0f);

    v = Variant(Affine(1, 2, 3, 4, 5, 6));
    v = Variant(true);
    // A bool is narrower than a Vec2, so reading y goes past the new value. It must find zero
    // there, not something left from the six Affine numbers.
    EXPECT_EQ(v.getVec2().y, 0.0f);
    EXPECT_EQ(v.getInt(), 1);
}
