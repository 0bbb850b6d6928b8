#pragma once
// Easing curves between two keyframes: progress 0 at the first, 1 at the
// second, mapped to an eased progress. The kind numbers are stored in saved
// projects and used by the public keyframe interface, so they never change.
// All arithmetic is single precision; the curves neither clamp their input nor
// their output (back and elastic kinds leave 0..1 on purpose).

#include <string>

namespace ZKVideoEngine {
namespace Core {

// 0 Hold, 1 Linear, 2..4 Quadratic, 5..7 Cubic, 8..10 Quartic, 11..13 Quintic,
// 14..16 Sine, 17..19 Circual, 20..22 Exponential, 23..25 Elastic, 26..28 Back,
// 29..31 Bounce; each family In, Out, InOut in that order.
typedef int ProgressInterpolatorType;

const int kProgressInterpolatorTypeCount = 32;

// The default depth of the bounce kinds' rebounds.
const float kBounceAmplitude = 1.70158f;

// The base class is itself the linear curve.
class ProgressInterpolator {
public:
    virtual ~ProgressInterpolator();
    virtual float interpolate(float progress);

    // A new curve owned by the caller; null for a kind outside 0..31.
    static ProgressInterpolator* create(ProgressInterpolatorType kind);
    // The kind's name ("Hold", "Linear", "QuadraticEaseIn", ...); empty outside 0..31.
    static std::string typeName(ProgressInterpolatorType kind);
};

#define ZK_DECLARE_INTERPOLATOR(Name)                                           \
    class Name##Interpolator : public ProgressInterpolator {                    \
    public:                                                                     \
        float interpolate(float progress) override;                             \
    };

ZK_DECLARE_INTERPOLATOR(Hold)
ZK_DECLARE_INTERPOLATOR(QuadraticEaseIn)
ZK_DECLARE_INTERPOLATOR(QuadraticEaseOut)
ZK_DECLARE_INTERPOLATOR(QuadraticEaseInOut)
ZK_DECLARE_INTERPOLATOR(CubicIn)
ZK_DECLARE_INTERPOLATOR(CubicOut)
ZK_DECLARE_INTERPOLATOR(CubicInOut)
ZK_DECLARE_INTERPOLATOR(QuarticIn)
ZK_DECLARE_INTERPOLATOR(QuarticOut)
ZK_DECLARE_INTERPOLATOR(QuarticInOut)
ZK_DECLARE_INTERPOLATOR(QuinticIn)
ZK_DECLARE_INTERPOLATOR(QuinticOut)
ZK_DECLARE_INTERPOLATOR(QuinticInOut)
ZK_DECLARE_INTERPOLATOR(SineIn)
ZK_DECLARE_INTERPOLATOR(SineOut)
ZK_DECLARE_INTERPOLATOR(SineInOut)
ZK_DECLARE_INTERPOLATOR(CircualIn)
ZK_DECLARE_INTERPOLATOR(CircualOut)
ZK_DECLARE_INTERPOLATOR(CircualInOut)
ZK_DECLARE_INTERPOLATOR(ExponentialIn)
ZK_DECLARE_INTERPOLATOR(ExponentialOut)
ZK_DECLARE_INTERPOLATOR(ExponentialInOut)
ZK_DECLARE_INTERPOLATOR(ElasticIn)
ZK_DECLARE_INTERPOLATOR(ElasticOut)
ZK_DECLARE_INTERPOLATOR(ElasticInOut)
ZK_DECLARE_INTERPOLATOR(BackEaseIn)
ZK_DECLARE_INTERPOLATOR(BackEaseOut)
ZK_DECLARE_INTERPOLATOR(BackEaseInOut)

#undef ZK_DECLARE_INTERPOLATOR

// The bounce kinds carry the depth of their rebounds; with amplitude 1 the
// rebounds reach 0.75, 0.9375 and 0.984375, deeper as the amplitude grows.
#define ZK_DECLARE_BOUNCE_INTERPOLATOR(Name)                                    \
    class Name##Interpolator : public ProgressInterpolator {                    \
    public:                                                                     \
        explicit Name##Interpolator(float amplitude = kBounceAmplitude)         \
            : mAmplitude(amplitude) {}                                          \
        float interpolate(float progress) override;                             \
                                                                                \
    private:                                                                    \
        float mAmplitude;                                                       \
    };

ZK_DECLARE_BOUNCE_INTERPOLATOR(BounceIn)
ZK_DECLARE_BOUNCE_INTERPOLATOR(BounceOut)
ZK_DECLARE_BOUNCE_INTERPOLATOR(BounceInOut)

#undef ZK_DECLARE_BOUNCE_INTERPOLATOR

// Bounce easing with an explicit amplitude a. The helper is the bounce with
// final height c: c * 7.5625 t^2 in its first arc, c - (1 - k) * a in the
// rebounds, c at t = 1.
float easeOutBounceHelper_(float t, float c, float a);
float easeOutBounce(float t, float a);
float easeInBounce(float t, float a);
float easeInOutBounce(float t, float a);

} // namespace Core
} // namespace ZKVideoEngine
