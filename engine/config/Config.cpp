/*
 * Reads a template's description into size, rate, duration, music, assets and sticker or camera
 * data, and keeps a rewritten copy of its text. Loading parses the JSON, puts a unique prefix on
 * the names that refer to each other, reads the fields and serialises the result; the folder and
 * string constructors then look for music and check the limits. Failures are recorded in mValid
 * instead of being thrown. The object owns its assets, settings, sticker and camera data through
 * raw pointers, so copying and destruction have to stay in step with those members.
 */
#include "engine/config/Config.h"

#include "core/FileCodec.h"
#include "core/FileManager.h"
#include "core/Log.h"
#include "core/TemplatePath.h"
#include "core/Unique.h"
#include "core/VersionManager.h"
#include "core/Json.h"
#include "engine/config/ConfigJson.h"
#include "engine/config/ConfigUtils.h"

#include <rapidjson/pointer.h>

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Beyond this the frame clock would step faster than any display.
constexpr double kMaxFrameRate = 1000.0;

// The other methods append names straight to the folder, so the slash has to be there. The empty
// test comes first because back() must not be called on an empty string.
std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += "/";
    return folder;
}

bool isMusicExtension(const std::string& path) {
    std::string ext = ConfigJson::lowerExtension(path);
    return ext == "mp3" || ext == "aac" || ext == "wav";
}

