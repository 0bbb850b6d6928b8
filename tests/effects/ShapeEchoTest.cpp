// "VE_Shape_Echo": echoes of a picture cut by a circle against a CPU
// reference, the echo count held to ten, unknown shapes and a change of
// shape. GL on llvmpipe; pixels compare within 3/255 (smooth edges read
// between texels).

#include "StylizedParams.h"

#include "core/Affine.h"
#include "effects/stylized/ShapeEcho.h"
#include "support/LogRecorder.h"

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 3;
const int kSize = 32;

float fold(float t) {
    const float a = std::fabs(t), f = a - std::floor(a);
    return int(std::floor(a)) % 2 ? 1 - f : f;
}

struct Echo {
    float radius, cx, cy;
    int instances;
    float scaleStep, opacityStep; // fractions
    bool hide;
    float sign; // 1: the picture outside the circle
};

// Circle echoes with no shadow (its opacity 0), from the formulas.
Image echoReference(const Image& in, const Echo& e) {
    Image out(in.width, in.height);
    auto blend = [](const float* under, const float* over, float* o) {
        float r[4];
        for (int k = 0; k < 3; ++k) r[k] = (1 - over[3]) * under[k] + over[3] * over[k];
        r[3] = over[3] + under[3] * (1 - over[3]);
        for (int k = 0; k < 4; ++k) o[k] = r[k];
    };
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            float bg[4];
            for (int k = 0; k < 4; ++k) bg[k] = in.at(x, y)[k];
            if (e.hide) bg[3] = 0;
            for (int k = e.instances - 1; k >= 0; --k) {
                Affine t;
                t.set(Vec2(e.cx, e.cy), Vec2(e.cx, e.cy), Vec2(1 - k * e.scaleStep, 1 - k * e.scaleStep), 0);
                const Vec2 p = t.getInverse().getTransform(Vec2(x + 0.5f, y + 0.5f));
                const float d = e.sign * (std::hypot(p.x - e.cx, p.y - e.cy) - e.radius);
                float c[4];
                in.sample(fold(p.x / in.width), fold(1 - p.y / in.height), c);
                c[3] *= smoothstep(0, 1, d);
                const float edge[4] = {1, 1, 1, 0};
                blend(edge, c, c);
                c[3] *= std::min(std::max(1 - e.opacityStep * k, 0.f), 1.f);
                blend(bg, c, bg);
            }
            for (int k = 0; k < 4; ++k) out.at(x, y)[k] = bg[k];
        }
    }
    return out;
}

std::vector<std::string> echoParams(const Echo& e) {
    using namespace params;
    return {oneD(1, 1),
            oneD(2, e.radius),
            twoD(4, e.cx, e.cy),
            oneD(6, e.sign),
            oneD(7, e.hide ? 1 : 0),
            oneD(12, 0),
            oneD(18, e.instances),
            oneD(23, e.scaleStep * 100),
            oneD(24, e.scaleStep * 100),
            oneD(26, e.opacityStep * 100)};
}

class ShapeEchoTest : public GLTest {};

TEST_F(ShapeEchoTest, CircleEchoesMatchTheReference) {
    const Image picture = testPicture(kSize, kSize);
    const Echo kCases[] = {
        {8, 16, 16, 3, 0.2f, 0, true, 1},
        {6, 12, 18, 5, 0.1f, 0.2f, true, 1},
        {10, 16, 16, 2, 0.3f, 0, false, -1},
    };
    for (const Echo& c : kCases) {
        SCOPED_TRACE(std::to_string(c.instances) + " echoes of radius " + std::to_string(c.radius));
        EffectScene scene(kSize, kSize);
        ASSERT_NE(scene.addEffect(scene.layer(picture), params::record("VE_Shape_Echo", echoParams(c))), nullptr);
        EXPECT_TRUE(imageNear(drawChecked(scene, 0), echoReference(picture, c), kTolerance));
    }
}

// Fifty echoes used to write past the ten matrices; now ten, logged once.
TEST_F(ShapeEchoTest, EchoCountsAreHeldToTen) {
    const Image picture = testPicture(kSize, kSize);
    for (int count : {50, -4}) {
        SCOPED_TRACE(count);
        LogRecorder log;
        EffectScene scene(kSize, kSize);
        Echo e{8, 16, 16, count, 0.05f, 0, true, 1};
        auto* echo = dynamic_cast<ShapeEcho*>(scene.addEffect(scene.layer(picture), params::record("VE_Shape_Echo", echoParams(e))));
        ASSERT_NE(echo, nullptr);
        Pixels out = drawChecked(scene, 0);
        drawChecked(scene, 1);
        EXPECT_EQ(log.count("echoes asked for"), 1u);
        e.instances = count > 0 ? 10 : 0;
        EXPECT_EQ(echo->instances(), e.instances);
        EXPECT_TRUE(imageNear(out, echoReference(picture, e), kTolerance));
    }
}

// An unknown shape used to leave a program that could not build in use.
TEST_F(ShapeEchoTest, UnknownShapesDrawThePictureAndShapeChangesRebuild) {
    const Image picture = testPicture(kSize, kSize);
    {
        LogRecorder log;
        EffectScene scene(kSize, kSize);
        auto* echo = dynamic_cast<ShapeEcho*>(
            scene.addEffect(scene.layer(picture), params::record("VE_Shape_Echo", {params::oneD(1, 12)})));
        ASSERT_NE(echo, nullptr);
        EXPECT_TRUE(imageNear(drawChecked(scene, 0), picture, kTolerance));
        EXPECT_TRUE(echo->drewCopy());
        EXPECT_TRUE(log.contains("shape 12 is not known"));
        EXPECT_TRUE(ShapeEcho::shapeFunc(12).empty());
    }
    for (int shape = 1; shape <= 9; ++shape) EXPECT_FALSE(ShapeEcho::shapeFunc(shape).empty()) << shape;
    // Circle for two frames, then a rectangle: each frame draws its own shape.
    EffectScene scene(kSize, kSize);
    auto* echo = dynamic_cast<ShapeEcho*>(scene.addEffect(
        scene.layer(picture), params::record("VE_Shape_Echo", {params::oneDFrames(1, 0, {1, 1, 5}), params::oneD(2, 6),
                                                               params::twoD(4, 16, 16), params::oneD(3, 6),
                                                               params::oneD(12, 0), params::oneD(18, 1)})));
    ASSERT_NE(echo, nullptr);
    // Inside a circle of radius 6 the corner (16 + 5, 16 + 5) is outside;
    // inside the square of half-size 6 it is hidden.
    EXPECT_GT(drawChecked(scene, 1).at(21, kSize - 1 - 21).a, 200);
    EXPECT_LT(drawChecked(scene, 2).at(21, kSize - 1 - 21).a, 3);
    EXPECT_EQ(echo->shape(), 5);
}

} // namespace
} // namespace zktest
