// Indexed per-frame parameters of the parameterised effects and their base:
// value layouts, frame picking from a start frame, the readers' defaults
// and change reports, data files (plain and packed), copies, and records of
// the wrong form.

#include "effects/stylized/GeneralEffectBase.h"
#include "effects/stylized/GeneralEffectParam1.h"

#include "core/Json.h"
#include "engine/config/Config.h"
#include "support/LogRecorder.h"
#include "support/ScratchTemplate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

// The document is gone once this returns, so the tests rely on the parameter keeping its own
// values. Text that does not parse fails the test here, but a parameter is still built from it.
GeneralEffectParam1 param(const std::string& text) {
    rapidjson::Document doc;
    EXPECT_TRUE(Json::parse(text, doc)) << text;
    return GeneralEffectParam1(doc);
}

// A base without a layer: its parameters are all a test needs.
class TestEffect : public GeneralEffectBase {
public:
    // The cast gives the null a definite pointer type, so the constructor for a render layer is
    // the one chosen.
    TestEffect() : GeneralEffectBase(static_cast<RenderLayer*>(nullptr)) {}
};

// The value's index is the frame less start_frame, held within the array. With a start of 10 and
// three values, frame 11 reads index 1, frame 500 the last value and frame -7 the first. A single
// value serves every frame.
TEST(GeneralEffectParam, FramesPickTheirValueFromTheStartFrame) {
    GeneralEffectParam1 single = param(R"({"param_index":2,"type":5,"frames":1,"value":0.5})");
    GeneralEffectParam1 baked = param(R"({"param_index":3,"type":5,"frames":3,"start_frame":10,"value":[1,2,3]})");
    struct Case {
        GeneralEffectParam1* p;
        long frame;
        float value;
    };
    const Case kCases[] = {{&single, 0, 0.5f},  {&single, 99, 0.5f}, {&baked, 0, 1},  {&baked, 10, 1},
                           {&baked, 11, 2},     {&baked, 12, 3},     {&baked, 500, 3}, {&baked, -7, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.frame);
        // No case expects -1, so a read that wrote nothing would show.
        float v = -1;
        GeneralEffectParam1::LoadParamValueForFrame(c.p, c.frame, &v, false);
        EXPECT_EQ(v, c.value);
    }
    EXPECT_EQ(single.paramIndex(), 2);
    EXPECT_EQ(baked.startFrame(), 10);
}

TEST(GeneralEffectParam, ReadersConvertAndReportChanges) {
    GeneralEffectParam1 percent = param(R"({"type":5,"frames":1,"value":50})");
    float f = 0.5000005f;
    // With the last argument true a float is read as a percentage, 50 becoming 0.5. A difference
    // this small is not reported as a change, yet the target is still written: the old value is
    // too far off to pass the next check by itself.
    EXPECT_FALSE(GeneralEffectParam1::LoadParamValueForFrame(&percent, 0, &f, true));
    EXPECT_FLOAT_EQ(f, 0.5f);
    f = 0.4f;
    EXPECT_TRUE(GeneralEffectParam1::LoadParamValueForFrame(&percent, 0, &f, true));

    GeneralEffectParam1 popup = param(R"({"type":5,"frames":1,"value":2.7})");
    int i = 0;
    // An int drops the fraction, 2.7 giving 2. With the last argument true it also turns a choice
    // counted from one into one counted from zero, giving 1.
    GeneralEffectParam1::LoadParamValueForFrame(&popup, 0, &i, false);
    EXPECT_EQ(i, 2);
    GeneralEffectParam1::LoadParamValueForFrame(&popup, 0, &i, true);
    EXPECT_EQ(i, 1);

    GeneralEffectParam1 color = param(R"({"type":6,"frames":1,"value":[0.2,0.4,0.6,1]})");
    Color c;
    EXPECT_TRUE(GeneralEffectParam1::LoadParamValueForFrame(&color, 0, &c));
    EXPECT_FLOAT_EQ(c.r(), 0.2f);
    EXPECT_FLOAT_EQ(c.b(), 0.6f);

    // Without values the readers write defaults instead of leaving the target alone: white for a
    // colour, -1 for a choice counted from zero. Both targets start at something else so that the
    // write is seen.
    GeneralEffectParam1 empty = param(R"({"type":6,"frames":0})");
    c = Color(0, 0, 0, 0);
    GeneralEffectParam1::LoadParamValueForFrame(&empty, 0, &c);
    EXPECT_EQ(c, Color(1, 1, 1, 1));
    int choice = 5;
    GeneralEffectParam1::LoadParamValueForFrame(&empty, 0, &choice, true);
    EXPECT_EQ(choice, -1);

    GeneralEffectParam1 layer = param(R"({"type":9,"frames":1,"value":"layer-7"})");
    std::string text;
    EXPECT_TRUE(GeneralEffectParam1::LoadParamValueForFrame(&layer, 0, &text));
    EXPECT_EQ(text, "layer-7");

    // A null parameter leaves the target alone.
    f = 3;
    EXPECT_FALSE(GeneralEffectParam1::LoadParamValueForFrame(nullptr, 0, &f, false));
    EXPECT_EQ(f, 3.f);
}

