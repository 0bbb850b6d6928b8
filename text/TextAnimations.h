#pragma once
// The animated character properties of a text animator: anchor, position,
// scale and line spacing (two components per frame), skew with its axis,
// rotation, opacity and tracking. Each loads its series from one JSON object,
// evaluates at integer or fractional frames, and readValue clears changed.

#include "core/Vec2.h"
#include "text/BaseAnimation.h"

namespace ZKVideoEngine {
namespace Core {

// Two components per frame: entries are arrays of numbers.
class AnimateVec2 : public BaseAnimation {
public:
    void prepareForFrame(long frame) override;
    void prepareForFloatFrame(double frame) override;
    Vec2 readValue() {
        mChanged = false;
        return mValue;
    }

protected:
    // divisor divides every component at load (scale entries are percent).
    AnimateVec2(const rapidjson::Value& object, float divisor);
    void update(const Vec2& value);

    AnimationSeries<Vec2> mSeries;
    Vec2 mValue;
};

class AnimateAnchor : public AnimateVec2 {
public:
    explicit AnimateAnchor(const rapidjson::Value& object) : AnimateVec2(object, 1) {}
};

class AnimatePosition : public AnimateVec2 {
public:
    explicit AnimatePosition(const rapidjson::Value& object) : AnimateVec2(object, 1) {}
};

class AnimateScale : public AnimateVec2 {
public:
    explicit AnimateScale(const rapidjson::Value& object) : AnimateVec2(object, 100) {}
};

class AnimateLineSpace : public AnimateVec2 {
public:
    explicit AnimateLineSpace(const rapidjson::Value& object) : AnimateVec2(object, 1) {}
};

// One number per frame.
class AnimateNumber : public BaseAnimation {
public:
    void prepareForFrame(long frame) override;
    void prepareForFloatFrame(double frame) override;
    float readValue() {
        mChanged = false;
        return mValue;
    }

protected:
    AnimateNumber(const rapidjson::Value& object, float divisor);

    AnimationSeries<float> mSeries;
    float mValue = 0;
};

class AnimateRotation : public AnimateNumber {
public:
    explicit AnimateRotation(const rapidjson::Value& object) : AnimateNumber(object, 1) {}
};

class AnimateOpacity : public AnimateNumber {
public:
    explicit AnimateOpacity(const rapidjson::Value& object) : AnimateNumber(object, 100) {}
};

// The skew amount and the skew axis, two series of their own.
class AnimateSkew : public BaseAnimation {
public:
    // axis may be null: the axis stays 0.
    AnimateSkew(const rapidjson::Value& skew, const rapidjson::Value* axis);
    void prepareForFrame(long frame) override;
    void prepareForFloatFrame(double frame) override;
    Vec2 readValue() {
        mChanged = false;
        return mValue;
    }

private:
    AnimationSeries<float> mSkew;
    AnimationSeries<float> mAxis;
    Vec2 mValue; // x: skew, y: axis
};

class AnimateTracking : public BaseAnimation {
public:
    enum TrackingType : int {
        kBoth = 1,       // half the amount on each side
        kBefore = 2,     // the whole amount along x
        kAfter = 3,      // the whole amount along y
    };

    explicit AnimateTracking(const rapidjson::Value& object);
    void prepareForFrame(long frame) override;
    void prepareForFloatFrame(double frame) override;
    Vec2 readValue() {
        mChanged = false;
        return mValue;
    }

private:
    void shape();
    // Takes the evaluated kind; shapes the value again when it or the amount changed.
    void update(bool amountChanged, int type);

    AnimationSeries<int> mType;
    AnimationSeries<float> mAmount;
    float mCurrentAmount = 0;
    int mCurrentType = kBoth;
    Vec2 mValue;
};

} // namespace Core
} // namespace ZKVideoEngine
