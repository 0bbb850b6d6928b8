// The blurs drawn by a cheaper form than their definition stay near the
// definition: the frame drawn is compared with the exact form worked out
// here on the picture the layer hands the effect (the same scene drawn
// without it), at preview ratios 100 and 50, on a picture with hard edges,
// soft alpha and noise. Near means a mean difference of at most 1/255 and
// at least 99 % of the pixels within 4/255, colours premultiplied (what the
// frame shows over any background). GL on llvmpipe; each frame also keeps
// the GL state contract (EffectScene::drawFrame checks it).

#include "EffectReference.h"
#include "StylizedParams.h"

#include "effects/basic/BilateralBlurEffect.h"
#include "effects/basic/GaussianBlurEffect.h"
#include "effects/stylized/CCRadialBlur.h"
#include "effects/stylized/FaceTouch.h"

#include <functional>
#include <memory>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const float kNoise = 0.05f;

struct Case {
    const char* what;
    // Adds the effect to the layer.
    std::function<void(EffectScene&, RenderAVLayer*)> add;
    // The exact form on the picture the effect reads at the ratio: the
    // layer's, drawn at that ratio, and the picture itself, full size.
    std::function<Image(const Image& drawn, const Image& picture, int ratio)> exact;
    // The picture's size: a kernel of fixed preview pixels needs a larger
    // one, so that at half size its window is not a third of the picture.
    int width = 192;
    int height = 128;
};

Pixels draw(const Image& picture, int ratio, const std::function<void(EffectScene&, RenderAVLayer*)>& add) {
    EffectScene scene(picture.width, picture.height, ratio);
    RenderAVLayer* layer = scene.layer(picture);
    if (add) add(scene, layer);
    return scene.drawFrame(0);
}

std::function<void(EffectScene&, RenderAVLayer*)> record(const std::string& json) {
    return [json](EffectScene& scene, RenderAVLayer* layer) {
        EXPECT_NE(scene.addEffect(layer, json), nullptr) << json;
    };
}

// The skin filter with every pixel taken as skin and no other stage: its
// bilateral square alone.
std::function<void(EffectScene&, RenderAVLayer*)> skinBlur(float amount) {
    return [amount](EffectScene&, RenderAVLayer* layer) {
        auto* beauty = new FaceTouch(layer);
        beauty->setBlurAmount(amount);
        beauty->setWhiten(0);
        beauty->setSkinColorRange(100);
        layer->addEffect(beauty);
    };
}

// The radial blur about a centre inside the picture, off its middle; the
// centre is given at full size.
const float kCentreX = 0.45f, kCentreY = 0.55f;
// Large enough that most paths take the passes rather than the walk of
// short paths.
const int kRadialWidth = 480, kRadialHeight = 320;

std::function<void(EffectScene&, RenderAVLayer*)> radial(int type, float amount, float quality) {
    using namespace params;
    return record(params::record("CC Radial Blur", {oneD(1, type), oneD(2, amount), oneD(3, quality),
                                                    twoD(4, kCentreX * kRadialWidth, kCentreY * kRadialHeight)}));
}

// The radial blur reads the layer's picture itself, at full size, at the
// preview's positions.
std::function<Image(const Image&, const Image&, int)> radialExact(int type, float amount, float quality) {
    return [=](const Image&, const Image& picture, int ratio) {
        const float r = ratio / 100.f;
        return reference::radial(picture, type, amount, quality, kCentreX * kRadialWidth * r,
                                 kCentreY * kRadialHeight * r, CCRadialBlur::kMaxSamples,
                                 int(kRadialWidth * r), int(kRadialHeight * r));
    };
}

