#pragma once
// The public handles of the effects a visual track carries, one kind per
// list of the track. The kinds' own settings join these with the effects.

#include "edit/ZKVENoneCopyable.h"

#include <cstdint>
#include <string>

namespace ZKEdit {

class ZKVETrackEffect : public ZKVENoneCopyable {
public:
    ~ZKVETrackEffect() override = default;
    // "effect_" followed by a unique number.
    virtual std::string uuid() = 0;
};

class ZKVEGenericEffect : public virtual ZKVETrackEffect {};
class ZKVEFilterEffect : public virtual ZKVETrackEffect {};
class ZKVEVideoEffect : public virtual ZKVETrackEffect {};
class ZKVEAnimationEffect : public virtual ZKVETrackEffect {};
class ZKVETrackAnimationEffect : public virtual ZKVETrackEffect {};

// Stored in saved projects.
enum ZKVEGenericEffectType : int32_t {
    ZKVE_GENERIC_COLOR_ADJUST = 0,
    ZKVE_GENERIC_CHROMA_KEY = 1,
    ZKVE_GENERIC_GAUSSIAN_BLUR = 2,
    ZKVE_GENERIC_FACE_BEAUTY = 3,
    ZKVE_GENERIC_MULTI_COLOR_KEY = 4,
    ZKVE_GENERIC_TRACK_MATTE = 5,
};

} // namespace ZKEdit
