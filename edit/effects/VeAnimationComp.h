#pragma once
// The animation manager's own composition: it holds the one animation
// layer drawn for a frame and always shows the manager's content time of
// that frame, whatever time it is reached with.

#include "core/TimeUnit.h"
#include "engine/render/RenderComp.h"

#include <string>

namespace ZKEdit {

class VeAnimationComp : public ZKVideoEngine::Core::RenderComp {
public:
    VeAnimationComp(ZKVideoEngine::Core::RenderComp* parent, const std::string& name) : RenderComp(parent, name) {}
    ~VeAnimationComp() override;

    // The given time is ignored: the animation time set for the frame is used.
    bool setCurrentCompTime(const ZKVideoEngine::Core::TimeUnit& time) override;

    void setAnimationTime(const ZKVideoEngine::Core::TimeUnit& time) { mAnimationTime = time; }
    const ZKVideoEngine::Core::TimeUnit& animationTime() const { return mAnimationTime; }

private:
    ZKVideoEngine::Core::TimeUnit mAnimationTime;
};

} // namespace ZKEdit
