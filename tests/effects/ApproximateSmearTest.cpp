// The directional blur and the reflection's blur drawn by their cheaper
// forms stay near their reference forms, which whole-frame drawing keeps:
// the taps, at the same places (the directional blur's jittered ones too),
// read their nearest texel instead of a filtered one. Near is the rule of the other
// approximations (ApproximateBlurTest): a mean difference of at most 1/255
// and at least 99 % of the pixels within 4/255, colours premultiplied, at
// preview ratios 100 and 50, on a picture with hard edges, soft alpha and
// noise. GL on llvmpipe; each frame keeps the GL state contract
// (EffectScene::drawFrame checks it).

#include "EffectOutput.h"

#include "effects/stylized/DirectionalBlurEffect.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <string>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const float kNoise = 0.05f;

Pixels draw(const Image& picture, int ratio, const std::string& record, bool whole) {
    EffectScene scene(picture.width, picture.height, ratio);
    scene.renderer().setWholeFrameDrawing(whole);
    RenderAVLayer* layer = scene.layer(picture);
    if (!record.empty()) {
        EXPECT_NE(scene.addEffect(layer, record), nullptr) << record;
    }
    return scene.drawFrame(0);
}

// The lower half of a frame (its rows are stored bottom first).
Pixels lowerHalf(const Pixels& frame) {
    Pixels half;
    half.width = frame.width;
    half.height = frame.height / 2;
    half.rgba.assign(frame.rgba.begin(), frame.rgba.begin() + static_cast<size_t>(half.width) * half.height * 4);
    return half;
}

class ApproximateSmearTest : public GLTest {};

TEST_F(ApproximateSmearTest, CheaperFormsStayNearTheReferenceForms) {
    struct Case {
        const char* what;
        std::string record;
    };
    const Case kCases[] = {
        {"directional blur of 200 at 30 degrees", R"({"name":"ADBE Motion Blur","data":[30,200]})"},
        {"directional blur of 40 across", R"({"name":"ADBE Motion Blur","data":[90,40]})"},
        // The nearest texels at ratio 100, the filtered reads at 50.
        {"directional blur of 24 down", R"({"name":"ADBE Motion Blur","data":[0,24]})"},
    };
    const Image picture = edgesAlphaNoisePicture(384, 256, kNoise);
    for (const Case& c : kCases) {
        for (int ratio : {100, 50}) {
            SCOPED_TRACE(std::string(c.what) + ", ratio " + std::to_string(ratio));
            const Image exact = imageOf(draw(picture, ratio, c.record, true));
            const Pixels drawn = draw(picture, ratio, c.record, false);
            const Closeness near = closeness(drawn, exact);
            EXPECT_TRUE(near.holds()) << near;
            // The reference did blur: far from the picture where the noise is.
            const Closeness unblurred = closeness(draw(picture, ratio, "", true), exact);
            EXPECT_FALSE(unblurred.holds()) << unblurred;
        }
    }
}

// The floor at the picture's bottom edge in a composition twice its height,
// so the blurred reflection shows below the picture.
TEST_F(ApproximateSmearTest, ReflectionBlurStaysNearTheReferenceForm) {
    struct Case {
        int type;
        int amount;
        int angle;
        float falloff = 0.5f;
        int offset = 0;
        int blend = 1;
        int skew = 0;
    };
    // Amount 3 keeps every smear short, where the fewest taps average the
    // rounding of each; 30 smears the far end over most of the picture. The
    // half size starts where the smear reaches 80 preview pixels with one
    // pass and 24 with two (each next size at twice that); at amounts 20
    // and 30 the two passes' smear grows too steeply for 24 and starts it
    // at 48, at 50 at 80; an offset of 60 makes the smear long at the floor
    // already.
    const Case kCases[] = {
        {2, 3, 20},  {2, 10, 0},           {2, 30, 20},           {1, 10, 20},
        {2, 20, 45}, {2, 15, 0, 0.8f, 10}, {1, 40, 0, 0.3f, -10}, {2, 30, 0, 0.5f, 60}, {2, 50, 0},
        // The picture over its reflection, and the reflection alone.
        {2, 10, 20, 0.5f, 0, 2}, {1, 10, 0, 0.5f, 0, 2}, {2, 10, 0, 0.5f, 0, 3}, {1, 10, 20, 0.5f, 0, 3},
        // A sheared reflection, leaning either way.
        {2, 10, 20, 0.5f, 0, 1, 30}, {2, 10, -30, 0.5f, 0, 1, -40},
    };
    const Image picture = edgesAlphaNoisePicture(384, 256, kNoise);
    for (const Case& c : kCases) {
        auto record = [&](int amount) {
            return "{\"name\":\"VIDEOCOPILOT VCReflect\",\"data\":[0,256," + std::to_string(c.angle) +
                   ",100,0.5," + std::to_string(c.skew) + ",1,1,1,1,100," + std::to_string(c.type) + "," + std::to_string(amount) + "," +
                   std::to_string(c.offset) + "," + std::to_string(c.falloff) + "," + std::to_string(c.blend) + "]}";
        };
        for (int ratio : {100, 50}) {
            SCOPED_TRACE(record(c.amount) + ", ratio " + std::to_string(ratio));
            auto frame = [&](bool whole, int amount) {
                EffectScene scene(picture.width, 2 * picture.height, ratio);
                scene.renderer().setWholeFrameDrawing(whole);
                EXPECT_NE(scene.addEffect(scene.layer(picture), record(amount)), nullptr);
                return scene.drawFrame(0);
            };
            const Pixels exactPixels = frame(true, c.amount), drawn = frame(false, c.amount);
            const Image exact = imageOf(exactPixels);
            const Closeness near = closeness(drawn, exact);
            EXPECT_TRUE(near.holds()) << near;
            // And the lower half alone, where the reflection is.
            const Closeness nearBelow = closeness(lowerHalf(drawn), imageOf(lowerHalf(exactPixels)));
            EXPECT_TRUE(nearBelow.holds()) << nearBelow;
            // The reference did blur: far from the sharp reflection.
            const Closeness sharp = closeness(frame(true, 0), exact);
            EXPECT_FALSE(sharp.holds()) << sharp;
        }
    }
}