// A value that does not fit its type still takes its place in the list, which keeps later frames
// on their own index: the vector case has one bad entry of two and must still hold 2 values.
TEST(GeneralEffectParam, ValuesOfTheWrongFormReadAsZeroWithALogLine) {
    struct Case {
        const char* what;
        const char* text;
        size_t values;
    };
    const Case kCases[] = {
        {"a colour of three numbers", R"({"type":6,"frames":1,"value":[1,0,0]})", 1},
        {"a vector holding text", R"({"type":3,"frames":2,"value":[[1,2],["a","b"]]})", 2},
        {"a number where a layer id is", R"({"type":9,"frames":1,"value":4})", 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder for each case, made before the parameter because the line is logged
        // while the parameter is being built.
        LogRecorder log;
        GeneralEffectParam1 p = param(c.text);
        EXPECT_EQ(p.values().size(), c.values);
        EXPECT_TRUE(log.contains("do not fit stream type"));
    }
    // Many frames asked for but no array given: no values, logged.
    LogRecorder log;
    GeneralEffectParam1 p = param(R"({"type":5,"frames":4,"value":3})");
    EXPECT_TRUE(p.values().empty());
    EXPECT_TRUE(log.contains("no array of values"));
    // A layer id past the record's text limit is shortened.
    GeneralEffectParam1 longId = param(R"({"type":9,"frames":1,"value":")" + std::string(600, 'x') + "\"}");
    ASSERT_EQ(longId.values().size(), 1u);
    // The text given is 600 characters long, so this holds only if the limit is lower and the id
    // was cut exactly there.
    EXPECT_EQ(longId.values()[0].text.size(), ParameterValue::kMaxText);
}

TEST(GeneralEffectBase, ReadsRecordsInlineAndFromDataFilesAndCopiesDeeply) {
    ScratchTemplate folder;
    Config config(R"({"type":1,"version":"2.1.0","main":"main","fps":25,
      "comps":[{"name":"main","size":[32,32],"duration":20}]})",
                  folder.folder());
    const std::string params = R"([{"param_index":1,"type":5,"frames":1,"value":4},
                                   {"param_index":2,"type":5,"frames":2,"value":[1,2]}])";
    folder.write("datas/plain.json", params);
    folder.writePacked("datas/packed.dat", params);
    // The file names carry their own quotes because they are pasted into the record as JSON
    // strings; the bare word inline is only a marker, replaced by the array itself. All three must
    // load to the same effect.
    for (const char* data : {"inline", "\"plain.json\"", "\"packed.dat\""}) {
        SCOPED_TRACE(data);
        const std::string record = R"({"name":"VE_Test","define_version":2.5,"original_size":[640,360],"data":)" +
                                   (std::string(data) == "inline" ? params : std::string(data)) + "}";
        rapidjson::Document doc;
        ASSERT_TRUE(Json::parse(record, doc));
        TestEffect effect;
        effect.loadFromJson(doc, &config);
        EXPECT_EQ(effect.matchName(), "VE_Test");
        EXPECT_FLOAT_EQ(effect.defineVersion(), 2.5f);
        EXPECT_EQ(effect.originalSize(), Vec2i(640, 360));
        ASSERT_EQ(effect.numParams(), 2u);
        EXPECT_TRUE(effect.hasAnimation());
        // Lookup goes by param_index, not by place in the array, and an index that no parameter
        // has gives null.
        ASSERT_NE(effect.paramForIndex(2), nullptr);
        EXPECT_EQ(effect.paramForIndex(3), nullptr);

        TestEffect copy(effect);
        EXPECT_EQ(copy.matchName(), "VE_Test");
        ASSERT_NE(copy.paramForIndex(2), nullptr);
        // The copy must own separate parameters: the pointers differ while the values agree, frame
        // 1 of [1,2] reading 2 from the copy.
        EXPECT_NE(copy.paramForIndex(2), effect.paramForIndex(2));
        float v = 0;
        GeneralEffectParam1::LoadParamValueForFrame(copy.paramForIndex(2), 1, &v, false);
        EXPECT_EQ(v, 2.f);
    }
    // One parameter: no animation. Missing or refused files: none, logged.
    for (const char* data : {R"([{"param_index":1,"type":5,"frames":1,"value":4}])", "\"missing.json\"",
                             "\"../config.json\"", "7"}) {
        SCOPED_TRACE(data);
        LogRecorder log;
        rapidjson::Document doc;
        ASSERT_TRUE(Json::parse(std::string(R"({"name":"VE_Test","data":)") + data + "}", doc));
        TestEffect effect;
        effect.loadFromJson(doc, &config);
        EXPECT_FALSE(effect.hasAnimation());
        // Only the first input is an array and loads. The others, a file that does not exist, a
        // path leading out of the data folder and a bare number, must leave the effect without
        // parameters and at least one line in the log.
        if (data[0] != '[') {
            EXPECT_EQ(effect.numParams(), 0u);
            EXPECT_FALSE(log.entries().empty());
        }
    }
}

} // namespace
} // namespace zktest
