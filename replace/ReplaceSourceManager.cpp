/*
 * Puts the user's pictures, media and texts into the slots of a loaded template. There are two
 * ways in: replace_s carries out a list of items at once, while getReplacedLayers resolves the
 * configuration's records to layers and replace later applies them. Media becomes a new source
 * that the slot's layers are switched to, inside a crop composition where replace_s finds that the
 * sizes differ. Text either changes a source's UserTextData or is drawn to a PNG. mTextPictures
 * remembers the drawn pictures, so an unchanged text isn't drawn again and the files can be
 * deleted at the end.
 */
#include "replace/ReplaceSourceManager.h"

#include "core/Color.h"
#include "core/FileManager.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/RenderSettings.h"
#include "core/TimeUnit.h"
#include "core/Unique.h"
#include "engine/config/Config.h"
#include "engine/config/TemplateAssetInfo.h"
#include "engine/render/DynamicConstructResult.h"
#include "engine/render/DynamicSegmentComp.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/PictureDecodeCheck.h"
#include "media/TextSourceProvider.h"
#include "replace/ReplaceLayerPlacer.h"
#include "replace/ReplaceLookup.h"
#include "replace/ReplaceSourceManager2.h"
#include "text/TextBuilder.h"
#include "text/UserTextData.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace ZKVideoEngine {
namespace Core {

namespace {

const int kAssetKindText = 6;
// Pictures and media take the same path through processMediaFile_s; other values are ignored.
enum ItemKind : int { kItemPicture = 0, kItemMedia = 1, kItemText = 2 };
// Decides what replace does with a record: 1 switches the layers to a file, 2 draws the text into
// a picture, 3 changes the text data of the layers' own sources.
enum RecordType : int { kRecordMedia = 1, kRecordTextPicture = 2, kRecordTextLayer = 3 };

// [x] or [x, y] of an item; true when a number was there.
bool readPair(const rapidjson::Value& object, const char* key, Vec2& out) {
    // A missing second number counts as 0, so [40] gives (40, 0). On failure out keeps its value.
    const rapidjson::Value* array = Json::member(object, key);
    float x = 0;
    if (!array || Json::size(*array) < 1 || !Json::takeFloat((*array)[0], x)) return false;
    out.set(x, Json::floatAt(*array, 1, 0.f));
    return true;
}

// A side from a description, clamped before the cast: a value past any
// composition still fails as such, but never converts out of range.
int sideOf(float value) {
    const float kLongest = 1 << 30;
    // Written as a negation so that NaN gives 0 as well as negative values do.
    if (!(value > 0)) return 0;
    return static_cast<int>(std::min(value, kLongest));
}

bool isTextSource(const AVSource* source) {
    return source && source->sourceType() == AVSourceType::Text;
}

// The text overrides of a record entry or a plain template's "power_text",
// in the order the object lists them.
void applyTextMembers(UserTextData* data, const rapidjson::Value& object) {
    if (!data || !object.IsObject()) return;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        // Members that aren't strings are skipped, and a property the object doesn't name keeps
        // its value in data.
        if (!it->value.IsString()) continue;
        const std::string key = it->name.GetString();
        const std::string value = it->value.GetString();
        if (key == "text") data->setContent(value);
        if (key == "fill") data->setFillColor(Color(value));
        if (key == "stroke") data->setStrokeColor(Color(value));
        if (key == "font_file") data->setFontFile(value);
    }
}

} // namespace

ReplaceSourceManager::ReplaceSourceManager(RenderManager* renderer) : mRenderer(renderer) {}

ReplaceSourceManager::~ReplaceSourceManager() {
    // The pictures are the engine's own: none outlives its renderer.
    for (const auto& entry : mTextPictures) {
        // The error_code form doesn't throw when the file is already gone, which matters inside a
        // destructor.
        std::error_code error;
        std::filesystem::remove(entry.second.path, error);
    }
}

std::string ReplaceSourceManager::textCacheFolder() const {
    // The host's folder wins, then the system's temporary folder, then /tmp when the system names
    // none.
    if (!mTextCacheFolder.empty()) return mTextCacheFolder;
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : folder.string();
}

