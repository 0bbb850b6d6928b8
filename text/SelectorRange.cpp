/*
 * Turns one JSON range selector into an amount per character. Construction fills the baked series
 * and takes their first entries as current values, so the selector can be read before any frame is
 * prepared. The prepare calls move the current values to a frame and, through set, raise mChanged
 * when one of them differs. readValue then works out the amounts from the current values alone and
 * lowers the flag, so changed has to be asked before it.
 */
#include "text/SelectorRange.h"

#include "core/Json.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>

namespace ZKVideoEngine {
namespace Core {

namespace {

// A number truncated toward zero into an int; values past the int range
// (or not a number) would be undefined to convert, so they clamp.
int truncatedInt(double v) {
    // NaN fails both range tests below and would reach the cast, so it is caught first and becomes
    // 0.
    if (!(v == v)) return 0;
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

bool takeNumber(const rapidjson::Value& v, float& out) {
    double d = 0;
    if (!Json::takeDouble(v, d)) return false;
    out = animationFloat(d);
    return true;
}

bool takeInteger(const rapidjson::Value& v, int& out) { return Json::takeInt(v, out); }

// Reads the seed as a double first, so a fractional one is cut rather than refused: 12.7 gives 12.
bool takeSeed(const rapidjson::Value& v, int& out) {
    double d = 0;
    if (!Json::takeDouble(v, d)) return false;
    out = truncatedInt(d);
    return true;
}

double mixDouble(float a, float b, double t) { return (1 - t) * double(a) + t * double(b); }

} // namespace

SelectorRange::SelectorRange(const rapidjson::Value& selector) : BaseSelector(kRange) {
    parse(selector);
    // One series with two or more entries is enough. Otherwise the values set by parse are final
    // and both prepare calls return at once.
    mAnimated = mStartSeries.count() > 1 || mEndSeries.count() > 1 || mOffsetSeries.count() > 1 ||
                mModeSeries.count() > 1 || mAmountSeries.count() > 1 || mSeedSeries.count() > 1;
}

// A missing or non-object key leaves the default from the class, so an empty selector covers 0 to
// 100 percent at amount 100.
void SelectorRange::parse(const rapidjson::Value& selector) {
    const auto series = [&](const rapidjson::Value& parent, const char* key, AnimationSeries<float>& s,
                            float& current) {
        const rapidjson::Value* v = Json::member(parent, key);
        if (v == nullptr || !v->IsObject()) return;
        readSeries<float>(*v, s, takeNumber);
        if (!s.empty()) current = s.entries.front();
    };
    series(selector, "start", mStartSeries, mStart);
    series(selector, "end", mEndSeries, mEnd);
    series(selector, "offset", mOffsetSeries, mOffset);
    const rapidjson::Value* options = Json::member(selector, "options");
    // Without options the selector stays in percent, adds, and does not shuffle.
    if (options == nullptr || !options->IsObject()) return;
    Json::readInt(*options, "unit", mUnit);
    Json::readInt(*options, "basis", mBasis);
    Json::readBool(*options, "random", mRandom);
    if (const rapidjson::Value* mode = Json::member(*options, "mode"); mode && mode->IsObject()) {
        readSeries<int>(*mode, mModeSeries, takeInteger);
        if (!mModeSeries.empty()) mMode = MixMode(mModeSeries.entries.front());
    }
    series(*options, "amount", mAmountSeries, mAmount);
    if (const rapidjson::Value* seed = Json::member(*options, "random_seed"); seed && seed->IsObject()) {
        readSeries<int>(*seed, mSeedSeries, takeSeed);
        if (!mSeedSeries.empty()) mSeed = mSeedSeries.entries.front();
    }
}

void SelectorRange::prepareForFrame(long frame) {
    if (!mAnimated) return;
    // An empty series is skipped so that the default stays in place; the same holds for the values
    // below.
    if (!mStartSeries.empty()) set(mStart, mStartSeries.atFrame(frame));
    if (!mEndSeries.empty()) set(mEnd, mEndSeries.atFrame(frame));
    if (!mOffsetSeries.empty()) set(mOffset, mOffsetSeries.atFrame(frame));
    if (!mModeSeries.empty()) set(mMode, MixMode(mModeSeries.atFrame(frame)));
    if (!mAmountSeries.empty()) set(mAmount, mAmountSeries.atFrame(frame));
    // A moving seed counts only while shuffling is on; otherwise it would report a change that
    // leaves the amounts as they were.
    if (mRandom && !mSeedSeries.empty()) set(mSeed, mSeedSeries.atFrame(frame));
}

void SelectorRange::prepareForFloatFrame(double frame) {
    if (!mAnimated) return;
    const auto number = [&](const AnimationSeries<float>& s, float& current) {
        if (s.empty()) return;
        set(current, float(s.atFloatFrame(frame, [](float a, float b, double t) { return float(mixDouble(a, b, t)); })));
    };
    number(mStartSeries, mStart);
    number(mEndSeries, mEnd);
    number(mOffsetSeries, mOffset);
    number(mAmountSeries, mAmount);
    // The mode is a choice between kinds, so it is held rather than mixed between two entries.
    if (!mModeSeries.empty()) set(mMode, MixMode(mModeSeries.heldAtFloatFrame(frame)));
    if (mRandom && !mSeedSeries.empty()) {
        set(mSeed, mSeedSeries.atFloatFrame(frame, [](int a, int b, double t) {
            // Seeds are mixed like numbers and then cut: halfway from 10 to 13 gives 11.5, hence
            // 11.
            return truncatedInt((1 - t) * double(a) + t * double(b));
        }));
    }
}

std::vector<float> SelectorRange::readValue(unsigned n) {
    mChanged = false;
    std::vector<float> amounts;
    // Leaves before the division by n below.
    if (n == 0) return amounts;
    amounts.resize(n);
    const float A = mAmount / 100;
    // The offset moves both ends alike and is in the same unit as they are, so it is added before
    // the percent division.
    float S = mStart + mOffset;
    float E = mEnd + mOffset;
    const bool percent = mUnit == 1;
    if (percent) {
        S /= 100;
        E /= 100;
    }
    const float w = percent ? 1.f / float(n) : 1.f;
    // Ordering the ends makes a start past the end cover the same characters as the reverse.
    const float lo = std::min(S, E), hi = std::max(S, E);
    const float span = hi - lo;
    for (unsigned i = 0; i < n; ++i) {
        const float d = percent ? w * float(i) : float(i);
        const float e = percent ? w * float(i + 1) : float(i + 1);
        float v;
        // Character i spans d to e, and an edge strictly inside it gives the covered share. With 4
        // characters and 0 to 60 percent, w is 0.25 and the third spans 0.5 to 0.75, so it gets
        // 0.1 / 0.25 = 0.4 of A; the amounts are A, A, 0.4 A and 0. Capping at span handles both
        // edges inside one character: 1.25 to 1.75 in characters gives 0.5.
        if (d < lo && lo < e) v = std::min(span, e - lo) / w * A;
        else if (d < hi && hi < e) v = std::min(span, hi - d) / w * A;
        else if (hi <= d || e <= lo) v = 0;
        else v = A;
        amounts[i] = v;
    }
    if (mRandom && n >= 2) shuffle(amounts, mSeed);
    return amounts;
}

// Swaps each place, front to back, with itself or a later one. The sequence of mt19937 is fixed by
// the standard while the order std::shuffle gives is not, so changing how numbers are drawn here
// changes the order a seed stands for.
void SelectorRange::shuffle(std::vector<float>& values, int seed) {
    std::mt19937 generator{static_cast<uint32_t>(seed)};
    const size_t n = values.size();
    for (size_t k = 0; k + 1 < n; ++k) {
        const uint64_t range = n - k;
        unsigned bits = 0;
        while ((uint64_t(1) << bits) < range) ++bits;
        // Keeps just enough low bits to reach range - 1. For range 5 that is 3 bits and mask 7.
        const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : uint32_t((uint64_t(1) << bits) - 1);
        uint32_t u;
        do {
            // Draws past the range are thrown away instead of folded with a modulo, which would
            // favour low values. For range 5, draws of 5, 6 and 7 are repeated.
            u = uint32_t(generator()) & mask;
        } while (u >= range);
        if (u != 0) std::swap(values[k], values[k + u]);
    }
}

} // namespace Core
} // namespace ZKVideoEngine
