/*
 * Applies a JSON description of replacements to the sources and layers of a renderer. A dynamic
 * configuration on a context has its entries resolved into slots, layers included, before one of
 * them is applied. Otherwise elements are matched by index with the configuration's replaceable
 * assets, and the keyed entries in their "replaces" lists run afterwards. Media from either form
 * ends in a swap of a whole source or of single layers, made only once the new file has proved
 * usable. mNewSources and mNewComps remember what replacements created, so it can be released when
 * replaced again; a final pass unloads sources without users.
 */
#include "replace/ReplaceSourceManager2.h"

#include "core/FileManager.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Unique.h"
#include "engine/config/Config.h"
#include "engine/config/TemplateAssetInfo.h"
#include "engine/config/VeReplaceableAssetInfo.h"
#include "engine/render/DynamicConstructResult.h"
#include "engine/render/DynamicSegmentComp.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/PictureDecodeCheck.h"
#include "media/SourceManager.h"
#include "replace/ReplaceLookup.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

namespace {

// A positional media element takes effect only on an asset of this kind.
const int kAssetKindFile = 1;
// Positional power text needs an asset of this kind; plain text is applied without looking at the
// kind.
const int kAssetKindText = 6;

// Values of "type" in the JSON. A positional element without one counts as media, whereas a keyed
// entry without one is skipped.
enum SlotType : int { kSlotMedia = 1, kSlotText = 2, kSlotPowerText = 3 };

// [x, y] of "position" or, without it, "position_ali"; the second element
// only when there is one.
bool readPosition(const rapidjson::Value& attr, Vec2& out) {
    const rapidjson::Value* array = Json::member(attr, "position");
    // The fallback is for a "position" that is absent or no array. An empty "position" array is
    // kept and ends as not given, even beside a filled "position_ali".
    if (!array || !array->IsArray()) array = Json::member(attr, "position_ali");
    if (!array || !array->IsArray() || array->Empty()) return false;
    float x = 0;
    if (!Json::takeFloat((*array)[0], x)) return false;
    // [12] reads as (12, 0) and [12, 30] as (12, 30).
    out.set(x, Json::size(*array) >= 2 ? Json::floatAt(*array, 1, 0.f) : 0.f);
    return true;
}

bool readColor(const rapidjson::Value& attr, const char* key, Color& out) {
    std::string text;
    // Without the key the target is left untouched, which lets the nil colours set by the TextAttr
    // constructor go on meaning "not given".
    if (!Json::readString(attr, key, text)) return false;
    out = Color(text);
    return true;
}

// A bool member counts as given whatever its value.
bool readGivenBool(const rapidjson::Value& attr, const char* key, bool& value) {
    const rapidjson::Value* v = Json::member(attr, key);
    // A number such as 1 is not taken for true: it counts as not given and the caller's default
    // stands.
    if (!v || !v->IsBool()) return false;
    value = v->IsTrue();
    return true;
}

} // namespace

// ---- attributes ----

