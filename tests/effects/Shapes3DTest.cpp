// The drum and the box through a template, seen by the composition's
// default camera: where they cover the view and in which colours, the half
// drum, the closed box's camera-facing faces, preview scaling, and counts
// and sizes from the template that are out of range. GL on llvmpipe; pixels
// compare within 2/255.

#include "TemplateScene.h"

#include "effects/stylized/EffectCamera3D.h"
#include "effects/stylized/SimpleBox.h"
#include "effects/stylized/SimpleCylinder.h"
#include "engine/render/RenderCameraLayer.h"
#include "engine/gl/Driver.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderEffectManager.h"
#include "support/LogRecorder.h"

#include <memory>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kSize = 64;

std::string param(int index, int type, const std::string& value) {
    return "{\"param_index\":" + std::to_string(index) + ",\"type\":" + std::to_string(type) +
           ",\"frames\":1,\"value\":" + value + "}";
}
std::string number(int index, double value) {
    return param(index, 5, std::to_string(value));
}

// Solid pictures named f0 ... f5 (red, green, blue, yellow, magenta, cyan)
// that are not drawn themselves, and the layer carrying the effect.
const char* const kFaceColours[6] = {"#FFFF0000", "#FF00FF00", "#FF0000FF", "#FFFFFF00", "#FFFF00FF", "#FF00FFFF"};
const Rgba8 kFaceRgba[6] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                            {255, 255, 0, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}};