AVSource* ReplaceSourceManager::createFileSource(const std::string& path, const std::string& description,
                                                 double fps) {
    // A fresh id for each call, so using the same file twice gives two independent sources. The
    // result is null on failure and the caller keeps what it had.
    const std::string id = mRenderer->createAVFileSource(path, Unique::GenerateID(), fps, description);
    AVSource* source = id.empty() ? nullptr : mRenderer->source(id);
    // Just images get the decode check; a null source skips it so that fileType isn't called on
    // nothing.
    const bool pixels = !source || source->fileType() != AVFileType::Image || PictureDecodeCheck::decodes(path);
    if (source && (!source->valid || !pixels)) {
        // A file that does not decode shows nothing: the slot keeps its own.
        androidLogW("Can't use replace file:%s, the slot keeps its content", path.c_str());
        mRenderer->removeSource(id, true);
        return nullptr;
    }
    return source;
}

void ReplaceSourceManager::removeReplaced(const std::string& key) {
    AVSource* old = mRenderer->source(key);
    if (!old) return;
    // The composition must be read from the source before the source is removed. It is removed
    // separately, since dropping the source alone would leave it registered.
    RenderComp* comp = old->sourceType() == AVSourceType::Comp ? old->sourceComp() : nullptr;
    mRenderer->removeSource(key, true);
    // A crop composition takes the file inside it along.
    if (ReplaceSourceManager2::isCropComp(comp)) {
        ReplaceSourceManager2::releaseCropComp(mRenderer, comp);
    } else if (comp) {
        mRenderer->removeComp(comp->name(), true);
    }
}

// ---- the replace list ----

void ReplaceSourceManager::replace_s(const std::string& text) {
    rapidjson::Document doc;
    if (!Json::parse(text, doc) || !doc.IsArray()) return;
    replace_s(doc);
}

void ReplaceSourceManager::replace_s(const rapidjson::Value& array) {
    if (!array.IsArray()) return;
    for (const rapidjson::Value& item : array.GetArray()) {
        // An entry that isn't an object or has no readable source_type is skipped, and the rest of
        // the list still runs.
        int kind = -1;
        if (!item.IsObject() || !Json::readInt(item, "source_type", kind)) continue;
        if (kind == kItemPicture || kind == kItemMedia) processMediaFile_s(item);
        if (kind == kItemText) processText_s(item);
    }
}

RenderComp* ReplaceSourceManager::createCompToCrop(int width, int height, AVSource* source, MediaAdaptType adapt) {
    if (!source) return nullptr;
    // Both far longer than any template; a picture is one frame that lasts.
    unsigned long frames = 1000000000;
    // One billion frames at 6000 a second last about 166,667 seconds, a little over 46 hours.
    double fps = 6000;
    if (source->fileType() == AVFileType::Image) {
        frames = 1;
        // One frame at this rate lasts ten billion seconds, so the picture doesn't run out.
        fps = 1e-10;
    }
    ReplaceSourceManager2::MediaAttr attributes;
    // The two classes have their own enums for the fit, so the value is mapped by name instead of
    // cast.
    attributes.adaptType = adapt == kAdaptContain   ? ReplaceSourceManager2::kAdaptContain
                           : adapt == kAdaptStretch ? ReplaceSourceManager2::kAdaptStretch
                                                    : ReplaceSourceManager2::kAdaptCover;
    return ReplaceSourceManager2::createCompToCrop(mRenderer, width, height, source, attributes, frames, fps);
}

