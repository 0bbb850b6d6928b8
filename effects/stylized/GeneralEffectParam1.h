#pragma once
// One indexed parameter of a parameterised effect, baked per frame by the
// template exporter: its index in the authoring tool, its stream type and its
// values from a start frame (a composition frame) on. The static readers
// turn it into the value of a frame and tell whether that value changed.

#include "core/Color.h"
#include "core/Vec2.h"
#include "core/Vec3.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

// The stream types of the authoring tool's plug-in interface.
enum VE_AEGP_StreamType : int32_t {
    VE_AEGP_StreamType_NO_DATA = 0,
    VE_AEGP_StreamType_ThreeD_SPATIAL = 1,
    VE_AEGP_StreamType_ThreeD = 2,
    VE_AEGP_StreamType_TwoD_SPATIAL = 3,
    VE_AEGP_StreamType_TwoD = 4,
    VE_AEGP_StreamType_OneD = 5,
    VE_AEGP_StreamType_COLOR = 6,
    VE_AEGP_StreamType_ARB = 7,
    VE_AEGP_StreamType_MARKER = 8,
    VE_AEGP_StreamType_LAYER_ID = 9,
    VE_AEGP_StreamType_MASK_ID = 10,
};

// One frame's value, in the form of its stream type; all zero when fresh.
struct ParameterValue {
    float f[4] = {0, 0, 0, 0};
    int32_t i = 0;
    std::string text;

    // Longest layer-id text kept.
    static constexpr size_t kMaxText = 511;
};

class GeneralEffectParam1 {
public:
    explicit GeneralEffectParam1(const rapidjson::Value& record);
    GeneralEffectParam1(const GeneralEffectParam1& other) = default;

    // Stores json into out in the form of the type; false (out untouched)
    // when the value does not have that form.
    static bool ValueFromJson(ParameterValue& out, VE_AEGP_StreamType type, const rapidjson::Value& json);

    // Each writes the value of the frame into *inout and answers whether it
    // differs from what *inout held. A null parameter writes nothing and
    // answers false; a parameter without values writes the reader's default.
    static bool LoadParamValueForFrame(GeneralEffectParam1* param, long frame, std::string* inout);
    static bool LoadParamValueForFrame(GeneralEffectParam1* param, long frame, int* inout, bool oneBased);
    static bool LoadParamValueForFrame(GeneralEffectParam1* param, long frame, bool* inout);
    static bool LoadParamValueForFrame(GeneralEffectParam1* param, long frame, float* inout, bool percent);
    static bool LoadParamValueForFrame(GeneralEffectParam1* param, long frame, Vec2* inout);
    static bool LoadParamValueForFrame(GeneralEffectParam1* param, long frame, Vec3* inout);
    static bool LoadParamValueForFrame(GeneralEffectParam1* param, long frame, Color* inout);

    const std::string& name() const { return mName; }
    int32_t startFrame() const { return mStartFrame; }
    int32_t paramIndex() const { return mParamIndex; }
    VE_AEGP_StreamType type() const { return mType; }
    const std::vector<ParameterValue>& values() const { return mValues; }

    // Most values one parameter keeps: a day at 60 fps.
    static constexpr size_t kMaxValues = 60 * 60 * 60 * 24;

private:
    // The value of the frame: position frame - start frame, clamped; null
    // without values.
    const ParameterValue* valueForFrame(long frame) const;
    void appendValue(const rapidjson::Value& json, size_t& refused);

    std::string mName;
    int32_t mStartFrame = 0;
    std::vector<ParameterValue> mValues;
    int32_t mParamIndex = 0;
    VE_AEGP_StreamType mType = VE_AEGP_StreamType_NO_DATA;
};

} // namespace Core
} // namespace ZKVideoEngine
