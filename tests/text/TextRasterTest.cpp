// Coverage laid into a picture: the wide writes over pixels known to hold
// no coverage give the words the blending writes give there.

#include "text/TextImage.h"
#include "text/TextRaster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace ZKVideoEngine::Core;

// Every mask width from 1 to 40 (whole 16-, 8- and 4-pixel blocks and each
// tail), at places clipped by either side of the picture and inside it; the
// red channel goes over alpha already laid, as a stroke over its fill.
TEST(TextRaster, PlacedCoverageIsTheBlendedCoverage) {
    const int kSide = 48;
    for (int width = 1; width <= 40; ++width) {
        for (int x : {-5, 0, 3, kSide - width, kSide - width + 6}) {
            SCOPED_TRACE(testing::Message() << "width " << width << " at " << x);
            const int height = 3;
            std::vector<uint8_t> coverage(size_t(width) * height);
            for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = uint8_t((i * 97 + 13) % 256);
            TextImage placed, blended;
            ASSERT_TRUE(placed.create(kSide, 8));
            ASSERT_TRUE(blended.create(kSide, 8));
            TextRaster::placeCoverage(placed, x, 2, width, height, coverage.data(), 24);
            TextRaster::applyCoverage(blended, x, 2, width, height, coverage.data(), 0xFF000000u);
            // The stroke's coverage a row lower, half over the fill's.
            TextRaster::placeCoverage(placed, x, 3, width, height, coverage.data(), 16);
            TextRaster::applyCoverageToRed(blended, x, 3, width, height, coverage.data());
            for (int py = 0; py < 8; ++py) {
                for (int px = 0; px < kSide; ++px) {
                    ASSERT_EQ(placed.pixel(px, py), blended.pixel(px, py)) << px << ", " << py;
                }
            }
        }
    }
}
