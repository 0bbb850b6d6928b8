/*
 * Wraps the shared row reader for layer styles, adding a check of the blend mode in element 0 and
 * the rule for negative frames.
 */
#include "effects/stylized/LayerStyleRows.h"

#include "core/Log.h"

#include <cfloat>

namespace ZKVideoEngine {
namespace Core {

namespace {

std::vector<EffectValue> valuesOf(const std::vector<float>& defaults) {
    std::vector<EffectValue> values;
    for (size_t k = 0; k < defaults.size(); ++k)
        values.push_back({k == 0 ? "blend mode" : "value", defaults[k], -FLT_MAX, FLT_MAX});
    return values;
}

} // namespace

LayerStyleRows::LayerStyleRows(const char* style, std::vector<float> defaults)
    : mStyle(style ? style : ""),
      mRows(style, EffectRows::Form::Array, valuesOf(defaults), defaults.size()) {
    mRows.setKind("Layer style");
}

void LayerStyleRows::load(const rapidjson::Value& record, Config* config) {
    // Only rows past the earlier count are checked, so a repeated load does not report the old
    // ones again.
    const size_t before = mRows.count();
    mRows.load(record, config);
    size_t unknownModes = 0;
    for (size_t i = before; i < mRows.count() && width() > 0; ++i)
        if (!knownMode(mRows.row(static_cast<int64_t>(i))[0])) ++unknownModes;
    if (unknownModes)
        androidLogW("Layer style %s: %zu rows name no blend mode; Normal is used", mStyle.c_str(), unknownModes);
}

// row must not be null, which is what row() gives without rows. Fractions are cut, so 0.5 reads as
// mode 0, while -0.5 and NaN fail the range test and give Normal.
BlendMode LayerStyleRows::blendMode(const float* row) {
    return knownMode(row[0]) ? static_cast<BlendMode>(static_cast<int>(row[0])) : BlendModeNormal;
}

const float* LayerStyleRows::row(int64_t frame) const {
    // A style's frames before 0 take its first row.
    return mRows.row(frame < 0 ? 0 : frame);
}

} // namespace Core
} // namespace ZKVideoEngine
