/*
 * Loads and evaluates the animated character properties. Each constructor reads its series, takes
 * the first entry as the current value and raises mChanged; with fewer than two entries per series
 * the value is constant and the prepare calls skip it. Otherwise a prepare call picks or mixes
 * entries for the frame and raises mChanged when the value moved. Nothing here lowers the flag: it
 * stays up over several prepare calls until readValue takes the value.
 */
#include "text/TextAnimations.h"

#include "core/Json.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

namespace {

// Steps of up to 1e-6 in both components count as no change.
bool differs(const Vec2& a, const Vec2& b) { return std::fabs(a.x - b.x) > 1e-6f || std::fabs(a.y - b.y) > 1e-6f; }

// The weights are narrowed to float before mixing, unlike in mixDouble, which keeps the whole sum
// in double.
Vec2 mixVec2(const Vec2& a, const Vec2& b, double t) {
    const float wa = float(1 - t);
    const float wb = float(t);
    return Vec2(a.x * wa + b.x * wb, a.y * wa + b.y * wb);
}

double mixDouble(float a, float b, double t) { return (1 - t) * double(a) + t * double(b); }

// A one-number series at a fractional frame, mixed in double; true when it
// changed the value.
bool evaluateNumber(const AnimationSeries<float>& series, double frame, float& value) {
    // An empty series leaves value alone, which is how an absent skew axis stays at 0.
    if (series.empty()) return false;
    double mixed;
    // Written as a negation so that a NaN frame also takes the first entry instead of reaching the
    // index arithmetic.
    if (!(frame >= double(series.index))) {
        mixed = series.entries.front();
    } else {
        const double i = std::trunc(frame);
        const double t = frame - i;
        // From the last entry on there is no neighbour to mix with, so the last one is held; this
        // also keeps k + 1 in range below.
        if (i >= double(series.index) + double(series.count()) - 1) {
            mixed = series.entries.back();
        } else {
            // With index 10 and entries 0, 50, 100, frame 11.5 gives i = 11, t = 0.5 and k = 1,
            // which mixes 50 and 100 into 75.
            const size_t k = size_t(int64_t(i) - series.index);
            mixed = mixDouble(series.entries[k], series.entries[k + 1], t);
        }
    }
    if (mixed == double(value)) return false;
    value = float(mixed);
    return true;
}

bool evaluateNumber(const AnimationSeries<float>& series, long frame, float& value) {
    if (series.empty()) return false;
    const float v = series.atFrame(frame);
    if (v == value) return false;
    value = v;
    return true;
}

} // namespace

// --- Two components ---

AnimateVec2::AnimateVec2(const rapidjson::Value& object, float divisor) {
    // Lives across entries, so a component that is missing or not a number repeats the one before
    // it: with divisor 1, [10, 20] followed by [30] gives (10, 20) and (30, 20).
    Vec2 work;
    readSeries<Vec2>(object, mSeries, [&work, divisor](const rapidjson::Value& entry, Vec2& out) {
        if (!entry.IsArray()) return false;
        float component = 0;
        if (Json::size(entry) > 0 && Json::takeFloat(entry[0], component)) work.x = component / divisor;
        if (Json::size(entry) > 1 && Json::takeFloat(entry[1], component)) work.y = component / divisor;
        out = work;
        return true;
    });
    if (mSeries.empty()) return;
    mChanged = true;
    mValue = mSeries.entries.front();
    mAnimated = mSeries.count() >= 2;
}

void AnimateVec2::update(const Vec2& value) {
    // Compares with the stored value, not with the last frame's, so a slow drift still registers
    // once it has added up past the tolerance.
    if (!differs(value, mValue)) return;
    mValue = value;
    mChanged = true;
}

void AnimateVec2::prepareForFrame(long frame) {
    if (!mAnimated) return;
    update(mSeries.atFrame(frame));
}

void AnimateVec2::prepareForFloatFrame(double frame) {
    if (!mAnimated) return;
    update(mSeries.atFloatFrame(frame, mixVec2));
}

// --- One number ---

AnimateNumber::AnimateNumber(const rapidjson::Value& object, float divisor) {
    readNumberSeries(object, mSeries, divisor);
    if (mSeries.empty()) return;
    mChanged = true;
    mValue = mSeries.entries.front();
    mAnimated = mSeries.count() >= 2;
}

