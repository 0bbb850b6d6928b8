// Text slots: a text drawn into a picture (by the host or by the engine) that
// takes the slot's place, and power text, which edits a live text source's
// overrides so the text keeps its animation.

#include "replace/ReplaceSourceManager2.h"

#include "replace/ReplaceLookup.h"

#include "core/FileManager.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/RenderSettings.h"
#include "core/StringUtil.h"
#include "engine/config/TemplateAssetInfo.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/ImageLoader.h"
#include "media/TextSourceProvider.h"
#include "replace/ReplaceLayerPlacer.h"
#include "replace/ReplaceLookup.h"
#include "text/TextBuilder.h"
#include "text/UserTextData.h"

#include <rapidjson/pointer.h>

#include <set>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

namespace {

// The value of "type" inside "ui" that isTextUi accepts as a text slot.
const int kUiTypeText = 2;
// Largest box side drawTextImage accepts, 4096 itself included. At four bytes a pixel a full box
// already takes 64 MiB.
const int kMaxTextBoxSide = 4096;

// The pointer is relative to ui, not to the document's root; doc only lends its allocator, which
// must be the one ui was built with. Missing parents are created, so "/canvas/0" works on a
// description without a canvas.
void setPointer(rapidjson::Document& doc, rapidjson::Value& ui, const char* pointer, rapidjson::Value value) {
    rapidjson::Pointer(pointer).Set(ui, value, doc.GetAllocator());
}

// Copies the characters into the document's allocator, so the string may go away while the
// description lives on.
void setPointer(rapidjson::Document& doc, rapidjson::Value& ui, const char* pointer, const std::string& text) {
    rapidjson::Value value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), doc.GetAllocator());
    setPointer(doc, ui, pointer, std::move(value));
}

// Saves a straight-alpha 0xAARRGGBB picture: PNG keeps the alpha, JPEG has
// none and keeps the colour.
bool savePicture(const TextBuilder::ImageDataS& image, const std::string& path) {
    // The suffix decides, in either case: "a.png" and "a.PNG" keep alpha, and any other suffix is
    // written as JPEG.
    const bool png = StringUtil::strToUpper(FileManager::suffix(path)) == "PNG";
    const int channels = png ? 4 : 3;
    std::vector<unsigned char> bytes(static_cast<size_t>(image.width) * image.height * channels);
    for (int y = 0; y < image.height; ++y) {
        // Source rows are stepped by stride, which may be wider than the picture, while the output
        // rows are packed without padding.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(image.pixels + y * image.stride);
        unsigned char* out = &bytes[static_cast<size_t>(y) * image.width * channels];
        for (int x = 0; x < image.width; ++x, out += channels) {
            // The packed pixel is taken apart into R, G, B, A byte order: 0x80FF0000 becomes 255,
            // 0, 0 and, for PNG, 128.
            const uint32_t argb = row[x];
            out[0] = static_cast<unsigned char>(argb >> 16);
            out[1] = static_cast<unsigned char>(argb >> 8);
            out[2] = static_cast<unsigned char>(argb);
            if (png) out[3] = static_cast<unsigned char>(argb >> 24);
        }
    }
    ImageLoader* loader = ImageLoader::instance();
    return png ? loader->saveToPng(bytes.data(), image.width, image.height, image.width * 4, path)
               : loader->saveToJpeg(bytes.data(), image.width, image.height, image.width * 3, path);
}

// The description of a source, parsed; false when it is not an object.
bool parseDescription(const AVSource* source, rapidjson::Document& doc) {
    return source && Json::parse(source->getConfigJson(), doc) && doc.IsObject();
}

// A "ui" that is not an object, or one without a readable "type", counts as no text slot.
bool isTextUi(const rapidjson::Value& description) {
    const rapidjson::Value* ui = Json::member(description, "ui");
    int type = 0;
    return ui && ui->IsObject() && Json::readInt(*ui, "type", type) && type == kUiTypeText;
}

} // namespace