// The reflection and picture passes take their direction from the floor as
// a uniform instead of working it out per pixel; without a blur they draw
// what the whole-frame form draws, for every blend style and on both sides
// of an oblique floor, but for a rare fade that rounds the other way. A
// floor through the picture's corner leaves the whole picture on its side,
// where the picture is copied without the side test.
TEST_F(ApproximateSmearTest, ReflectionPassesDrawTheWholeFrameFormsPixels) {
    const Image picture = edgesAlphaNoisePicture(192, 128, kNoise);
    struct Floor {
        int x, y, angle;
    };
    const Floor kFloors[] = {{20, 100, 0}, {20, 100, 30}, {20, 100, -60}, {0, 128, 0}, {0, 128, 30}};
    for (int blend : {1, 2, 3}) {
        for (const Floor& f : kFloors) {
            for (int ratio : {100, 50}) {
                const std::string record = "{\"name\":\"VIDEOCOPILOT VCReflect\",\"data\":[" + std::to_string(f.x) +
                                           "," + std::to_string(f.y) + "," + std::to_string(f.angle) +
                                           ",80,0.3,10,1,0.8,0.6,1,90,1,0,0,0.5," +
                                           std::to_string(blend) + "]}";
                SCOPED_TRACE(record + ", ratio " + std::to_string(ratio));
                auto frame = [&](bool whole) {
                    EffectScene scene(picture.width, 2 * picture.height, ratio);
                    scene.renderer().setWholeFrameDrawing(whole);
                    EXPECT_NE(scene.addEffect(scene.layer(picture), record), nullptr);
                    return scene.drawFrame(0);
                };
                const Pixels exact = frame(true), drawn = frame(false);
                ASSERT_EQ(drawn.width, exact.width);
                ASSERT_EQ(drawn.height, exact.height);
                size_t differing = 0, drawnPixels = 0;
                int largest = 0;
                for (size_t i = 0; i < exact.rgba.size(); i += 4) {
                    differing += !std::equal(&exact.rgba[i], &exact.rgba[i] + 4, &drawn.rgba[i]);
                    drawnPixels += exact.rgba[i + 3] != 0;
                    for (size_t k = i; k < i + 4; ++k) largest = std::max(largest, std::abs(exact.rgba[k] - drawn.rgba[k]));
                }
                EXPECT_LE(largest, 1);
                EXPECT_LE(differing, exact.rgba.size() / 4 / 1000);
                // Something was drawn.
                EXPECT_GT(drawnPixels, exact.rgba.size() / 4 / 20);
            }
        }
    }
}

// The bordered copy reads the input the right way up whichever way it is
// stored: an input stored the other way up gives the same smear, taps and
// jitter included.
TEST_F(ApproximateSmearTest, DirectionalBlurOfAnInputStoredTheOtherWayUpIsTheSame) {
    const int w = 96, h = 64;
    const Image picture = edgesAlphaNoisePicture(w, h, kNoise);
    const std::vector<uint8_t> bottomUp = picture.bottomUpBytes(), upsideDown = picture.topDownBytes();
    EffectScene scene(w, h);
    RenderAVLayer* layer = scene.layer(picture);
    scene.drawFrame(0);
    std::unique_ptr<DirectionalBlurEffect> blur(new DirectionalBlurEffect(layer));
    rapidjson::Document doc;
    ASSERT_TRUE(Json::parse(R"({"data":[30,40]})", doc));
    blur->loadFromJson(doc, nullptr);
    const uint32_t upright = makeTexture(w, h, bottomUp.data());
    const uint32_t flipped = makeTexture(w, h, upsideDown.data());
    const TimeUnit time(int64_t(0), 25.0);
    auto smear = [&](GLTexture input) {
        // Each frame grows the layer from its own size.
        layer->layerSizeExtendData() = sizeRecord(w, h);
        blur->draw(input, time);
        GLRenderDestination* destination = blur->getDestination();
        return readTexture(blur->getOutputTexture().id, destination->width(), destination->height());
    };
    const Pixels fromUpright = smear(GLTexture(upright));
    const Pixels fromFlipped = smear(GLTexture(flipped, true));
    ASSERT_EQ(fromUpright.width, w + 80);
    EXPECT_TRUE(imageNear(fromFlipped, imageOf(fromUpright), 1));
    // And it did smear: just left of the picture the margin holds some.
    EXPECT_GT(topDown(fromUpright, 40 - 3, 40 + h / 2).a, 0);
    EXPECT_EQ(topDown(fromUpright, 40 - 30, 40 + h / 2).a, 0);
    blur->unprepare();
    deleteTexture(upright);
    deleteTexture(flipped);
}

} // namespace
} // namespace zktest