ReplaceSourceManager2::MediaAttr ReplaceSourceManager2::MediaAttr::read(const rapidjson::Value& attr) {
    MediaAttr out;
    // Anything but an object yields the defaults, so callers can hand over "attr" unchecked.
    if (!attr.IsObject()) return out;
    out.positionGiven = readPosition(attr, out.position);
    const rapidjson::Value* size = Json::member(attr, "size");
    // The first element decides: unless it is an integer the whole size is ignored. [640] is kept
    // as 640 by 0 and still counts as given.
    if (size && size->IsArray() && !size->Empty() && Json::isInteger((*size)[0])) {
        out.width = Json::intAt(*size, 0, 0);
        out.height = Json::size(*size) >= 2 ? Json::intAt(*size, 1, 0) : 0;
        out.sizeGiven = true;
    }
    int adapt = 0;
    // Two different fallbacks: a number outside the enum's range turns into cover, while a missing
    // member leaves the default of the struct.
    if (Json::readInt(attr, "adapt_type", adapt)) {
        out.adaptType = adapt >= kAdaptNone && adapt <= kAdaptTransform ? static_cast<MediaAdaptType>(adapt)
                                                                         : kAdaptCover;
    }
    const rapidjson::Value* transform = Json::member(attr, "transform");
    if (transform && Json::size(*transform) == 6) {
        float m[6];
        bool numbers = true;
        // All six or none. After the first element that is no number, the && stops further reads
        // and leaves the rest of m unset, so m may be used only behind the flag.
        for (size_t i = 0; i < 6; ++i) numbers = numbers && Json::takeFloat((*transform)[i], m[i]);
        if (numbers) out.transform = Affine(m[0], m[1], m[2], m[3], m[4], m[5]);
    }
    Json::readInt(attr, "loop", out.loop);
    Json::readFloat(attr, "volume", out.volume);
    float clip = 0;
    if (Json::readFloat(attr, "clip_start", clip)) out.clipStart = clip;
    if (Json::readFloat(attr, "clip_end", clip)) out.clipEnd = clip;
    return out;
}

VeReplaceableAssetInfo ReplaceSourceManager2::MediaAttr::assetInfo() const {
    // Only the playback settings travel in the asset info; size, position, adaptation and
    // transform are not part of it.
    VeReplaceableAssetInfo info;
    info.loop = loop;
    info.volume = volume;
    info.clipStart = clipStart;
    info.clipEnd = clipEnd;
    return info;
}

ReplaceSourceManager2::TextAttr::TextAttr() {
    // Nil marks a colour as not given; read overwrites it only when the description holds a string
    // for it.
    fill.setNil();
    stroke.setNil();
}

ReplaceSourceManager2::TextAttr ReplaceSourceManager2::TextAttr::read(const rapidjson::Value& attr) {
    TextAttr out;
    if (!attr.IsObject()) return out;
    out.textGiven = Json::readString(attr, "text", out.text);
    out.adaptGiven = readGivenBool(attr, "adapt", out.adapt);
    readColor(attr, "fill", out.fill);
    readColor(attr, "stroke", out.stroke);
    out.strokeWidthGiven = Json::readFloat(attr, "stroke_width", out.strokeWidth);
    // The range test has to come before the cast, because converting a double that does not fit an
    // int is undefined. 12.9 becomes 12, and 3e9 leaves the default size.
    double size = 0;
    // Truncated towards zero; sizes past the int range are no sizes.
    if (Json::readDouble(attr, "size", size) && size > -2e9 && size < 2e9) out.size = static_cast<int>(size);
    out.strokeOverFillGiven = readGivenBool(attr, "stroke_over_fill", out.strokeOverFill);
    Json::readString(attr, "font_family", out.fontFamily);
    Json::readString(attr, "font_file", out.fontFile);
    out.positionGiven = readPosition(attr, out.position);
    return out;
}

// ---- construction ----

ReplaceSourceManager2::ReplaceSourceManager2(RenderContext* context, ReplaceTextDrawCallback callback)
    : mContext(context), mRenderer(context), mComp(context), mConfig(context ? context->config() : nullptr),
      mCallback(std::move(callback)) {}

// Without a configuration there are no assets to match by index, so only the keyed entries in
// "replaces" can have an effect.
ReplaceSourceManager2::ReplaceSourceManager2(RenderComp* comp, std::vector<std::string> sourceIds,
                                             ReplaceTextDrawCallback callback)
    : ReplaceSourceManager2(comp, std::move(sourceIds), nullptr, std::move(callback)) {}

// No context is passed in, and the dynamic path asks for one: a manager for a composition works
// through the positional form.
ReplaceSourceManager2::ReplaceSourceManager2(RenderComp* comp, std::vector<std::string> sourceIds, Config* config,
                                             ReplaceTextDrawCallback callback)
    : mRenderer(comp ? comp->manager() : nullptr), mComp(comp), mSourceIds(std::move(sourceIds)), mConfig(config),
      mCallback(std::move(callback)) {}