// The value must be a string. The new text is copied into the document's allocator, since the
// local string is gone on return, and lengths are passed so that embedded zero characters survive.
void prefixString(rapidjson::Value& v, const std::string& prefix, rapidjson::Document::AllocatorType& allocator) {
    std::string text = prefix + std::string(v.GetString(), v.GetStringLength());
    v.SetString(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

// Names of one composition object and its layers; integer parents (indexes
// into the same layer list) become uuid references.
void prefixComposition(rapidjson::Value& comp, const std::string& prefix,
                       rapidjson::Document::AllocatorType& allocator) {
    if (!comp.IsObject()) return;
    if (rapidjson::Value* name = Json::member(comp, "name")) {
        if (name->IsString()) prefixString(*name, prefix, allocator);
    }
    rapidjson::Value* layers = Json::member(comp, "layers");
    if (!layers || !layers->IsArray()) return;
    bool integerParents = false;
    for (rapidjson::Value& layer : layers->GetArray()) {
        if (!layer.IsObject()) continue;
        rapidjson::Value* source = Json::member(layer, "source");
        // Sources get the same prefix as the asset keys in resolveConflict, so references still
        // match: with the prefix "7&", a source "bg" and a key "bg" both become "7&bg". An empty
        // source stays empty.
        if (source && source->IsString() && source->GetStringLength() > 0) prefixString(*source, prefix, allocator);
        rapidjson::Value* uuid = Json::member(layer, "uuid");
        // Each layer object needs a string uuid before parents are resolved, because an integer
        // parent is replaced by the uuid of the layer it points at. An existing string is kept
        // without a prefix.
        if (!uuid || !uuid->IsString()) {
            std::string made = "layer_" + Unique::getUniqueCounter();
            rapidjson::Value text(made.c_str(), static_cast<rapidjson::SizeType>(made.size()), allocator);
            // A uuid of another type is replaced in place, so the layer never
            // carries two "uuid" members.
            if (uuid) {
                *uuid = text;
            } else {
                layer.AddMember("uuid", text, allocator);
            }
        }
        // Looked up only after AddMember, which can move the layer's members and leave pointers
        // obtained earlier dangling.
        rapidjson::Value* parent = Json::member(layer, "parent");
        if (parent && Json::isInteger(*parent)) integerParents = true;
    }
    if (!integerParents) return;
    rapidjson::SizeType count = layers->Size();
    // A second pass is needed because a parent can stand later in the list than its child, and its
    // uuid may not have been made yet when the child was visited.
    for (rapidjson::Value& layer : layers->GetArray()) {
        rapidjson::Value* parent = Json::member(layer, "parent");
        if (!parent || !Json::isInteger(*parent)) continue;
        // With three layers, indices 0 to 2 are accepted, while -1, 3 and numbers too large for 64
        // signed bits are not.
        bool inRange = parent->IsInt64() && parent->GetInt64() >= 0 && parent->GetInt64() < count;
        rapidjson::SizeType index = inRange ? static_cast<rapidjson::SizeType>(parent->GetInt64()) : 0;
        // The parent is emptied first, so an index out of range or a target with no string uuid
        // leaves an empty string and not a number.
        parent->SetString("", 0, allocator);
        if (!inRange) continue;
        rapidjson::Value* uuid = Json::member((*layers)[index], "uuid");
        if (uuid && uuid->IsString()) parent->SetString(uuid->GetString(), uuid->GetStringLength(), allocator);
    }
}

} // namespace

// Takes the values as given: no folder or JSON is read, and checkValidity is not run.
Config::Config(int width, int height, double fps, unsigned long duration, std::string name, int type)
    : mVersion(ZKVersion()),
      mUiVersion(),
      mDuration(duration),
      mFrameRate(fps),
      mWidth(width),
      mHeight(height),
      mMainCompName(std::move(name)),
      mTemplateType(type) {}

Config::Config(std::string folder) : mFolder(withSlash(std::move(folder))), mStickerData(new StickerTemplateData()) {
    androidLogI("Template path:%s", mFolder.c_str());
    // The description is read only from inside the folder and only as a
    // regular file: a link out of the template or a named pipe is no description.
    std::string path;
    // The stream only proves that the file can be opened as a regular one. It is closed again, and
    // the codec reads the content by path.
    FILE* file = TemplatePath::join(mFolder, "config.json", path) ? FileManager::openRegularFileStream(path) : nullptr;
    if (!file) {
        androidLogE("Template invalid");
        mValid = false;
        return;
    }
    fclose(file);
    androidLogI("Template valid");
    FileCodec codec(FileCodec::getFileCodecVersion(path));
    if (!codec.decodePack(path)) {
        // An unreadable description is the same refusal as one that does not parse.
        androidLogE("Template config.json parse error");
        mValid = false;
        return;
    }
    // The smaller of the two lengths keeps the parser inside the decoded buffer, whatever length
    // the codec reports.
    size_t length = static_cast<size_t>(std::min<uint64_t>(codec.length, codec.text.size()));
    loadFromJson(codec.text.data(), length);
    resolveDefaultMusic();
    // Has to follow loadFromJson, which fills the fields it tests. After a parse error it still
    // runs, but cannot make the template valid again.
    checkValidity();
}

// The description comes from the string, so the folder only has to exist; a config.json inside it
// is not read. The folder still serves for music, assets and data files.
Config::Config(const std::string& json, std::string folder)
    : mFolder(withSlash(std::move(folder))), mStickerData(new StickerTemplateData()) {
    androidLogI("Template folder path:%s", mFolder.c_str());
    if (!FileManager::exist(mFolder)) {
        androidLogE("Template invalid");
        mValid = false;
        return;
    }
    androidLogI("Template valid");
    loadFromJson(json.data(), json.size());
    resolveDefaultMusic();
    checkValidity();
}

// Everything the destructor deletes is duplicated here, because a shared pointer would be deleted
// twice. The utilities are not copied and start as null. A new owning member needs a line here and
// in the destructor.
Config::Config(const Config& other)
    : mValid(other.mValid),
      mVersion(other.mVersion),
      mUiVersion(other.mUiVersion),
      mDuration(other.mDuration),
      mFrameRate(other.mFrameRate),
      mWidth(other.mWidth),
      mHeight(other.mHeight),
      mExpand(other.mExpand),
      mBackgroundColor(other.mBackgroundColor),
      mMusicFile(other.mMusicFile),
      mMusicLoop(other.mMusicLoop),
      mMusicVolume(other.mMusicVolume),
      mMusicFadeoutDuration(other.mMusicFadeoutDuration),
      mAttrSettings(other.mAttrSettings),
      mPrefix(other.mPrefix),
      mMainCompName(other.mMainCompName),
      mDescription(other.mDescription),
      mFolder(other.mFolder),
      mConfigContent(other.mConfigContent),
      mTemplateType(other.mTemplateType),
      mModuleType(other.mModuleType),
      mRandomSegment(other.mRandomSegment),
      mReplaceableFiles(other.mReplaceableFiles),
      mReplaceJson(other.mReplaceJson),
      mAdaptVideo(other.mAdaptVideo),
      mAudioTracks(other.mAudioTracks),
      mStickerData(other.mStickerData ? new StickerTemplateData(*other.mStickerData) : nullptr),
      mConfigUtils(nullptr),
      mSettings(other.mSettings ? new RenderSettings(*other.mSettings) : nullptr),
      mCameraData(other.mCameraData ? new CameraTemplateData(*other.mCameraData) : nullptr),
      mNegativeDuration(other.mNegativeDuration) {
    mAssets.reserve(other.mAssets.size());
    for (const TemplateAssetInfo* asset : other.mAssets) mAssets.push_back(new TemplateAssetInfo(*asset));
}

Config::~Config() {
    for (TemplateAssetInfo* asset : mAssets) delete asset;
    delete mSettings;
    delete mStickerData;
    delete mCameraData;
    delete mConfigUtils;
}

// Each failure is logged separately, so one load can report several. The result is combined with
// the earlier mValid and can only turn it off. The finite test rejects NaN and infinite rates.
void Config::checkValidity() {
    bool sizeOk = mWidth > 0 && mHeight > 0 && mWidth <= kMaxCompositionSide && mHeight <= kMaxCompositionSide;
    bool rateOk = std::isfinite(mFrameRate) && mFrameRate > 0 && mFrameRate <= kMaxFrameRate;
    if (!sizeOk) androidLogE("Template size refused (%d x %d)", mWidth, mHeight);
    if (!rateOk) androidLogE("Template frame rate refused (%g)", mFrameRate);
    // The sign is kept in a field of its own because mDuration is unsigned, where a negative
    // number would turn into a huge length.
    if (mNegativeDuration < 0) androidLogE("Template duration refused (%lld)", static_cast<long long>(mNegativeDuration));
    mValid = mValid && sizeOk && rateOk && mNegativeDuration >= 0;
}

void Config::loadFromJson(const char* text, unsigned long length) {
    rapidjson::Document doc;
    // Later readers of the re-serialised text recurse per nesting level.
    Json::ParseError error = Json::ParseError::None;
    if (!Json::parse(text, length, doc, Json::kMaxDepth, &error) || !doc.IsObject()) {
        if (error == Json::ParseError::TooDeep)
            androidLogE("Template config.json nested deeper than %d levels", Json::kMaxDepth);
        androidLogE("Template config.json parse error");
        mValid = false;
        return;
    }
    // Read ahead of the type, so it is taken even from a description without an integer type, for
    // which nothing else is read.
    if (rapidjson::Value* mod = Json::member(doc, "mod_type")) Json::takeInt(*mod, mModuleType);

    rapidjson::Value* type = Json::member(doc, "type");
    if (type && type->IsInt()) {
        mTemplateType = type->GetInt();
        // The names must be prefixed before readRoot, which copies the main composition name and
        // builds the assets from the changed document.
        resolveConflict(doc, mTemplateType);
        readRoot(doc);
    }

    bool hasTextAsset = std::any_of(mAssets.begin(), mAssets.end(),
                                    [](const TemplateAssetInfo* asset) { return asset->kind == 6; });
    // This runs after readRoot because both the version and the assets come from there. The added
    // flag is also written to the document, so the stored text and mTemplateType agree.
    if (VersionManager::compareVersion(mVersion, "2.0.0", false) == -1 && !(mTemplateType & TemplateTypeTextAsset) &&
        hasTextAsset) {
        mTemplateType |= TemplateTypeTextAsset;
        rapidjson::Pointer("/type").Set(doc, mTemplateType);
    }
    // The stored text is the changed document, with prefixed names, generated uuids and resolved
    // parents, and not the text that was passed in.
    mConfigContent = Json::write(doc);
}

// Members can come in any order, so nothing inside the loop depends on another member. The dynamic
// flag comes from the type, which was read beforehand.
void Config::readRoot(rapidjson::Document& doc) {
    bool dynamic = (mTemplateType & TemplateTypeDynamic) != 0;
    for (auto it = doc.MemberBegin(); it != doc.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        rapidjson::Value& v = it->value;
        if (key == "mod_type") {
            Json::takeInt(v, mModuleType);
        } else if (key == "assets") {
            if (!v.IsArray()) continue;
            for (const rapidjson::Value& element : v.GetArray()) mAssets.push_back(new TemplateAssetInfo(element));
        } else if (key == "main") {
            // A dynamic template takes its size, background and expand value from the root. Any
            // other type names a main composition here and gets size and background from it.
            if (!dynamic) Json::takeString(v, mMainCompName);
        } else if (key == "description") {
            Json::takeString(v, mDescription);
        } else if (key == "fps") {
            ConfigJson::takeFloatRange(v, mFrameRate);
        } else if (key == "version") {
            Json::takeString(v, mVersion);
        } else if (key == "ui_version") {
            Json::takeString(v, mUiVersion);
        } else if (key == "settings") {
            if (rapidjson::Value* attr = Json::member(v, "attr")) Json::takeInt(*attr, mAttrSettings);
        } else if (key == "size") {
            if (dynamic) ConfigJson::takeIntPair(v, mWidth, mHeight);
        } else if (key == "bg") {
            if (dynamic && v.IsString()) mBackgroundColor = Color(std::string(v.GetString(), v.GetStringLength()));
        } else if (key == "expand") {
            if (dynamic) Json::takeInt(v, mExpand);
        } else if (key == "sticker") {
            if (!dynamic && v.IsObject()) {
                if (!mStickerData) mStickerData = new StickerTemplateData();
                loadStickerData(v);
            }
        } else if (key == "camera") {
            if (!dynamic && v.IsObject()) {
                // A repeated "camera" member starts again from fresh data, so the earlier object
                // is deleted first.
                delete mCameraData;
                mCameraData = new CameraTemplateData();
                loadCameraTemplateData(v);
            }
        }
    }
    // Waits for the end of the loop because the composition is found by mMainCompName, and "comps"
    // may stand before "main" in the text.
    if (!dynamic) readMainComposition(doc);
}

void Config::readMainComposition(rapidjson::Document& doc) {
    rapidjson::Value* comps = Json::member(doc, "comps");
    if (!comps || !comps->IsArray()) return;
    for (rapidjson::Value& comp : comps->GetArray()) {
        rapidjson::Value* name = Json::member(comp, "name");
        // Both names carry the same prefix by now, so they still compare equal. The first match is
        // used and ends the search; without a match the size, background and duration stay as they
        // were.
        if (!name || !name->IsString() ||
            mMainCompName != std::string(name->GetString(), name->GetStringLength())) {
            continue;
        }
        if (rapidjson::Value* size = Json::member(comp, "size")) ConfigJson::takeIntPair(*size, mWidth, mHeight);
        if (rapidjson::Value* bg = Json::member(comp, "bg")) {
            if (bg->IsString()) mBackgroundColor = Color(std::string(bg->GetString(), bg->GetStringLength()));
        }
        if (rapidjson::Value* duration = Json::member(comp, "duration")) {
            // Integers from zero up satisfy the first test, so the second is reached only by
            // negative ones. A duration written as a real number changes neither field.
            if (duration->IsUint64()) {
                mDuration = static_cast<unsigned long>(duration->GetUint64());
            } else if (duration->IsInt64()) {
                mNegativeDuration = duration->GetInt64();
            }
        }
        return;
    }
}

void Config::resolveConflict(rapidjson::Document& doc, int type) {
    // The prefix is new for each load, so two templates that use the same names do not clash. It
    // is kept in a member because loadCameraTemplateData needs it later.
    mPrefix = Unique::getUniqueCounter() + "&";
    rapidjson::Document::AllocatorType& allocator = doc.GetAllocator();
    if (!doc.IsObject()) return;
    if (rapidjson::Value* main = Json::member(doc, "main")) {
        if (main->IsString()) prefixString(*main, mPrefix, allocator);
    }
    if (type & TemplateTypeDynamic) {
        // The type decides where compositions are stored: a dynamic template spreads them over
        // three lists and four single members, any other type keeps them in "comps".
        for (const char* list : {"sources", "others", "segments"}) {
            rapidjson::Value* array = Json::member(doc, list);
            if (!array || !array->IsArray()) continue;
            for (rapidjson::Value& comp : array->GetArray()) prefixComposition(comp, mPrefix, allocator);
        }
        for (const char* single : {"entrance", "exit", "foreground", "background"}) {
            if (rapidjson::Value* comp = Json::member(doc, single)) prefixComposition(*comp, mPrefix, allocator);
        }
        rapidjson::Value* offsets = Json::member(doc, "offsets");
        if (offsets && offsets->IsObject()) {
            // Here the names are the member keys themselves, so the keys are prefixed and their
            // values stay untouched.
            for (auto it = offsets->MemberBegin(); it != offsets->MemberEnd(); ++it) prefixString(it->name, mPrefix, allocator);
        }
    } else {
        rapidjson::Value* comps = Json::member(doc, "comps");
        if (comps && comps->IsArray()) {
            for (rapidjson::Value& comp : comps->GetArray()) prefixComposition(comp, mPrefix, allocator);
        }
    }
    rapidjson::Value* assets = Json::member(doc, "assets");
    if (!assets || !assets->IsArray()) return;
    for (rapidjson::Value& asset : assets->GetArray()) {
        if (!asset.IsObject()) continue;
        rapidjson::Value* key = Json::member(asset, "key");
        if (key && key->IsString()) prefixString(*key, mPrefix, allocator);
        rapidjson::Value* kind = Json::member(asset, "type");
        rapidjson::Value* name = Json::member(asset, "name");
        // The name is changed only for assets of type 3; for the others it stays as written, while
        // the key is prefixed for each asset that has a string there.
        if (kind && kind->IsInt() && kind->GetInt() == 3 && name && name->IsString()) {
            prefixString(*name, mPrefix, allocator);
        }
    }
}

// Fields not present keep their current values, and keys that are not listed are ignored.
void Config::loadStickerData(rapidjson::Value& value) {
    if (!mStickerData || !value.IsObject()) return;
    StickerTemplateData& s = *mStickerData;
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& v = it->value;
        if (key == "absolute") {
            Json::takeBool(v, s.absolute);
        } else if (key == "anchor") {
            Json::takeInt(v, s.anchor);
        } else if (key == "position") {
            // Only reals written as such: [10, 20] is not a position.
            if (v.IsArray() && v.Size() == 2 && v[0].IsDouble() && v[1].IsDouble()) {
                float x = 0, y = 0;
                // Both numbers are converted before the position is set, so a bad second number
                // cannot leave it half changed.
                if (ConfigJson::takeFloatRange(v[0], x) && ConfigJson::takeFloatRange(v[1], y)) s.position = Vec2(x, y);
            }
        } else if (key == "start_time") {
            Json::takeInt(v, s.startTime);
        } else if (key == "end_time") {
            Json::takeInt(v, s.endTime);
        } else if (key == "loop_num") {
            // The count of loops left restarts together with the total, but only if the value
            // could be read.
            if (Json::takeInt(v, s.loopNum)) s.loopNumLeft = s.loopNum;
        } else if (key == "loop") {
            Json::takeBool(v, s.loop);
        } else if (key == "interval") {
            Json::takeInt(v, s.interval);
        } else if (key == "loop_type") {
            Json::takeInt(v, s.loopType);
        }
    }
}

