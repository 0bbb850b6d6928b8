#include "core/Json.h"
#include "edit/ZKJsonWriter.h"
#include "edit/effects/ZKKeyframeManagerImpl.h"
#include "edit/effects/ZKKeyframeTrackSpringSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace ZKEdit;
namespace Json = ZKVideoEngine::Core::Json;
using Spring = ZKKeyframeTrackSpringSolver::SpringSolver;

namespace {

void twoKeys(ZKKeyframeManagerImpl& store) {
    store.addKeyframe(0, ZKVEVariant(0.f), ZKVE_INTERPOLATOR_LINEAR);
    store.addKeyframe(1000, ZKVEVariant(10.f), ZKVE_INTERPOLATOR_LINEAR);
}

} // namespace

TEST(ZKKeyframeTrackSpringSolver, SwingsAndSettlesAtTheFirstValue) {
    ZKKeyframeManagerImpl store(nullptr);
    twoKeys(store);
    ZKKeyframeTrackSpringSolver solver(&store);
    EXPECT_TRUE(solver.supportCurrentTrack());
    EXPECT_FLOAT_EQ(solver.read(0).getFloat(), 10);  // starts at the last value
    EXPECT_FLOAT_EQ(solver.read(-5).getFloat(), solver.read(0).getFloat());

    int crossings = 0;
    float previous = 10;
    float peak = 0;
    for (long t = 33; t <= 4000; t += 33) {
        const float v = solver.read(t).getFloat();
        if ((v < 0) != (previous < 0)) ++crossings;
        if (t > 1000) peak = std::max(peak, std::fabs(v));
        previous = v;
    }
    EXPECT_GE(crossings, 4);  // it swings around the first value
    EXPECT_LT(peak, 2.f);     // with a shrinking swing
    EXPECT_NEAR(solver.read(6000).getFloat(), 0, 1e-3);  // and settles there
    // Reading back in time integrates again from the start, as a fresh solver does.
    ZKKeyframeTrackSpringSolver fresh(&store);
    EXPECT_FLOAT_EQ(solver.read(100).getFloat(), fresh.read(100).getFloat());
    EXPECT_LT(fresh.read(100).getFloat(), 10.f);

    ZKKeyframeManagerImpl one(nullptr);
    one.addKeyframe(0, ZKVEVariant(1.f), ZKVE_INTERPOLATOR_LINEAR);
    EXPECT_FALSE(ZKKeyframeTrackSpringSolver(&one).supportCurrentTrack());
}

TEST(ZKKeyframeTrackSpringSolver, SolverSteps) {
    Spring spring(200, 4, 1, 1, 0);
    EXPECT_FALSE(spring.hasConverged());
    const double a = spring.solve(0.0105);
    EXPECT_EQ(spring.solve(0.0105), a);  // the same time twice does not step
    // Ten whole steps and half of another: the state lies half way between
    // the states before and after the last step taken.
    Spring steps(200, 4, 1, 1, 0);
    double x = 1, v = 0, x9 = 0;
    for (int i = 0; i < 10; ++i) {
        x9 = x;
        steps.integrate(x, v, 0, Spring::kStep, x, v);
    }
    EXPECT_NEAR(a, (x9 + x) / 2, 1e-12);
    EXPECT_NEAR(x, 1 - 100 * 0.01 * 0.01, 5e-4);  // x'' ≈ -200 x from rest at 1
    EXPECT_FALSE(spring.hasConverged());
    spring.solve(20);
    EXPECT_TRUE(spring.hasConverged());
    EXPECT_EQ(spring.solve(-1), spring.solve(0));  // times before the start are the start
    EXPECT_DOUBLE_EQ(Spring::derivative(1, 2, 3, 4), (1 + 2 * (2 + 3) + 4) / 6.0);
}

// Used to divide by zero: restarting the spring with a mass of 0 had no lower
// limits, unlike the constructor.
TEST(ZKKeyframeTrackSpringSolver, ParametersAreClampedOnReset) {
    ZKKeyframeManagerImpl store(nullptr);
    twoKeys(store);
    ZKKeyframeTrackSpringSolver solver(&store);
    solver.set(0, 0, 0);
    EXPECT_EQ(solver.mass(), 0);  // the setting is kept as given
    for (long t = 0; t <= 3000; t += 100) EXPECT_TRUE(std::isfinite(solver.read(t).getFloat())) << t;

    Spring clamped(0, 0, 0, 1, 0);
    Spring reset(200, 4, 1, 1, 0);
    reset.reset(0, 0, 0);
    EXPECT_EQ(clamped.solve(1.5), reset.solve(1.5));
    Spring init(200, 4, 1, 1, 0);
    init.init(200, 4, 0, 1, 0);
    EXPECT_TRUE(std::isfinite(init.solve(0.5)));
}

TEST(ZKKeyframeTrackSpringSolver, RecordAndEmptyStore) {
    ZKKeyframeManagerImpl store(nullptr);
    ZKKeyframeTrackSpringSolver solver(&store);
    // A store without keyframes gives a null value.
    EXPECT_TRUE(solver.read(100).isNull());
    EXPECT_FALSE(solver.supportCurrentTrack());
    EXPECT_TRUE(ZKKeyframeTrackSpringSolver(nullptr).read(0).isNull());

    solver.set(120, 6, 2);
    rapidjson::StringBuffer buffer;
    ZKJsonWriter w(buffer);
    solver.toJson(w);
    EXPECT_STREQ(buffer.GetString(), R"({"d":"Spring Solver","v":{"s":120.0,"d":6.0,"m":2.0}})");

    struct Case { const char* text; double s, d, m; };
    const Case kCases[] = {
        {R"({"d":"Spring Solver","v":{"s":120.0,"d":6.0,"m":2.0}})", 120, 6, 2},
        {R"({"d":"Spring Solver"})", 0, 0, 0},
        {R"({"v":{"s":"1","d":true,"m":3}})", 0, 0, 3},
        {R"([1,2])", 0, 0, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        rapidjson::Document doc;
        ASSERT_TRUE(Json::parse(c.text, doc));
        ZKKeyframeTrackSpringSolver s(&store);
        s.fromJson(doc);
        EXPECT_EQ(s.stiffness(), c.s);
        EXPECT_EQ(s.damping(), c.d);
        EXPECT_EQ(s.mass(), c.m);
    }
}