void ReplaceSourceManager2::replace(RenderContext* context, const std::string& text,
                                    const ReplaceTextDrawCallback& callback) {
    // The manager lives for one description, so its lists of created sources start empty. That is
    // why releaseReplaced also recognises earlier replacements by their empty asset description.
    ReplaceSourceManager2 manager(context, callback);
    manager.replace(text);
}

void ReplaceSourceManager2::replace(RenderComp* comp, std::vector<std::string> sourceIds, const std::string& text,
                                    const ReplaceTextDrawCallback& callback) {
    ReplaceSourceManager2 manager(comp, std::move(sourceIds), nullptr, callback);
    manager.replace(text);
}

void ReplaceSourceManager2::replace(RenderComp* comp, std::vector<std::string> sourceIds, const std::string& text,
                                    Config* config, const ReplaceTextDrawCallback& callback) {
    ReplaceSourceManager2 manager(comp, std::move(sourceIds), config, callback);
    manager.replace(text);
}

// ---- the whole description ----

void ReplaceSourceManager2::replace(const std::string& text) {
    if (text.empty() || !mRenderer) return;
    // The dynamic form needs a context as well as a dynamic configuration, since its slots are
    // looked up in what the context constructed.
    if (mContext && mConfig && mConfig->isDynamic()) {
        replaceDynamic(text);
    } else {
        rapidjson::Document doc;
        if (!Json::parse(text, doc) || !doc.IsArray()) {
            androidLogE("replace json parse error!");
        } else {
            replacePositional(doc);
        }
    }
    // Reached after a parse error too; only an empty text or a missing renderer skips it.
    cleanUp();
}

void ReplaceSourceManager2::cleanUp() {
    // A copy: unloading does not change the registry, but the walk must not
    // depend on that.
    const std::map<std::string, AVSource*> sources = mRenderer->allSources();
    for (const auto& entry : sources) {
        // Unloaded, not removed: the source stays registered under its key, where a later
        // description can still find it.
        if (entry.second && entry.second->noneUseThisSource()) mRenderer->unloadSource(entry.second);
    }
    if (SourceManager* cache = mRenderer->sourceManager()) cache->timeChanged();
}

AVSource* ReplaceSourceManager2::createFileSource(const std::string& path, const std::string& description) {
    const std::string id = mRenderer->createAVFileSource(path, Unique::GenerateID(), 0, description);
    // An empty id means that no source was created; callers get null and must leave the slot
    // alone.
    return id.empty() ? nullptr : mRenderer->source(id);
}

// ---- positional form ----

