#pragma once
// Reads a template description without building any scene: size, frame
// rate, duration, module type, description, uuid, the compositions and
// assets, how many user files each part of a dynamic template takes and, for
// a dynamic template and a list of user files, the planned timeline and its
// length in frames. Any thread; one reader is not shared.

#include "engine/config/VeReplaceableAssetInfo.h"
#include "media/VideoSourceMetadata.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class ConfigUtils {
public:
    struct CompData;

    struct LayerData {
        bool enabled = false;
        int32_t start = 0;
        int32_t in = 0;
        // The in point plus the layer's length.
        int32_t out = 0;
        std::string uuid;
        std::string uiKey;
        std::string source;
        int32_t type = 0x400;
        CompData* comp = nullptr;
    };

    struct CompData {
        CompData() = default;
        CompData(const CompData&) = delete;
        CompData& operator=(const CompData&) = delete;
        ~CompData();

        // The entrance, the exit, the segments and an ordinary template's main composition.
        bool timeline = false;
        int32_t style = 0;
        // Frames by which the part is shifted; negative overlaps the previous part.
        int32_t time = 0;
        double fps = 0;
        int64_t duration = 0;
        std::string name;
        // Distinct asset keys of the user files this composition shows.
        std::vector<std::string> slots;
        std::vector<LayerData*> layers;
    };

    struct Asset {
        std::string key;
        std::string name;
        bool replaceable = false;
    };

    struct PlanEntry {
        CompData* comp = nullptr;
        double start = 0;
        // Index into the user files of a spread video, -1 otherwise.
        int32_t file = -1;
        double clipStart = 0;
        double clipLength = 0;
    };

    ConfigUtils(const std::string& json, const std::vector<VeReplaceableAssetInfo>& files, bool adapt);
    ConfigUtils(const ConfigUtils&) = delete;
    ConfigUtils& operator=(const ConfigUtils&) = delete;
    ~ConfigUtils();

    bool load(const std::string& json);
    // Plans a dynamic template's timeline for the files; nothing for other
    // templates or when the text did not load.
    void setReplaceFile(const std::vector<VeReplaceableAssetInfo>& files, bool adapt);
    // Appends the slots comp shows, nested compositions included.
    void computeReplaceNum(CompData* comp, std::vector<std::string>& slots);
    // Seconds; 0 without a frame rate.
    float getDuration() const;

    std::string version = "1.0.0";
    std::string uiVersion = "1.0";
    std::string description;
    std::string uuid;
    bool adapt = false;
    bool loaded = false;
    float fps = 0;
    // Frames.
    uint64_t duration = 0;
    int64_t width = 0;
    int64_t height = 0;
    int32_t type = 1;
    int32_t moduleType = 0;
    std::map<std::string, CompData*> others;
    std::map<std::string, CompData*> sources;
    std::vector<CompData*> segments;
    CompData* entrance = nullptr;
    CompData* exit = nullptr;
    std::map<std::string, Asset*> compAssets;
    std::map<std::string, Asset*> assetsByKey;
    std::vector<Asset*> assets;
    std::vector<PlanEntry> plan;
    std::map<std::string, std::vector<LayerData*>> layersBySource;
    std::map<std::string, std::vector<uint64_t>> planStarts;

private:
    struct Offset {
        int32_t style = 0;
        int32_t time = 0;
    };

    CompData* readComp(const rapidjson::Value& value);
    void readAssets(const rapidjson::Value& value);
    void readOrdinary(const rapidjson::Document& doc);
    void readDynamic(const rapidjson::Document& doc);
    void applyOffset(CompData* comp, const std::map<std::string, Offset>& offsets) const;
    void place(CompData* part, double& cursor);
    // Places copies of single-slot segments, from segment k on, until the
    // video files[y] is covered; the number of parts placed.
    size_t spreadVideo(const std::vector<VeReplaceableAssetInfo>& files, int64_t y, size_t k, double& cursor);
    double videoLength(const std::string& path);

    // Every composition read, whatever map or list shows it.
    std::vector<CompData*> mComps;
    std::map<std::string, VideoSourceMetadata> mProbed;
};

} // namespace Core
} // namespace ZKVideoEngine