std::string config(const std::string& effect) {
    std::string assets, layers;
    for (int i = 0; i < 6; ++i) {
        const std::string k = "f" + std::to_string(i);
        assets += std::string(i ? "," : "") + "{\"key\":\"" + k + "\",\"type\":4,\"name\":\"" + kFaceColours[i] +
                  "\",\"size\":[64,64]}";
        layers += "{\"uuid\":\"" + k + "\",\"type\":1,\"source\":\"" + k + "\",\"range\":[0,40],\"enabled\":false},";
    }
    return R"({"type":1,"version":"2.1.0","main":"main","fps":25,"assets":[)" + assets +
           R"(,{"key":"base","type":4,"name":"#FF808080","size":[64,64]}],
  "comps":[{"name":"main","size":[64,64],"duration":40,"bg":"#00000000","layers":[)" +
           layers + R"({"uuid":"shape","type":1,"source":"base","range":[0,40],"effects":[)" + effect + "]}]}]}";
}

std::string drum(double endPercent, double columns, double rows, double topRadius = 20) {
    return R"({"name":"VE_Simple_Cylinder","data":[)" + param(1, 9, "\"f0\"") + "," + number(2, topRadius) + "," +
           number(3, 20) + "," + number(4, columns) + "," + number(5, rows) + "," + number(6, 0) + "," +
           number(7, endPercent) + "," + number(25, 100) + "," + number(26, 100) + "," + number(27, 100) + "]}";
}

// Six faces, each shown with its own picture f0 ... f5, closed as given
// (percent), turned as given (degrees about x and y).
std::string box(const double closed[6], double rx, double ry) {
    std::string data;
    for (int k = 0; k < 6; ++k) {
        data += param(3 + 5 * k, 5, "1") + "," + param(4 + 5 * k, 9, "\"f" + std::to_string(k) + "\"") + "," +
                number(5 + 5 * k, closed[k]) + ",";
    }
    data += number(45, rx) + "," + number(46, ry) + "," + number(50, 100) + "," + number(51, 100) + "," +
            number(52, 100);
    return R"({"name":"VE_Simple_Box","data":[)" + data + "]}";
}

class Shapes3DTest : public GLTest {
protected:
    Pixels draw(const std::string& effect, int ratio = 100) {
        scene.reset(new TemplateScene);
        scene->load(config(effect), kSize, kSize, ratio);
        return scene->draw(0);
    }
    static Rgba8 at(const Pixels& p, int x, int y) { return p.at(x, p.height - 1 - y); }
    SimpleCylinder* drumEffect() {
        for (RenderLayer* l : scene->context().layers())
            if (l->layerID() == "shape") return dynamic_cast<SimpleCylinder*>(l->getEffectByIndex(0));
        return nullptr;
    }
    SimpleBox* boxEffect() {
        for (RenderLayer* l : scene->context().layers())
            if (l->layerID() == "shape") return dynamic_cast<SimpleBox*>(l->getEffectByIndex(0));
        return nullptr;
    }
    std::unique_ptr<TemplateScene> scene;
};

// A drum of radius 20 about the vertical axis through the middle, as tall
// as its picture: the whole drum covers both sides of the axis, half of it
// (0 to 50 percent of a turn) only the side its angles run to.
TEST_F(Shapes3DTest, AWholeDrumCoversBothSidesAndAHalfDrumOne) {
    Pixels whole = draw(drum(100, 32, 4));
    EXPECT_TRUE(rgbaNear(at(whole, 20, 32), kFaceRgba[0], kTolerance));
    EXPECT_TRUE(rgbaNear(at(whole, 44, 32), kFaceRgba[0], kTolerance));
    EXPECT_EQ(at(whole, 4, 32).a, 0);
    EXPECT_EQ(at(whole, 60, 32).a, 0);
    ASSERT_NE(drumEffect(), nullptr);
    EXPECT_EQ(drumEffect()->triangleCount(), 32u * 4 * 2);

    Pixels half = draw(drum(50, 16, 4));
    int leftCovered = 0, rightCovered = 0;
    for (int y = 8; y < 56; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (at(half, x, y).a == 0) continue;
            EXPECT_TRUE(rgbaNear(at(half, x, y), kFaceRgba[0], kTolerance)) << x << ", " << y;
            (x < 31 ? leftCovered : rightCovered) += 1;
        }
    }
    EXPECT_EQ(leftCovered, 0);
    EXPECT_GT(rightCovered, 18 * 48);
}

// Used to go wrong: the drum sorted and uploaded its whole mesh at every
// draw. A still drum uploads once; one turning about y once a frame.
TEST_F(Shapes3DTest, TheDrumSortsItsMeshOnlyWhenTheViewChanges) {
    struct Case {
        const char* what;
        std::string effect;
        int uploads;
    };
    std::string turning = drum(100, 16, 4);
    turning.insert(turning.size() - 2, R"(,{"param_index":21,"type":5,"frames":3,"value":[0,30,60]})");
    const Case kCases[] = {{"still", drum(100, 16, 4), 1}, {"turning", turning, 3}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        scene.reset(new TemplateScene);
        scene->load(config(c.effect), kSize, kSize, 100);
        Pixels first = scene->draw(0);
        scene->draw(1);
        Pixels third = scene->draw(2);
        ASSERT_NE(drumEffect(), nullptr);
        EXPECT_EQ(drumEffect()->meshUploads(), c.uploads);
        if (c.uploads == 1) { EXPECT_EQ(third.rgba, first.rgba); }
    }
}

// A top radius of 0 makes a cone: narrow at the top, full at the bottom.
TEST_F(Shapes3DTest, ATopRadiusOfZeroMakesACone) {
    Pixels cone = draw(drum(100, 32, 8, 0));
    auto widthAt = [&](int y) {
        int covered = 0;
        for (int x = 0; x < kSize; ++x) covered += at(cone, x, y).a > 128;
        return covered;
    };
    EXPECT_LT(widthAt(4), 10);
    EXPECT_GT(widthAt(60), 36);
    EXPECT_TRUE(rgbaNear(at(cone, 32, 60), kFaceRgba[0], kTolerance));
}

// At half the preview size the drum covers what it covers at full size,
// halved.
TEST_F(Shapes3DTest, APreviewDrawsTheDrumScaled) {
    Pixels full = draw(drum(100, 32, 4));
    Pixels preview = draw(drum(100, 32, 4), 50);
    ASSERT_EQ(preview.width, kSize / 2);
    int differ = 0;
    for (int y = 0; y < kSize / 2; ++y)
        for (int x = 0; x < kSize / 2; ++x)
            differ += (at(preview, x, y).a > 128) != (at(full, 2 * x + 1, 2 * y + 1).a > 128);
    EXPECT_LE(differ, 2 * kSize);
}

// Used to go wrong: the drum deleted its vertex buffer but left its index
// buffer behind. A copy drawn once and deleted leaves neither.
TEST_F(Shapes3DTest, ADeletedDrumLeavesNoBufferBehind) {
    draw(drum(100, 8, 2));
    ASSERT_NE(drumEffect(), nullptr);
    RenderLayer* layer = drumEffect()->parent();
    RenderEffect* copy = RenderEffectManager::cloneEffect(drumEffect(), layer);
    ASSERT_NE(copy, nullptr);
    copy->draw(drumEffect()->getOutputTexture(), TimeUnit(int64_t(0), 25.0));
    auto* drawn = dynamic_cast<SimpleCylinder*>(copy);
    ASSERT_NE(drawn, nullptr);
    const uint32_t vertices = drawn->mesh().vertexBuffer(), indices = drawn->mesh().indexBuffer();
    ASSERT_NE(vertices, 0u);
    ASSERT_NE(indices, 0u);
    delete copy;
    EXPECT_FALSE(Driver::GL()->glIsBuffer(vertices));
    EXPECT_FALSE(Driver::GL()->glIsBuffer(indices));
}

// Used to go wrong: a negative count became a huge unsigned size, and a
// huge one was taken as it was. Both are clamped, and logged.
TEST_F(Shapes3DTest, ColumnAndRowCountsOutOfRangeAreClampedAndLogged) {
    struct Case {
        double columns, rows;
        size_t triangles;
        bool logged;
    };
    const Case kCases[] = {{-5, 4, 0, true},
                           {16, -1e9, 0, true},
                           {1e12, 2, size_t(SimpleCylinder::kMaxSegments) * 2 * 2, true},
                           {2.5, 1, 3 * 1 * 2, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.columns << " x " << c.rows);
        LogRecorder log;
        Pixels out = draw(drum(100, c.columns, c.rows));
        ASSERT_NE(drumEffect(), nullptr);
        EXPECT_EQ(drumEffect()->triangleCount(), c.triangles);
        EXPECT_EQ(log.count("Simple cylinder:"), c.logged ? 1u : 0u);
        if (c.triangles == 0) {
            EXPECT_EQ(at(out, 32, 32).a, 0);
        }
        scene->draw(1);
        EXPECT_EQ(log.count("Simple cylinder:"), c.logged ? 1u : 0u);
    }
}

// A closed box turned towards the camera shows the faces that face it, each
// in its own colour at its middle, and no pixel of the faces turned away.
TEST_F(Shapes3DTest, AClosedBoxShowsOnlyItsCameraFacingFaces) {
    const double closed[6] = {100, 100, 100, 100, 100, 100};
    for (const Vec2& turn : {Vec2(-30, 40), Vec2(35, -50), Vec2(0, 0)}) {
        SCOPED_TRACE(::testing::Message() << turn.x << ", " << turn.y);
        Pixels out = draw(box(closed, turn.x, turn.y));
        ASSERT_NE(boxEffect(), nullptr);
        ASSERT_EQ(boxEffect()->edge(), 32);
        // Where each face's middle lands, and whether it faces the camera.
        RenderCameraLayer* camera = scene->context().cameraLayer();
        EffectCamera3D own(&scene->context());
        Mat4 mvp;
        const Mat4 model = EffectCamera3D::model(Vec3(), Vec3(turn.x, turn.y, 0), Vec3(1, 1, 1), 1);
        Mat4::mult(own.viewProjection(&scene->context(), kSize, kSize, 1), model, mvp);
        const Mat4 eye = camera->getCurrentWorldTransform(true);
        const Vec3 eyeAt(eye.m[12], eye.m[13], eye.m[14]);
        const Vec3 normals[6] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
        int facing = 0;
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE(k);
            const Vec3 middle(normals[k].x * 16, normals[k].y * 16, normals[k].z * 16);
            const Vec3 world = model.mult(middle);
            const Vec3 turned = model.mult(Vec3(middle.x * 2, middle.y * 2, middle.z * 2));
            const Vec3 n(turned.x - world.x, turned.y - world.y, turned.z - world.z);
            const float towards = n.x * (eyeAt.x - world.x) + n.y * (eyeAt.y - world.y) + n.z * (eyeAt.z - world.z);
            int seen = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) seen += rgbaNear(at(out, x, y), kFaceRgba[k], kTolerance);
            if (towards > 1) {
                ++facing;
                const Vec3 ndc = mvp.multAndProject(middle);
                const int px = static_cast<int>((ndc.x + 1) / 2 * kSize), py = static_cast<int>((1 - ndc.y) / 2 * kSize);
                EXPECT_TRUE(rgbaNear(at(out, px, py), kFaceRgba[k], kTolerance)) << px << ", " << py;
                EXPECT_GT(seen, 10);
            } else if (towards < -1) {
                // At most the odd pixel of an edge it shares with a face in
                // front, where both lie at the same depth.
                EXPECT_LE(seen, 3);
            }
        }
        EXPECT_GE(facing, 1);
    }
}

