/*
 * Evaluates the easing curves. Apart from the amplitude held by the bounce classes, a result
 * depends on the progress argument alone. Most curves are closed formulas in their own methods,
 * while the three bounce classes forward to free functions that all end in easeOutBounceHelper_.
 * Within a family, In and Out are mirror images through (0.5, 0.5), and InOut joins half-size
 * copies of both at that point. A new curve should therefore keep its two halves equal at x = 0.5.
 */
#include "core/ProgressInterpolator.h"

#include <math.h>

namespace ZKVideoEngine {
namespace Core {

namespace {

// The float just below pi/2 (not the nearest one): saved animations were
// tuned against curves computed with it.
const float kHalfPi = 1.5707962513f;
// The float nearest pi, hence not exactly twice kHalfPi; deriving one from the other would shift
// the curves.
const float kPi = 3.1415927410f;
// 13 * kHalfPi rounded to float: the elastic kinds' angular speed.
const float kElasticSpeed = 20.4203510284f;

// Break points and arc centres of the bounce, as floats.
const float kBounce1 = 0.36363637f;  // 4/11
const float kBounce2 = 0.72727275f;  // 8/11
const float kBounce3 = 0.90909094f;  // 10/11
// Each centre is the midpoint of its arc, as in (4/11 + 8/11) / 2 = 6/11, so break points and
// centres must change together.
const float kCentre1 = 0.54545456f;  // 6/11
const float kCentre2 = 0.8181818f;   // 9/11
const float kCentre3 = 0.95454544f;  // 21/22

} // namespace

// The arcs meet at height c because k is 1 at each break point: at t = 4/11, u is -2/11 and k =
// 7.5625 * 4/121 + 0.75 = 1.
float easeOutBounceHelper_(float t, float c, float a) {
    // Rounding in the last arc could miss c by a little, so the end is pinned.
    if (t == 1.0f) {
        return c;
    }
    if (t < kBounce1) {
        return c * (7.5625f * t * t);
    }
    float k;
    if (t < kBounce2) {
        float u = t - kCentre1;
        k = 7.5625f * u * u + 0.75f;
    } else if (t < kBounce3) {
        float u = t - kCentre2;
        k = 7.5625f * u * u + 0.9375f;
    } else {
        float u = t - kCentre3;
        k = 7.5625f * u * u + 0.984375f;
    }
    // The amplitude scales only the dip below c: with c = 1 and a = 2, the first rebound's centre
    // (k = 0.75) falls to 0.5.
    return c - (1.0f - k) * a;
}

float easeOutBounce(float t, float a) {
    return easeOutBounceHelper_(t, 1.0f, a);
}

float easeInBounce(float t, float a) {
    return 1.0f - easeOutBounce(1.0f - t, a);
}

// Each half runs the bounce at double speed and half height. For t = 0.25 and a = 1,
// easeOutBounce(0.5) is about 0.7656, giving about 0.117.
float easeInOutBounce(float t, float a) {
    if (t < 0.5f) {
        return 0.5f * (1.0f - easeOutBounce(1.0f - 2.0f * t, a));
    }
    if (t == 1.0f) {
        return 1.0f;
    }
    return 0.5f * easeOutBounce(2.0f * t - 1.0f, a) + 0.5f;
}

ProgressInterpolator::~ProgressInterpolator() {}

float ProgressInterpolator::interpolate(float x) {
    return x;
}

// Stays at the first keyframe until progress reaches 1, then jumps: 0.999 still gives 0.
float HoldInterpolator::interpolate(float x) {
    return x < 1.0f ? 0.0f : 1.0f;
}

float QuadraticEaseInInterpolator::interpolate(float x) {
    return x * x;
}

float QuadraticEaseOutInterpolator::interpolate(float x) {
    return -(x - 2.0f) * x;
}

float QuadraticEaseInOutInterpolator::interpolate(float x) {
    if (x < 0.5f) {
        return 2.0f * x * x;
    }
    return -2.0f * x * x + 4.0f * x - 1.0f;
}

float CubicInInterpolator::interpolate(float x) {
    return x * x * x;
}

float CubicOutInterpolator::interpolate(float x) {
    float f = x - 1.0f;
    return f * f * f + 1.0f;
}

float CubicInOutInterpolator::interpolate(float x) {
    if (x < 0.5f) {
        return 4.0f * x * x * x;
    }
    float f = 2.0f * x - 2.0f;
    return 0.5f * f * f * f + 1.0f;
}

float QuarticInInterpolator::interpolate(float x) {
    return x * x * x * x;
}

// f is negative and a fourth power would lose its sign, so one factor is flipped to (1 - x): at x
// = 0.5 this gives 1 - 0.0625 = 0.9375.
float QuarticOutInterpolator::interpolate(float x) {
    float f = x - 1.0f;
    return f * f * f * (1.0f - x) + 1.0f;
}

float QuarticInOutInterpolator::interpolate(float x) {
    if (x < 0.5f) {
        return 8.0f * x * x * x * x;
    }
    float f = x - 1.0f;
    return -8.0f * f * f * f * f + 1.0f;
}

float QuinticInInterpolator::interpolate(float x) {
    return x * x * x * x * x;
}

float QuinticOutInterpolator::interpolate(float x) {
    float f = x - 1.0f;
    return f * f * f * f * f + 1.0f;
}

float QuinticInOutInterpolator::interpolate(float x) {
    if (x < 0.5f) {
        return 16.0f * x * x * x * x * x;
    }
    float f = 2.0f * x - 2.0f;
    return 0.5f * f * f * f * f * f + 1.0f;
}

float SineInInterpolator::interpolate(float x) {
    return sinf((x - 1.0f) * kHalfPi) + 1.0f;
}

float SineOutInterpolator::interpolate(float x) {
    return sinf(x * kHalfPi);
}

float SineInOutInterpolator::interpolate(float x) {
    return 0.5f * (1.0f - cosf(x * kPi));
}

// The root needs x within -1..1; beyond that the result is NaN, as input is not clamped.
float CircualInInterpolator::interpolate(float x) {
    return 1.0f - sqrtf(1.0f - x * x);
}

float CircualOutInterpolator::interpolate(float x) {
    return sqrtf((2.0f - x) * x);
}

float CircualInOutInterpolator::interpolate(float x) {
    if (x < 0.5f) {
        return 0.5f * (1.0f - sqrtf(1.0f - 4.0f * (x * x)));
    }
    return 0.5f * (sqrtf(-(2.0f * x - 3.0f) * (2.0f * x - 1.0f)) + 1.0f);
}

// The formula alone gives 2^-10, about 0.001, at x = 0, so the start is pinned to 0.
float ExponentialInInterpolator::interpolate(float x) {
    if (x == 0.0f) {
        return 0.0f;
    }
    return exp2f(10.0f * (x - 1.0f));
}

float ExponentialOutInterpolator::interpolate(float x) {
    if (x == 1.0f) {
        return 1.0f;
    }
    return 1.0f - exp2f(-10.0f * x);
}

float ExponentialInOutInterpolator::interpolate(float x) {
    if (x == 0.0f || x == 1.0f) {
        return x;
    }
    if (x < 0.5f) {
        return 0.5f * exp2f(20.0f * x - 10.0f);
    }
    return 1.0f - 0.5f * exp2f(10.0f - 20.0f * x);
}

// kElasticSpeed makes 13 quarter turns over 0..1, so the sine ends on a peak of 1 just as the
// envelope reaches 1.
float ElasticInInterpolator::interpolate(float x) {
    return sinf(kElasticSpeed * x) * exp2f(10.0f * (x - 1.0f));
}

float ElasticOutInterpolator::interpolate(float x) {
    return sinf(-kElasticSpeed * (x + 1.0f)) * exp2f(-10.0f * x) + 1.0f;
}

float ElasticInOutInterpolator::interpolate(float x) {
    float g = 2.0f * x - 1.0f;
    if (x < 0.5f) {
        return 0.5f * sinf(kElasticSpeed * (2.0f * x)) * exp2f(10.0f * g);
    }
    return 0.5f * (sinf(-kElasticSpeed * (g + 1.0f)) * exp2f(-10.0f * g) + 2.0f);
}

// The sine term pulls the curve below 0 first: at x = 0.5 it is 0.125 - 0.5 = -0.375.
float BackEaseInInterpolator::interpolate(float x) {
    return x * x * x + x * sinf(-kPi * x);
}

float BackEaseOutInterpolator::interpolate(float x) {
    float f = 1.0f - x;
    return 1.0f - (f * f * f - f * sinf(kPi * f));
}

float BackEaseInOutInterpolator::interpolate(float x) {
    if (x < 0.5f) {
        float f = 2.0f * x;
        return 0.5f * (f * f * f + f * sinf(-kPi * f));
    }
    float f = 2.0f - 2.0f * x;
    return 0.5f * (1.0f - (f * f * f - f * sinf(kPi * f))) + 0.5f;
}

float BounceInInterpolator::interpolate(float x) {
    return easeInBounce(x, mAmplitude);
}

float BounceOutInterpolator::interpolate(float x) {
    return easeOutBounce(x, mAmplitude);
}

float BounceInOutInterpolator::interpolate(float x) {
    return easeInOutBounce(x, mAmplitude);
}

} // namespace Core
} // namespace ZKVideoEngine
