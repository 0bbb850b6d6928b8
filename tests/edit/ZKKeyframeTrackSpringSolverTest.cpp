#include "core/Json.h"
#include "edit/ZKJsonWriter.h"
#include "edit/effects/ZKKeyframeManagerImpl.h"
#include "edit/effects/ZKKeyframeTrackSpringSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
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

// With its fixed 1 ms step the spring went to NaN when stiff (k = 1e7) or
// heavily damped (c = 3000) at mass 1; substeps keep it stable.
TEST(ZKKeyframeTrackSpringSolver, StiffAndHeavilyDampedSpringsStayStable) {
    struct Case { double k, c, m; bool overdamped; };
    const Case kCases[] = {
        {1e7, 4, 1, false}, {200, 3000, 1, true}, {1e12, 1, 1, false}, {1e9, 1e6, 1, true}, {200, 4, 1, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.k);
        SCOPED_TRACE(c.c);
        Spring spring(c.k, c.c, c.m, 1, 0);
        double previous = 1;
        for (double t = 1.0 / 30; t < 3; t += 1.0 / 30) {
            const double x = spring.solve(t);
            ASSERT_TRUE(std::isfinite(x)) << t;
            ASSERT_LE(std::fabs(x), 1.0 + 1e-9) << t;
            // An overdamped spring creeps towards 0 without crossing it.
            if (c.overdamped) {
                ASSERT_LE(x, previous + 1e-12) << t;
                ASSERT_GE(x, -1e-9) << t;
            }
            previous = x;
        }
    }
    // Substeps follow the fastest rate of the spring, within bounds.
    EXPECT_EQ(Spring(200, 4, 1, 1, 0).substeps(), 1);
    EXPECT_EQ(Spring(1e7, 4, 1, 1, 0).substeps(), 7);  // sqrt(1e7) · 1 ms / 0.5 = 6.3
    EXPECT_EQ(Spring(1e30, 1, 1, 1, 0).substeps(), Spring::kMaxSubsteps);
    // Past what the substeps can hold it settles at 0 rather than going to NaN.
    Spring extreme(1e30, 1, 1, 1, 0);
    EXPECT_TRUE(std::isfinite(extreme.solve(0.5)));
}

// A jump back of an hour used to integrate again from 0 (3.6 million steps).
TEST(ZKKeyframeTrackSpringSolver, AJumpBackStartsFromTheLastWholeSecond) {
    // Slow enough never to settle within the hour.
    Spring spring(1, 1, 1e6, 1, 0);
    spring.solve(3600);
    const uint64_t before = spring.stepsTaken();
    const double back = spring.solve(3599.5);
    EXPECT_LE(spring.stepsTaken() - before, 600u);
    Spring fresh(1, 1, 1e6, 1, 0);
    EXPECT_NEAR(back, fresh.solve(3599.5), 1e-9);
    // Jumping back before the first second starts from 0, as a fresh spring does.
    EXPECT_EQ(spring.solve(0.25), Spring(1, 1, 1e6, 1, 0).solve(0.25));

    // A settled spring takes no more steps, however far it is read.
    Spring settling(200, 4, 1, 1, 0);
    settling.solve(30);
    const uint64_t settled = settling.stepsTaken();
    EXPECT_LT(settled, 30000u);
    settling.solve(3600);
    settling.solve(1800);
    EXPECT_LE(settling.stepsTaken() - settled, 1000u);
    EXPECT_NEAR(settling.solve(1800), 0, 1e-3);
}

// A NaN parameter used to be written as no number ("s":,), which made the
// whole project unreadable.
TEST(ZKKeyframeTrackSpringSolver, NonFiniteParametersAreRefused) {
    ZKKeyframeManagerImpl store(nullptr);
    twoKeys(store);
    ZKKeyframeTrackSpringSolver solver(&store);
    solver.set(120, 6, 2);
    const double kNan = std::nan("");
    const double kInf = std::numeric_limits<double>::infinity();
    for (auto p : {std::array<double, 3>{kNan, 6, 2}, {120, kInf, 2}, {120, 6, -kInf}}) {
        solver.set(p[0], p[1], p[2]);
        EXPECT_EQ(solver.stiffness(), 120);
        EXPECT_EQ(solver.damping(), 6);
        EXPECT_EQ(solver.mass(), 2);
    }
    EXPECT_TRUE(std::isfinite(solver.read(500).getFloat()));
    rapidjson::StringBuffer buffer;
    ZKJsonWriter w(buffer);
    solver.toJson(w);
    rapidjson::Document doc;
    EXPECT_TRUE(Json::parse(buffer.GetString(), doc)) << buffer.GetString();
    Spring spring(200, 4, 1, 1, 0);
    spring.init(kNan, 4, 1, 1, 0);
    EXPECT_TRUE(std::isfinite(spring.solve(0.5)));

    // The writer itself never writes a number that is not finite.
    rapidjson::StringBuffer raw;
    ZKJsonWriter rw(raw);
    rw.StartArray();
    rw.Double(kNan);
    rw.Double(5.0);
    rw.EndArray();
    EXPECT_STREQ(raw.GetString(), "[0.0,5.0]");
}
