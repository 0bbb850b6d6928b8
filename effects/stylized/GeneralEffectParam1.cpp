/*
 * Turns one JSON parameter record into a list of frame values and answers what the value of a
 * frame is. The constructor reads the stream type before the values, because appendValue converts
 * the JSON by that type through ValueFromJson. Afterwards the readers look a record up through
 * valueForFrame, take the field that suits their own output type, and compare it with the caller's
 * old value before overwriting it.
 */
#include "effects/stylized/GeneralEffectParam1.h"

#include "core/Json.h"
#include "core/Log.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// The record's number is cast to the enum without a check, so it can lie outside 0 to 10; the test
// relies on the enumerators having no gaps.
bool isKnownType(int32_t type) {
    return type >= VE_AEGP_StreamType_NO_DATA && type <= VE_AEGP_StreamType_MASK_ID;
}

// n numbers of an array into out; false when it is shorter or holds anything else.
bool numbers(const rapidjson::Value& json, size_t n, float* out) {
    if (!json.IsArray() || json.Size() < n) return false;
    // Collected here first so that a failure leaves out as it was: [1, 2, "x"] with n = 3 fails at
    // the third element with nothing written. n must not exceed 4, the size of this buffer.
    float values[4];
    for (size_t k = 0; k < n; ++k) {
        if (!Json::takeFloat(json[static_cast<rapidjson::SizeType>(k)], values[k])) return false;
    }
    for (size_t k = 0; k < n; ++k) out[k] = values[k];
    return true;
}

} // namespace

GeneralEffectParam1::GeneralEffectParam1(const rapidjson::Value& record) {
    Json::readString(record, "name", mName);
    // Shared by the integer reads below; a member is assigned only after a successful read, so a
    // missing key keeps its default.
    int value = 0;
    if (Json::readInt(record, "start_frame", value)) mStartFrame = value;
    if (Json::readInt(record, "type", value)) mType = static_cast<VE_AEGP_StreamType>(value);
    if (Json::readInt(record, "param_index", value)) mParamIndex = value;
    const int frames = Json::getInt(record, "frames", 0);
    const rapidjson::Value* json = Json::member(record, "value");
    if (frames == 0 || !json) return;
    size_t refused = 0;
    // With one frame, the JSON is the bare value and not a list, so a colour's four numbers are
    // not mistaken for four frames.
    if (frames == 1) {
        appendValue(*json, refused);
    } else if (json->IsArray()) {
        // The array's own length decides how many values there are.
        size_t n = json->Size();
        if (n > kMaxValues) {
            androidLogW("Effect parameter %d: %zu values, only the first %zu kept", mParamIndex, n, kMaxValues);
            n = kMaxValues;
        }
        mValues.reserve(n);
        for (size_t k = 0; k < n; ++k) appendValue((*json)[static_cast<rapidjson::SizeType>(k)], refused);
    } else {
        androidLogW("Effect parameter %d: %d frames but no array of values", mParamIndex, frames);
    }
    if (refused)
        androidLogW("Effect parameter %d: %zu values do not fit stream type %d; they read as zero", mParamIndex,
                    refused, static_cast<int>(mType));
}

void GeneralEffectParam1::appendValue(const rapidjson::Value& json, size_t& refused) {
    // Added before the conversion, so a refused value still takes up its frame as zeros and later
    // values keep their positions.
    mValues.emplace_back();
    // Types without a JSON form keep the zero record.
    if (isKnownType(mType) && mType != VE_AEGP_StreamType_NO_DATA && mType != VE_AEGP_StreamType_ARB &&
        mType != VE_AEGP_StreamType_MARKER && !ValueFromJson(mValues.back(), mType, json))
        ++refused;
}

bool GeneralEffectParam1::ValueFromJson(ParameterValue& out, VE_AEGP_StreamType type, const rapidjson::Value& json) {
    switch (type) {
    case VE_AEGP_StreamType_ThreeD_SPATIAL:
    case VE_AEGP_StreamType_ThreeD:
        return numbers(json, 3, out.f);
    case VE_AEGP_StreamType_TwoD_SPATIAL:
    case VE_AEGP_StreamType_TwoD:
        return numbers(json, 2, out.f);
    case VE_AEGP_StreamType_OneD:
        return Json::takeFloat(json, out.f[0]);
    case VE_AEGP_StreamType_COLOR:
        return numbers(json, 4, out.f);
    // find gives npos for text without a NUL, so min then picks the limit: 600 characters are cut
    // to 511.
    case VE_AEGP_StreamType_LAYER_ID: {
        std::string text;
        if (!Json::takeString(json, text)) return false;
        // Cut at the first NUL as the stored text would be, and at the limit.
        text = text.substr(0, std::min(text.find('\0'), ParameterValue::kMaxText));
        out.text = text;
        return true;
    }
    case VE_AEGP_StreamType_MASK_ID:
        return Json::takeInt(json, out.i);
    default:
        return false;
    }
}

