#pragma once
// A template's description as the layer model reads it: where its files are,
// which version of the format wrote it, its main composition and its render
// settings. Loading the whole description (asset records, unique names,
// stickers, camera templates, music) belongs to the template loader; this
// class holds what compositions, layers and their data files ask of it.

#include "core/Color.h"
#include "core/RenderSettings.h"

#include <string>

class FileCodec;

namespace ZKVideoEngine {
namespace Core {

class Config {
public:
    // In-memory configuration: no folder, nothing loaded.
    Config(int width, int height, double fps, unsigned long duration, std::string name, int type);
    // A template folder: reads the root "version", "fps", "main" and the main
    // composition's "size", "duration" and "bg" of its "config.json".
    explicit Config(std::string folder);
    Config(const Config& other);
    Config& operator=(const Config&) = delete;
    virtual ~Config();

    bool isValid() const { return mValid; }
    const std::string& version() const { return mVersion; }
    const std::string& mainCompName() const { return mMainCompName; }
    int templateType() const { return mTemplateType; }
    int mainCompWidth() const { return mWidth; }
    int mainCompHeight() const { return mHeight; }
    double frameRate() const { return mFrameRate; }
    unsigned long duration() const { return mDuration; }
    Color backgroundColor() const { return mBackgroundColor; }

    // Paths of the template's files. A name the template supplies goes
    // through TemplatePath: a refused name gives "".
    std::string assetFolder() const;
    std::string assetFile(const std::string& name) const;
    std::string dataFile(const std::string& name) const;
    // The decoded text of a data file, owned by the caller; null when the
    // file is refused, missing or does not decode.
    FileCodec* loadDataFile(const std::string& name) const;

    RenderSettings* getSettings();

private:
    bool mValid = true;
    std::string mVersion = "1.0.0";
    unsigned long mDuration = 0;
    double mFrameRate = 0;
    int mWidth = 0;
    int mHeight = 0;
    Color mBackgroundColor;
    std::string mMainCompName;
    std::string mFolder;
    int mTemplateType = 1;
    RenderSettings* mSettings = nullptr;
};

} // namespace Core
} // namespace ZKVideoEngine
