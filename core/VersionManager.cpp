/*
 * Parses dotted version texts and orders them by number. The constructor runs init, which cuts the
 * text at its dots and passes each part with its index to takePart, and that stores it as major,
 * minor, patch or extra. All comparisons end in compareTo, which goes from major to patch and
 * stops at the first difference. The extra part is kept but takes no part in the ordering.
 */
#include "core/VersionManager.h"

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

namespace {

const uint32_t kCurrentMajor = 2;
const uint32_t kCurrentMinor = 2;
const uint32_t kCurrentPatch = 10;

// Index of the free part after major, minor and patch; later parts are ignored.
const int kExtraPart = 3;

// Digits only, checked by the caller. False when the value needs more than a
// signed 32-bit integer.
bool parseNumber(const std::string& digits, uint32_t* value) {
    // 64 bits leave room for the step that crosses the limit: v is at most 2147483647 before it,
    // so v * 10 + 9 cannot overflow. 2147483648 is refused.
    uint64_t v = 0;
    for (char c : digits) {
        v = v * 10 + static_cast<uint64_t>(c - '0');
        if (v > INT32_MAX) {
            return false;
        }
    }
    *value = static_cast<uint32_t>(v);
    return true;
}

// Compares instead of subtracting, because an unsigned 1 - 2 would wrap to a large positive
// number.
int compareNumbers(uint32_t a, uint32_t b) {
    if (a > b) {
        return 1;
    }
    return a < b ? -1 : 0;
}

} // namespace

// The numbers start at 0 because init may fail before setting them: "abc" compares as 0.0.0.
VersionManager::VersionManager(const std::string& text)
    : mValid(false), mMajor(0), mMinor(0), mPatch(0), mText(text) {
    mValid = init(text);
}

bool VersionManager::takePart(int index, const std::string& part) {
    if (index == kExtraPart) {
        mExtra = part;
        return true;
    }
    if (index > kExtraPart) {
        return true;
    }
    // Written only when parsing succeeds, so a refused part leaves its member as it was.
    uint32_t value = 0;
    if (!isDigitString(part) || !parseNumber(part, &value)) {
        return false;
    }
    if (index == 0) {
        mMajor = value;
    } else if (index == 1) {
        mMinor = value;
    } else {
        mPatch = value;
    }
    return true;
}

bool VersionManager::init(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    int taken = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t dot = text.find('.', start);
        // In "2.2.10.release" the loop takes 2, 2 and 10; the text after the last dot is left for
        // the step below.
        if (dot == std::string::npos) {
            break;
        }
        // A leading dot or two dots in a row leave an empty part.
        if (dot == start) {
            return false;
        }
        if (!takePart(taken, text.substr(start, dot - start))) {
            return false;
        }
        ++taken;
        start = dot + 1;
    }
    // The part after the last dot; empty after a trailing dot, which is accepted.
    if (start < text.size() && taken <= kExtraPart) {
        if (!takePart(taken, text.substr(start))) {
            return false;
        }
        ++taken;
    }
    // "2" and "2." yield one part and are invalid, though major is then 2. "2.2" and "2.2." are
    // valid, with patch left alone.
    return taken >= 2;
}

bool VersionManager::isValid(const std::string& text) {
    return VersionManager(text).isValid();
}

// Signs and spaces are refused too, so "-1" or " 2" is no number.
bool VersionManager::isDigitString(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

int VersionManager::compare(const VersionManager& other, bool withPatch) const {
    return compareTo(other.mMajor, other.mMinor, other.mPatch, withPatch);
}

int VersionManager::compareTo(uint32_t major, uint32_t minor, uint32_t patch, bool withPatch) const {
    int r = compareNumbers(mMajor, major);
    if (r != 0) {
        return r;
    }
    r = compareNumbers(mMinor, minor);
    if (r != 0 || !withPatch) {
        return r;
    }
    return compareNumbers(mPatch, patch);
}

// Numeric order, not text order: "2.2.9" against "2.2.10" gives -1 with the patch number and 0
// without.
int VersionManager::compareVersion(const std::string& a, const std::string& b, bool withPatch) {
    return VersionManager(a).compare(VersionManager(b), withPatch);
}

int VersionManager::compareWithCurrentVersion(bool withPatch) const {
    return compareTo(kCurrentMajor, kCurrentMinor, kCurrentPatch, withPatch);
}

std::string VersionManager::createVersion(unsigned major, unsigned minor, unsigned patch, const std::string& extra) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) + "." + extra;
}

} // namespace Core
} // namespace ZKVideoEngine
