#pragma once
// The first generation of the replacer of template slots, owned by every
// scene renderer. Two ways in: replace_s applies a list of items, each
// putting a picture, a video or a text into the layers or assets a UI key
// names; getReplacedLayers reads the configuration's replace description into
// records (a plain template's text overrides are applied at once) and
// replace applies such records.
//
// Texts the engine draws into pictures are written into the text cache
// folder (the system's temporary folder unless the host sets one) under
// generated names, never into the template.
//
// Runs on the thread that drives the renderer, between frames; no lock.

#include "core/Vec2.h"
#include "replace/ReplaceableData.h"

#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class AVSource;
class RenderAVLayer;
class RenderComp;
class RenderLayer;
class RenderManager;

class ReplaceSourceManager {
public:
    enum MediaAdaptType : int {
        kAdaptCover = 0,   // uniform, the larger ratio
        kAdaptContain = 1, // uniform, the smaller ratio
        kAdaptStretch = 2, // each side on its own
    };

    explicit ReplaceSourceManager(RenderManager* renderer);
    ReplaceSourceManager(const ReplaceSourceManager&) = delete;
    ReplaceSourceManager& operator=(const ReplaceSourceManager&) = delete;
    ~ReplaceSourceManager();

    // The replace list, as text (a leading byte-order mark skipped) or parsed.
    void replace_s(const std::string& text);
    void replace_s(const rapidjson::Value& array);
    void processMediaFile_s(const rapidjson::Value& item);
    void processText_s(const rapidjson::Value& item);
    RenderComp* createCompToCrop(int width, int height, AVSource* source, MediaAdaptType adapt);

    // The record path.
    std::vector<ReplaceableData> getReplacedLayers();
    void handleNormalTemplate(const rapidjson::Value& array);
    void handleDynamicTemplate(const rapidjson::Value& array, std::vector<ReplaceableData>& out);
    static void parseReplaceAssetJson(const rapidjson::Value& entry, ReplaceAssetData& out);
    void replace(const std::vector<ReplaceableData>& records);

    // Where drawn text pictures go; empty restores the default.
    void setTextCacheFolder(const std::string& folder) { mTextCacheFolder = folder; }
    std::string textCacheFolder() const;

private:
    AVSource* createFileSource(const std::string& path, const std::string& description, double fps);
    // Removes a source and, for a composition source, its composition.
    void removeReplaced(const std::string& key);
    void drawTextRecord(const ReplaceableData& record, const rapidjson::Value& entry);

    // A text picture drawn for a record's slot: drawn again only when the
    // record or the slot's description changes, and the one it replaces is
    // deleted with its source.
    struct TextPicture {
        std::string signature;
        std::string path;
        std::string sourceKey;
    };

    RenderManager* mRenderer;
    std::string mTextCacheFolder;
    // By the layer id of the record's first layer.
    std::map<std::string, TextPicture> mTextPictures;
};

} // namespace Core
} // namespace ZKVideoEngine
