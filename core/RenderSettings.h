#pragma once
// Settings that travel with a template configuration into each scene renderer
// (preview resolution ratio with its conversions, frame cache, template audio,
// loop-asset and text-timing flags, media metadata by path) and, as static
// members, the process-wide font registry. No locks: the settings belong to
// one renderer and the registry is filled and read on the GL thread.

#include "core/Affine.h"
#include "core/Mat4.h"
#include "core/Vec2.h"
#include "core/Vec2i.h"
#include "media/VideoSourceMetadata.h"

#include <map>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace ZKVideoEngine {
namespace Public {
// Preview resolution ratio in percent; 100 is full size.
typedef int ResolutionRatio;
} // namespace Public

namespace Core {

class Shape;

class RenderSettings {
public:
    RenderSettings() = default;

    void enableSourceCache(bool enabled) { sourceCacheEnabled = enabled; }
    void setSourceCacheSize(long long bytes) { sourceCacheSize = bytes; }
    void setLoopAsset(bool loop) { loopAsset = loop; }
    void setResolutionRatio(Public::ResolutionRatio ratio) { mResolutionRatio = ratio; }
    Public::ResolutionRatio resolutionRatio() const { return mResolutionRatio; }

    // Full-size values to preview size by the ratio r (percent).
    int convertByResolutionRatio(int v) const;
    float convertByResolutionRatio(float v) const;
    Vec2 convertByResolutionRatio(const Vec2& v) const;
    Vec2i convertByResolutionRatio(const Vec2i& v) const;
    // Only the translation is scaled.
    Affine convertByResolutionRatio(const Affine& a) const;
    // A 3D matrix has its translation scaled; a 2D one is scaled in the 2D
    // convention and brought back into the scaled composition size.
    Mat4 convertByResolutionRatio(const Mat4& m, float width, float height, bool is3D) const;
    // Scales the shape in place about the origin; returns it.
    Shape* convertByResolutionRatio(Shape* shape) const;

    // Media metadata by path. The references stay valid until the entry is
    // removed or the cache cleared.
    void addVideoSourceMetadata(const std::string& path, const VideoSourceMetadata& metadata);
    void removeVideoSourceMetadata(const std::string& path);
    VideoSourceMetadata* findMetadataByName(const std::string& path);
    // The cached entry; an absent path is probed once and whatever the probe
    // found is kept, so an unreadable file is not probed again.
    VideoSourceMetadata& findVideoMetaData(const std::string& path);
    VideoSourceMetadata& findGifMetaData(const std::string& path);
    void clearVideoSourceMetadata();

    // --- Font registry (process-wide) ---

    // Registers the faces of a font file; true when anything new was registered.
    static bool loadFontFile(const std::string& path);
    // The result of the last call; false for an empty list.
    static bool loadFontFiles(const std::vector<std::string>& paths);
    // Every entry of the folder and its sub-folders down to three levels.
    static void loadFontFromFolder(const std::string& folder);
    static void loadSystemFont();
    // Empties the registry; the default font path is kept.
    static void clearFonts();
    // Registers the file and makes it the default when it is registered now
    // or was before.
    static void setDefaultFont(const std::string& path);
    static std::string getDefaultFont();
    static std::string findFontByFileName(const std::string& name);
    static std::string findFontByFontName(const std::string& family, const std::string& style,
                                          const std::string& postScriptName);
    static int getFontLength();
    // Every font file of the engine is opened here: face index of the file
    // (−1 only counts its faces) read through a regular-file descriptor, so
    // a named pipe or a device in a font's place is refused instead of
    // blocking. FreeType's error, or FT_Err_Cannot_Open_Resource.
    static int openFontFace(FT_LibraryRec_* library, const std::string& path, long index, FT_FaceRec_** face);

    bool textAnimationByTime = false;
    bool templateAudio = true;
    bool sourceCacheEnabled = false;
    long long sourceCacheSize = 314572800; // 300 MiB
    bool loopAsset = false;

    static std::vector<std::string> mFontFilePaths;
    static std::map<std::string, int> mFontFilePostScriptMap;
    static std::map<std::string, std::map<std::string, int>> mFontFileFamilyMap;
    static std::string mDefaultFont;

private:
    Public::ResolutionRatio mResolutionRatio = 100;
    std::map<std::string, VideoSourceMetadata> mMetadataCache;
};

} // namespace Core
} // namespace ZKVideoEngine