// Edits the caller's parsed document in place, so each caller passes a copy of its own and the
// source's stored description keeps the template's values. The host's callback is asked first; the
// engine draws only when the host has not.
std::string ReplaceSourceManager2::drawTextImage(rapidjson::Document& description, TextAttr& attributes,
                                                 const ReplaceTextDrawCallback& callback) {
    rapidjson::Value* ui = Json::member(description, "ui");
    if (!ui || !ui->IsObject()) return "";
    int boxWidth = 0;
    int boxHeight = 0;
    // When "editSize" is present it alone gives the box, and canvas and area stay as they are. A
    // missing entry reads as 0 and ends in the empty result below.
    if (const rapidjson::Value* editSize = Json::member(*ui, "editSize")) {
        boxWidth = Json::intAt(*editSize, 0, 0);
        boxHeight = Json::intAt(*editSize, 1, 0);
    } else {
        const rapidjson::Value* area = Json::member(*ui, "area");
        if (area && Json::size(*area) >= 4) {
            boxWidth = Json::intAt(*area, 2, 0);
            boxHeight = Json::intAt(*area, 3, 0);
        }
        const rapidjson::Value* size = Json::member(description, "size");
        if (size && Json::size(*size) >= 2) {
            const int w = Json::intAt(*size, 0, 0);
            const int h = Json::intAt(*size, 1, 0);
            // The canvas follows the description's size even when the area already gives a box.
            // With size [600, 200], an area of [10, 20, 300, 100] keeps its box, while [10, 20,
            // 300, 0] becomes [10, 20, 600, 200]: one zero side replaces both. The area was read
            // beforehand because adding members to ui can move the existing ones and invalidate
            // pointers to them.
            setPointer(description, *ui, "/canvas/0", rapidjson::Value(w));
            setPointer(description, *ui, "/canvas/1", rapidjson::Value(h));
            if (boxWidth == 0 || boxHeight == 0) {
                setPointer(description, *ui, "/area/2", rapidjson::Value(w));
                setPointer(description, *ui, "/area/3", rapidjson::Value(h));
                boxWidth = w;
                boxHeight = h;
            }
        }
    }
    // Negative sides are as empty as 0.
    if (boxWidth <= 0 || boxHeight <= 0 || boxWidth > kMaxTextBoxSide || boxHeight > kMaxTextBoxSide) return "";

    // Only what the replacement supplied is written, so the rest keeps the template's look. An
    // empty font name, a size below 1 and a nil colour mean "not supplied"; the other attributes
    // need their own flag because false, 0 or an empty text are real values.
    if (!attributes.fontFamily.empty()) setPointer(description, *ui, "/font_family", attributes.fontFamily);
    if (!attributes.fontFile.empty()) setPointer(description, *ui, "/font_file", attributes.fontFile);
    if (attributes.size >= 1) setPointer(description, *ui, "/size", rapidjson::Value(attributes.size));
    if (attributes.adaptGiven) setPointer(description, *ui, "/adapt", rapidjson::Value(attributes.adapt));
    if (attributes.textGiven) setPointer(description, *ui, "/default", attributes.text);
    if (!attributes.fill.isNil()) setPointer(description, *ui, "/fill", attributes.fill.toHexString(false));
    if (!attributes.stroke.isNil()) setPointer(description, *ui, "/stroke", attributes.stroke.toHexString(false));
    if (attributes.strokeWidthGiven) setPointer(description, *ui, "/width", rapidjson::Value(attributes.strokeWidth));
    if (attributes.strokeOverFillGiven) {
        setPointer(description, *ui, "/strokeOverFill", rapidjson::Value(attributes.strokeOverFill));
    }

    // The callback also names the output file, so without one there is nowhere to draw to.
    if (!callback) return "";
    const std::pair<std::string, bool> answer = callback(description);
    // True in second means the host has drawn the picture and first is its path. False means first
    // is only the path the engine should write to.
    if (answer.second) return answer.first;

    // Drawn from the edited ui, so the attributes written above take effect. The image must go
    // back through freeImageData on each way out from here.
    TextBuilder::ImageDataS* image = TextBuilder::drawImage(*ui, attributes.fontFile, nullptr, false);
    if (!image || !image->valid || !image->pixels) {
        TextBuilder::freeImageData(image);
        return "";
    }
    if (answer.first.empty() || !savePicture(*image, answer.first)) {
        androidLogW("save image to '%s' failed!", answer.first.c_str());
    }
    TextBuilder::freeImageData(image);
    // A failed save is only logged and the path still returned, which is why callers test that the
    // file exists before making a source of it.
    return answer.first;
}

// Replaces one source by a picture of its text. The new source gets the original description, not
// the edited one, so a later replacement starts from the template's values again.
void ReplaceSourceManager2::positionalText(AVSource* source, TextAttr& attributes) {
    rapidjson::Document description;
    if (!parseDescription(source, description) || !Json::member(description, "ui")) return;
    if (!Json::member(description, "type") || !isTextUi(description)) {
        androidLogE("asset type not match");
        return;
    }
    const std::string path = drawTextImage(description, attributes, mCallback);
    // A picture that was not saved would leave the slot with nothing: the
    // old source stays unless the new one can show the file.
    AVSource* created = path.empty() || !FileManager::exist(path) ? nullptr
                                                                  : createFileSource(path, source->getConfigJson());
    if (!created || !created->valid) {
        // A source that was made but cannot show the picture is taken out again, so a failure
        // leaves no stray source behind.
        if (created) mRenderer->removeSource(created->key(), true);
        androidLogE("draw text failed!");
        return;
    }
    mRenderer->replaceAVSource(source, created, nullptr);
}

