#pragma once
// The in-memory form of one template: its description read from
// "config.json" with every composition, asset and layer name made unique in
// the process, the asset records, the sticker and camera-template records,
// music and audio tracks, render settings, the host's replaceable files and
// the paths of the template's files. The edit model also builds
// configurations in memory, with no folder.
//
// A configuration must outlive every renderer, layer and effect made from
// it: they keep a plain pointer to it. GL thread only; no lock.

#include "core/Color.h"
#include "core/RenderSettings.h"
#include "engine/config/TemplateAssetInfo.h"
#include "engine/config/TemplateRecords.h"
#include "engine/config/VeReplaceableAssetInfo.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

class FileCodec;

namespace ZKVideoEngine {
namespace Core {

class ConfigUtils;

// Bits of a template's "type".
enum TemplateType : int {
    TemplateTypeDefault = 0x1,
    TemplateTypeDynamic = 0x2,
    TemplateTypeFilter = 0x4,
    TemplateTypeEditModel = 0x8,
    TemplateTypeSticker = 0x80,
    TemplateTypeCameraTemplate = 0x100,
    TemplateTypeTextAsset = 0x200,
};

class Config {
public:
    // The largest composition side a template may ask for: beyond it a
    // phone GPU cannot hold the composition's textures.
    static constexpr int kMaxCompositionSide = 8192;

    // In-memory configuration: valid, no folder, no sticker record, nothing loaded.
    Config(int width, int height, double fps, unsigned long duration, std::string name, int type);
    // Loads folder/config.json (plain or packed).
    explicit Config(std::string folder);
    // The caller's description text for the folder.
    Config(const std::string& json, std::string folder);
    // Deep copy; the structure reader is made again on demand.
    Config(const Config& other);
    Config& operator=(const Config&) = delete;
    virtual ~Config();

    void loadFromJson(const char* text, unsigned long length);
    void resolveConflict(rapidjson::Document& doc, int type);
    void loadStickerData(rapidjson::Value& value);
    void loadCameraTemplateData(rapidjson::Value& value);
    void resolveDefaultMusic();

    bool isValid() const { return mValid; }
    const std::string& version() const { return mVersion; }
    const std::string& uiVersion() const { return mUiVersion; }
    const std::string& prefix() const { return mPrefix; }
    const std::string& description() const { return mDescription; }
    const std::string& mainCompName() const { return mMainCompName; }
    const std::string& configContent() const { return mConfigContent; }
    const std::string& musicFile() const { return mMusicFile; }
    // Ends in "/" when not empty.
    const std::string& folder() const { return mFolder; }
    int templateType() const { return mTemplateType; }
    bool isDynamic() const { return (mTemplateType & TemplateTypeDynamic) != 0; }
    int moduleType() const { return mModuleType; }
    int attrSettings() const { return mAttrSettings; }
    int expand() const { return mExpand; }
    int mainCompWidth() const { return mWidth; }
    int mainCompHeight() const { return mHeight; }
    // The size scaled by the preview resolution ratio.
    int outputWidth();
    int outputHeight();
    double frameRate() const { return mFrameRate; }
    // Frames; a dynamic template's length is planned from its files.
    unsigned long duration();
    void setDuration(unsigned long frames) { mDuration = frames; }
    Color backgroundColor() const { return mBackgroundColor; }
    void setBackgroundColor(const Color& color) { mBackgroundColor = color; }

    bool musicLoop() const { return mMusicLoop; }
    void setMusicLoop(bool loop) { mMusicLoop = loop; }
    float musicVolume() const { return mMusicVolume; }
    void setMusicVolume(float volume) { mMusicVolume = volume; }
    int musicFadeoutDuration() const { return mMusicFadeoutDuration; }
    void setMusicFadeoutDuration(int duration) { mMusicFadeoutDuration = duration; }
    // Takes an .mp3, .aac or .wav path (any case); empty clears it.
    void setMusicFile(const std::string& path);
    // The same, and the file must exist.
    void setMusicPath(const std::string& path);
    bool isRandomSegment() const { return mRandomSegment; }
    void setRandomSegment(bool random) { mRandomSegment = random; }

    StickerTemplateData* stickerData() const { return mStickerData; }
    CameraTemplateData* cameraData() const { return mCameraData; }
    const std::vector<TemplateAssetInfo*>& assets() const { return mAssets; }
    std::vector<Public::AudioTrackInfo>& audioTracks() { return mAudioTracks; }
    // Gives the record a fresh id when it has none; returns the id.
    std::string addAudioTrack(Public::AudioTrackInfo& info);

    // Paths of the template's files. A name the template supplies goes
    // through TemplatePath: a refused name gives "".
    std::string assetFolder() const;
    std::string assetFile(const std::string& name) const;
    std::string dataFile(const std::string& name) const;
    // The decoded text of a data file, owned by the caller; null when the
    // file is refused, missing or does not decode.
    FileCodec* loadDataFile(const std::string& name) const;

    RenderSettings* getSettings();

    // ---- the host's files for the replaceable slots ----
    void setReplaceableFilePaths(const std::vector<std::string>& paths, bool adapt);
    bool setReplaceableConfig(const std::string& json, bool adapt);
    bool setFileForAsset(const std::string& uiKey, const std::string& path);
    const std::string& replaceJson() const { return mReplaceJson; }
    const std::vector<VeReplaceableAssetInfo>& replaceableFiles() const { return mReplaceableFiles; }
    bool adaptVideo() const { return mAdaptVideo; }
    void setAdaptVideo(bool adapt) { mAdaptVideo = adapt; }
    std::vector<TemplateAssetInfo*> getReplaceableAssets() const;
    std::string getAssetJsonForUIKey(const std::string& uiKey) const;
    std::string getExtraDataForUIKey(const std::string& uiKey) const;
    // The structure reader, made on demand and owned here; null when there
    // is nothing to read.
    ConfigUtils* getConfigUtils();

private:
    void dropConfigUtils();
    // The folder constructors' validity rule, with a logged line per refusal.
    void checkValidity();
    void readRoot(rapidjson::Document& doc);
    void readMainComposition(rapidjson::Document& doc);

    bool mValid = true;
    std::string mVersion = "1.0.0";
    std::string mUiVersion = "1.0";
    unsigned long mDuration = 0;
    double mFrameRate = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mExpand = 0;
    Color mBackgroundColor;
    std::string mMusicFile;
    bool mMusicLoop = false;
    float mMusicVolume = 1.0f;
    int mMusicFadeoutDuration = 0;
    int mAttrSettings = 0;
    std::string mPrefix;
    std::string mMainCompName;
    std::string mDescription;
    std::string mFolder;
    std::string mConfigContent;
    int mTemplateType = 1;
    int mModuleType = 0;
    bool mRandomSegment = false;
    std::vector<TemplateAssetInfo*> mAssets;
    std::vector<VeReplaceableAssetInfo> mReplaceableFiles;
    std::string mReplaceJson;
    bool mAdaptVideo = false;
    std::vector<Public::AudioTrackInfo> mAudioTracks;
    StickerTemplateData* mStickerData = nullptr;
    ConfigUtils* mConfigUtils = nullptr;
    RenderSettings* mSettings = nullptr;
    CameraTemplateData* mCameraData = nullptr;
    // A negative main-composition "duration", kept only to refuse the template.
    int64_t mNegativeDuration = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
