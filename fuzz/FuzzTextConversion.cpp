// Fuzzes the string conversion of the Java bindings: any bytes read as UTF-8
// and as UTF-16 units. Whatever comes in, what goes out is well formed and
// converting it again changes nothing.

#include "jni/ZKJNIConvert.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::u16string units = zkjni::utf8ToUtf16(bytes);
    const std::string utf8 = zkjni::utf16ToUtf8(units.data(), units.size());
    if (zkjni::utf8ToUtf16(utf8) != units) std::abort();

    std::u16string raw(size / 2, u'\0');
    if (!raw.empty()) std::memcpy(&raw[0], data, raw.size() * 2);
    const std::string fromRaw = zkjni::utf16ToUtf8(raw.data(), raw.size());
    const std::u16string back = zkjni::utf8ToUtf16(fromRaw);
    if (zkjni::utf16ToUtf8(back.data(), back.size()) != fromRaw) std::abort();
    return 0;
}
