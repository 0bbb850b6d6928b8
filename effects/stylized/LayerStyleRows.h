#pragma once
// The per-frame rows of a layer style, read from its record's "data": one
// row inline (an array of numbers) or a template data file holding an array
// of rows. Row i belongs to frame i; frames before 0 take the first row and
// frames past the end the last. Elements of a data file that are not arrays
// are skipped, so the rows after them move one frame earlier. A row with
// fewer numbers than the style reads, or an element that is not a number,
// keeps the style's defaults for its frame, with one logged line per reading.
// Element 0 of a row is the blend mode.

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

    size_t count() const { return mCount; }
    size_t width() const { return mDefaults.size(); }
    // The row of a frame, width() floats; null without rows.
    const float* row(int64_t frame) const;

    // Element 0 of every row is the blend mode; a number that names no mode
    // is read as Normal, logged.
    static BlendMode blendMode(const float* row);

    // Most rows one reading takes: a day at 60 fps.
    static constexpr size_t kMaxRows = 60 * 60 * 60 * 24;

private:
    // False when the row could not be read and the defaults stand in.
    bool appendRow(const rapidjson::Value& row, size_t& unknownModes);
    void report(size_t refused, size_t unknownModes, const std::string& where) const;

    std::string mStyle;
    std::vector<float> mDefaults;
    std::vector<float> mRows; // mCount rows of width() floats
    size_t mCount = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
