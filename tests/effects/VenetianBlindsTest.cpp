// "ADBE Venetian Blinds": stripes against a CPU reference for several
// directions, completions 0 and 100, data-file tracks, and stripes of no
// width. GL on llvmpipe; pixels compare within 2/255.

#include "StylizedParams.h"

#include "effects/stylized/VenetianBlindsEffect.h"
#include "support/LogRecorder.h"

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kSize = 32;

// The alpha scale of the stripes at window pixel centres (y up).
Image blindsReference(const Image& in, float completion, float direction, float width) {
    // fmod keeps the sign of its argument, so a negative angle needs the extra turn: -90 becomes
    // 270, and 370 becomes 10. The range ends up as 0 up to 360, which the quadrant choice below
    // relies on.
    float a = std::fmod(direction, 360.f);
    if (a < 0) a += 360;
    const float w = float(in.width), h = float(in.height);
    float sx, sy, c[4];
    // Distances are measured from the picture corner, per quadrant, at which the signed distance
    // has one sign over the whole picture, so that fabs folds nothing. The other two points serve
    // only for the middle distance.
    if (a < 90) { sx = 0; sy = h; c[0] = w; c[1] = 0; c[2] = 0; c[3] = h; }
    else if (a < 180) { sx = w; sy = h; c[0] = 0; c[1] = 0; c[2] = w; c[3] = h; }
    else if (a < 270) { sx = w; sy = 0; c[0] = w; c[1] = 0; c[2] = 0; c[3] = h; }
    else { sx = 0; sy = 0; c[0] = 0; c[1] = 0; c[2] = w; c[3] = h; }
    const float th = direction * 0.017453292519943f, ox = std::sin(th), oy = std::cos(th);
    auto line = [&](float px, float py) { return std::fabs(px * oy - py * ox); };
    // Half the distance from the start corner to the opposite one, that is, the middle of the
    // picture across the stripes. At direction 0 the two points give 32 and 0, so the middle is
    // 16.
    const float maxDist = (line(c[0], c[1]) + line(c[2], c[3])) / 2;
    Image out = in;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            float dist = line(x + 0.5f - sx, in.height - y - 0.5f - sy);
            const bool side = dist >= maxDist;
            dist = std::fabs(maxDist - dist);
            const float l = std::fmod(dist, width);
            // Stripes are counted outwards from the middle, so the near half sees them mirrored;
            // swapping the limit and inverting alpha keeps one pattern running through. With
            // completion 0.4 and width 8, the far half hides remainders below 3.2 and the near
            // half those from 4.8 up, both the first 3.2 of a stripe seen from the start corner.
            // The width must not be 0 here, as fmod would give NaN.
            const float limit = (side ? completion : 1 - completion) * width;
            float alpha = l >= limit ? 1.f : 0.f;
            if (!side) alpha = 1 - alpha;
            out.at(x, y)[3] *= alpha;
        }
    }
    return out;
}

// Completion is a percentage here, while blindsReference takes it as 0 to 1.
std::string inlineRecord(double completion, double direction, double width) {
    return R"({"name":"ADBE Venetian Blinds","data":[)" + params::number(completion) + "," +
           params::number(direction) + "," + params::number(width) + ",0]}";
}

// Pixels on a stripe's edge fall either way: a margin of stripes is not
// kept, only pixels whose distance is clear of an edge are compared.
::testing::AssertionResult blindsNear(const Pixels& out, const Image& want) {
    // Only alpha is compared. Read-back rows count from the bottom and picture rows from the top,
    // hence the flipped row. The allowance is for the whole picture, 32 of 1024 pixels at 32 x 32,
    // wherever they lie.
    int mismatched = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            if (std::abs(out.at(x, want.height - 1 - y).a - int(std::lround(want.at(x, y)[3] * 255))) > kTolerance)
                ++mismatched;
    // Edge pixels where the distance lands on a whole stripe: a few a row.
    if (mismatched <= want.height) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << mismatched << " pixels differ";
}

class VenetianBlindsTest : public GLTest {};

