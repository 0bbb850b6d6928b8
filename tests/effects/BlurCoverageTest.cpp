// The blurs weigh each sample's colour by its coverage: a uniform
// semi-transparent picture comes out unchanged, and an opaque square on
// transparent white keeps its colour to the last covered pixel, with the
// Gaussian's alpha and colour matching a CPU blur of the premultiplied
// picture. Used to go wrong: both blurs divided straight-colour sums by the
// blurred alpha, so grey 0.4 at alpha 0.5 came out white (Gaussian) or
// 203 grey (directional) and the square turned pink with a white halo.
// GL on llvmpipe; within 2/255.

#include "EffectOutput.h"
#include "EffectScene.h"

#include "effects/basic/GaussianKernel.h"

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kSize = 24;

Image uniformGrey() {
    Image img(kSize, kSize);
    for (float* p = img.rgba.data(); p < img.rgba.data() + img.rgba.size(); p += 4) {
        p[0] = p[1] = p[2] = 0.4f;
        p[3] = 0.5f;
    }
    return img;
}

// An opaque red 8 x 8 square in the middle of transparent white.
Image redSquare() {
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float* p = img.at(x, y);
            const bool in = x >= 8 && x < 16 && y >= 8 && y < 16;
            p[0] = 1;
            p[1] = p[2] = in ? 0.f : 1.f;
            p[3] = in ? 1.f : 0.f;
        }
    return img;
}

// The sound blur: premultiply, convolve with the kernel's weights along x
// then y (edges clamped, as the passes read), divide once.
Image gaussianReference(const Image& in, float sigma) {
    const int r = static_cast<int>(GaussianKernel::sampleRadius(sigma));
    std::vector<double> w(r + 1);
    double sum = 0;
    for (int i = 0; i <= r; ++i) {
        w[i] = std::exp(-double(i * i) / (2.0 * sigma * sigma));
        sum += i ? 2 * w[i] : w[i];
    }
    for (double& v : w) v /= sum;
    auto pass = [&](const std::vector<double>& src, bool alongX) {
        std::vector<double> out(src.size(), 0.0);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                for (int k = -r; k <= r; ++k) {
                    const int sx = alongX ? std::min(std::max(x + k, 0), kSize - 1) : x;
                    const int sy = alongX ? y : std::min(std::max(y + k, 0), kSize - 1);
                    for (int c = 0; c < 4; ++c)
                        out[(y * kSize + x) * 4 + c] += w[std::abs(k)] * src[(sy * kSize + sx) * 4 + c];
                }
        return out;
    };
    std::vector<double> pm(in.rgba.size());
    for (size_t i = 0; i < pm.size(); i += 4) {
        for (int c = 0; c < 3; ++c) pm[i + c] = double(in.rgba[i + c]) * in.rgba[i + 3];
        pm[i + 3] = in.rgba[i + 3];
    }
    const std::vector<double> blurred = pass(pass(pm, true), false);
    Image out(kSize, kSize);
    for (size_t i = 0; i < blurred.size(); i += 4) {
        const double a = blurred[i + 3];
        for (int c = 0; c < 3; ++c) out.rgba[i + c] = a > 0 ? float(blurred[i + c] / a) : 0.f;
        out.rgba[i + 3] = float(a);
    }
    return out;
}

// Colour compared where a pixel is covered enough for 8 bits to hold it.
void expectColour(const Pixels& out, int x, int y, Rgba8 want) {
    const Rgba8 got = out.at(x, y);
    if (got.a < 16) return;
    EXPECT_TRUE(rgbaNear(Rgba8{got.r, got.g, got.b, 0}, Rgba8{want.r, want.g, want.b, 0}, kTolerance))
        << x << "," << y << " alpha " << int(got.a);
}

class BlurCoverageTest : public GLTest {};

TEST_F(BlurCoverageTest, AUniformSemiTransparentPictureIsUnchanged) {
    const Rgba8 grey{102, 102, 102, 128};
    for (const char* record : {R"({"name":"VE_Gaussian_Blur","data":4})", R"({"name":"ADBE Motion Blur","data":[90,10]})",
                               R"({"name":"ADBE Motion Blur","data":[30,6]})"}) {
        SCOPED_TRACE(record);
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(uniformGrey());
        RenderEffect* blur = scene.addEffect(layer, record);
        ASSERT_NE(blur, nullptr);
        const Pixels out = drawEffect(scene, blur, 0);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) expectColour(out, x, y, grey);
        // Inside the picture, away from the directional blur's margins.
        EXPECT_TRUE(rgbaNear(out.at(out.width / 2, out.height / 2), grey, kTolerance));
    }
}

TEST_F(BlurCoverageTest, AnOpaqueSquareKeepsItsColourToItsSoftEdge) {
    const Image square = redSquare();
    {
        SCOPED_TRACE("Gaussian");
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(square);
        RenderEffect* blur = scene.addEffect(layer, R"({"name":"VE_Gaussian_Blur","data":3})");
        ASSERT_NE(blur, nullptr);
        const Pixels out = drawEffect(scene, blur, 0);
        const Image want = gaussianReference(square, 3);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const Rgba8 w = toRgba8(want.at(x, kSize - 1 - y));
                EXPECT_NEAR(out.at(x, y).a, w.a, kTolerance) << x << "," << y;
                expectColour(out, x, y, w);
            }
    }
    for (const char* record : {R"({"name":"ADBE Motion Blur","data":[90,8]})", R"({"name":"ADBE Motion Blur","data":[45,8]})"}) {
        SCOPED_TRACE(record);
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(square);
        RenderEffect* blur = scene.addEffect(layer, record);
        ASSERT_NE(blur, nullptr);
        const Pixels out = drawEffect(scene, blur, 0);
        int covered = 0;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                covered += out.at(x, y).a >= 16;
                expectColour(out, x, y, Rgba8{255, 0, 0, 0});
            }
        // The smear reaches past the square's 64 pixels.
        EXPECT_GT(covered, 64);
    }
}

} // namespace
} // namespace zktest
