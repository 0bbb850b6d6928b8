#pragma once
// The public handles of the effects a visual track carries, one kind per
// list of the track. The kinds' own settings join these with the effects.

#include "edit/ZKVENoneCopyable.h"
#include "edit/ZKVETypes.h"
#include "edit/ZKVEVariant.h"

#include <cstdint>
#include <map>
#include <string>

namespace ZKEdit {

class ZKVETrackEffect : public ZKVENoneCopyable {
public:
    ~ZKVETrackEffect() override = default;
    // "effect_" followed by a unique number.
    virtual std::string uuid() = 0;
};

// Stored in saved projects.
enum ZKVEEffectType : int32_t {
    ZKVE_EFFECT_TRANSITION = 0,
    ZKVE_EFFECT_TEXT_ANIMATION = 3,
    ZKVE_EFFECT_FILTER = 4,
    ZKVE_EFFECT_ANIMATION = 5,
    ZKVE_EFFECT_VIDEO_EFFECT = 6,
    ZKVE_EFFECT_TRACK_ANIMATION = 7,
    ZKVE_EFFECT_GENERIC = 8,
};

// How the range is anchored to the track; stored in saved projects.
enum ZKVEEffectTimeFollowType : int32_t {
    ZKVE_EFFECT_FOLLOW_ABSOLUTE = 0,
    ZKVE_EFFECT_FOLLOW_TRACK_START = 1,
    ZKVE_EFFECT_FOLLOW_TRACK_END = 2,
    ZKVE_EFFECT_FOLLOW_WHOLE_TRACK = 3,
};

// How a package-playing effect maps its time onto its package.
enum ZKVEEffectTimeExtendType : int32_t {
    ZKVE_EFFECT_EXTEND_LOOP_WITH_SPEED = 0,
    ZKVE_EFFECT_EXTEND_LOOP = 1,
    ZKVE_EFFECT_EXTEND_STRETCH = 2,
    ZKVE_EFFECT_EXTEND_UNCHANGED = 3,
};

// The operations every effect shares. Each has a neutral body so that a
// list may hand out handles that are not effects of the edit's own kinds
// (the chain's stand-ins).
class ZKVEBaseEffect : public virtual ZKVETrackEffect {
public:
    ~ZKVEBaseEffect() override = default;

    virtual bool isValid() { return false; }
    virtual ZKVEEffectType type() { return ZKVE_EFFECT_GENERIC; }
    virtual double startTime() const { return 0; }
    virtual double duration() const { return 0; }
    virtual ZKVEEffectTimeFollowType followType() { return ZKVE_EFFECT_FOLLOW_TRACK_START; }
    virtual ZKVEEffectTimeExtendType extendType() { return ZKVE_EFFECT_EXTEND_STRETCH; }
    virtual void setStartTime(double) {}
    virtual void setDuration(double) {}
    virtual void setEffectFollowType(ZKVEEffectTimeFollowType) {}
    virtual void setEffectExtendType(ZKVEEffectTimeExtendType) {}
    virtual void setSpeed(float) {}
    virtual void setDurationOfOneCycle(double) {}
    virtual float speed() const { return 1; }
    virtual double durationOfOneCycle() { return 0; }
};

// Stored in saved projects.
enum ZKVEGenericEffectType : int32_t {
    ZKVE_GENERIC_COLOR_ADJUST = 0,
    ZKVE_GENERIC_CHROMA_KEY = 1,
    ZKVE_GENERIC_GAUSSIAN_BLUR = 2,
    ZKVE_GENERIC_FACE_BEAUTY = 3,
    ZKVE_GENERIC_MULTI_COLOR_KEY = 4,
    ZKVE_GENERIC_TRACK_MATTE = 5,
};

class ZKVEResource;

class ZKVEGenericEffect : public virtual ZKVEBaseEffect {
public:
    virtual ZKVEGenericEffectType genericEffectType() { return ZKVE_GENERIC_COLOR_ADJUST; }
    // Every attribute back to the kind's default, applied.
    virtual void resetAttributes() {}
    // False for a name the kind does not have.
    virtual bool setAttribute(const std::string&, ZKVEVariant) { return false; }
    virtual bool setAttributeFloat(const std::string&, float) { return false; }
    // A colour text ("#RRGGBB", "#AARRGGBB", ...).
    virtual bool setAttributeColor(const std::string&, const std::string&) { return false; }
    virtual bool attribute(const std::string&, ZKVEVariant&) { return false; }
    virtual const std::map<std::string, ZKVEVariant>* getAttributes() { return nullptr; }
};

class ZKVEFilterEffect : public virtual ZKVEBaseEffect {
public:
    virtual float getAlpha() const { return 1; }
    // Kept within 0..1.
    virtual void setAlpha(float) {}
    virtual bool setResource(const ZKVEResource&, ZKVE_ERROR_CODE*) { return false; }
    // Null without package; not the caller's.
    virtual ZKVEResource* resource() { return nullptr; }
};

class ZKVEVideoEffect : public virtual ZKVEBaseEffect {
public:
    virtual bool setResource(const ZKVEResource&, ZKVE_ERROR_CODE*) { return false; }
    // Null without package; not the caller's.
    virtual ZKVEResource* resource() { return nullptr; }
};
class ZKVEAnimationEffect : public virtual ZKVEBaseEffect {
public:
    // −201 for an invalid resource, −202 for one that is not an animation.
    virtual bool setResource(const ZKVEResource&, ZKVE_ERROR_CODE*) { return false; }
    // Null without package; not the caller's.
    virtual ZKVEResource* resource() { return nullptr; }
};

class ZKVETrackAnimationEffect : public virtual ZKVEBaseEffect {
public:
    // −201 for an invalid resource, −202 for one that is not a track animation.
    virtual bool setResource(const ZKVEResource&, ZKVE_ERROR_CODE*) { return false; }
    // Null without package; not the caller's.
    virtual ZKVEResource* resource() { return nullptr; }
};


} // namespace ZKEdit
