#include "engine/config/Config.h"

#include "core/FileCodec.h"
#include "core/FileManager.h"
#include "core/Log.h"
#include "core/TemplatePath.h"

#include <rapidjson/document.h>

namespace ZKVideoEngine {
namespace Core {

Config::Config(int width, int height, double fps, unsigned long duration, std::string name, int type)
    : mVersion(ZKVersion()),
      mDuration(duration),
      mFrameRate(fps),
      mWidth(width),
      mHeight(height),
      mMainCompName(std::move(name)),
      mTemplateType(type) {}

Config::Config(std::string folder) : mFolder(std::move(folder)) {
    if (mFolder.empty() || mFolder.back() != '/') mFolder += "/";
    androidLogI("Template path:%s", mFolder.c_str());
    std::string path = mFolder + "config.json";
    if (!FileManager::exist(path)) {
        androidLogE("Template invalid");
        mValid = false;
        return;
    }
    androidLogI("Template valid");
    FileCodec codec(FileCodec::getFileCodecVersion(path));
    rapidjson::Document doc;
    if (!codec.decodePack(path) || doc.Parse(codec.text.c_str()).HasParseError() || !doc.IsObject()) {
        androidLogE("Template config.json parse error");
        mValid = false;
        return;
    }
    if (doc.HasMember("type") && doc["type"].IsInt()) mTemplateType = doc["type"].GetInt();
    if (doc.HasMember("version") && doc["version"].IsString()) mVersion = doc["version"].GetString();
    if (doc.HasMember("main") && doc["main"].IsString()) mMainCompName = doc["main"].GetString();
    if (doc.HasMember("fps") && doc["fps"].IsNumber()) mFrameRate = doc["fps"].GetDouble();
    if (doc.HasMember("comps") && doc["comps"].IsArray()) {
        for (const rapidjson::Value& comp : doc["comps"].GetArray()) {
            if (!comp.IsObject() || !comp.HasMember("name") || !comp["name"].IsString() ||
                mMainCompName != comp["name"].GetString()) {
                continue;
            }
            if (comp.HasMember("size") && comp["size"].IsArray() && comp["size"].Size() >= 2 &&
                comp["size"][0].IsInt() && comp["size"][1].IsInt()) {
                mWidth = comp["size"][0].GetInt();
                mHeight = comp["size"][1].GetInt();
            }
            if (comp.HasMember("bg") && comp["bg"].IsString()) mBackgroundColor = Color(comp["bg"].GetString());
            if (comp.HasMember("duration") && comp["duration"].IsUint64()) mDuration = comp["duration"].GetUint64();
            break;
        }
    }
    mValid = mFrameRate > 0 && mWidth > 0 && mHeight > 0;
}

Config::Config(const Config& other)
    : mValid(other.mValid),
      mVersion(other.mVersion),
      mDuration(other.mDuration),
      mFrameRate(other.mFrameRate),
      mWidth(other.mWidth),
      mHeight(other.mHeight),
      mBackgroundColor(other.mBackgroundColor),
      mMainCompName(other.mMainCompName),
      mFolder(other.mFolder),
      mTemplateType(other.mTemplateType),
      mSettings(other.mSettings ? new RenderSettings(*other.mSettings) : nullptr) {}

Config::~Config() {
    delete mSettings;
}

std::string Config::assetFolder() const {
    return mFolder + "assets/";
}

std::string Config::assetFile(const std::string& name) const {
    std::string path;
    TemplatePath::join(mFolder + "assets", name, path);
    return path;
}

std::string Config::dataFile(const std::string& name) const {
    std::string path;
    TemplatePath::join(mFolder + "datas", name, path);
    return path;
}

FileCodec* Config::loadDataFile(const std::string& name) const {
    std::string path = dataFile(name);
    if (path.empty() || !FileManager::exist(path)) return nullptr;
    FileCodec* codec = new FileCodec(FileCodec::getFileCodecVersion(path));
    if (!codec->decodePack(path)) {
        delete codec;
        return nullptr;
    }
    return codec;
}

RenderSettings* Config::getSettings() {
    if (!mSettings) mSettings = new RenderSettings();
    return mSettings;
}

} // namespace Core
} // namespace ZKVideoEngine
