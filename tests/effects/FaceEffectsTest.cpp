// Face reshape and landmark display on a picture layer, with a synthetic
// 68-point face: strengths 0 copy the picture exactly, the eye strength
// magnifies about each eye as its formula says, faces short of points are
// skipped, and landmarks draw as black points. GL on llvmpipe; pixels
// compare within 2/255 (exactly where the picture must be a copy).

#include "EffectScene.h"
#include "TemplateScene.h"

#include "effects/stylized/FaceLandmarkDisplay.h"
#include "effects/stylized/FaceReshapeEffect.h"
#include "support/LogRecorder.h"

#include <cmath>
#include <vector>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kSize = 64;

// Jaw, brows, nose, eyes about (22, 24) and (42, 24), mouth about (32, 44),
// in pixels with y downward.
std::vector<float> syntheticFace() {
    std::vector<float> f;
    auto add = [&](float x, float y) {
        f.push_back(x);
        f.push_back(y);
    };
    for (int i = 0; i <= 16; ++i) {
        const float t = 3.1415927f * i / 16;
        add(32 - 20 * std::cos(t), 28 + 24 * std::sin(t));
    }
    for (int i = 0; i < 5; ++i) add(14 + 3.5f * i, 16);
    for (int i = 0; i < 5; ++i) add(36 + 3.5f * i, 16);
    for (int i = 0; i < 4; ++i) add(32, 22 + 4.0f * i);
    for (int i = 0; i < 5; ++i) add(27 + 2.5f * i, 36);
    for (float cx : {22.f, 42.f}) {
        add(cx - 4, 24);
        add(cx - 2, 22);
        add(cx + 2, 22);
        add(cx + 4, 24);
        add(cx + 2, 26);
        add(cx - 2, 26);
    }
    for (int i = 0; i < 12; ++i) {
        const float t = 3.1415927f * 2 * i / 12;
        add(32 - 8 * std::cos(t), 44 - 3 * std::sin(t));
    }
    for (int i = 0; i < 8; ++i) {
        const float t = 3.1415927f * 2 * i / 8;
        add(32 - 5 * std::cos(t), 44 - 1.5f * std::sin(t));
    }
    return f;
}

// White, with a black dot of radius 2 in each eye and a checkered band
// across the mouth.
Image facePicture() {
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float* p = img.at(x, y);
            const float cx = x + 0.5f, cy = y + 0.5f;
            const bool dot = std::hypot(cx - 23, cy - 24) < 2 || std::hypot(cx - 41, cy - 24) < 2;
            const bool check = y >= 40 && y < 48 && ((x / 2 + y / 2) % 2 == 0);
            p[0] = p[1] = p[2] = dot || check ? 0.f : 1.f;
            p[3] = 1;
        }
    }
    return img;
}

// The two eye steps of the warp, for an eye strength s and face distance E.
Image eyesEnlarged(const Image& in, float s, Vec2 cL, Vec2 cR, float E) {
    auto enlarge = [&](Vec2 P, Vec2 c, float r) {
        const float k = std::fabs(s) * 0.12f;
        float w = (P - c).length() / r;
        w = std::min(std::max(1 - k * (1 - w * w), 0.f), 1.f);
        return s >= 0 ? c + (P - c) * w : c + (P - c) * (1 / w);
    };
    Image out(in.width, in.height);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            Vec2 P(x + 0.5f, y + 0.5f);
            P = enlarge(P, cL + (cR - cL) * 0.05f, 0.33f * E);
            P = enlarge(P, cR + (cL - cR) * 0.05f, 0.33f * E);
            in.sample(P.x / in.width, 1 - P.y / in.height, out.at(x, y));
        }
    }
    return out;
}

int darkAround(const Pixels& p, int cx, int cy) {
    int n = 0;
    for (int y = cy - 6; y <= cy + 6; ++y)
        for (int x = cx - 6; x <= cx + 6; ++x) n += p.at(x, kSize - 1 - y).r < 128;
    return n;
}

class FaceEffectsTest : public GLTest {};

