#pragma once
// Dotted version texts: major.minor.patch, optionally followed by a free
// fourth part ("2.2.10.release"). Templates carry the version of the tool that
// wrote them, and readers choose between old and new forms of their data by
// comparing it with fixed thresholds.

#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class VersionManager {
public:
    VersionManager(const std::string& text);

    // Parses text into the numbers and the extra part; true when it held at
    // least a major and a minor number. Numbers read before a failure stay.
    bool init(const std::string& text);

    bool isValid() const { return mValid; }
    static bool isValid(const std::string& text);
    static bool isDigitString(const std::string& text);

    // 1 when this version is newer, -1 when older, 0 when the same; the patch
    // number counts only with withPatch. The valid flags are not consulted: an
    // unparsed text compares by whatever numbers it yielded.
    int compare(const VersionManager& other, bool withPatch) const;
    static int compareVersion(const std::string& a, const std::string& b, bool withPatch);
    // Against the engine's own version, 2.2.10.
    int compareWithCurrentVersion(bool withPatch) const;

    // "major.minor.patch.extra"; an empty extra leaves the trailing dot.
    static std::string createVersion(unsigned major, unsigned minor, unsigned patch, const std::string& extra);

    // Named with "get": the C library may define major() and minor() as macros.
    uint32_t getMajor() const { return mMajor; }
    uint32_t getMinor() const { return mMinor; }
    uint32_t getPatch() const { return mPatch; }
    const std::string& getExtra() const { return mExtra; }
    const std::string& getText() const { return mText; }

private:
    bool takePart(int index, const std::string& part);
    int compareTo(uint32_t major, uint32_t minor, uint32_t patch, bool withPatch) const;

    bool mValid;
    uint32_t mMajor;
    uint32_t mMinor;
    uint32_t mPatch;
    std::string mExtra;
    std::string mText;
};

} // namespace Core
} // namespace ZKVideoEngine
