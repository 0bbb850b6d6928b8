#include "effects/stylized/LayerStyleRows.h"

#include "core/Json.h"
#include "core/Log.h"
#include "engine/config/Config.h"

namespace ZKVideoEngine {
namespace Core {

LayerStyleRows::LayerStyleRows(const char* style, std::vector<float> defaults)
    : mStyle(style ? style : ""), mDefaults(std::move(defaults)) {}

void LayerStyleRows::load(const rapidjson::Value& record, Config* config) {
    const rapidjson::Value* data = Json::member(record, "data");
    if (!data) return;
    size_t unknownModes = 0;
    if (data->IsArray()) {
        const bool whole = appendRow(*data, unknownModes);
        report(whole ? 0 : 1, unknownModes, "inline data");
        return;
    }
    if (!data->IsString() || !config) return;
    const std::string name(data->GetString(), data->GetStringLength());
    // The name is the template's: joined inside datas/ or refused.
    rapidjson::Document doc;
    if (!Json::readDataFile(config->dataFile(name), doc) || !doc.IsArray()) return;
    size_t refused = 0;
    size_t taken = 0;
    for (const rapidjson::Value& element : doc.GetArray()) {
        if (!element.IsArray()) continue;
        if (taken++ == kMaxRows) {
            androidLogW("Layer style %s: %s holds more than %zu rows; the rest are ignored", mStyle.c_str(),
                        name.c_str(), kMaxRows);
            break;
        }
        if (!appendRow(element, unknownModes)) ++refused;
    }
    report(refused, unknownModes, name);
}

bool LayerStyleRows::appendRow(const rapidjson::Value& row, size_t& unknownModes) {
    std::vector<float> values(mDefaults);
    bool whole = Json::size(row) >= width();
    for (size_t k = 0; whole && k < width(); ++k)
        whole = Json::takeFloat(row[static_cast<rapidjson::SizeType>(k)], values[k]);
    if (!whole) values = mDefaults;
    if (!values.empty() && !(values[0] >= 0 && values[0] < kBlendModeCount)) {
        values[0] = BlendModeNormal;
        ++unknownModes;
    }
    mRows.insert(mRows.end(), values.begin(), values.end());
    ++mCount;
    return whole;
}

void LayerStyleRows::report(size_t refused, size_t unknownModes, const std::string& where) const {
    if (refused)
        androidLogW("Layer style %s: %zu rows of %s hold fewer than %zu numbers; their frames use the defaults",
                    mStyle.c_str(), refused, where.c_str(), width());
    if (unknownModes)
        androidLogW("Layer style %s: %zu rows of %s name no blend mode; Normal is used", mStyle.c_str(), unknownModes,
                    where.c_str());
}

BlendMode LayerStyleRows::blendMode(const float* row) {
    return static_cast<BlendMode>(static_cast<int>(row[0]));
}

const float* LayerStyleRows::row(int64_t frame) const {
    if (mCount == 0) return nullptr;
    size_t index = 0;
    if (frame > 0) index = static_cast<uint64_t>(frame) < mCount ? static_cast<size_t>(frame) : mCount - 1;
    return &mRows[index * width()];
}

} // namespace Core
} // namespace ZKVideoEngine