void Config::loadCameraTemplateData(rapidjson::Value& value) {
    if (!value.IsObject()) return;
    if (!mCameraData) mCameraData = new CameraTemplateData();
    CameraTemplateData& c = *mCameraData;
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& v = it->value;
        if (key == "loop_type") {
            Json::takeInt(v, c.loopType);
        } else if (key == "start_time") {
            Json::takeInt(v, c.startTime);
        } else if (key == "end_time") {
            Json::takeInt(v, c.endTime);
        } else if (key == "loop_num") {
            Json::takeInt(v, c.loopNum);
        } else if (key == "loop") {
            Json::takeBool(v, c.loop);
        } else if (key == "interval") {
            Json::takeInt(v, c.interval);
        } else if (key == "filling") {
            Json::takeInt(v, c.filling);
        } else if (key == "camera_Key") {
            std::string cameraKey;
            // resolveConflict does not touch this key in the document, so the prefix is added
            // while reading. That works only because resolveConflict has already set mPrefix.
            if (Json::takeString(v, cameraKey)) c.cameraKey = mPrefix + cameraKey;
        }
    }
}

// The first name that exists wins, so a template with both music.aac and music.wav plays the aac.
// With none of them the music stays empty.
void Config::resolveDefaultMusic() {
    mMusicFile.clear();
    for (const char* name : {"music.mp3", "music.aac", "music.wav"}) {
        std::string path;
        // Like every file of the template, the music is taken only from inside it.
        if (TemplatePath::join(mFolder, name, path) && FileManager::exist(path)) {
            mMusicFile = path;
            return;
        }
    }
}

