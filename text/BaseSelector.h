#pragma once
// A selector of a text animator: one amount per character, and how its
// amounts combine with those of the selectors before it.

#include <vector>

namespace ZKVideoEngine {
namespace Core {

class BaseSelector {
public:
    enum SelectorType : int { kRange = 1 };
    enum MixMode : int {
        kAdd = 1,
        kSubtract = 2,
        kIntersect = 3,
        kMin = 4,
        kMax = 5,
        kDifference = 6,
    };

    explicit BaseSelector(SelectorType type) : mType(type) {}
    virtual ~BaseSelector() = default;
    virtual void prepareForFrame(long frame) = 0;
    virtual void prepareForFloatFrame(double frame) = 0;
    virtual bool changed() = 0;
    virtual MixMode getMixMode() = 0;
    // One amount per character, in character order.
    virtual std::vector<float> readValue(unsigned count) = 0;

    SelectorType type() const { return mType; }

private:
    SelectorType mType;
};

} // namespace Core
} // namespace ZKVideoEngine
