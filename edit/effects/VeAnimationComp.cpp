#include "edit/effects/VeAnimationComp.h"

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

// The layer it shows belongs to an animation, not to it.
VeAnimationComp::~VeAnimationComp() { clearLayer(); }

bool VeAnimationComp::setCurrentCompTime(const TimeUnit&) { return RenderComp::setCurrentCompTime(mAnimationTime); }

} // namespace ZKEdit