// The full-size Gaussian passes on the premultiplied picture, with the
// kernel the effect takes at the ratio: sigma scaled and rounded, the
// full-size radius scaled.
std::function<Image(const Image&, const Image&, int)> gaussianExact(float full) {
    return [full](const Image& in, const Image&, int ratio) {
        const float r = ratio / 100.f;
        const float sigma = std::round(full * r);
        int64_t radius = GaussianKernel::sampleRadius(sigma);
        if (ratio < 100) radius = std::max<int64_t>(std::llround(GaussianKernel::sampleRadius(full) * r), 1);
        Image premultiplied = in;
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x)
                for (int c = 0; c < 3; ++c) premultiplied.at(x, y)[c] *= in.at(x, y)[3];
        return reference::gaussian(premultiplied.quantised(), sigma, radius);
    };
}

class ApproximateBlurTest : public GLTest {};

TEST_F(ApproximateBlurTest, DrawnFramesStayNearTheExactForm) {
    const std::vector<Case> kCases = {
        {"bilateral blur, largest window", record(R"({"name":"VE_Bilateral_Blur","data":15})"),
         [](const Image& in, const Image&, int ratio) {
             // Window and spatial sigma scale with the preview.
             const int window = std::min(BilateralBlurEffect::kMaxWindow, int(15 * ratio / 100.f));
             return reference::bilateral(in, window, 10 * ratio / 100.f);
         }},
        {"bilateral blur, window 6", record(R"({"name":"VE_Bilateral_Blur","data":6})"),
         [](const Image& in, const Image&, int ratio) { return reference::bilateral(in, int(6 * ratio / 100.f), 10 * ratio / 100.f); }},
        // Its window and sigma are preview pixels.
        {"skin beauty, largest kernel", skinBlur(FaceTouch::kMaxBlurAmount),
         [](const Image& in, const Image&, int) { return reference::bilateral(in, 29, 10); }, 384, 256},
        {"zoom", radial(1, 50, 100), radialExact(1, 50, 100), kRadialWidth, kRadialHeight},
        {"zoom fading", radial(2, 50, 100), radialExact(2, 50, 100), kRadialWidth, kRadialHeight},
        {"zoom both ways", radial(3, 80, 100), radialExact(3, 80, 100), kRadialWidth, kRadialHeight},
        {"rotation", radial(5, 50, 100), radialExact(5, 50, 100), kRadialWidth, kRadialHeight},
        {"rotation both ways, the other way round", radial(6, -30, 100), radialExact(6, -30, 100), kRadialWidth,
         kRadialHeight},
        {"rotation at the lowest quality of the passes", radial(5, 40, CCRadialBlur::kPassQuality),
         radialExact(5, 40, CCRadialBlur::kPassQuality), kRadialWidth, kRadialHeight},
        // Both sizes take the half-size passes at ratio 100; 12 keeps the
        // full-size ones at ratio 50.
        {"Gaussian blur, largest sigma", record(R"({"name":"VE_Gaussian_Blur","data":64})"), gaussianExact(64), 384, 256},
        {"Gaussian blur, sigma 48", record(R"({"name":"VE_Gaussian_Blur","data":48})"), gaussianExact(48), 384, 256},
        {"Gaussian blur, sigma 12", record(R"({"name":"VE_Gaussian_Blur","data":12})"), gaussianExact(12)},
        {"skin beauty, kernel 9", skinBlur(9), [](const Image& in, const Image&, int) { return reference::bilateral(in, 9, 10); }},
    };
    for (const Case& c : kCases) {
        const Image picture = edgesAlphaNoisePicture(c.width, c.height, kNoise);
        for (int ratio : {100, 50}) {
            SCOPED_TRACE(std::string(c.what) + ", ratio " + std::to_string(ratio));
            const Image input = imageOf(draw(picture, ratio, nullptr));
            const Pixels drawn = draw(picture, ratio, c.add);
            const Closeness near = closeness(drawn, c.exact(input, picture, ratio));
            EXPECT_TRUE(near.holds()) << near;
            // The effect did blur: far from its input where the noise is.
            EXPECT_FALSE(closeness(drawn, input).holds()) << closeness(drawn, input);
        }
    }
}

