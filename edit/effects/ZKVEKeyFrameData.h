#pragma once
// Public keyframe vocabulary: which track property a keyframe store animates,
// the easing of a keyframe, and the public copy of one keyframe.

#include "edit/ZKVESegmentPath.h"
#include "edit/ZKVEVariant.h"

#include <cstdint>

namespace ZKEdit {

enum ZKVEKeyframeType : int32_t {
    ZKVE_KEYFRAME_OPACITY = 0,
    ZKVE_KEYFRAME_POSITION = 1,
    ZKVE_KEYFRAME_SCALE = 2,
    ZKVE_KEYFRAME_ROTATION = 3,
};

// 0..31 are the engine's easing kinds (Hold, Linear, then In, Out and InOut
// of each family); 32 eases along a drawn segment path. Stored in projects.
enum ZKVEProgressInterpolatorType : int32_t {
    ZKVE_INTERPOLATOR_HOLD = 0,
    ZKVE_INTERPOLATOR_LINEAR = 1,
    ZKVE_INTERPOLATOR_PATH = 32,
};

struct ZKVEKeyFrameData {
    ZKVEProgressInterpolatorType type = ZKVE_INTERPOLATOR_LINEAR;
    ZKVEVariant value;
    ZKVESegmentPath path;
};

} // namespace ZKEdit