TEST_F(FaceEffectsTest, StrengthsZeroCopyThePictureExactly) {
    EffectScene scene(kSize, kSize);
    const Image picture = facePicture();
    RenderAVLayer* layer = scene.layer(picture);
    auto* reshape = new FaceReshapeEffect(layer);
    layer->addEffect(reshape);
    // No faces, then a face with every strength 0.
    EXPECT_TRUE(imageNear(drawChecked(scene, 0), picture, 0));
    const std::vector<float> face = syntheticFace();
    reshape->addFace(face.data(), face.size());
    EXPECT_TRUE(imageNear(drawChecked(scene, 1), picture, 0));
}

TEST_F(FaceEffectsTest, AnEyeStrengthMagnifiesAboutEachEye) {
    const std::vector<float> face = syntheticFace();
    const Vec2 cL(22, 24), cR(42, 24);
    for (float s : {1.0f, 4.0f, -4.0f}) {
        SCOPED_TRACE(s);
        EffectScene scene(kSize, kSize);
        const Image picture = facePicture();
        RenderAVLayer* layer = scene.layer(picture);
        auto* reshape = new FaceReshapeEffect(layer);
        layer->addEffect(reshape);
        reshape->addFace(face.data(), face.size());
        reshape->updateEyeEnlargeStrength(s);
        Pixels out = drawChecked(scene, 0);
        EXPECT_TRUE(imageNear(out, eyesEnlarged(picture, s, cL, cR, 20), kTolerance));
        // Enlarging pushes the dots' pixels outward; shrinking draws them in.
        reshape->updateEyeEnlargeStrength(0);
        const Pixels before = drawChecked(scene, 1);
        if (s > 1) {
            EXPECT_GT(darkAround(out, 23, 24), darkAround(before, 23, 24));
        }
        if (s < 0) {
            EXPECT_LT(darkAround(out, 23, 24), darkAround(before, 23, 24));
        }
    }
}

// Every other step moves the picture somewhere near the face and leaves the
// far corner alone.
TEST_F(FaceEffectsTest, EachStrengthWarpsNearTheFaceOnly) {
    const std::vector<float> face = syntheticFace();
    using Setter = void (*)(FaceReshapeEffect&, float);
    const Setter kSetters[] = {
        [](FaceReshapeEffect& e, float v) { e.updateFaceShaveStrength(v); },
        [](FaceReshapeEffect& e, float v) { e.updateChinChangeStrength(v); },
        [](FaceReshapeEffect& e, float v) { e.updateFaceSlimStrength(v); },
        [](FaceReshapeEffect& e, float v) { e.updateMouthAdjustStrength(v); },
        [](FaceReshapeEffect& e, float v) { e.updateNoseAdjustStrength(v); },
        [](FaceReshapeEffect& e, float v) { e.updateNoseWidthStrength(v); },
        [](FaceReshapeEffect& e, float v) { e.updateForeHeadStrength(v); },
    };
    const Image picture = testPicture(kSize, kSize);
    for (size_t i = 0; i < 7; ++i) {
        for (int faces : {1, 2}) {
            SCOPED_TRACE(::testing::Message() << "setter " << i << ", faces " << faces);
            EffectScene scene(kSize, kSize);
            RenderAVLayer* layer = scene.layer(picture);
            auto* reshape = new FaceReshapeEffect(layer);
            layer->addEffect(reshape);
            // The second face takes the other forehead step.
            for (int k = 0; k < faces; ++k) reshape->addFace(face.data(), face.size());
            // Past the tuned range, so that every step shows on the ramps.
            kSetters[i](*reshape, 4.0f);
            Pixels out = drawChecked(scene, 0);
            int changed = 0;
            for (int y = 0; y < kSize; ++y) {
                for (int x = 0; x < kSize; ++x) {
                    const Rgba8 a = out.at(x, kSize - 1 - y);
                    const float* e = picture.at(x, y);
                    changed += std::abs(a.r - int(std::lround(e[0] * 255))) > kTolerance ||
                               std::abs(a.g - int(std::lround(e[1] * 255))) > kTolerance;
                }
            }
            EXPECT_GT(changed, 0);
            EXPECT_TRUE(rgbaNear(out.at(1, kSize - 2), Rgba8{0, 255, 0, 255}, kTolerance));
            EXPECT_EQ(glError(), 0u);
        }
    }
}