// The reduced sizes draw the tint over the blurred alpha as the full size
// does, and whole-frame drawing, the reference form, keeps the full size.
TEST_F(ApproximateBlurTest, ReducedGaussianKeepsTheTintAndWholeFrameDrawingKeepsTheFullSize) {
    const Image picture = edgesAlphaNoisePicture(384, 256, kNoise);
    const Image input = imageOf(draw(picture, 100, nullptr));
    const Color tint(0.2f, 0.6f, 1.0f, 1.0f);
    Image tinted = gaussianExact(64)(input, picture, 100);
    for (int y = 0; y < tinted.height; ++y)
        for (int x = 0; x < tinted.width; ++x) {
            float* p = tinted.at(x, y);
            p[0] = tint.r(), p[1] = tint.g(), p[2] = tint.b();
        }
    for (bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole-frame drawing" : "optimised drawing");
        EffectScene scene(picture.width, picture.height);
        scene.renderer().setWholeFrameDrawing(whole);
        RenderAVLayer* layer = scene.layer(picture);
        auto* blur = dynamic_cast<GaussianBlurEffect*>(scene.addEffect(layer, R"({"name":"VE_Gaussian_Blur","data":64})"));
        ASSERT_NE(blur, nullptr);
        blur->setColor(tint);
        const Closeness near = closeness(scene.drawFrame(0), tinted);
        EXPECT_TRUE(near.holds()) << near;
        EXPECT_EQ(blur->lastReduction(), whole ? 1 : 4);
    }
}

// The separable passes copy the input upright first and read only their
// own pictures after it: an input stored the other way up gives the same
// blur, the right way up.
TEST_F(ApproximateBlurTest, AnInputStoredTheOtherWayUpIsBlurredTheRightWayUp) {
    const int w = 192, h = 128;
    const Image picture = edgesAlphaNoisePicture(w, h, kNoise);
    const std::vector<uint8_t> bottomUp = picture.bottomUpBytes(), topDown = picture.topDownBytes();
    struct Kind {
        const char* what;
        std::function<RenderEffect*(RenderAVLayer*)> make;
        int window;
    };
    const Kind kKinds[] = {
        {"bilateral blur", [](RenderAVLayer* layer) {
             auto* blur = new BilateralBlurEffect(layer);
             blur->setBlurScale(BilateralBlurEffect::kMaxWindow);
             return blur;
         }, BilateralBlurEffect::kMaxWindow},
        {"skin beauty", [](RenderAVLayer* layer) {
             auto* beauty = new FaceTouch(layer);
             beauty->setBlurAmount(9);
             beauty->setWhiten(0);
             beauty->setSkinColorRange(100);
             return beauty;
         }, 9},
    };
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.what);
        EffectScene scene(w, h);
        RenderAVLayer* layer = scene.layer(picture);
        scene.drawFrame(0);
        // Drawn as the layer would, on an input handed to it directly.
        std::unique_ptr<RenderEffect> effect(k.make(layer));
        const uint32_t upright = makeTexture(w, h, bottomUp.data());
        const uint32_t flipped = makeTexture(w, h, topDown.data());
        const TimeUnit time(int64_t(0), 25.0);
        effect->draw(GLTexture(upright), time);
        const Pixels fromUpright = readTexture(effect->getOutputTexture().id, w, h);
        effect->draw(GLTexture(flipped, true), time);
        const Pixels fromFlipped = readTexture(effect->getOutputTexture().id, w, h);
        EXPECT_TRUE(imageNear(fromFlipped, imageOf(fromUpright), 1));
        const Closeness near = closeness(fromFlipped, reference::bilateral(picture.quantised(), k.window, 10));
        EXPECT_TRUE(near.holds()) << near;
        effect->unprepare();
        deleteTexture(upright);
        deleteTexture(flipped);
    }
}

} // namespace
} // namespace zktest