// With ui_key_mode 1 the key is looked up in the source descriptions and all users of a match are
// switched. In the other modes it is looked up on the layers, which can then have their own size
// and position. An absent file ends the call before anything is touched.
void ReplaceSourceManager::processMediaFile_s(const rapidjson::Value& item) {
    const std::string uiKey = Json::getString(item, "ui_key");
    const int keyMode = Json::getInt(item, "ui_key_mode", 0);
    const std::string mainFile = Json::getString(item, "main_file");
    Vec2 position;
    Vec2 size;
    bool positionGiven = false;
    bool sizeGiven = false;
    int adaptValue = kAdaptCover;
    if (const rapidjson::Value* attr = Json::member(item, "attr")) {
        positionGiven = readPair(*attr, "position_ali", position);
        sizeGiven = readPair(*attr, "size", size);
        adaptValue = Json::getInt(*attr, "adapt_type", kAdaptCover);
    }
    // Unknown numbers are caught before the cast to the enum: anything but contain or stretch
    // becomes cover.
    const MediaAdaptType adapt =
        adaptValue == kAdaptContain || adaptValue == kAdaptStretch ? static_cast<MediaAdaptType>(adaptValue)
                                                                    : kAdaptCover;
    if (mainFile.empty() || !FileManager::exist(mainFile)) return;

    if (keyMode == 1) {
        for (AVSource* old : ReplaceLookup::sourcesByAssetKey(mRenderer, nullptr, uiKey, false)) {
            // A copy of the users, taken before the switch, because setSourceID below changes who
            // uses the old source.
            const std::set<RenderAVLayer*> layers = old->passesUseThisSource();
            AVSource* created = createFileSource(mainFile, "", 0);
            if (!created) continue;
            std::string shownId = created->key();
            // Same size: the file is shown directly. Otherwise, say a 1920 x 1080 file in a 400 x
            // 300 slot, it goes into a 400 x 300 composition, so the layers' transforms still fit.
            if (created->width(false) != old->width(false) || created->height(false) != old->height(false)) {
                RenderComp* comp = createCompToCrop(old->width(false), old->height(false), created, adapt);
                // The composition's source takes over the old description, so a later look-up by
                // the same key finds it.
                const std::string id =
                    comp ? mRenderer->createCompSource(comp, Unique::GenerateID(), old->getConfigJson()) : "";
                if (id.empty()) {
                    // Undoes this round: the composition, if one was made, and then the file
                    // source. The layers still show the old source.
                    if (comp) mRenderer->removeComp(comp->name(), true);
                    mRenderer->removeSource(created->key(), true);
                    continue;
                }
                shownId = id;
            }
            for (RenderAVLayer* layer : layers) layer->setSourceID(shownId, true);
            // Last, when the layers have left the old source.
            removeReplaced(old->key());
        }
        return;
    }

    const std::vector<RenderAVLayer*> layers = ReplaceLookup::avLayersByUIKey(mRenderer, uiKey);
    if (layers.empty()) return;
    // One file source is shared by all the layers found, either shown directly or placed inside a
    // composition made for the layer.
    AVSource* created = createFileSource(mainFile, "", 0);
    if (!created) return;
    for (RenderAVLayer* layer : layers) {
        // A size in the item overrides the layer's own. Both are read before the switch, since the
        // layer's size may follow its source.
        const int targetWidth = sizeGiven ? sideOf(size.x) : layer->width(false);
        const int targetHeight = sizeGiven ? sideOf(size.y) : layer->height(false);
        // Source and id are noted now, because setSourceID makes the layer forget them.
        AVSource* old = layer->layerSource();
        const std::string oldId = layer->sourceID();
        if (created->width(false) == targetWidth && created->height(false) == targetHeight) {
            layer->setSourceID(created->key(), true);
        } else {
            RenderComp* comp = createCompToCrop(targetWidth, targetHeight, created, adapt);
            const std::string id = comp ? mRenderer->createCompSource(comp, Unique::GenerateID(),
                                                                      old ? old->getConfigJson() : std::string())
                                        : "";
            if (id.empty()) {
                if (comp) mRenderer->removeComp(comp->name(), true);
                // Drops just the composition. The file source stays, because other layers may show
                // it; the check after the loop removes it if none does.
                continue;
            }
            layer->setSourceID(id, true);
        }
        // Other layers may still show the old source: it goes with its last user.
        AVSource* stillThere = oldId.empty() ? nullptr : mRenderer->source(oldId);
        // With two layers on one old source, the first round finds it still in use and keeps it,
        // and the second removes it. The pointer comparison makes sure the id still names the
        // source this layer had.
        if (stillThere && stillThere == old && stillThere->noneUseThisSource()) removeReplaced(oldId);
        // After the switch, so the layer is placed with its new content. Without a position its
        // transform stays as it is.
        if (positionGiven) ReplaceLayerPlacer::placeAt(layer, position);
    }
    // Reached with no user when the composition failed for each layer.
    if (created->noneUseThisSource()) mRenderer->removeSource(created->key(), true);
}

