/*
 * Checks the text helpers of StringUtil and the Base64 functions against literal byte strings.
 * Most tests loop over a table of inputs, and SCOPED_TRACE puts the row at hand into a failure
 * message. The locale conversions depend on the LC_CTYPE setting of the whole process, so that
 * test changes it only through a scoped guard. The Base64 tests fill or size their buffers so that
 * the terminator and the returned length are checked along with the bytes.
 */
#include "core/Base64.h"
#include "core/StringUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs a block under one LC_CTYPE locale and puts the previous one back.
class CtypeLocale {
public:
    // A null name only queries the locale. The answer is copied because a later setlocale call may
    // overwrite the string it points to.
    explicit CtypeLocale(const char* name) : mPrevious(setlocale(LC_CTYPE, nullptr)) {
        mOk = setlocale(LC_CTYPE, name) != nullptr;
    }
    // Runs on an early return from a failed ASSERT too, so later tests do not inherit the locale.
    ~CtypeLocale() { setlocale(LC_CTYPE, mPrevious.c_str()); }
    bool ok() const { return mOk; }

private:
    std::string mPrevious;
    bool mOk;
};

} // namespace

TEST(StringUtil, NewLinesAndCase) {
    EXPECT_EQ(StringUtil::formatNewLine("a\r\nb\rc\n"), "a\nb\nc\n");
    // A lone "\r", a "\r\n" pair and a lone "\n" give one newline each, hence three.
    EXPECT_EQ(StringUtil::formatNewLine("\r\r\n\n"), "\n\n\n");
    // Only ASCII letters change; the bytes of "é" stay as they are.
    EXPECT_EQ(StringUtil::strToLower("AbC-\xC3\x89"), "abc-\xC3\x89");
    EXPECT_EQ(StringUtil::strToUpper("aBc-\xC3\xA9"), "ABC-\xC3\xA9");
}

TEST(StringUtil, SplitReadsItemsLikeLines) {
    struct Case { const char* text; std::vector<std::string> items; };
    // A separator ends an item, so a trailing one adds no empty item: "," holds one empty item and
    // "" holds none.
    const Case kCases[] = {
        {"a,,b,", {"a", "", "b"}},
        {"", {}},
        {",a", {"", "a"}},
        {"a", {"a"}},
        {",", {""}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StringUtil::split(c.text, ','), c.items);
    }
}

TEST(StringUtil, Utf8AndWideRoundTrip) {
    // One, two, three and four-byte sequences.
    const std::string utf8 = "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    // Each code point takes one element, which needs a wchar_t wider than 16 bits for 0x1F600.
    const std::wstring wide = {L'A', wchar_t(0xE9), wchar_t(0x4E2D), wchar_t(0x1F600)};
    EXPECT_EQ(StringUtil::UTF8ToUnicode(utf8), wide);
    EXPECT_EQ(StringUtil::UnicodeToUTF8(wide), utf8);
    // These bytes are U+10FFFF, the last code point there is.
    EXPECT_EQ(StringUtil::UnicodeToUTF8(StringUtil::UTF8ToUnicode("\xF4\x8F\xBF\xBF")), "\xF4\x8F\xBF\xBF");
}

TEST(StringUtil, InvalidUtf8GivesEmptyText) {
    const char* kInvalid[] = {
        "a\x80",             // lone continuation byte
        "\xC3",              // cut short
        "\xE4\xB8",          // cut short
        "\xC0\xAF",          // overlong '/'
        "\xED\xA0\x80",      // surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xFF",
    };
    for (const char* text : kInvalid) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        // One bad sequence empties the whole result: the valid "a" before the lone continuation
        // byte is lost as well.
        EXPECT_EQ(StringUtil::UTF8ToUnicode(text), L"");
    }
    EXPECT_EQ(StringUtil::UnicodeToUTF8(std::wstring(1, wchar_t(0xD800))), "");
    EXPECT_EQ(StringUtil::UnicodeToUTF8(std::wstring(1, wchar_t(0x110000))), "");
}