void AnimateNumber::prepareForFrame(long frame) {
    if (mAnimated && evaluateNumber(mSeries, frame, mValue)) mChanged = true;
}

void AnimateNumber::prepareForFloatFrame(double frame) {
    if (mAnimated && evaluateNumber(mSeries, frame, mValue)) mChanged = true;
}

// --- Skew ---

AnimateSkew::AnimateSkew(const rapidjson::Value& skew, const rapidjson::Value* axis) {
    readNumberSeries(skew, mSkew);
    if (axis != nullptr) readNumberSeries(*axis, mAxis);
    // The skew series is required: without it an axis series is not used, the value stays as it
    // was and nothing animates.
    if (mSkew.empty()) return;
    mChanged = true;
    mValue = Vec2(mSkew.entries.front(), mAxis.empty() ? 0.f : mAxis.entries.front());
    mAnimated = mSkew.count() >= 2 || mAxis.count() >= 2;
}

void AnimateSkew::prepareForFrame(long frame) {
    if (!mAnimated) return;
    // Two separate tests, because joining them with || would skip evaluating the axis whenever the
    // skew changed.
    if (evaluateNumber(mSkew, frame, mValue.x)) mChanged = true;
    if (evaluateNumber(mAxis, frame, mValue.y)) mChanged = true;
}

void AnimateSkew::prepareForFloatFrame(double frame) {
    if (!mAnimated) return;
    if (evaluateNumber(mSkew, frame, mValue.x)) mChanged = true;
    if (evaluateNumber(mAxis, frame, mValue.y)) mChanged = true;
}

// --- Tracking ---

AnimateTracking::AnimateTracking(const rapidjson::Value& object) {
    // The assignment runs only after IsInt has passed, so out is untouched on a refusal. The
    // amounts below are held to integers too: 12.5 is refused.
    const auto takeInteger = [](const rapidjson::Value& v, int& out) { return v.IsInt() && (out = v.GetInt(), true); };
    if (const rapidjson::Value* type = Json::member(object, "track_type")) readSeries<int>(*type, mType, takeInteger);
    if (const rapidjson::Value* amount = Json::member(object, "amount")) {
        readSeries<float>(*amount, mAmount, [](const rapidjson::Value& v, float& out) {
            if (!v.IsInt()) return false;
            out = float(v.GetInt());
            return true;
        });
    }
    if (!mAmount.empty()) {
        mChanged = true;
        mCurrentAmount = mAmount.entries.front();
        if (!mType.empty()) mCurrentType = mType.entries.front();
        // Runs after both current values are set, since it reads the amount and the kind.
        shape();
    }
    // Either series is enough: a constant amount still animates when its kind changes over the
    // frames.
    mAnimated = mAmount.count() >= 2 || mType.count() >= 2;
}

// Spreads the amount over the two sides. An amount of 10 gives (5, 5) for kBoth, (10, 0) for
// kBefore and (0, 10) for kAfter.
void AnimateTracking::shape() {
    switch (mCurrentType) {
    case kBoth: mValue = Vec2(mCurrentAmount / 2, mCurrentAmount / 2); break;
    case kBefore: mValue = Vec2(mCurrentAmount, 0); break;
    case kAfter: mValue = Vec2(0, mCurrentAmount); break;
    default: break; // other kinds leave the value as it is
    }
}

void AnimateTracking::update(bool amountChanged, int type) {
    // Without a kind series the kind stays at its current value, whatever is passed in.
    if (!mType.empty() && type != mCurrentType) {
        mCurrentType = type;
        amountChanged = true;
    }
    if (!amountChanged) return;
    mChanged = true;
    shape();
}

void AnimateTracking::prepareForFrame(long frame) {
    if (!mAnimated) return;
    // The amount is evaluated before update, because shape reads the new mCurrentAmount.
    const bool amount = evaluateNumber(mAmount, frame, mCurrentAmount);
    update(amount, mType.empty() ? mCurrentType : mType.atFrame(frame));
}

void AnimateTracking::prepareForFloatFrame(double frame) {
    if (!mAnimated) return;
    // The kind is held at the truncated frame, never mixed.
    const bool amount = evaluateNumber(mAmount, frame, mCurrentAmount);
    update(amount, mType.empty() ? mCurrentType : mType.heldAtFloatFrame(frame));
}

} // namespace Core
} // namespace ZKVideoEngine
