#pragma once
// String case, newline normalisation, encoding conversions and splitting.
// Every function returns a new string.

#include <string>
#include <vector>

class StringUtil {
public:
    // "\r\n" and then any lone "\r" become "\n".
    static std::string formatNewLine(const std::string& text);
    // Byte-wise tolower/toupper: ASCII letters only, UTF-8 sequences untouched.
    static std::string strToLower(const std::string& text);
    static std::string strToUpper(const std::string& text);

    // UTF-8 <-> one wide character per code point. Invalid input gives ""
    // after a message on standard error.
    static std::wstring UTF8ToUnicode(const std::string& text);
    static std::string UnicodeToUTF8(const std::wstring& text);
    // The current locale's multibyte encoding <-> wide; "" when not convertible.
    static std::wstring ANSIToUnicode(const std::string& text);
    static std::string UnicodeToANSI(const std::wstring& text);
    static std::string UTF8ToANSI(const std::string& text);
    static std::string ANSIToUTF8(const std::string& text);

    // Items between separators, read the way lines are read from a stream:
    // "" gives none, a trailing separator adds no empty item.
    static std::vector<std::string> split(const std::string& text, char separator);
};
