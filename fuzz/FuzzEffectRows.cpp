// Fuzzes the readers of effect data: the per-frame rows of the row-based
// effects and the indexed parameters of the parameterised effects, each read
// inline and from a template data file, plain or packed; the stylised
// effects' own readers (tracks of the blinds and the glitch, each
// parameterised effect's settings) load the same and pick their frames.
//
// The first byte of the input picks the data file's form (even: plain, odd:
// packed); the rest is the file's text, also tried as the inline "data".

#include "core/Json.h"
#include "effects/basic/EffectRows.h"
#include "effects/stylized/CCRadialBlur.h"
#include "effects/stylized/DisplacementMap.h"
#include "effects/stylized/FaceTouch.h"
#include "effects/stylized/GeneralEffectBase.h"
#include "effects/stylized/HalfTone.h"
#include "effects/stylized/Lego.h"
#include "effects/stylized/MoneyFilter.h"
#include "effects/stylized/ShapeEcho.h"
#include "effects/stylized/SuperGlitch.h"
#include "effects/stylized/VEFill.h"
#include "effects/stylized/VenetianBlindsEffect.h"
#include "engine/config/Config.h"
#include "fuzz/FuzzDataFolder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace ZKVideoEngine::Core;
using zkfuzz::gConfig;

namespace {


const long kFrames[] = {-1, 0, 1, 7, 1000000};

void readRows(EffectRows rows, const rapidjson::Value& record) {
    rows.load(record, gConfig.get());
    for (long frame : kFrames) {
        if (const float* row = rows.row(frame)) {
            volatile float sum = 0;
            for (size_t k = 0; k < rows.width(); ++k) sum = sum + row[k];
        }
    }
}

void readParams(const rapidjson::Value& record) {
    GeneralEffectBase effect(static_cast<RenderLayer*>(nullptr));
    effect.loadFromJson(record, gConfig.get());
    GeneralEffectBase copy(effect);
    for (int index = 0; index < 4; ++index) {
        GeneralEffectParam1* param = copy.paramForIndex(index);
        for (long frame : kFrames) {
            float f = 0;
            int i = 0;
            bool b = false;
            Vec2 v2;
            Vec3 v3;
            Color c;
            std::string text;
            GeneralEffectParam1::LoadParamValueForFrame(param, frame, &f, true);
            GeneralEffectParam1::LoadParamValueForFrame(param, frame, &i, true);
            GeneralEffectParam1::LoadParamValueForFrame(param, frame, &b);
            GeneralEffectParam1::LoadParamValueForFrame(param, frame, &v2);
            GeneralEffectParam1::LoadParamValueForFrame(param, frame, &v3);
            GeneralEffectParam1::LoadParamValueForFrame(param, frame, &c);
            GeneralEffectParam1::LoadParamValueForFrame(param, frame, &text);
        }
    }
}

// Loads, copies and prepares an effect for a few frames, without a layer or GL.
template <class Effect>
void readEffect(const rapidjson::Value& record) {
    Effect effect(static_cast<RenderLayer*>(nullptr));
    effect.loadFromJson(record, gConfig.get());
    Effect copy(effect);
    for (long frame : kFrames) copy.prepareForFrame(TimeUnit(int64_t(frame), 25.0));
}

void readAll(const rapidjson::Value& record) {
    readRows(EffectRows("fuzz", EffectRows::Form::Array,
                        {{"a", 1, -10, 10}, {"b", 0, -100, 100}, {"c", 7, 0, 100}}, 2),
             record);
    readRows(EffectRows("fuzz", EffectRows::Form::Number, {{"a", 0, 0, 1000}}, 1), record);
    readParams(record);
    readEffect<VenetianBlindsEffect>(record);
    readEffect<SuperGlitch>(record);
    readEffect<VEFill>(record);
    readEffect<CCRadialBlur>(record);
    readEffect<FaceTouch>(record);
    readEffect<ShapeEcho>(record);
    readEffect<HalfTone>(record);
    readEffect<Lego>(record);
    readEffect<MoneyFilter>(record);
    readEffect<DisplacementMap>(record);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zkfuzz::makeDataFolder("zk-fuzz-rows");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text;
    if (!zkfuzz::writeDataFile(data, size, "rows.json", text)) return 0;
    rapidjson::Document record;
    if (Json::parse(R"({"name":"VE_Fuzz","data":"rows.json"})", record)) readAll(record);
    // The text itself as the inline data.
    rapidjson::Document inlineData;
    if (Json::parse(text, inlineData)) {
        rapidjson::Document wrapped;
        wrapped.SetObject();
        wrapped.AddMember("name", "VE_Fuzz", wrapped.GetAllocator());
        wrapped.AddMember("data", rapidjson::Value(inlineData, wrapped.GetAllocator()), wrapped.GetAllocator());
        readAll(wrapped);
    }
    return 0;
}
