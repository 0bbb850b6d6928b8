/*
 * Turns an effect record into a list of owned parameters and answers lookups in it. loadFromJson
 * takes them from an inline array or from the data file the record names, and both ways end in
 * appendParams, which enforces the limit. The layer lookups go through the parent layer's
 * composition and give null when the effect has no parent.
 */
#include "effects/stylized/GeneralEffectBase.h"

#include "core/Json.h"
#include "core/Log.h"
#include "engine/config/Config.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderLayer.h"

namespace ZKVideoEngine {
namespace Core {

GeneralEffectBase::GeneralEffectBase(RenderLayer* layer) : RenderEffect(layer) {}

GeneralEffectBase::GeneralEffectBase(RenderManager* renderer, bool useNewDestination)
    : RenderEffect(renderer, useNewDestination) {}

GeneralEffectBase::GeneralEffectBase(const GeneralEffectBase& other)
    : RenderEffect(other),
      mDefineVersion(other.mDefineVersion),
      mMatchName(other.mMatchName),
      mOriginalSize(other.mOriginalSize) {
    mParams.reserve(other.mParams.size());
    // A deep copy, because both destructors delete their own parameters.
    for (const GeneralEffectParam1* param : other.mParams) mParams.push_back(new GeneralEffectParam1(*param));
}

GeneralEffectBase::~GeneralEffectBase() {
    for (GeneralEffectParam1* param : mParams) delete param;
}

void GeneralEffectBase::loadFromJson(const rapidjson::Value& value, Config* config) {
    double version = 0;
    // A record without the key leaves the earlier value in place.
    if (Json::readDouble(value, "define_version", version)) mDefineVersion = static_cast<float>(version);
    Json::readString(value, "name", mMatchName);
    const rapidjson::Value* size = Json::member(value, "original_size");
    if (size && Json::size(*size) >= 2)
        mOriginalSize = Vec2i(Json::intAt(*size, 0, 0), Json::intAt(*size, 1, 0));

    const rapidjson::Value* data = Json::member(value, "data");
    // A record without data is accepted quietly; the effect simply gains no parameters.
    if (!data) return;
    if (data->IsArray()) {
        appendParams(*data);
        return;
    }
    if (!data->IsString()) {
        androidLogW("Effect %s: data is neither parameters nor a data-file name", mMatchName.c_str());
        return;
    }
    const std::string name(data->GetString(), data->GetStringLength());
    if (!config) {
        androidLogW("Effect %s: no template to read data file %s from", mMatchName.c_str(), name.c_str());
        return;
    }
    // The name is the template's: it is joined inside datas/ or refused.
    rapidjson::Document doc;
    if (!Json::readDataFile(config->dataFile(name), doc)) return;
    if (!doc.IsArray() || doc.Empty()) {
        androidLogW("Effect %s: data file %s holds no parameters", mMatchName.c_str(), name.c_str());
        return;
    }
    appendParams(doc);
}

void GeneralEffectBase::appendParams(const rapidjson::Value& array) {
    size_t n = array.Size();
    // Parameters add to those already held. With 4090 held and 10 arriving, the first 6 are taken
    // and the rest dropped.
    if (mParams.size() + n > kMaxParams) {
        androidLogW("Effect %s: more than %zu parameters; the rest are ignored", mMatchName.c_str(), kMaxParams);
        n = kMaxParams > mParams.size() ? kMaxParams - mParams.size() : 0;
    }
    for (size_t k = 0; k < n; ++k) mParams.push_back(new GeneralEffectParam1(array[static_cast<rapidjson::SizeType>(k)]));
}

// When several parameters share an index, the one loaded first wins. The pointer stays the
// effect's and is valid until the effect is destroyed.
GeneralEffectParam1* GeneralEffectBase::paramForIndex(int index) const {
    for (GeneralEffectParam1* param : mParams) {
        if (param->paramIndex() == index) return param;
    }
    return nullptr;
}

GeneralEffectParam1* GeneralEffectBase::paramForName(const std::string& name) const {
    for (GeneralEffectParam1* param : mParams) {
        if (param->name() == name) return param;
    }
    return nullptr;
}

RenderLayer* GeneralEffectBase::getLayerFromParam(int index, const TimeUnit& time) const {
    RenderComp* comp = parent() ? parent()->parentComp() : nullptr;
    if (!comp || index < 0) return nullptr;
    const std::vector<RenderLayer*> layers = comp->layers();
    if (static_cast<size_t>(index) >= layers.size()) return nullptr;
    // Index 0 is the last layer of the list: of five layers, index 1 picks position 3. The size
    // check above keeps the subtraction from wrapping below zero.
    RenderLayer* layer = layers[layers.size() - 1 - static_cast<size_t>(index)];
    return layer->visibleAt(time) ? layer : nullptr;
}

RenderLayer* GeneralEffectBase::getLayerFromParam(const std::string& id, const TimeUnit& time) const {
    RenderComp* comp = parent() ? parent()->parentComp() : nullptr;
    if (!comp || id.empty()) return nullptr;
    RenderLayer* layer = comp->layer(id);
    // An unknown id and a layer hidden at this time look the same to the caller: both give null.
    return layer && layer->visibleAt(time) ? layer : nullptr;
}

} // namespace Core
} // namespace ZKVideoEngine
