#include "core/ProgressInterpolator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace ZKVideoEngine::Core;

namespace {

// Curves are single precision; the references below are the textbook forms in
// double with exact constants, so 1e-5 covers float rounding and the float
// stand-ins for pi/2 and 13pi/2 while catching any wrong term.
const double kTolerance = 1e-5;
const double kPi = 3.14159265358979323846;
const double kElastic = 13.0 * kPi / 2.0;
const double kAmp = 1.70158;

double bounce(double t, double a) {
    if (t == 1.0) return 1.0;
    if (t < 4.0 / 11.0) return 7.5625 * t * t;
    double u, top;
    if (t < 8.0 / 11.0) {
        u = t - 6.0 / 11.0;
        top = 0.75;
    } else if (t < 10.0 / 11.0) {
        u = t - 9.0 / 11.0;
        top = 0.9375;
    } else {
        u = t - 21.0 / 22.0;
        top = 0.984375;
    }
    // Depth below 1 of the rebound at t, scaled by the amplitude.
    return 1.0 - (1.0 - (7.5625 * u * u + top)) * a;
}

double backIn(double f) { return f * f * f - f * std::sin(kPi * f); }

// Classic easing forms, written independently of the implementation's shapes
// (for example "1 - (1 - x)^3" rather than "f^3 + 1").
const std::function<double(double)> kReference[kProgressInterpolatorTypeCount] = {
    [](double x) { return x < 1 ? 0.0 : 1.0; },
    [](double x) { return x; },
    [](double x) { return x * x; },
    [](double x) { return 1 - std::pow(1 - x, 2); },
    [](double x) { return x < 0.5 ? 2 * x * x : 1 - 2 * std::pow(1 - x, 2); },
    [](double x) { return std::pow(x, 3); },
    [](double x) { return 1 - std::pow(1 - x, 3); },
    [](double x) { return x < 0.5 ? 4 * std::pow(x, 3) : 1 - 4 * std::pow(1 - x, 3); },
    [](double x) { return std::pow(x, 4); },
    [](double x) { return 1 - std::pow(1 - x, 4); },
    [](double x) { return x < 0.5 ? 8 * std::pow(x, 4) : 1 - 8 * std::pow(1 - x, 4); },
    [](double x) { return std::pow(x, 5); },
    [](double x) { return 1 - std::pow(1 - x, 5); },
    [](double x) { return x < 0.5 ? 16 * std::pow(x, 5) : 1 - 16 * std::pow(1 - x, 5); },
    [](double x) { return 1 - std::cos(x * kPi / 2); },
    [](double x) { return std::sin(x * kPi / 2); },
    [](double x) { return (1 - std::cos(kPi * x)) / 2; },
    [](double x) { return 1 - std::sqrt(1 - x * x); },
    [](double x) { return std::sqrt(1 - std::pow(1 - x, 2)); },
    [](double x) {
        return x < 0.5 ? (1 - std::sqrt(1 - 4 * x * x)) / 2 : (std::sqrt(1 - std::pow(2 * x - 2, 2)) + 1) / 2;
    },
    [](double x) { return x == 0 ? 0.0 : std::pow(2.0, 10 * x - 10); },
    [](double x) { return x == 1 ? 1.0 : 1 - std::pow(2.0, -10 * x); },
    [](double x) {
        if (x == 0 || x == 1) return x;
        return x < 0.5 ? std::pow(2.0, 20 * x - 10) / 2 : 1 - std::pow(2.0, 10 - 20 * x) / 2;
    },
    [](double x) { return std::sin(kElastic * x) * std::pow(2.0, 10 * (x - 1)); },
    [](double x) { return 1 + std::sin(-kElastic * (x + 1)) * std::pow(2.0, -10 * x); },
    [](double x) {
        return x < 0.5 ? 0.5 * std::sin(kElastic * 2 * x) * std::pow(2.0, 10 * (2 * x - 1))
                       : 0.5 * (std::sin(-kElastic * 2 * x) * std::pow(2.0, -10 * (2 * x - 1)) + 2);
    },
    [](double x) { return backIn(x); },
    [](double x) { return 1 - backIn(1 - x); },
    [](double x) { return x < 0.5 ? 0.5 * backIn(2 * x) : 0.5 * (1 - backIn(2 - 2 * x)) + 0.5; },
    [](double x) { return 1 - bounce(1 - x, kAmp); },
    [](double x) { return bounce(x, kAmp); },
    [](double x) {
        if (x == 1) return 1.0;
        return x < 0.5 ? 0.5 * (1 - bounce(1 - 2 * x, kAmp)) : 0.5 * bounce(2 * x - 1, kAmp) + 0.5;
    },
};

} // namespace

