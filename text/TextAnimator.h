#pragma once
// One animator of a text animation: its selector mixer and its animated
// properties, one per kind, applied in the order of their kind's bit.

#include "core/Color.h"
#include "text/AnimationData.h"
#include "text/BaseAnimation.h"
#include "text/SelectorMixer.h"

#include <rapidjson/document.h>

#include <map>
#include <memory>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class TextAnimator {
public:
    explicit TextAnimator(const rapidjson::Value& animator);
    TextAnimator(const TextAnimator&) = delete;
    TextAnimator& operator=(const TextAnimator&) = delete;

    void prepareForFrame(long frame);
    void prepareForFloatFrame(double frame);
    // Any animation changed, else whether the mixer did.
    bool changed();
    bool isValid() const { return !mAnimations.empty(); }
    // The OR of the kinds of its animations.
    int animationTypes() const;

    SelectorMixer& mixer() { return mMixer; }
    const std::map<BaseAnimation::AnimationType, std::unique_ptr<BaseAnimation>>& animations() const {
        return mAnimations;
    }

    // What applying the animator to the characters reported.
    struct Applied {
        bool valueChanged = false; // the mixer or a value property changed
        bool relayout = false;     // tracking or line spacing changed
    };
    // Changes every record by its amount: offsets scaled by sizeRatio (the
    // layer's font size over the size the animation was authored at); a nil
    // colour first takes the text's own.
    Applied apply(std::vector<AnimationData>& records, float sizeRatio, const Color& fill, const Color& stroke);

private:
    SelectorMixer mMixer;
    std::map<BaseAnimation::AnimationType, std::unique_ptr<BaseAnimation>> mAnimations;
};

} // namespace Core
} // namespace ZKVideoEngine