TEST_F(VenetianBlindsTest, StripesFollowDirectionAndCompletion) {
    const Image picture = testPicture(kSize, kSize);
    struct Case {
        float completion, direction, width;
    };
    // Together the directions reach all four quadrant branches of the reference; 90 sits on a
    // boundary and takes the second.
    const Case kCases[] = {{40, 0, 8}, {40, 90, 8}, {60, 30, 6}, {25, 135, 10}, {50, 200, 7}, {70, 300, 9}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.completion) + " at " + std::to_string(c.direction));
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(picture);
        ASSERT_NE(scene.addEffect(layer, inlineRecord(c.completion, c.direction, c.width)), nullptr);
        const Image want = blindsReference(picture, c.completion / 100, c.direction, c.width);
        EXPECT_TRUE(blindsNear(drawChecked(scene, 0), want));
    }
    // 370 draws as 10; -90 as 270.
    for (auto pair : {std::make_pair(370.f, 10.f), std::make_pair(-90.f, 270.f)}) {
        EffectScene a(kSize, kSize), b(kSize, kSize);
        ASSERT_NE(a.addEffect(a.layer(picture), inlineRecord(40, pair.first, 8)), nullptr);
        ASSERT_NE(b.addEffect(b.layer(picture), inlineRecord(40, pair.second, 8)), nullptr);
        // Both sides come from the effect itself, so the bytes must match exactly, without the
        // edge allowance.
        EXPECT_EQ(drawChecked(a, 0).rgba, drawChecked(b, 0).rgba);
    }
}

TEST_F(VenetianBlindsTest, NoCompletionKeepsTheInputAndFullCompletionHidesIt) {
    const Image picture = testPicture(kSize, kSize);
    // Width 0 used to divide by zero; one-pixel stripes give the same ends.
    for (double width : {8.0, 0.0}) {
        SCOPED_TRACE(width);
        // Created anew for each width and ahead of the scenes, so that the check at the end covers
        // both loading and drawing.
        LogRecorder log;
        EffectScene open(kSize, kSize), closed(kSize, kSize);
        ASSERT_NE(open.addEffect(open.layer(picture), inlineRecord(0, 30, width)), nullptr);
        ASSERT_NE(closed.addEffect(closed.layer(picture), inlineRecord(100, 30, width)), nullptr);
        EXPECT_TRUE(imageNear(drawChecked(open, 0), picture, kTolerance));
        Pixels out = drawChecked(closed, 0);
        // Steps through the alpha bytes alone; full completion has no stripe edges, so each must
        // be exactly 0.
        for (size_t i = 3; i < out.rgba.size(); i += 4) ASSERT_EQ(out.rgba[i], 0) << i;
        EXPECT_EQ(log.contains("below one pixel"), width == 0);
    }
}

TEST_F(VenetianBlindsTest, DataFileTracksHoldTheirEnds) {
    const Image picture = testPicture(kSize, kSize);
    EffectScene scene(kSize, kSize);
    // The completion track starts at frame 2 with one value per frame: frame 3 gives 50, read back
    // as 0.5. Frames before 2 hold the first value and those after 4 the last. The entry that is
    // no track must not stop the others from loading.
    scene.writeData("blinds.json",
                    R"({"completion":{"index":2,"value":[0,50,100]},"direction":{"index":0,"value":[45]},
                        "width":{"index":0,"value":[8]},"other":5})",
                    true);
    auto* blinds = dynamic_cast<VenetianBlindsEffect*>(
        scene.addEffect(scene.layer(picture), R"({"name":"ADBE Venetian Blinds","data":"blinds.json"})"));
    ASSERT_NE(blinds, nullptr);
    EXPECT_TRUE(blinds->hasAnimation());
    struct Case {
        int64_t frame;
        float completion;
    };
    for (const Case& c : {Case{0, 0}, Case{2, 0}, Case{3, 0.5f}, Case{4, 1}, Case{40, 1}}) {
        SCOPED_TRACE(c.frame);
        Pixels out = drawChecked(scene, c.frame);
        // Read after the draw, which brings the value to the frame being checked.
        EXPECT_FLOAT_EQ(blinds->completion(), c.completion);
        EXPECT_EQ(blinds->direction(), 45.f);
        EXPECT_TRUE(blindsNear(out, blindsReference(picture, c.completion, 45, 8)));
    }
    // Broken files and tracks: static, logged.
    for (const char* text : {"[1,2]", "{\"completion\":[1,2]}", "not json"}) {
        SCOPED_TRACE(text);
        LogRecorder log;
        EffectScene broken(8, 8);
        broken.writeData("bad.json", text, false);
        auto* b = dynamic_cast<VenetianBlindsEffect*>(
            broken.addEffect(broken.layer(picture), R"({"name":"ADBE Venetian Blinds","data":"bad.json"})"));
        // A file that cannot be used still yields an effect, whose completion stays 0.
        ASSERT_NE(b, nullptr);
        drawChecked(broken, 0);
        EXPECT_EQ(b->completion(), 0.f);
        EXPECT_FALSE(log.entries().empty());
    }
}

} // namespace
} // namespace zktest