void ReplaceSourceManager2::replacePositional(const rapidjson::Value& array) {
    std::vector<TemplateAssetInfo*> assets;
    if (mConfig) assets = mConfig->getReplaceableAssets();
    // Held back until the positional loop is done, so a keyed entry aimed at the same slot has the
    // last word. The pointers lead into the parsed array, which must stay unchanged until then.
    std::vector<const rapidjson::Value*> keyed;
    for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
        const rapidjson::Value& element = array[i];
        // A skipped element still uses up its index: in [null, {...}] the object belongs to the
        // second asset.
        if (!element.IsObject()) continue;
        if (mConfig && i < assets.size()) {
            const TemplateAssetInfo* asset = assets[i];
            int type = Json::getInt(element, "type", kSlotMedia);
            const std::string mainFile = Json::getString(element, "main_file");
            // A text slot that is given a file is filled with the file: type 2 with "main_file" is
            // handled as type 1.
            if (type == kSlotText && !mainFile.empty()) type = kSlotMedia;
            TextAttr textAttr;
            const rapidjson::Value* powerText = Json::member(element, "power_text");
            if (powerText && powerText->IsObject()) {
                // A "power_text" object overrides both "type" and "main_file"; with it present the
                // file is not used.
                type = kSlotPowerText;
                textAttr = TextAttr::read(*powerText);
            } else if (const rapidjson::Value* attr = Json::member(element, "attr")) {
                textAttr = TextAttr::read(*attr);
            }
            AVSource* old = mRenderer->source(asset->key);
            if (type == kSlotMedia && !mainFile.empty()) {
                if (asset->kind == kAssetKindFile && old) replacePositionalMedia(element, asset->key);
            } else if (old && (type != kSlotPowerText || asset->kind == kAssetKindText)) {
                if (type == kSlotText) positionalText(old, textAttr);
                if (type == kSlotPowerText) replacePowerText(old, textAttr, nullptr);
            }
        }
        // Read for elements past the last asset as well, and without a configuration; such
        // elements can carry keyed entries only.
        const rapidjson::Value* replaces = Json::member(element, "replaces");
        if (replaces && replaces->IsArray()) keyed.push_back(replaces);
    }
    for (const rapidjson::Value* replaces : keyed) {
        for (const rapidjson::Value& entry : replaces->GetArray()) preciseReplace(entry);
    }
}

void ReplaceSourceManager2::replacePositionalMedia(const rapidjson::Value& element, const std::string& oldKey) {
    AVSource* old = mRenderer->source(oldKey);
    MediaAttr attributes;
    Json::readFloat(element, "volume", attributes.volume);
    Json::readInt(element, "loop", attributes.loop);
    const rapidjson::Value* attr = Json::member(element, "attr");
    // An "attr" object replaces the values read above as a whole and is not merged with them. With
    // "volume" 0.5 on the element and only "loop" in "attr", the volume is back at its default.
    if (attr && attr->IsObject()) attributes = MediaAttr::read(*attr);

    replaceSourceWithFile(old, Json::getString(element, "main_file"), attributes);
}

AVSource* ReplaceSourceManager2::createUsableFileSource(const std::string& path) {
    // The source has to exist before it can be judged, so one that fails the test below must be
    // removed again.
    AVSource* created = createFileSource(path, "");
    if (!created) return nullptr;
    // A file that is missing, does not decode, or whose header reads but
    // whose pixels do not, would leave the slot with nothing to show: the
    // template's own content stays.
    if (created->valid && (created->fileType() != AVFileType::Image || PictureDecodeCheck::decodes(path))) {
        return created;
    }
    androidLogW("Can't use replace file:%s, the slot keeps its content", path.c_str());
    mRenderer->removeSource(created->key(), true);
    return nullptr;
}

void ReplaceSourceManager2::forget(const std::string& sourceKey, const std::string& compName) {
    // Callers pass an empty string for the half they do not mean. Names that are not listed are no
    // error, and duplicates go together.
    mNewSources.erase(std::remove(mNewSources.begin(), mNewSources.end(), sourceKey), mNewSources.end());
    mNewComps.erase(std::remove(mNewComps.begin(), mNewComps.end(), compName), mNewComps.end());
}

void ReplaceSourceManager2::replaceSourceWithFile(AVSource* old, const std::string& file,
                                                  const MediaAttr& attributes) {
    if (!old) return;
    // Made before the old source is touched, so an unusable file leaves the slot as it was.
    AVSource* created = createUsableFileSource(file);
    if (!created) return;
    AVSource* result = replaceMediaFile(created, old, attributes, nullptr);
    if (!result) return;
    // A crop an earlier replacement made goes with the source that showed it;
    // otherwise every replacement of the slot would leave one behind.
    RenderComp* earlierCrop = old->sourceType() == AVSourceType::Comp && isCropComp(old->sourceComp())
                                  ? old->sourceComp()
                                  : nullptr;
    // The result takes over the slot's asset description. It must be copied before the swap, while
    // the old source is still there to read. An empty description would make releaseReplaced count
    // the result as made by a replacement.
    result->setConfigJson(old->getConfigJson());
    const std::string createdKey = created->key();
    mRenderer->replaceAVSource(old, result, created);
    // When the result is not the file source itself, the file source did not receive the
    // description, so its key is recorded instead.
    if (result != created) mNewSources.push_back(createdKey);
    if (earlierCrop) {
        // The inner sources are read from the layers of the crop, so this walk has to precede its
        // release.
        for (RenderLayer* inner : earlierCrop->layers()) {
            if (RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(inner)) forget(av->sourceID(), "");
        }
        forget("", earlierCrop->name());
        releaseCropComp(mRenderer, earlierCrop);
    }
}

