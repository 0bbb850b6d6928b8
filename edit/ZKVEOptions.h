#pragma once
// The settings an edit is created with: size, frame rate, audio, default
// font, preview scale and frame cache. Copies are deep.

#include <string>

namespace ZKEdit {

// The preview resolution as a percentage of the edit size.
enum ZKVEPreviewScale : int {
    ZKVE_PREVIEW_SCALE_FULL = 100,
};

struct ZKOptionsData;

class ZKVEOptions {
public:
    ZKVEOptions(int width, int height);
    ZKVEOptions(int width, int height, int fps);
    ZKVEOptions(const ZKVEOptions& other);
    ZKVEOptions& operator=(const ZKVEOptions& other);
    ~ZKVEOptions();

    // With scaled and a preview scale other than 100, the size at that scale.
    int width(bool scaled) const;
    int height(bool scaled) const;
    int fps() const;
    ZKVEPreviewScale previewScale() const;
    std::string defaultFont() const;
    bool audioManagerEnabled() const;
    bool sourceManagerEnabled() const;
    // Megabytes.
    int sourceManagerCacheSize() const;

    void setFps(int fps);
    void setSize(int width, int height);
    void setPreviewScale(ZKVEPreviewScale scale);
    void setDefaultFontFile(const std::string& path);
    void setEnableAudio(bool enabled);
    void setEnableSourceManager(bool enabled);
    void setSourceManagerCacheSize(int megabytes);

private:
    ZKOptionsData* mData;
};

} // namespace ZKEdit
