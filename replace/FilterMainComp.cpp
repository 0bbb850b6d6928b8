#include "replace/FilterMainComp.h"

#include "core/VeSeconds.h"

namespace ZKVideoEngine {
namespace Core {

FilterMainComp::FilterMainComp(RenderComp* parent, std::string name) : RenderComp(parent, std::move(name)) {}

FilterMainComp::~FilterMainComp() = default;

bool FilterMainComp::setCurrentCompTime(const TimeUnit& time) {
    const double length = duration();
    // An empty filter has nothing to wrap around: it holds its first frame.
    const double seconds = length > 0 ? VeSecondsMod(time.seconds(), length, true) : 0.0;
    RenderComp::setCurrentCompTime(TimeUnit(seconds, frameRate()));
    return true;
}

} // namespace Core
} // namespace ZKVideoEngine
