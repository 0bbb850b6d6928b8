/*
 * Builds one animator from its JSON object and applies it to the per-character records. The
 * constructor turns known keys into animations, at most one per kind, and hands the selector array
 * to the mixer. The prepare calls bring animations and selectors to the same frame. apply then
 * weights each animation's value by the mixer's amount for every character and writes it into the
 * records. Reading the values lowers their change flags, so changed belongs between prepare and
 * apply.
 */
#include "text/TextAnimator.h"

#include "core/Json.h"
#include "core/Log.h"
#include "text/AnimateColor.h"
#include "text/TextAnimations.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {

namespace {

using Type = BaseAnimation::AnimationType;

// The animator keys whose value is one series object, with what they build.
struct Row {
    const char* key;
    Type type;
    BaseAnimation* (*create)(const rapidjson::Value&);
};

// Wraps the constructor in a function, since a constructor's address cannot be stored in the
// table. The caller owns the result.
template <typename T>
BaseAnimation* make(const rapidjson::Value& v) {
    return new T(v);
}

// The class in a row must be the one apply casts that kind to, because the static_cast there
// checks nothing. "selector" and "skew" are absent because the constructor handles them apart.
const Row kRows[] = {
    {"anchor", BaseAnimation::kAnchor, make<AnimateAnchor>},
    {"position", BaseAnimation::kPosition, make<AnimatePosition>},
    {"scale", BaseAnimation::kScale, make<AnimateScale>},
    {"rotate", BaseAnimation::kRotate, make<AnimateRotation>},
    {"opacity", BaseAnimation::kOpacity, make<AnimateOpacity>},
    {"text_fill", BaseAnimation::kFillColor, make<AnimateFillColor>},
    {"text_stroke", BaseAnimation::kStrokeColor, make<AnimateStrokeColor>},
    {"text_track", BaseAnimation::kTracking, make<AnimateTracking>},
    {"line_spacing", BaseAnimation::kLineSpacing, make<AnimateLineSpace>},
};

void ignored(const std::string& key, const char* wanted) {
    androidLogW("TextAnimator: \"%s\" is not %s; ignored", key.c_str(), wanted);
}

} // namespace

TextAnimator::TextAnimator(const rapidjson::Value& animator) {
    if (!animator.IsObject()) {
        androidLogW("TextAnimator: an animator is not an object; it animates nothing");
        // Leaves mAnimations empty, so isValid is false.
        return;
    }
    for (auto it = animator.MemberBegin(); it != animator.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& value = it->value;
        if (key == "selector") {
            // Loading replaces the selectors, so with a repeated "selector" key the last array
            // counts, while for the animations the first does.
            if (value.IsArray()) mMixer.loadFromJson(value);
            else ignored(key, "an array");
            continue;
        }
        if (key == "skew") {
            if (!value.IsObject()) {
                ignored(key, "an object");
            } else if (mAnimations.count(BaseAnimation::kSkew) == 0) {
                // The axis is a sibling key, looked up here so that its position in the object
                // does not matter. A "skew_axis" without "skew" builds nothing.
                const rapidjson::Value* axis = Json::member(animator, "skew_axis");
                mAnimations[BaseAnimation::kSkew].reset(new AnimateSkew(value, axis));
            }
            continue;
        }
        // A key that matches no row is passed over without a log line.
        for (const Row& row : kRows) {
            if (key != row.key) continue;
            if (!value.IsObject()) ignored(key, "an object");
            // The first occurrence of a key wins.
            else if (mAnimations.count(row.type) == 0) mAnimations[row.type].reset(row.create(value));
            break;
        }
    }
}

void TextAnimator::prepareForFrame(long frame) {
    for (auto& entry : mAnimations) entry.second->prepareForFrame(frame);
    mMixer.prepareForFrame(frame);
}

void TextAnimator::prepareForFloatFrame(double frame) {
    for (auto& entry : mAnimations) entry.second->prepareForFloatFrame(frame);
    mMixer.prepareForFloatFrame(frame);
}

bool TextAnimator::changed() {
    for (auto& entry : mAnimations) {
        if (entry.second->changed()) return true;
    }
    return mMixer.changed();
}

// Each kind is a bit of its own, so the result is a mask that can be tested for several kinds at
// once.
int TextAnimator::animationTypes() const {
    int types = 0;
    for (const auto& entry : mAnimations) types |= entry.first;
    return types;
}

