/*
 * Turns a stored kind number into a curve object or a name through one constant table. Both public
 * functions check the number with isKnownKind before indexing, and create() then calls the maker
 * function in that row. A new kind needs a higher count and a row at the end. If the count grew
 * without a row, the spare slot would be zero-filled and pass the check with null pointers.
 */
#include "core/ProgressInterpolator.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

// Gives each curve class a maker with the same signature, so that the table can hold plain
// function pointers. Curve must derive from ProgressInterpolator.
template <typename Curve>
ProgressInterpolator* makeCurve() {
    return new Curve();
}

template <typename Curve>
ProgressInterpolator* makeBounce() {
    return new Curve(kBounceAmplitude);
}

// One table row; a curve is built only when create is called, so looking up a name allocates
// nothing.
struct CurveKind {
    const char* name;
    ProgressInterpolator* (*create)();
};

// Indexed by kind number; the order is the stored numbering.
const CurveKind kCurveKinds[kProgressInterpolatorTypeCount] = {
    {"Hold", makeCurve<HoldInterpolator>},
    {"Linear", makeCurve<ProgressInterpolator>},
    {"QuadraticEaseIn", makeCurve<QuadraticEaseInInterpolator>},
    {"QuadraticEaseOut", makeCurve<QuadraticEaseOutInterpolator>},
    {"QuadraticEaseInOut", makeCurve<QuadraticEaseInOutInterpolator>},
    {"CubicIn", makeCurve<CubicInInterpolator>},
    {"CubicOut", makeCurve<CubicOutInterpolator>},
    {"CubicInOut", makeCurve<CubicInOutInterpolator>},
    {"QuarticIn", makeCurve<QuarticInInterpolator>},
    {"QuarticOut", makeCurve<QuarticOutInterpolator>},
    {"QuarticInOut", makeCurve<QuarticInOutInterpolator>},
    {"QuinticIn", makeCurve<QuinticInInterpolator>},
    {"QuinticOut", makeCurve<QuinticOutInterpolator>},
    {"QuinticInOut", makeCurve<QuinticInOutInterpolator>},
    {"SineIn", makeCurve<SineInInterpolator>},
    {"SineOut", makeCurve<SineOutInterpolator>},
    {"SineInOut", makeCurve<SineInOutInterpolator>},
    {"CircualIn", makeCurve<CircualInInterpolator>},
    {"CircualOut", makeCurve<CircualOutInterpolator>},
    {"CircualInOut", makeCurve<CircualInOutInterpolator>},
    {"ExponentialIn", makeCurve<ExponentialInInterpolator>},
    {"ExponentialOut", makeCurve<ExponentialOutInterpolator>},
    {"ExponentialInOut", makeCurve<ExponentialInOutInterpolator>},
    {"ElasticIn", makeCurve<ElasticInInterpolator>},
    {"ElasticOut", makeCurve<ElasticOutInterpolator>},
    {"ElasticInOut", makeCurve<ElasticInOutInterpolator>},
    {"BackEaseIn", makeCurve<BackEaseInInterpolator>},
    {"BackEaseOut", makeCurve<BackEaseOutInterpolator>},
    {"BackEaseInOut", makeCurve<BackEaseInOutInterpolator>},
    {"BounceIn", makeBounce<BounceInInterpolator>},
    {"BounceOut", makeBounce<BounceOutInterpolator>},
    {"BounceInOut", makeBounce<BounceInOutInterpolator>},
};

// Kinds come from saved projects and the public interface as plain ints, so a
// negative one must be refused as well as one past the end.
bool isKnownKind(ProgressInterpolatorType kind) {
    // Accepts 0 to 31; -1 and 32 fail.
    return kind >= 0 && kind < kProgressInterpolatorTypeCount;
}

} // namespace

// Allocates a new object on each call, so kind 5 gives a separate CubicIn curve every time. The
// caller deletes it through the base pointer, which the virtual destructor allows.
ProgressInterpolator* ProgressInterpolator::create(ProgressInterpolatorType kind) {
    return isKnownKind(kind) ? kCurveKinds[kind].create() : nullptr;
}

// No row has an empty name, so an empty result always means an unknown kind.
std::string ProgressInterpolator::typeName(ProgressInterpolatorType kind) {
    return isKnownKind(kind) ? std::string(kCurveKinds[kind].name) : std::string();
}

} // namespace Core
} // namespace ZKVideoEngine
