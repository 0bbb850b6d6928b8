/*
 * Builds each result in a new string. The UTF-8 pair works by bit arithmetic and ignores the
 * locale, while the ANSI pair goes through the C library and follows the current locale; the mixed
 * conversions chain one of each through a wide string. A failed conversion returns an empty
 * string, just as empty input does, so the result alone cannot tell the two apart.
 */
#include "core/StringUtil.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <sstream>

namespace {

void reportConversionError(const char* what) {
    fprintf(stderr, "%s\n", what);
}

} // namespace

std::string StringUtil::formatNewLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out.push_back('\n');
            // Skipping the '\n' of a pair makes one newline of it: "a\r\n\rb" becomes "a\n\nb".
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string StringUtil::strToLower(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // The unsigned char cast is needed because tolower is undefined for negative values other
        // than EOF, which bytes from 0x80 up would be where char is signed.
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string StringUtil::strToUpper(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

std::wstring StringUtil::UTF8ToUnicode(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char lead = p[i];
        uint32_t cp;
        size_t extra;
        uint32_t minimum;
        // The high bits of the lead byte give the number of continuation bytes, and minimum is the
        // smallest code point that needs that length. A stray continuation byte (0x80 to 0xBF) or
        // a byte from 0xF8 up matches no case.
        if (lead < 0x80) {
            cp = lead, extra = 0, minimum = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            cp = lead & 0x1F, extra = 1, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            cp = lead & 0x0F, extra = 2, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            cp = lead & 0x07, extra = 3, minimum = 0x10000;
        } else {
            reportConversionError("UTF8ToUnicode: invalid UTF-8 lead byte");
            return std::wstring();
        }
        for (size_t k = 1; k <= extra; ++k) {
            // The length test must come first, so that a sequence cut off at the end of the text
            // is never read past it.
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
                reportConversionError("UTF8ToUnicode: invalid UTF-8 sequence");
                return std::wstring();
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Refuses overlong forms, such as C0 80, which decodes to 0 although two bytes require at
        // least 0x80, as well as surrogates and values beyond the Unicode range.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            reportConversionError("UTF8ToUnicode: invalid code point");
            return std::wstring();
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += extra + 1;
    }
    return out;
}

std::string StringUtil::UnicodeToUTF8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        // Where wchar_t is signed, a negative value turns into a huge one here and fails the range
        // check.
        uint32_t cp = static_cast<uint32_t>(wc);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            reportConversionError("UnicodeToUTF8: invalid code point");
            return std::string();
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // The reverse of the decoding: 0x20AC is split into 0x2, 0x02 and 0x2C and gives E2 82
            // AC.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::wstring StringUtil::ANSIToUnicode(const std::string& text) {
    const char* source = text.c_str();
    mbstate_t state{};
    // With a null destination this only measures the length, without the terminator. Conversion
    // ends at the first zero byte, so text after an embedded one is lost.
    size_t length = mbsrtowcs(nullptr, &source, 0, &state);
    if (length == static_cast<size_t>(-1)) {
        return std::wstring();
    }
    std::wstring out(length, L'\0');
    source = text.c_str();
    state = mbstate_t{};
    // The extra unit leaves room for the terminator, which lands on the one the string already
    // keeps at out[length].
    if (mbsrtowcs(&out[0], &source, length + 1, &state) == static_cast<size_t>(-1)) {
        return std::wstring();
    }
    return out;
}

std::string StringUtil::UnicodeToANSI(const std::wstring& text) {
    const wchar_t* source = text.c_str();
    mbstate_t state{};
    // The length is in bytes, not characters, since one wide character may need several.
    size_t length = wcsrtombs(nullptr, &source, 0, &state);
    if (length == static_cast<size_t>(-1)) {
        return std::string();
    }
    std::string out(length, '\0');
    source = text.c_str();
    state = mbstate_t{};
    if (wcsrtombs(&out[0], &source, length + 1, &state) == static_cast<size_t>(-1)) {
        return std::string();
    }
    return out;
}

std::string StringUtil::UTF8ToANSI(const std::string& text) {
    // A failed first step hands on an empty wide string, so the failure comes out as "".
    return UnicodeToANSI(UTF8ToUnicode(text));
}

std::string StringUtil::ANSIToUTF8(const std::string& text) {
    return UnicodeToUTF8(ANSIToUnicode(text));
}

std::vector<std::string> StringUtil::split(const std::string& text, char separator) {
    std::vector<std::string> items;
    std::istringstream stream(text);
    std::string item;
    // Empty items between separators are kept: "a,,b" split at ',' gives "a", "" and "b".
    while (std::getline(stream, item, separator)) {
        items.push_back(item);
    }
    return items;
}