// The slot must hold at least one layer, as front() is taken unchecked. One picture is drawn from
// the first layer's description and shared by all layers of the slot. They are pointed at the new
// source directly, and its key is noted in mNewSources so that the caller can release it later.
void ReplaceSourceManager2::dynamicText(ReplaceableData& slot) {
    AVSource* first = slot.layers.front()->layerSource();
    rapidjson::Document description;
    if (!parseDescription(first, description)) return;
    const rapidjson::Value* ui = Json::member(description, "ui");
    if (!ui || !ui->IsObject()) return;
    const std::string path = drawTextImage(description, slot.textAttr, mCallback);
    AVSource* created = path.empty() || !FileManager::exist(path) ? nullptr
                                                                  : createFileSource(path, first->getConfigJson());
    if (!created || !created->valid) {
        if (created) mRenderer->removeSource(created->key(), true);
        androidLogE("draw text failed!");
        return;
    }
    for (RenderAVLayer* layer : slot.layers) layer->setSourceID(created->key(), true);
    mNewSources.push_back(created->key());
}

// With key_mode 1, also the default, the key names an asset and each matching source is replaced.
// With another mode it is a UI key and the matching layers are handled one by one.
void ReplaceSourceManager2::preciseTextReplace(const rapidjson::Value& entry) {
    const std::string key = Json::getString(entry, "d_key");
    const int keyMode = Json::getInt(entry, "key_mode", 1);
    TextAttr attributes;
    if (const rapidjson::Value* attr = Json::member(entry, "attr")) attributes = TextAttr::read(*attr);

    if (keyMode == 1) {
        struct Drawn {
            AVSource* source;
            std::string path;
        };
        // Pictures are drawn for all matches before the first source is swapped, so the lookup and
        // the drawing see the scene unchanged.
        std::vector<Drawn> drawn;
        for (AVSource* source : ReplaceLookup::sourcesByAssetKey(mRenderer, &mSourceIds, key, true)) {
            rapidjson::Document description;
            if (!parseDescription(source, description)) continue;
            const rapidjson::Value* ui = Json::member(description, "ui");
            if (!ui || !ui->IsObject()) continue;
            // drawTextImage takes its attributes by non-const reference, so each source gets a
            // fresh copy.
            TextAttr copy = attributes;
            drawn.push_back({source, drawTextImage(description, copy, mCallback)});
        }
        // A source whose drawing failed is still in the list with an empty path, so this warning
        // means no match with a "ui" object, not a failed drawing.
        if (drawn.empty()) androidLogW("Can't find source with key '%s'!", key.c_str());
        for (const Drawn& d : drawn) {
            if (d.path.empty() || !FileManager::exist(d.path)) {
                androidLogE("draw text failed!");
                continue;
            }
            // Copied before the swap, because afterwards the old source can no longer tell which
            // layers showed it and the position could not be applied to them.
            const std::set<RenderAVLayer*> noted = d.source->passesUseThisSource();
            AVSource* created = createFileSource(d.path, d.source->getConfigJson());
            if (!created) continue;
            if (!created->valid) {
                mRenderer->removeSource(created->key(), true);
                continue;
            }
            mRenderer->replaceAVSource(d.source, created, nullptr);
            if (attributes.positionGiven) {
                for (RenderAVLayer* layer : noted) ReplaceLayerPlacer::placeAt(layer, attributes.position);
            }
        }
        return;
    }

    // An empty key counts as no match and is not looked up.
    const std::vector<RenderAVLayer*> layers = key.empty() ? std::vector<RenderAVLayer*>()
                                                            : ReplaceLookup::avLayersByUIKey(mRenderer, key);
    if (layers.empty()) {
        androidLogW("Can't find replaceable layer with key '%s'!", key.c_str());
        return;
    }
    for (RenderAVLayer* layer : layers) {
        AVSource* source = layer->layerSource();
        rapidjson::Document description;
        std::string path;
        // The layer matched by its key, but the description of its source must carry the same UI
        // key and be a text slot too. If not, path stays empty and the layer is logged and
        // skipped.
        if (parseDescription(source, description) && TemplateAssetInfo(description).uiKey == key &&
            isTextUi(description)) {
            TextAttr copy = attributes;
            path = drawTextImage(description, copy, mCallback);
        }
        // A non-empty path means the description was parsed, so source cannot be null in the last
        // branch.
        AVSource* created = path.empty() || !FileManager::exist(path)
                                ? nullptr
                                : createFileSource(path, source->getConfigJson());
        if (!created) {
            androidLogE("draw text failed!");
            continue;
        }
        if (!created->valid) {
            mRenderer->removeSource(created->key(), true);
            continue;
        }
        mRenderer->replaceAVSource(source, created, nullptr);
        // Only the matched layer is moved here, whereas key_mode 1 moves all layers that showed
        // the source.
        if (attributes.positionGiven) ReplaceLayerPlacer::placeAt(layer, attributes.position);
    }
}

