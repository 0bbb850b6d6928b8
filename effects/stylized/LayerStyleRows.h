#pragma once
// The per-frame rows of a layer style, read from its record's "data": one
// row inline (an array of numbers) or a template data file holding an array
// of rows. Row i belongs to frame i; frames before 0 take the first row and
// frames past the end the last. The rows are read by the effects' own row
// reader, with its rule: an element that is not a row, a row with fewer
// numbers than the style reads or an element that is not a number repeats
// the row before (the style's defaults for the first), so later rows keep
// their frames; each kind of fault is logged once per reading. Element 0 of
// a row is the blend mode.

#include "effects/basic/EffectRows.h"
#include "engine/render/BlendMode.h"

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class Config;

class LayerStyleRows {
public:
    // defaults: what one row holds, in order, before any row is read.
    LayerStyleRows(const char* style, std::vector<float> defaults);

    void load(const rapidjson::Value& record, Config* config);

    size_t count() const { return mRows.count(); }
    size_t width() const { return mRows.width(); }
    // The row of a frame, width() floats; null without rows.
    const float* row(int64_t frame) const;

    // Element 0 of every row is the blend mode; a number that names no mode
    // is read as Normal, logged when the rows are read.
    static BlendMode blendMode(const float* row);

    // Most rows one reading takes: a day at 60 fps.
    static constexpr size_t kMaxRows = EffectRows::kMaxRows;

private:
    static bool knownMode(float mode) { return mode >= 0 && mode < kBlendModeCount; }

    std::string mStyle;
    EffectRows mRows;
};

} // namespace Core
} // namespace ZKVideoEngine