// Changes text sources in place. What the item leaves out keeps the template's value, which is why
// each property carries a mark for whether it was given.
void ReplaceSourceManager::processText_s(const rapidjson::Value& item) {
    const std::string uiKey = Json::getString(item, "ui_key");
    const int keyMode = Json::getInt(item, "ui_key_mode", 0);
    const rapidjson::Value* power = Json::member(item, "power_text");
    static const rapidjson::Value kEmpty(rapidjson::kObjectType);
    // The empty object stands in for a missing power_text, so the reads below need no check and
    // simply find nothing.
    const rapidjson::Value& text = power && power->IsObject() ? *power : kEmpty;
    std::string content;
    const bool contentGiven = Json::readString(text, "text", content);
    bool adapt = false;
    const bool adaptGiven = Json::readBool(text, "adapt", adapt);
    Color fill;
    // Nil marks that no fill was given; see the test before setFillColor.
    fill.setNil();
    std::string fillText;
    if (Json::readString(text, "fill", fillText)) fill = Color(fillText);
    // -1 marks a missing size. The range is checked before the cast to int, so 28.9 becomes 28
    // while 3e9 is ignored instead of overflowing.
    double size = -1;
    Json::readDouble(text, "size", size);
    const std::string family = Json::getString(text, "font_family");
    Vec2 position;
    const bool positionGiven = readPair(text, "position_ali", position);

    std::vector<AVSource*> targets;
    if (keyMode == 1) {
        for (AVSource* source : ReplaceLookup::sourcesByAssetKey(mRenderer, nullptr, uiKey, false)) {
            if (isTextSource(source)) targets.push_back(source);
        }
    } else {
        for (RenderAVLayer* layer : ReplaceLookup::avLayersByUIKey(mRenderer, uiKey)) {
            AVSource* source = layer->layerSource();
            // Several layers can show one text source. It is listed once, so the change is applied
            // once; placing it still reaches all its layers.
            if (isTextSource(source) && std::find(targets.begin(), targets.end(), source) == targets.end()) {
                targets.push_back(source);
            }
        }
    }
    for (AVSource* source : targets) {
        UserTextData* data = source->getUserTextData();
        if (!data) continue;
        if (contentGiven) data->setContent(content);
        if (!family.empty()) {
            // A family that isn't installed falls back to the default font instead of leaving the
            // template's.
            const std::string font = RenderSettings::findFontByFontName(family, "", family);
            data->setFontFile(font.empty() ? RenderSettings::getDefaultFont() : font);
        }
        if (!fill.isNil()) data->setFillColor(fill);
        // 0 is no size a text can be drawn at: the template's size stays.
        if (size > 0 && size < 2e9) data->setFontSize(static_cast<int>(size));
        TextSourceProvider* provider = source->getTextProvider();
        TextBuilder* builder = provider ? provider->getTextBuilder() : nullptr;
        if (adaptGiven && builder) builder->setAdaptive(adapt, false);
        if (!positionGiven) continue;
        // The text box may start inside the layer, and the position is meant for the box. With
        // position (300, 200) and a box at (20, 10) the layer's corner goes to (280, 190).
        const Vec2 origin = builder ? Vec2(static_cast<float>(builder->boxX()), static_cast<float>(builder->boxY()))
                                    : Vec2();
        // Moves the users of the source, also layers whose own key didn't match.
        for (RenderAVLayer* layer : source->passesUseThisSource()) {
            ReplaceLayerPlacer::placeAt(layer, position - origin);
        }
    }
}

// ---- the record path ----

std::vector<ReplaceableData> ReplaceSourceManager::getReplacedLayers() {
    // Records come back for a dynamic template alone. A normal template is changed right here and
    // gives an empty list, so there is nothing to hand to replace.
    std::vector<ReplaceableData> out;
    Config* config = mRenderer->config();
    if (!config || config->replaceJson().empty()) {
        androidLogI("Replace config is empty!");
        return out;
    }
    rapidjson::Document doc;
    if (!Json::parse(config->replaceJson(), doc) || !doc.IsArray()) {
        androidLogW("Replace config parse error!");
        return out;
    }
    if (config->isDynamic()) {
        handleDynamicTemplate(doc, out);
    } else {
        handleNormalTemplate(doc);
    }
    return out;
}

