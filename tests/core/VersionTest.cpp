/*
 * Checks how VersionManager reads dotted version texts, compares them and builds them. The parsing
 * table fixes what counts as valid and what the number fields hold afterwards, and the comparison
 * tables run each pair with and without the patch number. One test compares against the engine's
 * own version, so its table depends on that constant.
 */
#include "core/VersionManager.h"

#include <gtest/gtest.h>

using namespace ZKVideoEngine::Core;

TEST(Version, ParsesDottedTexts) {
    struct Case { const char* text; bool valid; unsigned major, minor, patch; const char* extra; };
    const Case kCases[] = {
        {"2.0.0", true, 2, 0, 0, ""},
        {"2.0", true, 2, 0, 0, ""},
        {"2", false, 2, 0, 0, ""},                 // one number is not a version
        {"2.2.10.release", true, 2, 2, 10, "release"},
        {"2.0.0.beta.x", true, 2, 0, 0, "beta"},   // parts past the fourth are ignored
        {"1.2.", true, 1, 2, 0, ""},               // a trailing dot ends the text
        {".1.2", false, 0, 0, 0, ""},
        {"1..2", false, 1, 0, 0, ""},
        {"1.a.2", false, 1, 0, 0, ""},
        {"1.2.b", false, 1, 2, 0, ""},
        {"1.2.3.x..y", false, 1, 2, 3, "x"},       // later parts still must not be empty
        {"", false, 0, 0, 0, ""},
        {"99999999999.1", false, 0, 0, 0, ""},     // beyond a signed 32-bit number
        {"1.2147483647", true, 1, 2147483647u, 0, ""},
        {"1.2147483648", false, 1, 0, 0, ""},
    };
    // Parsing stops at the first bad part but keeps what it has read: "1.2.b" is invalid, yet
    // major is 1 and minor is 2. The static check must agree with the object's.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        VersionManager v(c.text);
        EXPECT_EQ(v.isValid(), c.valid);
        EXPECT_EQ(VersionManager::isValid(c.text), c.valid);
        EXPECT_EQ(v.getMajor(), c.major);
        EXPECT_EQ(v.getMinor(), c.minor);
        EXPECT_EQ(v.getPatch(), c.patch);
        EXPECT_EQ(v.getExtra(), c.extra);
        // The text is kept exactly as given, even when it is invalid.
        EXPECT_EQ(v.getText(), c.text);
    }
}

TEST(Version, ComparesWithAndWithoutPatch) {
    struct Case { const char* a; const char* b; int withoutPatch, withPatch; };
    const Case kCases[] = {
        {"1.3.9", "1.4.0", -1, -1},
        {"2.0.0", "2.0.0", 0, 0},
        {"2.1", "2.0.5", 1, 1},
        {"2.2.8", "2.2.7", 0, 1},
        {"2.2.7", "2.2.7", 0, 0},
        {"2.2.5", "2.2.7", 0, -1},
        {"10.0.0", "9.9.9", 1, 1},                 // numbers, not text order
        {"3", "2.9", 1, 1},                        // an unparsed text still compares by its numbers
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        // Without the patch number, "2.2.8" and "2.2.7" count as equal; a difference in major or
        // minor decides either way.
        EXPECT_EQ(VersionManager::compareVersion(c.a, c.b, false), c.withoutPatch);
        EXPECT_EQ(VersionManager::compareVersion(c.a, c.b, true), c.withPatch);
    }
}

// The zero for "2.2.10" with the patch included means the engine version is 2.2.10. These rows
// have to be updated whenever that version changes.
TEST(Version, ComparesWithTheEngineVersion) {
    struct Case { const char* text; int withoutPatch, withPatch; };
    const Case kCases[] = {
        {"2.2.3", 0, -1},
        {"2.2.10", 0, 0},
        {"2.2.11", 0, 1},
        {"2.3.0", 1, 1},
        {"1.9.9", -1, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        VersionManager v(c.text);
        EXPECT_EQ(v.compareWithCurrentVersion(false), c.withoutPatch);
        EXPECT_EQ(v.compareWithCurrentVersion(true), c.withPatch);
    }
}

TEST(Version, CreatesAndChecksTexts) {
    EXPECT_EQ(VersionManager::createVersion(2, 2, 10, "release"), "2.2.10.release");
    // An empty extra part still gets its dot, so the text ends in one.
    EXPECT_EQ(VersionManager::createVersion(1, 4, 0, ""), "1.4.0.");
    EXPECT_TRUE(VersionManager::isDigitString("0123"));
    // An empty text has no digits and is refused, and so is a sign.
    EXPECT_FALSE(VersionManager::isDigitString(""));
    EXPECT_FALSE(VersionManager::isDigitString("12a"));
    EXPECT_FALSE(VersionManager::isDigitString("-1"));
}
