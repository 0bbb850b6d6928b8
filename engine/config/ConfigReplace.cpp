// The host's files for a template's replaceable slots, the replace
// description, look-ups by user-interface key and the structure reader.

#include "engine/config/Config.h"

#include "core/Json.h"
#include "core/Log.h"
#include "engine/config/ConfigUtils.h"

#include <rapidjson/pointer.h>

namespace ZKVideoEngine {
namespace Core {

namespace {

TemplateAssetInfo* firstWithUIKey(const std::vector<TemplateAssetInfo*>& assets, const std::string& uiKey) {
    if (uiKey.empty()) return nullptr;
    for (TemplateAssetInfo* asset : assets) {
        if (!asset->uiKey.empty() && asset->uiKey == uiKey) return asset;
    }
    return nullptr;
}

// One element of a replace description; values under "attr" win.
VeReplaceableAssetInfo readReplaceElement(const rapidjson::Value& element) {
    VeReplaceableAssetInfo info;
    if (const rapidjson::Value* v = rapidjson::GetValueByPointer(element, "/volume")) {
        if (v->IsNumber()) info.volume = v->GetFloat();
    }
    if (const rapidjson::Value* v = rapidjson::GetValueByPointer(element, "/loop")) {
        info.loop = v->IsInt() ? v->GetInt() : 0;
    }
    const rapidjson::Value* attr = rapidjson::GetValueByPointer(element, "/attr");
    if (attr && attr->IsObject() && attr->MemberCount() > 0) {
        for (auto it = attr->MemberBegin(); it != attr->MemberEnd(); ++it) {
            const std::string key(it->name.GetString(), it->name.GetStringLength());
            const rapidjson::Value& v = it->value;
            if (key == "volume" && v.IsNumber()) {
                info.volume = v.GetFloat();
            } else if (key == "loop" && v.IsInt()) {
                info.loop = v.GetInt();
            } else if (key == "clip_start" && v.IsNumber()) {
                info.clipStart = static_cast<double>(v.GetFloat());
            } else if (key == "clip_end" && v.IsNumber()) {
                info.clipEnd = static_cast<double>(v.GetFloat());
            }
        }
    }
    return info;
}

} // namespace

void Config::dropConfigUtils() {
    delete mConfigUtils;
    mConfigUtils = nullptr;
}

void Config::setReplaceableFilePaths(const std::vector<std::string>& paths, bool adapt) {
    mReplaceableFiles.clear();
    bool dynamic = isDynamic();
    for (const std::string& path : paths) {
        if (dynamic && path.empty()) continue;
        VeReplaceableAssetInfo info;
        info.path = path;
        mReplaceableFiles.push_back(info);
    }
    if (dynamic) {
        mAdaptVideo = adapt;
    } else {
        size_t slot = 0;
        for (TemplateAssetInfo* asset : mAssets) {
            if (slot >= mReplaceableFiles.size()) break;
            if (!asset->replaceable) continue;
            const std::string& path = mReplaceableFiles[slot++].path;
            // A text slot takes its place in the list but keeps its own text.
            if (asset->kind == 6 || path.empty()) continue;
            if (!asset->replaced) asset->templateName = asset->name;
            asset->name = path;
            asset->num = 1;
            asset->replaced = true;
        }
    }
    dropConfigUtils();
}

bool Config::setReplaceableConfig(const std::string& json, bool adapt) {
    if (json.empty()) return false;
    rapidjson::Document doc;
    if (!Json::parse(json, doc) || !doc.IsArray()) {
        androidLogE("ReplaceJson parse error!");
        return false;
    }
    mReplaceJson = json;
    // A second description replaces the first: appending would show every
    // file twice.
    mReplaceableFiles.clear();
    bool dynamic = isDynamic();
    for (const rapidjson::Value& element : doc.GetArray()) {
        VeReplaceableAssetInfo info = readReplaceElement(element);
        const rapidjson::Value* file = rapidjson::GetValueByPointer(element, "/main_file");
        bool named = file && file->IsString();
        if (named) info.path.assign(file->GetString(), file->GetStringLength());
        if (dynamic && info.path.empty()) continue;
        mReplaceableFiles.push_back(info);
    }
    if (dynamic) mAdaptVideo = adapt;
    dropConfigUtils();
    return true;
}

bool Config::setFileForAsset(const std::string& uiKey, const std::string& path) {
    TemplateAssetInfo* asset = firstWithUIKey(mAssets, uiKey);
    if (!asset) return false;
    if (!asset->replaced) asset->templateName = asset->name;
    asset->name = path;
    asset->num = 1;
    asset->replaced = true;
    return true;
}

std::vector<TemplateAssetInfo*> Config::getReplaceableAssets() const {
    std::vector<TemplateAssetInfo*> out;
    for (TemplateAssetInfo* asset : mAssets) {
        if (asset->replaceable) out.push_back(asset);
    }
    return out;
}

std::string Config::getAssetJsonForUIKey(const std::string& uiKey) const {
    TemplateAssetInfo* asset = firstWithUIKey(mAssets, uiKey);
    return asset ? asset->json : std::string();
}

std::string Config::getExtraDataForUIKey(const std::string& uiKey) const {
    TemplateAssetInfo* asset = firstWithUIKey(mAssets, uiKey);
    return asset ? asset->uiExtra : std::string();
}

ConfigUtils* Config::getConfigUtils() {
    if (mConfigUtils) return mConfigUtils;
    if (mConfigContent.empty()) return nullptr;
    if (mTemplateType & (0x1 | 0x4 | 0x100)) {
        mConfigUtils = new ConfigUtils(mConfigContent, {}, false);
    } else if (isDynamic() && !mReplaceableFiles.empty()) {
        mConfigUtils = new ConfigUtils(mConfigContent, mReplaceableFiles, mAdaptVideo);
    }
    return mConfigUtils;
}

unsigned long Config::duration() {
    if (isDynamic()) {
        ConfigUtils planner(mConfigContent, mReplaceableFiles, mAdaptVideo);
        mDuration = static_cast<unsigned long>(planner.duration);
    }
    return mDuration;
}

} // namespace Core
} // namespace ZKVideoEngine