void ReplaceSourceManager::handleNormalTemplate(const rapidjson::Value& array) {
    Config* config = mRenderer->config();
    if (!config || !array.IsArray()) return;
    const std::vector<TemplateAssetInfo*> assets = config->getReplaceableAssets();
    // Records and replaceable assets are paired by index, and the longer list's surplus is
    // ignored. An asset that isn't text still uses up its index, so the third record belongs to
    // the third asset whatever the first two are.
    for (rapidjson::SizeType i = 0; i < array.Size() && i < assets.size(); ++i) {
        const rapidjson::Value* power = Json::member(array[i], "power_text");
        if (assets[i]->kind != kAssetKindText || !power || !power->IsObject()) continue;
        AVSource* source = mRenderer->source(assets[i]->key);
        UserTextData* data = source ? source->getUserTextData() : nullptr;
        if (!data) continue;
        // Clears the overrides of an earlier run first, or a property missing from this record
        // would keep its old value.
        data->reset();
        applyTextMembers(data, *power);
    }
}

void ReplaceSourceManager::handleDynamicTemplate(const rapidjson::Value& array, std::vector<ReplaceableData>& out) {
    if (!array.IsArray()) return;
    // Counts the elements with a main_file, not all elements. For file, no file, file the results
    // asked for are 0, none and 1.
    unsigned long userFile = 0;
    for (const rapidjson::Value& element : array.GetArray()) {
        const std::string mainFile = Json::getString(element, "main_file");
        const rapidjson::Value* replaces = Json::member(element, "replaces");
        DynamicConstructResult* result = nullptr;
        // Advances before the check of replaces, so a file without replacements still takes its
        // number and the following ones stay in step.
        if (!mainFile.empty()) result = mRenderer->dynamicConstructResult(userFile++);
        if (!replaces || !replaces->IsArray() || replaces->Empty()) continue;
        for (rapidjson::SizeType j = 0; j < replaces->Size(); ++j) {
            const rapidjson::Value& entry = (*replaces)[j];
            ReplaceableData record;
            if (!mainFile.empty()) {
                const std::string prefix = Json::getString(entry, "d_key_prefix", "dtext");
                // layers and parts are parallel lists, walked to the end of the shorter one.
                // Without a result the loop doesn't run and the entry is reported as not found.
                for (size_t k = 0; result && k < result->layers.size() && k < result->parts.size(); ++k) {
                    RenderAVLayer* layer = result->layers[k];
                    RenderComp* part = result->parts[k];
                    if (!layer || !part) continue;
                    const std::string key = ReplaceLookup::slotUIKey(layer);
                    std::vector<RenderLayer*> found;
                    // The key is built from the slot's key, the prefix and the entry's index j. An
                    // entry skipped as not found still counts, so the later ones keep their keys.
                    part->digLayersByUIKey(ReplaceSourceManager2::dynamicSlotKey(key, prefix, j), found);
                    for (RenderLayer* candidate : found) {
                        if ((candidate->layerType() & RenderLayer::kTypeAV) == 0) continue;
                        if (RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(candidate)) {
                            record.layers.push_back(av);
                            // comps runs parallel to layers: the entry at one index is the
                            // composition in which the layer at that index was found.
                            record.comps.push_back(part);
                        }
                    }
                }
                if (record.layers.empty()) {
                    androidLogW("Can not find replaceable layer on %s!", mainFile.c_str());
                    continue;
                }
            } else {
                const std::string key = Json::getString(entry, "d_key");
                // Without a main file the key is searched in the whole scene, and the renderer
                // itself is recorded as the composition. An empty key searches nothing.
                for (RenderAVLayer* layer : key.empty() ? std::vector<RenderAVLayer*>() : ReplaceLookup::avLayersByUIKey(mRenderer, key)) {
                    record.layers.push_back(layer);
                    record.comps.push_back(mRenderer);
                }
                if (record.layers.empty()) {
                    androidLogW("Can not find [d_key] or [d_key] is empty!");
                    continue;
                }
            }
            record.enabled = true;
            // Stored as text because entry points into the document of getReplacedLayers, which is
            // gone when replace runs; replace parses it again.
            record.json = Json::write(entry);
            parseReplaceAssetJson(entry, record.asset);
            out.push_back(std::move(record));
        }
    }
}

