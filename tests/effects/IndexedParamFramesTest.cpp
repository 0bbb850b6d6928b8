// The frame readers of the indexed parameters over one table: start frames
// before, at and after the values, percentages and one-based pop-up rows,
// with what each reports as changed.

#include "StylizedParams.h"

#include "effects/stylized/GeneralEffectParam1.h"

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

GeneralEffectParam1 make(const std::string& text) {
    rapidjson::Document doc;
    EXPECT_TRUE(Json::parse(text, doc)) << text;
    return GeneralEffectParam1(doc);
}

TEST(IndexedParamFrames, StartFramesPercentagesAndOneBasedRows) {
    // Pop-up rows 1 .. 4 (one-based: 0 .. 3) or 25 .. 100 percent (0.25 ..
    // 1), one value a frame from the start frame on.
    struct Case {
        int start;
        long frame;
        bool percent; // else the one-based integer reader
        float held;   // what the setting held before
        float want;
        bool changed;
    };
    const Case kCases[] = {
        {0, 0, false, 0, 0, false},    {0, 1, false, 0, 1, true},     {0, 3, false, 3, 3, false},
        {0, 9, false, 1, 3, true},     {5, -3, false, 2, 0, true},    {5, 5, false, 0, 0, false},
        {5, 6, false, 0, 1, true},     {5, 8, false, 3, 3, false},    {5, 100, false, 0, 3, true},
        {-4, -4, false, 1, 0, true},   {-4, -2, false, 2, 2, false},  {-4, 0, false, 0, 3, true},
        {0, 0, true, 0, 0.25f, true},  {0, 2, true, 0.75f, 0.75f, false}, {7, 7, true, 0.5f, 0.25f, true},
        {7, 9, true, 0.75000005f, 0.75f, false}, {7, 11, true, 0, 1, true}, {7, 50, true, 1, 1, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE("start " + std::to_string(c.start) + ", frame " + std::to_string(c.frame) +
                     (c.percent ? ", percent" : ", one-based"));
        GeneralEffectParam1 p = make(c.percent ? params::oneDFrames(1, c.start, {25, 50, 75, 100})
                                               : params::oneDFrames(1, c.start, {1, 2, 3, 4}));
        if (c.percent) {
            float v = c.held;
            EXPECT_EQ(GeneralEffectParam1::LoadParamValueForFrame(&p, c.frame, &v, true), c.changed);
            EXPECT_FLOAT_EQ(v, c.want);
        } else {
            int v = int(c.held);
            EXPECT_EQ(GeneralEffectParam1::LoadParamValueForFrame(&p, c.frame, &v, true), c.changed);
            EXPECT_EQ(v, int(c.want));
        }
    }
}

} // namespace
} // namespace zktest