// Folding: the back face lies down behind the base and the lid rides on
// it; half-closed, the left face stands at 45 degrees.
TEST_F(Shapes3DTest, FacesFoldAboutTheirHinges) {
    const double closed[6] = {100, 0, 100, 100, 50, 100};
    draw(box(closed, 0, 0));
    ASSERT_NE(boxEffect(), nullptr);
    const std::vector<SimpleBox::PointData>& v = boxEffect()->vertices();
    ASSERT_EQ(v.size(), 24u);
    const float a = -16, b = 16, L = 32;
    struct Corner {
        size_t vertex;
        float x, y, z;
    };
    const float s = L * 0.70710678f;
    const Corner kCorners[] = {
        // Face 4 (vertices 0-3), corner (a, b, a): 45 degrees outward.
        {0, a - s, a + s, a},
        {3, a, a, a},
        // Face 1 (12-15): its top edge now lies at the base's level, behind it.
        {12, a, a, a - L},
        {14, b, a, a},
        // Face 2 (16-19), the lid: still at right angles to the back face,
        // standing up from its far edge.
        {16, a, a, a - L},
        {18, b, b, a - L},
        // The base (20-23) stays.
        {22, b, a, b},
    };
    for (const Corner& c : kCorners) {
        SCOPED_TRACE(c.vertex);
        EXPECT_NEAR(v[c.vertex].x, c.x, 1e-3);
        EXPECT_NEAR(v[c.vertex].y, c.y, 1e-3);
        EXPECT_NEAR(v[c.vertex].z, c.z, 1e-3);
    }
}

// Used to go wrong: the depth buffer kept the size of the first
// destination, so a later, larger one was drawn only where both overlap.
TEST_F(Shapes3DTest, TheDepthBufferFollowsTheDestinationSize) {
    const double closed[6] = {100, 100, 100, 100, 100, 100};
    draw(box(closed, -30, 40));
    const GLTexture fresh = boxEffect()->getOutputTexture();
    const Pixels expected = readTexture(fresh.id, kSize, kSize);
    draw(box(closed, -30, 40), 50);
    EXPECT_EQ(boxEffect()->depthSize().x, kSize / 2);
    scene->context().getSettings()->setResolutionRatio(100);
    scene->draw(1);
    EXPECT_EQ(boxEffect()->depthSize().x, kSize);
    const Pixels resized = readTexture(boxEffect()->getOutputTexture().id, kSize, kSize);
    int differ = 0;
    for (size_t i = 0; i < expected.rgba.size(); ++i) differ += std::abs(expected.rgba[i] - resized.rgba[i]) > kTolerance;
    EXPECT_EQ(differ, 0);
}

} // namespace
} // namespace zktest
