// The transition kit through a template: a picture layer goes out while a
// second layer's picture comes in. Progress 0 and 1, the cross-fade, the
// edge rules of the layer modes, the one-way move and the colour treatment
// against CPU references; the noise table and the action curve by value.
// GL on llvmpipe; pixels compare within 2/255 (3/255 where the colour
// treatment runs, whose hue turn goes through three matrices).

#include "TemplateScene.h"

#include "effects/stylized/TransitionKit.h"

#include <cmath>
#include <memory>

using namespace ZKVideoEngine::Core;

namespace zktest {
namespace {

const int kTolerance = 2;
const int kTreatedTolerance = 3;
const int kSize = 32;

Image incoming() {
    Image img(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float* p = img.at(x, y);
            p[0] = 1.0f - float(y) / (kSize - 1);
            p[1] = float(x) / (kSize - 1);
            p[2] = 0.5f;
            p[3] = 1;
        }
    }
    return img;
}

std::string param(int index, int type, const std::string& value) {
    return "{\"param_index\":" + std::to_string(index) + ",\"type\":" + std::to_string(type) +
           ",\"frames\":1,\"value\":" + value + "}";
}
std::string number(int index, float value) {
    return param(index, 5, std::to_string(value));
}

// The kit names the layer "in" and anchors at the middle of its 32 x 32
// reference size, so that pictures at rest lie as they are.
std::string config(const std::string& extra) {
    const std::string params = param(1, 9, "\"in\"") + "," + param(5, 3, "[16,16]") + extra;
    return R"({"type":1,"version":"2.1.0","main":"main","fps":25,
  "assets":[{"key":"out","type":1,"name":"out.png","size":[32,32]},
            {"key":"in","type":1,"name":"in.png","size":[32,32]}],
  "comps":[{"name":"main","size":[32,32],"duration":40,"bg":"#00000000","layers":[
    {"uuid":"in","type":1,"source":"in","range":[0,40],"enabled":false},
    {"uuid":"out","type":1,"source":"out","range":[0,40],"effects":[
      {"name":"VE_Transition_Kit","original_size":[32,32],"data":[)" +
           params + "]}]}]}]}";
}

// Each picture read where a view pixel maps to, by the edge rule of the
// layer mode; a picture shifted right by `shift` view pixels.
void readShifted(const Image& img, int x, int y, float shift, int layerMode, float out[4]) {
    float u = (x + 0.5f - shift) / kSize;
    float v = 1.0f - (y + 0.5f) / kSize;
    if (layerMode == 0) {
        if (std::floor(u) != 0 || std::floor(v) != 0) {
            for (int c = 0; c < 4; ++c) out[c] = 0;
            return;
        }
    } else {
        auto rule = [&](float t) {
            const float g = std::floor(t), w = t - g;
            const float m = std::fmod(g, float(layerMode));
            const float k = m < 0 ? m + layerMode : m;
            return w + (1 - 2 * w) * k;
        };
        u = rule(u);
        v = rule(v);
    }
    img.sample(u, v, out);
}

// The colour treatment as its formulas give it.
void treat(float* c, const float tint[3], float amount, float hueTurns, float saturation, float brightness,
           float contrast) {
    const float lum = 0.2125f * c[0] + 0.7154f * c[1] + 0.0721f * c[2];
    float r[3];
    for (int i = 0; i < 3; ++i) r[i] = c[i] + (tint[i] * lum - c[i]) * amount;
    const double Y = 0.299 * r[0] + 0.587 * r[1] + 0.114 * r[2];
    double I = 0.595716 * r[0] - 0.274453 * r[1] - 0.321263 * r[2];
    double Q = 0.211456 * r[0] - 0.522591 * r[1] + 0.31135 * r[2];
    const double chroma = std::hypot(I, Q);
    const double hue = std::atan2(Q, I) - hueTurns * 6.2831855;
    I = chroma * std::cos(hue);
    Q = chroma * std::sin(hue);
    const double back[3] = {Y + 0.9563 * I + 0.6210 * Q, Y - 0.2721 * I - 0.6474 * Q, Y - 1.1070 * I + 1.7046 * Q};
    for (int i = 0; i < 3; ++i) {
        const float s = lum + (float(back[i]) - lum) * saturation + brightness;
        c[i] = (s - 0.5f) * contrast + 0.5f;
    }
}

class TransitionKitTest : public GLTest {
protected:
    Pixels draw(const std::string& extra, int64_t frame = 0) {
        scene.reset(new TemplateScene);
        scene->addPicture("out.png", testPicture(kSize, kSize));
        scene->addPicture("in.png", incoming());
        scene->load(config(extra), kSize, kSize);
        return scene->draw(frame);
    }
    std::unique_ptr<TemplateScene> scene;
};

TEST_F(TransitionKitTest, ProgressFadesFromTheOutgoingToTheIncomingPicture) {
    const Image out = testPicture(kSize, kSize), in = incoming();
    for (float p : {0.f, 100.f, 50.f, 25.f}) {
        SCOPED_TRACE(p);
        Image expected(kSize, kSize);
        for (size_t i = 0; i < expected.rgba.size(); ++i)
            expected.rgba[i] = out.rgba[i] + (in.rgba[i] - out.rgba[i]) * p / 100;
        EXPECT_TRUE(imageNear(draw("," + number(3, p)), expected, kTolerance));
    }
}

// Both pictures move right by half the view at progress 0.5 (out and back):
// what they leave is transparent in layer mode 0, repeated in mode 1 and
// mirrored in mode 2.
TEST_F(TransitionKitTest, LayerModesFillWhatTheMovedPicturesLeave) {
    const Image out = testPicture(kSize, kSize), in = incoming();
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Image expected(kSize, kSize);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                float a[4], b[4];
                readShifted(out, x, y, kSize / 2.f, mode, a);
                readShifted(in, x, y, kSize / 2.f, mode, b);
                for (int c = 0; c < 4; ++c) expected.at(x, y)[c] = (a[c] + b[c]) / 2;
            }
        }
        Pixels got = draw("," + number(3, 50) + "," + number(6, 50) + "," + number(2, float(mode + 1)));
        EXPECT_TRUE(imageNear(got, expected, kTolerance));
        if (mode == 0) {
            EXPECT_EQ(got.at(4, 16).a, 0);
        }
    }
}

// With the one-way move the incoming picture starts half a view to the left
// and is at rest exactly at progress 1; the outgoing one is at rest at 0.
TEST_F(TransitionKitTest, AOneWayMoveBringsTheIncomingPictureToRestAtTheEnd) {
    const Image out = testPicture(kSize, kSize), in = incoming();
    const std::string move = "," + number(6, 50) + "," + number(8, 2);
    EXPECT_TRUE(imageNear(draw("," + number(3, 0) + move), out, kTolerance));
    EXPECT_TRUE(imageNear(draw("," + number(3, 100) + move), in, kTolerance));
    // Half way, one way: each picture has gone half its move, the outgoing
    // one a quarter view to the right, the incoming one is a quarter view
    // left of rest.
    Image expected(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float a[4], b[4];
            readShifted(out, x, y, kSize * 0.25f, 0, a);
            readShifted(in, x, y, -kSize * 0.25f, 0, b);
            for (int c = 0; c < 4; ++c) expected.at(x, y)[c] = (a[c] + b[c]) / 2;
        }
    }
    EXPECT_TRUE(imageNear(draw("," + number(3, 50) + move), expected, kTolerance));
}

TEST_F(TransitionKitTest, TheColourTreatmentPeaksHalfWay) {
    const Image out = testPicture(kSize, kSize), in = incoming();
    const float red[3] = {1, 0, 0};
    const std::string colour = "," + param(28, 6, "[1,0,0,1]") + "," + number(29, 50) + "," + number(30, 25) +
                               "," + number(31, -50) + "," + number(32, 10) + "," + number(33, 20);
    Image expected(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            float a[4], b[4];
            for (int c = 0; c < 4; ++c) {
                a[c] = out.at(x, y)[c];
                b[c] = in.at(x, y)[c];
            }
            treat(a, red, 0.5f, 0.25f, 0.5f, 0.1f, 1.2f);
            treat(b, red, 0.5f, 0.25f, 0.5f, 0.1f, 1.2f);
            for (int c = 0; c < 4; ++c) expected.at(x, y)[c] = (a[c] + b[c]) / 2;
        }
    }
    EXPECT_TRUE(imageNear(draw("," + number(3, 50) + colour), expected, kTreatedTolerance));
    // At the ends the treatment is gone.
    EXPECT_TRUE(imageNear(draw("," + number(3, 0) + colour), out, kTolerance));
}

// On an adjustment layer that names itself, both pictures are the one
// arriving at the kit: the composition below shows through at any
// progress. Naming no layer brings in the transparent picture instead.
TEST_F(TransitionKitTest, AnAdjustmentLayerNamingItselfShowsTheCompositionBelow) {
    const Image out = testPicture(kSize, kSize);
    for (const char* named : {"adj", "nothing"}) {
        SCOPED_TRACE(named);
        const std::string params = param(1, 9, std::string("\"") + named + "\"") + "," + param(5, 3, "[16,16]") +
                                   "," + number(3, 100);
        scene.reset(new TemplateScene);
        scene->addPicture("out.png", out);
        scene->addPicture("in.png", incoming());
        scene->load(R"({"type":1,"version":"2.1.0","main":"main","fps":25,
  "assets":[{"key":"out","type":1,"name":"out.png","size":[32,32]}],
  "comps":[{"name":"main","size":[32,32],"duration":40,"bg":"#00000000","layers":[
    {"uuid":"pic","type":1,"source":"out","range":[0,40]},
    {"uuid":"adj","type":512,"range":[0,40],"effects":[
      {"name":"VE_Transition_Kit","original_size":[32,32],"data":[)" + params + "]}]}]}]}",
                    kSize, kSize);
        Pixels got = scene->draw(0);
        if (std::string(named) == "adj") {
            EXPECT_TRUE(imageNear(got, out, kTolerance));
        } else {
            EXPECT_EQ(got.at(16, 16).a, 0);
        }
    }
}

