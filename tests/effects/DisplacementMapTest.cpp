// "VE_Displacement_Map": a layer's red channel moving pixels by the amounts
// it gives, against a CPU reference; the map shown instead of the result;
// the cell pattern; unknown modes and grids of no cells. GL on llvmpipe;
// pixels compare within 2/255.

#include "EffectReference.h"
#include "StylizedParams.h"

#include "effects/stylized/DisplacementMap.h"
#include "support/LogRecorder.h"

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kSize = 32;

// Red 0.75 on the left half, 0.25 on the right, green 0.5 everywhere.
Image mapPicture() {
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float* p = img.at(x, y);
            p[0] = x < kSize / 2 ? 0.75f : 0.25f;
            p[1] = 0.5f;
            p[3] = 1;
        }
    }
    return img;
}

// A scene whose map layer lies under the picture layer; returns its id.
std::string addMapLayer(EffectScene& scene, const Image& map) {
    std::vector<uint8_t> bytes = map.bottomUpBytes();
    uint32_t texture = makeTexture(map.width, map.height, bytes.data());
    new AVSource("map", &scene.renderer(), GLTexture(texture), ColorFormat::RGBA, map.width, map.height);
    return scene.addPictureLayer("map", 0, 0)->layerID();
}

// Red channel of the map, signed, offset as a fraction of the picture, edges repeated.
Image displacedReference(const Image& in, const Image& map, float offsetX, float offsetY) {
    Image out(in.width, in.height);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            const float m = std::round(map.at(x, y)[0] * 255) / 255; // as the map layer holds it
            const float a = (m - 0.5f) * 2;
            float qx = (x + 0.5f) / in.width - offsetX * a, qy = (y + 0.5f) / in.height - offsetY * a;
            qx = std::fabs(qx - std::floor(qx));
            qy = std::fabs(qy - std::floor(qy));
            in.sample(qx, 1 - qy, out.at(x, y));
        }
    }
    return out;
}

std::vector<std::string> layerMapParams(const std::string& id, double offsetX, double offsetY) {
    using namespace params;
    return {oneD(2, 2),   layerId(16, id), oneD(17, 2),  oneD(29, 100), oneD(30, 100),
            oneD(25, offsetX), oneD(26, offsetY), oneD(33, 2)};
}

class DisplacementMapTest : public GLTest {};

TEST_F(DisplacementMapTest, ALayersChannelMovesPixelsByItsAmounts) {
    const Image picture = testPicture(kSize, kSize);
    const Image map = mapPicture();
    struct Case {
        double x, y; // percent
    };
    for (const Case& c : {Case{10, 0}, Case{0, -15}, Case{20, 20}}) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        EffectScene scene(kSize, kSize);
        const std::string id = addMapLayer(scene, map);
        RenderAVLayer* layer = scene.layer(picture);
        ASSERT_NE(scene.addEffect(layer, params::record("VE_Displacement_Map", layerMapParams(id, c.x, c.y))),
                  nullptr);
        EXPECT_TRUE(imageNear(drawChecked(scene, 0), displacedReference(picture, map, c.x / 100, c.y / 100),
                              kTolerance));
    }
}

TEST_F(DisplacementMapTest, TheMapCanBeShownInsteadOfTheResult) {
    const Image map = mapPicture();
    EffectScene scene(kSize, kSize);
    const std::string id = addMapLayer(scene, map);
    RenderAVLayer* layer = scene.layer(testPicture(kSize, kSize));
    std::vector<std::string> p = layerMapParams(id, 10, 0);
    p.push_back(params::oneD(21, 1));
    p.push_back(params::oneD(19, 2)); // gamma 2
    ASSERT_NE(scene.addEffect(layer, params::record("VE_Displacement_Map", p)), nullptr);
    Image want = reference::perPixel(map, [](const float* c, float* o) {
        o[0] = o[1] = o[2] = c[0] * c[0];
        o[3] = 1;
    });
    EXPECT_TRUE(imageNear(drawChecked(scene, 0), want, kTolerance));
}

TEST_F(DisplacementMapTest, CellsMakeAGreyMapOfManyLevels) {
    EffectScene scene(kSize, kSize);
    RenderAVLayer* layer = scene.layer(testPicture(kSize, kSize));
    using namespace params;
    ASSERT_NE(scene.addEffect(layer, record("VE_Displacement_Map", {oneD(2, 1), oneD(4, 4), oneD(5, 4), oneD(21, 1)})),
              nullptr);
    Pixels out = drawChecked(scene, 0);
    int lo = 255, hi = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const Rgba8 p = out.at(x, y);
            ASSERT_EQ(p.a, 255);
            ASSERT_EQ(p.r, p.g);
            lo = std::min(lo, int(p.r));
            hi = std::max(hi, int(p.r));
        }
    }
    EXPECT_GT(hi - lo, 40);
}

// An unknown mode used to leave a program that could not build in use; a
// grid of no cells divided by zero. Now logged, with a sane picture.
TEST_F(DisplacementMapTest, UnknownModesAndEmptyGridsAreLoggedAndDrawSanely) {
    const Image picture = testPicture(kSize, kSize);
    using namespace params;
    struct Case {
        const char* what;
        std::vector<std::string> params;
        const char* log;
        bool unchanged;
        bool grey; // the map is shown
    };
    const Case kCases[] = {
        {"map mode 5", {oneD(2, 5)}, "map mode 5 is not known", true, false},
        {"no cells", {oneD(2, 1), oneD(4, 0), oneD(5, -3), oneD(21, 1)}, "0 x -3 cells", false, true},
        {"a million cells", {oneD(2, 1), oneD(4, 1e6), oneD(5, 2), oneD(21, 1)}, "1000000 x 2 cells", false, true},
        {"a layer that is not there", {oneD(2, 2), layerId(16, "nobody"), oneD(29, 100), oneD(30, 100)}, nullptr,
         false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        LogRecorder log;
        EffectScene scene(kSize, kSize);
        auto* effect = dynamic_cast<DisplacementMap*>(
            scene.addEffect(scene.layer(picture), record("VE_Displacement_Map", c.params)));
        ASSERT_NE(effect, nullptr);
        Pixels out = drawChecked(scene, 0);
        if (c.log) { EXPECT_TRUE(log.contains(c.log)); }
        EXPECT_EQ(effect->drewCopy(), c.unchanged);
        if (c.unchanged) { EXPECT_TRUE(imageNear(out, picture, kTolerance)); }
        // The clamped grids still make a grey map, opaque everywhere.
        for (size_t i = 0; c.grey && i < out.rgba.size(); i += 4) {
            ASSERT_EQ(out.rgba[i], out.rgba[i + 1]) << i;
            ASSERT_EQ(out.rgba[i + 3], 255) << i;
        }
    }
}

} // namespace
} // namespace zktest