void ReplaceSourceManager2::replaceLayersWithFile(const std::vector<RenderAVLayer*>& layers, const std::string& file,
                                                  const MediaAttr& attributes) {
    // One file source serves all the layers, while replaceMediaFile is asked for each layer and
    // may return a different source for it.
    AVSource* created = createUsableFileSource(file);
    if (!created) return;
    const std::string createdKey = created->key();
    for (RenderAVLayer* layer : layers) {
        // Fetched before setSourceID, after which the layer shows the new source.
        AVSource* old = layer->layerSource();
        AVSource* result = replaceMediaFile(created, old, attributes, layer);
        if (!result) continue;
        layer->setSourceID(result->key(), true);
        if (result != created) mNewSources.push_back(result->key());
        // Two layers may share the old source. At the first it is still in use and releaseReplaced
        // returns early; at the second the last user is gone and it can be released.
        if (old && old != result && old != created) releaseReplaced(old);
    }
    // Recorded once, however many layers share it.
    mNewSources.push_back(createdKey);
}

void ReplaceSourceManager2::releaseReplaced(AVSource* old) {
    if (!old->noneUseThisSource()) return;
    // A copy, since the key is still needed while the source is being removed.
    const std::string key = old->key();
    // A replacement's file source carries no asset description; the
    // template's own sources all do.
    const bool madeHere = old->getConfigJson().empty() ||
                          std::find(mNewSources.begin(), mNewSources.end(), key) != mNewSources.end();
    RenderComp* crop = old->sourceType() == AVSourceType::Comp && isCropComp(old->sourceComp()) ? old->sourceComp()
                                                                                                 : nullptr;
    // The template's own sources stay: later descriptions find them by key.
    if (!crop && !madeHere) return;
    // Order matters: the records go first, then the source that shows the crop, then the crop
    // itself, whose layers are read before it is released.
    forget(key, crop ? crop->name() : "");
    mRenderer->removeSource(key, true);
    if (crop) {
        for (RenderLayer* inner : crop->layers()) {
            if (RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(inner)) forget(av->sourceID(), "");
        }
        releaseCropComp(mRenderer, crop);
    }
}

// ---- keyed entries ----

void ReplaceSourceManager2::preciseReplace(const rapidjson::Value& entry) {
    int type = 0;
    // An entry must state its type; there is no default to media here, unlike in the positional
    // form.
    if (!entry.IsObject() || !Json::readInt(entry, "type", type)) return;
    switch (type) {
    case kSlotMedia:
        preciseMediaReplace(entry);
        break;
    case kSlotText:
        preciseTextReplace(entry);
        break;
    case kSlotPowerText:
        precisePowerTextReplace(entry);
        break;
    default:
        break;
    }
}

