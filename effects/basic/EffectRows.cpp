/*
 * Turns JSON values, or floats given by code, into one flat table of rows and looks them up by
 * frame. A reading picks the inline value or the data file, passes each row through appendRow,
 * which adds exactly one row whatever it is given, and then logs the faults gathered on the way.
 * Readings add to the table rather than replace it, so the frame a row belongs to depends on the
 * order of the calls.
 */
#include "effects/basic/EffectRows.h"

#include "core/Json.h"
#include "core/Log.h"
#include "engine/config/Config.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Core {

EffectRows::EffectRows(const char* effect, Form form, std::vector<EffectValue> values, size_t required)
    : mEffect(effect ? effect : ""), mForm(form), mValues(std::move(values)),
      mRequired(std::min(required, mValues.size())) {
    // A bare number carries one value, so further descriptions are dropped before the defaults are
    // taken.
    if (mForm == Form::Number) mValues.resize(std::min<size_t>(mValues.size(), 1));
    for (const EffectValue& v : mValues) mDefaults.push_back(v.fallback);
}

void EffectRows::load(const rapidjson::Value& record, Config* config) {
    const rapidjson::Value* data = Json::member(record, "data");
    if (data) loadValue(*data, config);
}

void EffectRows::loadValue(const rapidjson::Value& data, Config* config) {
    if (mValues.empty()) return;
    Faults faults;
    faults.clamped.assign(mValues.size(), 0);
    // The form decides what counts as inline: a bare 0.5 is a row for Number, but for Array it
    // ends in the warning below.
    const bool inline_ = mForm == Form::Number ? data.IsNumber() : data.IsArray();
    if (inline_) {
        appendRow(data, faults);
        report(faults, "inline data");
        return;
    }
    if (!data.IsString()) {
        androidLogW("%s %s: data is neither a row nor a data-file name", mKind.c_str(), mEffect.c_str());
        return;
    }
    const std::string name(data.GetString(), data.GetStringLength());
    if (!config) {
        androidLogW("%s %s: no template to read data file %s from", mKind.c_str(), mEffect.c_str(), name.c_str());
        return;
    }
    // The name is the template's: it is joined inside datas/ or refused.
    rapidjson::Document doc;
    if (!Json::readDataFile(config->dataFile(name), doc)) return;
    if (!doc.IsArray()) {
        androidLogW("%s %s: data file %s holds no rows", mKind.c_str(), mEffect.c_str(), name.c_str());
        return;
    }
    size_t n = doc.Size();
    if (n > kMaxRows) {
        n = kMaxRows;
        faults.truncated = true;
    }
    mRows.reserve(mRows.size() + n * width());
    for (size_t i = 0; i < n; ++i) appendRow(doc[static_cast<rapidjson::SizeType>(i)], faults);
    report(faults, name);
}

void EffectRows::loadOrLog(const rapidjson::Value* data, Config* config, const char* what, const char* without) {
    if (!data) {
        androidLogW("%s %s: no %s; %s", mKind.c_str(), mEffect.c_str(), what, without);
        return;
    }
    // Rows may already be there from an earlier reading, so only an unchanged count shows that the
    // file added none.
    const size_t before = mCount;
    loadValue(*data, config);
    if (data->IsString() && mCount == before)
        androidLogW("%s %s: data file %s gave no rows", mKind.c_str(), mEffect.c_str(), data->GetString());
}

void EffectRows::add(const float* values) {
    for (size_t k = 0; k < width(); ++k) mRows.push_back(std::min(std::max(values[k], mValues[k].min), mValues[k].max));
    ++mCount;
}

void EffectRows::repeatLast() {
    const size_t w = width();
    if (mCount == 0) {
        mRows.insert(mRows.end(), mDefaults.begin(), mDefaults.end());
    } else {
        // With 2 rows of 3 values the last row starts at 3. It is indexed afresh for each value,
        // since push_back may move the storage and would leave a held pointer dangling.
        const size_t start = (mCount - 1) * w;
        for (size_t k = 0; k < w; ++k) mRows.push_back(mRows[start + k]);
    }
    ++mCount;
}

void EffectRows::appendRow(const rapidjson::Value& row, Faults& faults) {
    const size_t w = width();
    if (mForm == Form::Number ? !row.IsNumber() : !row.IsArray()) {
        ++faults.badRows;
        repeatLast();
        return;
    }
    const size_t given = mForm == Form::Number ? 1 : Json::size(row);
    if (given < mRequired) {
        ++faults.shortRows;
        repeatLast();
        return;
    }
    // Checked before anything is appended, so a refused row leaves no trace.
    std::vector<float> values(w);
    for (size_t k = 0; k < w; ++k) {
        // With three values of which one is required, [5] after the row 1, 2, 3 becomes 5, 2, 3;
        // as the first row it takes the defaults for the last two.
        const float carried = mCount ? mRows[(mCount - 1) * w + k] : mDefaults[k];
        float v = carried;
        if (k < given) {
            const rapidjson::Value& element = mForm == Form::Number ? row : row[static_cast<rapidjson::SizeType>(k)];
            if (!Json::takeFloat(element, v)) {
                // A non-number, or a number past the float range.
                double d = 0;
                if (!Json::takeDouble(element, d)) {
                    ++faults.badRows;
                    repeatLast();
                    return;
                }
                // The sign picks the bound: 1e300 becomes the maximum. v then lies in range, so
                // the test below does not count it twice.
                v = d > 0 ? mValues[k].max : mValues[k].min;
                ++faults.clamped[k];
            }
        }
        if (v < mValues[k].min || v > mValues[k].max) {
            v = std::min(std::max(v, mValues[k].min), mValues[k].max);
            ++faults.clamped[k];
        }
        values[k] = v;
    }
    mRows.insert(mRows.end(), values.begin(), values.end());
    ++mCount;
}

void EffectRows::report(const Faults& faults, const std::string& where) const {
    const char* kind = mKind.c_str();
    const char* effect = mEffect.c_str();
    if (faults.badRows)
        androidLogW("%s %s: %zu rows of %s are not rows of numbers; each repeats the row before", kind, effect,
                    faults.badRows, where.c_str());
    if (faults.shortRows)
        androidLogW("%s %s: %zu rows of %s hold fewer than %zu values; each repeats the row before", kind, effect,
                    faults.shortRows, where.c_str(), mRequired);
    // Counts are kept per value, so a row with two values out of range shows up in two log lines.
    for (size_t k = 0; k < faults.clamped.size(); ++k) {
        if (faults.clamped[k])
            androidLogW("%s %s: %s out of range [%g, %g] in %zu rows of %s; clamped", kind, effect, mValues[k].name,
                        double(mValues[k].min), double(mValues[k].max), faults.clamped[k], where.c_str());
    }
    if (faults.truncated)
        androidLogW("%s %s: %s holds more than %zu rows; the rest are ignored", kind, effect, where.c_str(), kMaxRows);
}

const float* EffectRows::row(int64_t frame) const {
    if (mCount == 0) return nullptr;
    // Compared unsigned: a negative frame takes the last row as well.
    const uint64_t f = static_cast<uint64_t>(frame);
    // With 3 rows, frame 1 takes row 1 and frame 7 takes row 2; -1 turns into the largest uint64_t
    // and takes row 2 too.
    const size_t index = f < mCount ? static_cast<size_t>(f) : mCount - 1;
    // Points into mRows, so the pointer holds only until the next append, which may move the
    // storage.
    return &mRows[index * width()];
}

} // namespace Core
} // namespace ZKVideoEngine
