// The export's conversion of mixed samples to signed 16-bit values.

#include "jni/ZKPreviewNatives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ExportSample, FullScaleSilenceAndWhatLiesPastThem) {
    struct Case {
        float x;
        int16_t expected;
    };
    const Case cases[] = {
        {1.f, 32767},     {-1.f, -32768},   {0.f, 0},         {0.5f, 16384},
        {-0.5f, -16384},  {2.f, 32767},     {-3.f, -32768},   {1.f / 32768, 1},
        {-1.f / 32768, -1},
        {std::numeric_limits<float>::infinity(), 32767},
        {-std::numeric_limits<float>::infinity(), -32768},
        // A sample that is no number used to reach an undefined conversion.
        {std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(zkjni::exportSample(c.x), c.expected);
    }
}