TextAnimator::Applied TextAnimator::apply(std::vector<AnimationData>& records, float m, const Color& fill,
                                          const Color& stroke) {
    Applied applied;
    const unsigned n = unsigned(records.size());
    // Asked before readValue, because reading a range selector lowers its flag.
    if (mMixer.changed()) applied.valueChanged = true;
    // The amounts depend only on the selectors' current values: every
    // animation of the animator takes the same ones.
    const std::vector<float> s = mMixer.readValue(n);
    for (auto& entry : mAnimations) {
        BaseAnimation* animation = entry.second.get();
        // Also asked before the value is read in the switch below, which lowers the flag.
        if (animation->changed()) {
            // These two move characters apart, so they are reported separately from changes that
            // only alter how a character is drawn.
            if (entry.first == BaseAnimation::kTracking || entry.first == BaseAnimation::kLineSpacing) {
                applied.relayout = true;
            } else {
                applied.valueChanged = true;
            }
        }
        switch (entry.first) {
        case BaseAnimation::kAnchor: {
            const Vec2 v = static_cast<AnimateAnchor*>(animation)->readValue();
            // Offsets add to what earlier animators left in the record. An anchor of (10, 0) with
            // m = 2 and an amount of 0.5 adds (10, 0).
            for (unsigned i = 0; i < n; ++i) records[i].anchor += v * m * s[i];
            break;
        }
        case BaseAnimation::kPosition: {
            const Vec2 v = static_cast<AnimatePosition*>(animation)->readValue();
            for (unsigned i = 0; i < n; ++i) records[i].position += v * m * s[i];
            break;
        }
        case BaseAnimation::kScale: {
            const Vec2 v = static_cast<AnimateScale*>(animation)->readValue();
            // Moves the factor from 1 toward v by the amount, then multiplies: v = 1.5 at 0.5
            // gives 1.25, turning a scale of 2 into 2.5. Multiplying by v * s[i] instead would
            // shrink characters with amount 0 to nothing.
            for (unsigned i = 0; i < n; ++i) records[i].scale *= Vec2(1, 1) + (v - Vec2(1, 1)) * s[i];
            break;
        }
        case BaseAnimation::kSkew: {
            const Vec2 v = static_cast<AnimateSkew*>(animation)->readValue();
            // Not a length, so m is left out; the same goes for rotation.
            for (unsigned i = 0; i < n; ++i) records[i].skew += v * s[i];
            break;
        }
        case BaseAnimation::kRotate: {
            const float v = static_cast<AnimateRotation*>(animation)->readValue();
            for (unsigned i = 0; i < n; ++i) records[i].rotation += v * s[i];
            break;
        }
        case BaseAnimation::kOpacity: {
            const float v = static_cast<AnimateOpacity*>(animation)->readValue();
            // Blends toward v instead of adding, so amount 0 keeps the record's opacity and amount
            // 1 replaces it. From 1 toward 0.2 at 0.25 gives 0.05 + 0.75 = 0.8.
            for (unsigned i = 0; i < n; ++i) records[i].opacity = v * s[i] + records[i].opacity * (1 - s[i]);
            break;
        }
        case BaseAnimation::kFillColor:
        case BaseAnimation::kStrokeColor: {
            const bool isFill = entry.first == BaseAnimation::kFillColor;
            AnimateColor* color = static_cast<AnimateColor*>(animation);
            for (unsigned i = 0; i < n; ++i) {
                Color& c = isFill ? records[i].fill : records[i].stroke;
                // Filled in before the mix, so that the blend starts from the text's own colour. A
                // colour already set by an earlier animator is kept and blended further.
                if (c.isNil()) c = isFill ? fill : stroke;
                c = color->readValue(c, s[i]);
            }
            break;
        }
        case BaseAnimation::kTracking: {
            const Vec2 v = static_cast<AnimateTracking*>(animation)->readValue();
            // Both sides scale with m like the other offsets, and several animators add up.
            for (unsigned i = 0; i < n; ++i) records[i].tracking += v * m * s[i];
            break;
        }
        case BaseAnimation::kLineSpacing: {
            const Vec2 v = static_cast<AnimateLineSpace*>(animation)->readValue();
            for (unsigned i = 0; i < n; ++i) records[i].lineSpacing += v * m * s[i];
            break;
        }
        // A kind without a case leaves the records as they are.
        default: break;
        }
    }
    return applied;
}

} // namespace Core
} // namespace ZKVideoEngine