// An empty path removes the music, while a path with another extension leaves the current music in
// place. Whether the file exists is not tested here, unlike in setMusicPath.
void Config::setMusicFile(const std::string& path) {
    if (path.empty()) {
        mMusicFile.clear();
        return;
    }
    if (isMusicExtension(path)) mMusicFile = path;
}

void Config::setMusicPath(const std::string& path) {
    if (path.empty()) {
        mMusicFile.clear();
        return;
    }
    if (isMusicExtension(path) && FileManager::exist(path)) mMusicFile = path;
}

// A generated id is also written into the caller's info, so the caller and the stored track agree.
// An id that is already set is kept.
std::string Config::addAudioTrack(Public::AudioTrackInfo& info) {
    if (info.id.empty()) info.id = Unique::GenerateID();
    mAudioTracks.push_back(info);
    return info.id;
}

std::string Config::assetFolder() const {
    return mFolder + "assets/";
}

std::string Config::assetFile(const std::string& name) const {
    std::string path;
    TemplatePath::join(mFolder, "assets", name, path);
    return path;
}

std::string Config::dataFile(const std::string& name) const {
    std::string path;
    TemplatePath::join(mFolder, "datas", name, path);
    return path;
}

// Returns null for an empty path, an absent file or one that cannot be decoded. Otherwise the
// codec is not stored here, so the caller owns it and has to delete it.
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

// Created on first use and owned by this object, so callers must not delete it. outputWidth and
// outputHeight go through here and can therefore create it too.
RenderSettings* Config::getSettings() {
    if (!mSettings) mSettings = new RenderSettings();
    return mSettings;
}

int Config::outputWidth() {
    return getSettings()->convertByResolutionRatio(mWidth);
}

int Config::outputHeight() {
    return getSettings()->convertByResolutionRatio(mHeight);
}

} // namespace Core
} // namespace ZKVideoEngine