// A member that is missing from the entry leaves the default in out.
void ReplaceSourceManager::parseReplaceAssetJson(const rapidjson::Value& entry, ReplaceAssetData& out) {
    Json::readString(entry, "d_key", out.dKey);
    Json::readString(entry, "d_key_prefix", out.dKeyPrefix);
    Json::readInt(entry, "type", out.type);
    Json::readString(entry, "text", out.text);
    Json::readString(entry, "fill", out.fill);
    Json::readString(entry, "stroke", out.stroke);
    Json::readString(entry, "font_file", out.fontFile);
    Json::readString(entry, "file", out.file);
}

// A record that is switched off, has no layers or has no readable type is passed over; the others
// are still applied.
void ReplaceSourceManager::replace(const std::vector<ReplaceableData>& records) {
    for (const ReplaceableData& record : records) {
        if (!record.enabled || record.layers.empty()) continue;
        rapidjson::Document entry;
        int type = 0;
        if (!Json::parse(record.json, entry) || !entry.IsObject() || !Json::readInt(entry, "type", type)) continue;
        AVSource* first = record.layers.front()->layerSource();
        if (type == kRecordMedia) {
            std::string file;
            if (!Json::readString(entry, "file", file)) continue;
            // The new source takes the description and frame rate of the first layer's source, so
            // the slot can still be found by its key. Without such a source it gets an empty
            // description and rate 0.
            AVSource* created = createFileSource(file, first ? first->getConfigJson() : std::string(),
                                                 first ? first->frameRate() : 0);
            if (!created) continue;
            for (RenderAVLayer* layer : record.layers) layer->setSourceID(created->key(), true);
        } else if (type == kRecordTextPicture) {
            drawTextRecord(record, entry);
        } else if (type == kRecordTextLayer) {
            for (RenderAVLayer* layer : record.layers) {
                AVSource* source = layer->layerSource();
                UserTextData* data = source ? source->getUserTextData() : nullptr;
                if (!data) continue;
                // Back to the template's text first, so that applying the same record again gives
                // the same result.
                data->reset();
                applyTextMembers(data, entry);
            }
        }
    }
}

