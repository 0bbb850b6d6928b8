#pragma once
// What the composite drawing needs of a media track's transition into the
// next media track of its group: its length, the two pictures, and the mix
// drawn into the composition. The transition effects plug in here.

namespace ZKVideoEngine {
namespace Core {
class RenderComp;
class TimeUnit;
struct GLTexture;
} // namespace Core
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKCompositeTransition {
public:
    virtual ~ZKCompositeTransition() = default;
    // Seconds at the end of the track during which it hands over.
    virtual double transitionDuration() = 0;
    virtual void setFirstTexture(const ZKVideoEngine::Core::GLTexture& texture) = 0;
    virtual void setSecondTexture(const ZKVideoEngine::Core::GLTexture& texture) = 0;
    // Draws the mix into comp at time; the result is comp's read texture.
    virtual void drawTransition(ZKVideoEngine::Core::RenderComp* comp, const ZKVideoEngine::Core::TimeUnit& time) = 0;
};

// A track that can hand over to the next one with a transition.
class ZKTransitionHolder {
public:
    virtual ~ZKTransitionHolder() = default;
    virtual bool hasTransition() = 0;
    // Null without one.
    virtual ZKCompositeTransition* compositeTransition() = 0;
};

} // namespace ZKEdit