// Used to go wrong: a face with fewer than 68 points was still handed to the
// program as 68, read past its floats. It is now kept, logged and not drawn;
// faces past the third are not drawn either.
TEST_F(FaceEffectsTest, FacesShortOfPointsAndFacesPastTheThirdAreNotDrawn) {
    const std::vector<float> face = syntheticFace();
    const Image picture = facePicture();
    {
        EffectScene scene(kSize, kSize);
        RenderAVLayer* layer = scene.layer(picture);
        auto* reshape = new FaceReshapeEffect(layer);
        layer->addEffect(reshape);
        LogRecorder log;
        reshape->addFace(face.data(), 100);
        EXPECT_EQ(log.count("has fewer than 68 points"), 1u);
        reshape->addFace(face.data(), 0);
        EXPECT_EQ(reshape->numFaces(), 1u);
        reshape->updateEyeEnlargeStrength(1);
        EXPECT_TRUE(imageNear(drawChecked(scene, 0), picture, 0));
        // Three faces elsewhere, then the real one fourth: still a copy.
        std::vector<float> away(face);
        for (size_t i = 0; i < away.size(); i += 2) away[i] += 200;
        reshape->clearFaces();
        for (int k = 0; k < 3; ++k) reshape->addFace(away.data(), away.size());
        reshape->addFace(face.data(), face.size());
        EXPECT_TRUE(imageNear(drawChecked(scene, 1), picture, 0));
        // Cleared, the real face alone draws.
        reshape->clearFaces();
        reshape->addFace(face.data(), face.size());
        EXPECT_TRUE(imageNear(drawChecked(scene, 2), eyesEnlarged(picture, 1, Vec2(22, 24), Vec2(42, 24), 20),
                              kTolerance));
    }
}

Image white(int w, int h) {
    Image img(w, h);
    for (float& v : img.rgba) v = 1;
    return img;
}

TEST_F(FaceEffectsTest, LandmarksDrawAsBlackPointsOnTheCopiedPicture) {
    const int n = 32;
    std::vector<float> points;
    for (int i = 0; i < 68; ++i) {
        points.push_back(1.5f + (i % 10) * 3);
        points.push_back(1.5f + (i / 10) * 4);
    }
    struct Case {
        unsigned long floats;
        float size;
    };
    for (const Case& c : {Case{136, 1}, Case{150, 1}, Case{20, 1}, Case{136, 3}}) {
        SCOPED_TRACE(::testing::Message() << c.floats << " floats, size " << c.size);
        EffectScene scene(n, n);
        RenderAVLayer* layer = scene.layer(white(n, n));
        auto* display = new FaceLandmarkDisplay(layer);
        layer->addEffect(display);
        std::vector<float> given(points);
        given.resize(c.floats, 10.5f);
        LogRecorder log;
        display->updateLandmark(given.data(), c.floats);
        // Fewer floats than the face's points: those given, and a line.
        EXPECT_EQ(log.count("hold fewer than 68 points"), c.floats < 136 ? 1u : 0u);
        display->setPointSize(c.size);
        Image expected = white(n, n);
        const int r = static_cast<int>(c.size) / 2;
        for (size_t i = 0; i < display->pointCount(); ++i) {
            const int px = static_cast<int>(points[2 * i]), py = static_cast<int>(points[2 * i + 1]);
            for (int y = py - r; y <= py + r; ++y)
                for (int x = px - r; x <= px + r; ++x)
                    if (x >= 0 && y >= 0 && x < n && y < n) expected.at(x, y)[0] = expected.at(x, y)[1] =
                                                                 expected.at(x, y)[2] = 0;
        }
        EXPECT_EQ(display->pointCount(), c.floats >= 136 ? 68u : c.floats / 2);
        EXPECT_TRUE(imageNear(drawChecked(scene, 0), expected, 0));
    }
}

} // namespace
} // namespace zktest