TEST(Easing, EveryKindMatchesItsClosedForm) {
    // Both halves of the in-out kinds, every bounce arc, and the end points.
    const float kProgress[] = {0.0f, 0.1f, 0.3f, 0.45f, 0.5f, 0.6f, 0.85f, 0.95f, 0.999f, 1.0f};
    for (int kind = 0; kind < kProgressInterpolatorTypeCount; ++kind) {
        SCOPED_TRACE(ProgressInterpolator::typeName(kind));
        std::unique_ptr<ProgressInterpolator> curve(ProgressInterpolator::create(kind));
        ASSERT_NE(curve, nullptr);
        for (float x : kProgress) {
            SCOPED_TRACE(x);
            EXPECT_NEAR(curve->interpolate(x), kReference[kind](x), kTolerance);
        }
    }
}

TEST(Easing, FactoryNamesAndUnknownKinds) {
    struct Case { int kind; const char* name; };
    const Case kNames[] = {
        {0, "Hold"}, {1, "Linear"}, {4, "QuadraticEaseInOut"}, {17, "CircualIn"},
        {22, "ExponentialInOut"}, {26, "BackEaseIn"}, {31, "BounceInOut"},
    };
    for (const Case& c : kNames) {
        EXPECT_EQ(ProgressInterpolator::typeName(c.kind), c.name);
    }
    for (int kind : {32, 1000, -1, -32}) {
        SCOPED_TRACE(kind);
        // A negative kind used to index before the start of the kind table.
        EXPECT_EQ(ProgressInterpolator::create(kind), nullptr);
        EXPECT_EQ(ProgressInterpolator::typeName(kind), "");
    }

    std::unique_ptr<ProgressInterpolator> linear(ProgressInterpolator::create(1));
    EXPECT_EQ(typeid(*linear), typeid(ProgressInterpolator));
    EXPECT_EQ(linear->interpolate(0.3f), 0.3f);
    std::unique_ptr<ProgressInterpolator> bounce(ProgressInterpolator::create(30));
    EXPECT_NE(dynamic_cast<BounceOutInterpolator*>(bounce.get()), nullptr);
}

TEST(Easing, ExactValuesAtTheEdges) {
    std::unique_ptr<ProgressInterpolator> hold(ProgressInterpolator::create(0));
    EXPECT_EQ(hold->interpolate(0.999f), 0.0f);
    EXPECT_EQ(hold->interpolate(1.0f), 1.0f);

    EXPECT_EQ(ExponentialInInterpolator().interpolate(0.0f), 0.0f);
    EXPECT_EQ(ExponentialOutInterpolator().interpolate(1.0f), 1.0f);
    EXPECT_NEAR(BackEaseInInterpolator().interpolate(0.5f), -0.375f, 1e-6f);

    // The amplitude deepens the first rebound from 0.75 to 0.5746...
    BounceOutInterpolator out;
    EXPECT_NEAR(out.interpolate(6.0f / 11.0f), 1.0f - 0.25f * 1.70158f, 1e-6f);
    EXPECT_EQ(out.interpolate(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(out.interpolate(0.2f), 7.5625f * 0.2f * 0.2f);
}

TEST(Easing, BounceFunctionsWithExplicitAmplitude) {
    EXPECT_NEAR(easeOutBounce(6.0f / 11.0f, 1.0f), 0.75f, 1e-6f);
    EXPECT_NEAR(easeOutBounce(9.0f / 11.0f, 1.0f), 0.9375f, 1e-6f);
    EXPECT_NEAR(easeOutBounce(21.0f / 22.0f, 1.0f), 0.984375f, 1e-6f);
    EXPECT_NEAR(easeOutBounce(9.0f / 11.0f, 2.0f), 1.0f - 2.0f * 0.0625f, 1e-6f);
    EXPECT_NEAR(easeInBounce(0.2f, 2.0f), 1.0f - easeOutBounce(0.8f, 2.0f), 1e-7f);
    EXPECT_NEAR(easeInOutBounce(0.75f, 2.0f), 0.5f * easeOutBounce(0.5f, 2.0f) + 0.5f, 1e-7f);
    EXPECT_EQ(easeInOutBounce(1.0f, 2.0f), 1.0f);

    // The helper scales the first arc and the end by the height c.
    EXPECT_FLOAT_EQ(easeOutBounceHelper_(0.2f, 3.0f, 1.0f), 3.0f * 7.5625f * 0.04f);
    EXPECT_EQ(easeOutBounceHelper_(1.0f, 3.0f, 1.0f), 3.0f);
    EXPECT_NEAR(easeOutBounceHelper_(6.0f / 11.0f, 3.0f, 1.0f), 3.0f - 0.25f, 1e-6f);
}
