#pragma once
// The range selector: a square range given by start, end and offset (percent
// of the text or characters) at an amount, with the two edge characters
// covered in part, optionally shuffled among the characters by a seed. All of
// its values are baked per frame.

#include "text/BaseAnimation.h"
#include "text/BaseSelector.h"

#include <rapidjson/document.h>

namespace ZKVideoEngine {
namespace Core {

class SelectorRange : public BaseSelector {
public:
    explicit SelectorRange(const rapidjson::Value& selector);
    void prepareForFrame(long frame) override;
    void prepareForFloatFrame(double frame) override;
    bool changed() override { return mChanged; }
    MixMode getMixMode() override { return mMode; }
    std::vector<float> readValue(unsigned count) override;

    bool animated() const { return mAnimated; }

    // Shuffles values the way a seed fixes: the same seed and count give the
    // same order on every call.
    static void shuffle(std::vector<float>& values, int seed);

private:
    void parse(const rapidjson::Value& selector);
    template <typename T>
    void set(T& current, const T& value) {
        if (current == value) return;
        current = value;
        mChanged = true;
    }

    bool mAnimated = false;
    bool mChanged = true;
    int mUnit = 1; // 1: percent of the text; otherwise characters
    int mBasis = 1;
    bool mRandom = false;
    AnimationSeries<float> mStartSeries;
    AnimationSeries<float> mEndSeries;
    AnimationSeries<float> mOffsetSeries;
    AnimationSeries<int> mModeSeries;
    AnimationSeries<float> mAmountSeries;
    AnimationSeries<int> mSeedSeries;
    float mStart = 0;
    float mEnd = 100;
    float mOffset = 0;
    MixMode mMode = kAdd;
    float mAmount = 100;
    int mSeed = 0;
};

} // namespace Core
} // namespace ZKVideoEngine