void ReplaceSourceManager::drawTextRecord(const ReplaceableData& record, const rapidjson::Value& entry) {
    // Needs at least one layer in the record, which replace checks before the call.
    AVSource* first = record.layers.front()->layerSource();
    rapidjson::Document description;
    if (!first || !Json::parse(first->getConfigJson(), description) || !description.IsObject()) return;
    // The host hands the records over at every draw: the same text is the
    // same picture, already shown.
    const std::string slot = record.layers.front()->layerID();
    // Covers all that decides the picture: the record and the slot's description. The new source
    // gets the same description, so the signature still matches at the next call. The comparison
    // of source keys catches a slot that was given other content since; then the text is drawn
    // again.
    const std::string signature = record.json + "\n" + first->getConfigJson();
    auto drawn = mTextPictures.find(slot);
    if (drawn != mTextPictures.end() && drawn->second.signature == signature && drawn->second.sourceKey == first->key()) {
        return;
    }
    const rapidjson::Value* ui = Json::member(description, "ui");
    if (!ui || !ui->IsObject()) return;

    TextBuilder builder;
    const rapidjson::Value* editSize = Json::member(*ui, "editSize");
    const rapidjson::Value* area = Json::member(*ui, "area");
    if (editSize && editSize->IsArray()) {
        // A negative side is raised to 0 before the cast; as unsigned, -5 would become a box over
        // four billion wide. editSize wins when both it and area are present.
        builder.setTextBox(0, 0, static_cast<unsigned>(std::max(0, Json::intAt(*editSize, 0, 0))),
                           static_cast<unsigned>(std::max(0, Json::intAt(*editSize, 1, 0))));
    } else if (area && area->IsArray()) {
        const rapidjson::Value* size = Json::member(description, "size");
        const int canvasWidth = size ? std::max(0, Json::intAt(*size, 0, 0)) : 0;
        const int canvasHeight = size ? std::max(0, Json::intAt(*size, 1, 0)) : 0;
        builder.setCanvasSize(static_cast<unsigned>(canvasWidth), static_cast<unsigned>(canvasHeight));
        // A side of 0 in area means the full canvas. With size [1080, 1920] and area [100, 200, 0,
        // 300] the box starts at (100, 200) and is 1080 x 300.
        const int w = Json::intAt(*area, 2, 0);
        const int h = Json::intAt(*area, 3, 0);
        builder.setTextBox(Json::intAt(*area, 0, 0), Json::intAt(*area, 1, 0),
                           static_cast<unsigned>(std::max(0, w == 0 ? canvasWidth : w)),
                           static_cast<unsigned>(std::max(0, h == 0 ? canvasHeight : h)));
    }
    builder.loadFromJson(*ui);
    // Set after loadFromJson, so box text is used whatever the description asks for. The record's
    // values follow for the same reason: they must win over the template's.
    builder.setTextType(TextBuilder::kBoxText);

    std::string value;
    if (Json::readString(entry, "text", value)) builder.setContent(value);
    // A fill that doesn't parse to a colour is ignored and the template's stays; the stroke below
    // is treated alike.
    if (Json::readString(entry, "fill", value) && !Color(value).isNil()) {
        const Color c(value);
        builder.setFontColor(TextBuilder::convertColor(c.r(), c.g(), c.b(), c.a()));
    }
    if (Json::readString(entry, "stroke", value) && !Color(value).isNil()) {
        const Color c(value);
        builder.setStrokeColor(TextBuilder::convertColor(c.r(), c.g(), c.b(), c.a()));
    }
    std::string font;
    // The font is searched in steps: the record's file, the template's file name, then its family,
    // style and name, and at last the default font. An empty font_file counts as not given.
    if (!Json::readString(entry, "font_file", font) || font.empty()) {
        if (!builder.fontFile().empty()) font = RenderSettings::findFontByFileName(builder.fontFile());
        if (font.empty()) {
            font = RenderSettings::findFontByFontName(builder.fontFamily(), builder.fontStyle(), builder.fontName());
        }
        if (font.empty()) font = RenderSettings::getDefaultFont();
    }
    builder.setFontFromFile(font, "", "");

    // A generated name in the host's cache folder: names from the template
    // never choose where the engine writes.
    const std::string path = textCacheFolder() + "/" + Unique::GenerateID() + ".png";
    // Returns before any layer is touched, so a failed drawing leaves the slot as it was.
    if (!builder.drawToFile(path, nullptr, false)) return;
    AVSource* created = createFileSource(path, first->getConfigJson(), first->frameRate());
    if (!created) {
        std::error_code error;
        // createFileSource has already dropped the source; the picture isn't recorded in
        // mTextPictures yet, so it has to be deleted here.
        std::filesystem::remove(path, error);
        return;
    }
    // The switch comes before the check below, because the earlier source counts as unused only
    // when these layers have left it.
    for (RenderAVLayer* layer : record.layers) layer->setSourceID(created->key(), true);
    drawn = mTextPictures.find(slot);
    if (drawn != mTextPictures.end()) {
        // The picture drawn before goes, with its source once nothing shows it.
        AVSource* earlier = mRenderer->source(drawn->second.sourceKey);
        if (earlier && earlier->noneUseThisSource()) mRenderer->removeSource(drawn->second.sourceKey, true);
        std::error_code error;
        std::filesystem::remove(drawn->second.path, error);
    }
    // Recorded under the first layer's id: the signature and key for the next comparison, the path
    // so that the next drawing or the destructor can delete the file.
    mTextPictures[slot] = TextPicture{signature, path, created->key()};
}

} // namespace Core
} // namespace ZKVideoEngine