void ReplaceSourceManager2::preciseMediaReplace(const rapidjson::Value& entry) {
    const std::string key = Json::getString(entry, "d_key");
    if (key.empty()) return;
    const std::string file = Json::getString(entry, "file");
    // Checked ahead of the lookup, so a missing file is reported once and not for each match.
    if (!FileManager::exist(file)) {
        androidLogW("file:%s is not exist!", file.c_str());
        return;
    }
    const int keyMode = Json::getInt(entry, "key_mode", 1);
    MediaAttr attributes;
    if (const rapidjson::Value* attr = Json::member(entry, "attr")) attributes = MediaAttr::read(*attr);

    // Mode 1, also the default, swaps whole sources found by asset key, creating a file source for
    // each match. Any other mode picks layers by UI key, and these share one file source.
    if (keyMode == 1) {
        const std::vector<AVSource*> matches = ReplaceLookup::sourcesByAssetKey(mRenderer, &mSourceIds, key, false);
        if (matches.empty()) androidLogW("Can't find source with key '%s'!", key.c_str());
        for (AVSource* old : matches) replaceSourceWithFile(old, file, attributes);
        return;
    }

    const std::vector<RenderAVLayer*> layers = ReplaceLookup::avLayersByUIKey(mRenderer, key);
    if (layers.empty()) {
        androidLogW("Can't find replaceable layer with key '%s'!", key.c_str());
        return;
    }
    replaceLayersWithFile(layers, file, attributes);
}

// ---- dynamic form ----

std::string ReplaceSourceManager2::dynamicSlotKey(const std::string& pictureKey, const std::string& prefix,
                                                  size_t entry) {
    // Names the slot that belongs to a picture, numbering entries from 1. "dimg3" with prefix
    // "dtext" and entry 0 gives "dtext3.1". "photo" with entry 1 keeps its name and gives
    // "photo.2"; a bare "dimg" without a suffix is not rewritten either.
    std::string key = pictureKey;
    if (key.size() >= 5 && key.compare(0, 4, "dimg") == 0) key = prefix + key.substr(4);
    return key + "." + std::to_string(entry + 1);
}

std::vector<ReplaceSourceManager2::ReplaceableData> ReplaceSourceManager2::getReplacedLayers(
    const std::string& text) {
    std::vector<ReplaceableData> out;
    // An empty list is the answer to each failure here, so replaceDynamic then simply has nothing
    // to apply.
    if (!mConfig || mConfig->replaceJson().empty()) return out;
    rapidjson::Document doc;
    if (!Json::parse(text, doc) || !doc.IsArray()) {
        androidLogW("Replace config parse error!");
        return out;
    }
    if (!mConfig->isDynamic()) {
        androidLogW("Support dynamic template only");
        return out;
    }
    handleDynamicTemplate(doc, out);
    return out;
}

