#pragma once
// The per-frame parameter rows of an image effect, read from the effect
// record's "data": one row inline (a number or an array of numbers) or a
// template data file holding an array with one row per frame. Row i belongs
// to frame i of the layer's content; frames past the last row, and negative
// frames, take the last row.
//
// Each effect describes the values of its row once, as data (name, default,
// range). Rows are checked as they are read, so drawing never reads past a
// row or uses a value the effect cannot draw with:
//   - a row shorter than the values the effect needs, or an element of the
//     wrong kind, repeats the row before it (the defaults for the first), so
//     later rows keep their frames;
//   - optional values missing at the end of a row carry over from the row
//     before;
//   - a value outside its range is clamped.
// Each kind of fault is logged once per reading, not once per row.

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class Config;

// One value of a row: its name in log lines, its default and its range.
struct EffectValue {
    const char* name;
    float fallback;
    float min;
    float max;
};

class EffectRows {
public:
    // How one row is written: a bare number, or an array of numbers.
    enum class Form { Number, Array };

    // values: what one row holds, in order; required: how many of them a row
    // must have (the rest are optional).
    EffectRows(const char* effect, Form form, std::vector<EffectValue> values, size_t required);
    // What the log lines call the owner ("Effect" unless set): the layer
    // styles read their rows by the same rule.
    void setKind(const char* kind) { mKind = kind ? kind : "Effect"; }

    // Appends the rows of the record's "data" (inline or a data file).
    void load(const rapidjson::Value& record, Config* config);
    // Appends the rows of one value that is written inline or names a data file.
    void loadValue(const rapidjson::Value& data, Config* config);
    // The effect record's data (or the value a record keeps in its place):
    // none logs "no <what>; <without>", and a data file that gives no rows is
    // logged; otherwise as loadValue.
    void loadOrLog(const rapidjson::Value* data, Config* config, const char* what, const char* without);
    // Appends one row given by code (width() values), clamped into range.
    void add(const float* values);

    size_t count() const { return mCount; }
    size_t width() const { return mValues.size(); }
    bool animated() const { return mCount > 1; }
    // The row of a frame, width() floats; null without rows.
    const float* row(int64_t frame) const;
    // The defaults, width() floats.
    const float* defaults() const { return mDefaults.data(); }
    const EffectValue& value(size_t i) const { return mValues[i]; }

    // Largest number of rows one reading takes: a data file longer than a
    // day of video at 60 fps is refused beyond that, so a hostile file cannot
    // make the effect hold unbounded memory.
    static constexpr size_t kMaxRows = 60 * 60 * 60 * 24;

private:
    struct Faults {
        size_t badRows = 0;
        size_t shortRows = 0;
        std::vector<size_t> clamped; // per value
        bool truncated = false;
    };

    void appendRow(const rapidjson::Value& row, Faults& faults);
    void repeatLast();
    void report(const Faults& faults, const std::string& where) const;

    std::string mEffect;
    std::string mKind = "Effect";
    Form mForm;
    std::vector<EffectValue> mValues;
    size_t mRequired;
    std::vector<float> mDefaults;
    std::vector<float> mRows; // mCount rows of width() floats
    size_t mCount = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