const ParameterValue* GeneralEffectParam1::valueForFrame(long frame) const {
    if (mValues.empty()) return nullptr;
    if (mValues.size() == 1) return &mValues[0];
    // With start 10 and five values, frame 12 gives position 2, frame 3 the first value, and frame
    // 20, at position 10, the last. The subtraction is done in 64 bits, so it cannot overflow
    // where long has 32.
    const int64_t position = static_cast<int64_t>(frame) - mStartFrame;
    if (position <= 0) return &mValues.front();
    if (static_cast<uint64_t>(position) >= mValues.size()) return &mValues.back();
    return &mValues[static_cast<size_t>(position)];
}

bool GeneralEffectParam1::LoadParamValueForFrame(GeneralEffectParam1* param, long frame, std::string* inout) {
    if (!param || !inout) return false;
    const ParameterValue* v = param->valueForFrame(frame);
    std::string next = v ? v->text : std::string();
    const bool changed = next != *inout;
    *inout = next;
    return changed;
}

bool GeneralEffectParam1::LoadParamValueForFrame(GeneralEffectParam1* param, long frame, int* inout, bool oneBased) {
    if (!param || !inout) return false;
    const ParameterValue* v = param->valueForFrame(frame);
    int next = 0;
    if (v) {
        // A one-dimensional value is kept in f[0] and a mask id in i, so the stream type picks the
        // field.
        if (param->mType == VE_AEGP_StreamType_OneD) {
            // Truncated toward zero; a value past the int range saturates.
            const double f = std::trunc(static_cast<double>(v->f[0]));
            next = f >= 2147483647.0 ? 2147483647 : f <= -2147483648.0 ? INT32_MIN : static_cast<int>(f);
        } else {
            next = v->i;
        }
    }
    // 3.9 becomes 3 and then index 2; without values the result is -1. The lowest int is left
    // alone, as subtracting from it would overflow.
    if (oneBased && next != INT32_MIN) next -= 1;
    const bool changed = next != *inout;
    *inout = next;
    return changed;
}

bool GeneralEffectParam1::LoadParamValueForFrame(GeneralEffectParam1* param, long frame, bool* inout) {
    if (!param || !inout) return false;
    const ParameterValue* v = param->valueForFrame(frame);
    const bool next = v && v->f[0] != 0;
    const bool changed = next != *inout;
    *inout = next;
    return changed;
}

bool GeneralEffectParam1::LoadParamValueForFrame(GeneralEffectParam1* param, long frame, float* inout, bool percent) {
    if (!param || !inout) return false;
    const ParameterValue* v = param->valueForFrame(frame);
    float next = v ? v->f[0] : 0.0f;
    if (percent) next /= 100.0f;
    // Differences up to a millionth count as unchanged, yet the new value is still stored.
    const bool changed = std::fabs(next - *inout) > 1e-6f;
    *inout = next;
    return changed;
}

bool GeneralEffectParam1::LoadParamValueForFrame(GeneralEffectParam1* param, long frame, Vec2* inout) {
    if (!param || !inout) return false;
    const ParameterValue* v = param->valueForFrame(frame);
    Vec2 next = v ? Vec2(v->f[0], v->f[1]) : Vec2();
    const bool changed = next != *inout;
    *inout = next;
    return changed;
}

bool GeneralEffectParam1::LoadParamValueForFrame(GeneralEffectParam1* param, long frame, Vec3* inout) {
    if (!param || !inout) return false;
    const ParameterValue* v = param->valueForFrame(frame);
    Vec3 next = v ? Vec3(v->f[0], v->f[1], v->f[2]) : Vec3();
    const bool changed = next != *inout;
    *inout = next;
    return changed;
}

bool GeneralEffectParam1::LoadParamValueForFrame(GeneralEffectParam1* param, long frame, Color* inout) {
    if (!param || !inout) return false;
    const ParameterValue* v = param->valueForFrame(frame);
    Color next = v ? Color(v->f[0], v->f[1], v->f[2], v->f[3]) : Color();
    const bool changed = next != *inout;
    *inout = next;
    return changed;
}

} // namespace Core
} // namespace ZKVideoEngine