void ReplaceSourceManager2::handleDynamicTemplate(const rapidjson::Value& array,
                                                  std::vector<ReplaceableData>& out) {
    if (!array.IsArray()) return;
    // Counts only elements that have a "main_file": files "a", "" and "b" get 0, none and 1. An
    // element without "replaces" still takes its number, as the count goes up before that check.
    long userFile = -1;
    for (const rapidjson::Value& element : array.GetArray()) {
        const std::string mainFile = Json::getString(element, "main_file");
        if (!mainFile.empty()) ++userFile;
        const rapidjson::Value* replaces = Json::member(element, "replaces");
        if (!replaces || !replaces->IsArray() || replaces->Empty()) continue;
        for (rapidjson::SizeType j = 0; j < replaces->Size(); ++j) {
            const rapidjson::Value& entry = (*replaces)[j];
            ReplaceableData slot;
            slot.mainFile = mainFile;
            slot.file = Json::getString(entry, "file");
            const int type = Json::getInt(entry, "type", 0);
            if (const rapidjson::Value* attr = Json::member(entry, "attr")) {
                if (attr->IsObject() && type == kSlotMedia) slot.mediaAttr = MediaAttr::read(*attr);
                if (attr->IsObject() && (type == kSlotText || type == kSlotPowerText)) {
                    slot.textAttr = TextAttr::read(*attr);
                }
            }
            std::string text;
            // The entry's own "text" is a fallback for when "attr" gave none.
            if ((type == kSlotText || type == kSlotPowerText) && !slot.textAttr.textGiven &&
                Json::readString(entry, "text", text)) {
                slot.textAttr.text = text;
                slot.textAttr.textGiven = true;
            }
            // A file turns a text entry into media, but leaves a power text entry what it is.
            slot.type = type == kSlotText && !slot.file.empty() ? kSlotMedia : type;

            // With a main file the slot is searched only in the parts constructed for that file;
            // without one, "d_key" is looked up in the whole context.
            if (!mainFile.empty()) {
                const std::string prefix = Json::getString(entry, "d_key_prefix", "dtext");
                std::vector<RenderAVLayer*> fileLayers;
                std::vector<RenderComp*> fileComps;
                dynamicFileSlots(static_cast<unsigned long>(userFile), fileLayers, fileComps);
                for (size_t k = 0; k < fileLayers.size() && k < fileComps.size(); ++k) {
                    RenderAVLayer* layer = fileLayers[k];
                    if (!layer || !fileComps[k]) continue;
                    const std::string key = ReplaceLookup::slotUIKey(layer);
                    std::vector<RenderLayer*> found;
                    fileComps[k]->digLayersByUIKey(dynamicSlotKey(key, prefix, j), found);
                    // Only the first layer found under the key is considered; if it is not an AV
                    // layer, this part adds nothing.
                    if (found.empty() || (found.front()->layerType() & RenderLayer::kTypeAV) == 0) continue;
                    if (RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(found.front())) {
                        // Layers and compositions are appended in pairs, so that equal indices
                        // belong together.
                        slot.layers.push_back(av);
                        slot.comps.push_back(fileComps[k]);
                    }
                }
                if (slot.layers.empty()) androidLogW("Can't find replaceable layer on %s!", mainFile.c_str());
            } else {
                const std::string key = Json::getString(entry, "d_key");
                for (RenderAVLayer* layer : ReplaceLookup::avLayersByUIKey(mContext, key)) {
                    slot.layers.push_back(layer);
                    slot.comps.push_back(mContext);
                }
                if (slot.layers.empty()) androidLogW("Can't find d_key:%s", key.c_str());
            }
            // A slot without layers is still handed out, marked as not found; replaceDynamic
            // passes over it.
            slot.found = !slot.layers.empty();
            out.push_back(std::move(slot));
        }
    }
}

void ReplaceSourceManager2::dynamicFileSlots(unsigned long userFile, std::vector<RenderAVLayer*>& layers,
                                             std::vector<RenderComp*>& comps) {
    DynamicConstructResult* result = mContext ? mContext->dynamicConstructResult(userFile) : nullptr;
    if (!result) return;
    for (size_t k = 0; k < result->layers.size(); ++k) {
        layers.push_back(result->layers[k]);
        // Padded with null where there are fewer parts than layers, which keeps both lists the
        // same length; the caller skips the null ones.
        comps.push_back(k < result->parts.size() ? result->parts[k] : nullptr);
    }
}

void ReplaceSourceManager2::replaceDynamic(const std::string& text) {
    // All slots are resolved before the first is applied, so the lookups see the template without
    // this description's changes. The collected layer pointers must therefore stay valid through
    // the whole loop.
    std::vector<ReplaceableData> slots = getReplacedLayers(text);
    for (ReplaceableData& slot : slots) {
        if (!slot.found || slot.layers.empty()) continue;
        if (slot.type == kSlotMedia) {
            replaceLayersWithFile(slot.layers, slot.file, slot.mediaAttr);
        } else if (slot.type == kSlotText) {
            dynamicText(slot);
        } else if (slot.type == kSlotPowerText) {
            // Each layer is handled with its own current source and passed along, whereas the
            // positional form passes no layer. A layer without a source is skipped.
            for (RenderAVLayer* layer : slot.layers) {
                if (AVSource* source = layer->layerSource()) replacePowerText(source, slot.textAttr, layer);
            }
        }
    }
}

} // namespace Core
} // namespace ZKVideoEngine