TEST(StringUtil, LocaleEncodingConversions) {
    {
        CtypeLocale utf8("C.UTF-8");
        ASSERT_TRUE(utf8.ok());
        EXPECT_EQ(StringUtil::UTF8ToANSI("d\xC3\xA9j\xC3\xA0"), "d\xC3\xA9j\xC3\xA0");
        EXPECT_EQ(StringUtil::ANSIToUnicode("\xE4\xB8\xAD"), std::wstring(1, wchar_t(0x4E2D)));
        EXPECT_EQ(StringUtil::ANSIToUTF8("\xE4\xB8\xAD"), "\xE4\xB8\xAD");
        EXPECT_EQ(StringUtil::ANSIToUnicode("\xFF"), L"");
    }
    CtypeLocale plain("C");
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(StringUtil::UnicodeToANSI(L"abc"), "abc");
    // The "C" locale has no bytes for this character, and the failure shows as empty text.
    EXPECT_EQ(StringUtil::UnicodeToANSI(std::wstring(1, wchar_t(0x4E2D))), "");
}

TEST(Base64, EncodeWithPadding) {
    struct Case { std::string data; const char* text; };
    // The last row needs an explicit length, since its data starts with a zero byte. Its bits
    // split into 0, 15, 63 and 62, which reach both ends of the alphabet.
    const Case kCases[] = {
        {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""},
        {std::string("\0\xFF\xFE", 3), "AP/+"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        char out[16];
        // With no zero bytes in the buffer beforehand, the string comparison below passes only if
        // the encoder writes its own terminator.
        memset(out, '#', sizeof(out));
        int n = base64_encode(c.data.data(), static_cast<unsigned>(c.data.size()), out);
        EXPECT_EQ(n, static_cast<int>(strlen(c.text)));
        EXPECT_STREQ(out, c.text);
    }
}

TEST(Base64, DecodeAcceptsOnlyWholeGroupsOfTheAlphabet) {
    struct Case { const char* text; int result; std::string bytes; };
    const Case kCases[] = {
        {"YQ==", 1, "a"},
        {"YWI=", 2, "ab"},
        {"YWJj", 3, "abc"},
        {"YQ=A", 1, "a"}, // what follows the first "=" is ignored
        {"", 0, ""},
        {"AP/+", 3, std::string("\0\xFF\xFE", 3)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        char out[16];
        memset(out, '#', sizeof(out));
        ASSERT_EQ(base64_decode(c.text, static_cast<unsigned>(strlen(c.text)), out), c.result);
        EXPECT_EQ(std::string(out, c.result), c.bytes);
        // The terminator comes on top of the returned count, so a caller's buffer needs one byte
        // more than the decoded data.
        EXPECT_EQ(out[c.result], '\0');
    }
    // Two rows have a wrong length (3 and 5); the others have four or a non-multiple count of
    // bytes with one outside the alphabet.
    const char* kRefused[] = {"YQ=", "YW J", "YW\nJ", "YW\xC3\xA9", "YWJjY"};
    for (const char* text : kRefused) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        char out[16] = {};
        EXPECT_EQ(base64_decode(text, static_cast<unsigned>(strlen(text)), out), 0);
    }
    // A length that is not a multiple of 4 writes nothing at all.
    char untouched[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(base64_decode("YQ=", 3, untouched), 0);
    EXPECT_EQ(std::string(untouched, 4), "####");
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::string data;
    for (int i = 0; i < 256; ++i) {
        data.push_back(static_cast<char>(i));
    }
    // The lengths leave 1, 0, 2 and 1 bytes in the last group, so each amount of padding occurs.
    for (size_t length : {size_t(256), size_t(255), size_t(254), size_t(1)}) {
        SCOPED_TRACE(length);
        // Four characters per started group of three bytes, plus the terminator: 256 bytes make 86
        // groups, so 345.
        std::vector<char> text(4 * ((length + 2) / 3) + 1);
        int n = base64_encode(data.data(), static_cast<unsigned>(length), text.data());
        ASSERT_EQ(n, static_cast<int>(text.size() - 1));
        std::vector<char> back(3 * n / 4 + 1);
        ASSERT_EQ(base64_decode(text.data(), static_cast<unsigned>(n), back.data()), static_cast<int>(length));
        EXPECT_EQ(std::string(back.data(), length), data.substr(0, length));
    }
}