// The frame cache is asked for the incoming layer's picture too, and for
// nothing when the kit names its own layer.
TEST_F(TransitionKitTest, TheIncomingLayersSourceIsAskedForAhead) {
    draw("," + number(3, 50));
    RenderEffect* kit = nullptr;
    std::string incomingSource;
    for (RenderLayer* l : scene->context().layers()) {
        if (l->layerID() == "out") kit = l->getEffectByIndex(0);
        if (l->layerID() == "in") incomingSource = dynamic_cast<RenderAVLayer*>(l)->sourceID();
    }
    ASSERT_NE(kit, nullptr);
    ASSERT_FALSE(incomingSource.empty());
    std::map<std::string, std::vector<double>> times;
    kit->generateSourceTime(TimeUnit(int64_t(3), 25.0), times);
    EXPECT_EQ(times.size(), 1u);
    EXPECT_EQ(times.count(incomingSource), 1u);
}

TEST(TransitionKitNoise, TheTableIsPiAndTheNoiseHoldsItsEdgeValues) {
    const std::string& table = TransitionKit::noiseTable();
    ASSERT_EQ(table.size(), 10021u);
    EXPECT_EQ(table.substr(0, 20), "31415926535897932384");
    EXPECT_EQ(table.substr(762, 6), "999999");
    EXPECT_EQ(table.substr(10021 - 12), "661988578279");

    float v[2];
    // A negative sine (200 degrees) reads position 0: 314159.
    TransitionKit::GetDstValueForIndex(200, v, 1, 1.0f);
    EXPECT_NEAR(v[0], -0.371682f, 1e-6);
    TransitionKit::GetDstValueForIndex(0, v, 1, 2.0f);
    EXPECT_NEAR(v[0], -0.743364f, 1e-6);
    // Frequency 0: step 0 at every time.
    float at0[2], later[2];
    TransitionKit::GetDstValueForIndex(0, at0, 2, 3.0f);
    TransitionKit::GetResultForFrame(7.3f, later, 2, 3.0f, 0.0f);
    EXPECT_EQ(later[0], at0[0]);
    EXPECT_EQ(later[1], at0[1]);
    // A whole number of steps is that step; half way is the mean of two.
    float step3[2], step4[2], got[2];
    TransitionKit::GetDstValueForIndex(3, step3, 2, 1.0f);
    TransitionKit::GetDstValueForIndex(4, step4, 2, 1.0f);
    TransitionKit::GetResultForFrame(1.5f, got, 2, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(got[0], step3[0]);
    TransitionKit::GetResultForFrame(1.75f, got, 2, 1.0f, 2.0f);
    EXPECT_NEAR(got[1], (step3[1] + step4[1]) / 2, 1e-6);
    // A time before the start reads step 0 rather than wrapping.
    TransitionKit::GetResultForFrame(-2.0f, got, 2, 3.0f, 1.0f);
    EXPECT_EQ(got[0], at0[0]);

    struct Case {
        float x;
        int mode;
        float expected;
    };
    const Case kCases[] = {{0, 0, 0}, {0.5f, 0, 1}, {1, 0, 0}, {0.25f, 0, 0.5f}, {0.25f, 1, 0.25f}, {1, 3, 1}};
    for (const Case& c : kCases) EXPECT_FLOAT_EQ(TransitionKit::ActionProgress(c.x, c.mode), c.expected);
}

} // namespace
} // namespace zktest