// Nothing is drawn and no source is made: the overrides change on the source the layers already
// show. A source without user text data is left alone, its layers' position included.
void ReplaceSourceManager2::replacePowerText(AVSource* textSource, const TextAttr& attributes,
                                             RenderAVLayer* layer) {
    UserTextData* data = textSource ? textSource->getUserTextData() : nullptr;
    if (!data) return;
    if (attributes.textGiven) data->setContent(attributes.text);
    // A font file wins over a family name. A family is first resolved to a file, and the default
    // font steps in when that finds nothing.
    if (!attributes.fontFile.empty()) {
        data->setFontFile(attributes.fontFile);
    } else if (!attributes.fontFamily.empty()) {
        std::string font = RenderSettings::findFontByFontName(attributes.fontFamily, "", attributes.fontFamily);
        data->setFontFile(font.empty() ? RenderSettings::getDefaultFont() : font);
    }
    if (!attributes.fill.isNil()) data->setFillColor(attributes.fill);
    if (!attributes.stroke.isNil()) data->setStrokeColor(attributes.stroke);
    if (attributes.strokeWidthGiven) data->setStrokeWidth(attributes.strokeWidth);
    if (attributes.strokeOverFillGiven) data->setStrokeOverFill(attributes.strokeOverFill);
    if (attributes.size > 0) data->setFontSize(attributes.size);
    if (attributes.adaptGiven) data->setAdapt(attributes.adapt ? 1 : 0);

    if (!attributes.positionGiven) return;
    // The requested position is meant for the text box, not for the layer's origin, so the box's
    // offset is subtracted. For position 100,50 and a box at 10,-5 the layer is placed at 90,55.
    // Without a builder there is no offset to read and the origin keeps its initial value.
    Vec2 origin;
    TextSourceProvider* provider = textSource->getTextProvider();
    if (TextBuilder* builder = provider ? provider->getTextBuilder() : nullptr) {
        origin.set(static_cast<float>(builder->boxX()), static_cast<float>(builder->boxY()));
    }
    std::vector<RenderAVLayer*> layers;
    if (layer) {
        layers.push_back(layer);
    } else {
        for (RenderAVLayer* user : textSource->passesUseThisSource()) layers.push_back(user);
    }
    for (RenderAVLayer* placed : layers) ReplaceLayerPlacer::placeAt(placed, attributes.position - origin);
}

// Follows the same two key modes as preciseTextReplace, but edits live text sources, so there is
// no picture that could fail.
void ReplaceSourceManager2::precisePowerTextReplace(const rapidjson::Value& entry) {
    const std::string key = Json::getString(entry, "d_key");
    const int keyMode = Json::getInt(entry, "key_mode", 1);
    TextAttr attributes;
    if (const rapidjson::Value* attr = Json::member(entry, "attr")) attributes = TextAttr::read(*attr);

    if (keyMode == 1) {
        std::vector<AVSource*> texts;
        // Other kinds of source may share the key, so they are filtered out first; the warning
        // then also covers a key that matches no text source.
        for (AVSource* source : ReplaceLookup::sourcesByAssetKey(mRenderer, &mSourceIds, key, false)) {
            if (source->sourceType() == AVSourceType::Text) texts.push_back(source);
        }
        if (texts.empty()) androidLogW("Can't find source with key '%s'!", key.c_str());
        for (AVSource* source : texts) replacePowerText(source, attributes, nullptr);
        return;
    }
    const std::vector<RenderAVLayer*> layers = ReplaceLookup::avLayersByUIKey(mComp, key);
    if (layers.empty()) {
        androidLogW("Can't find replaceable layer with key '%s'!", key.c_str());
        return;
    }
    // Overrides belong to the source, so two layers sharing one simply write the same values
    // twice. Passing the layer keeps the placement to the matched ones.
    for (RenderAVLayer* layer : layers) {
        AVSource* source = layer->layerSource();
        if (source && source->sourceType() == AVSourceType::Text) replacePowerText(source, attributes, layer);
    }
}

} // namespace Core
} // namespace ZKVideoEngine
