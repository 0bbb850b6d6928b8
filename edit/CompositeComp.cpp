#include "edit/CompositeComp.h"

namespace ZKEdit {

CompositeComp::CompositeComp(ZKVideoEngine::Core::RenderComp* renderer, ZKCompositeImpl* composite, int width,
                             int height, unsigned long durationInFrames, const std::string& name)
    : RenderComp(renderer, width, height, durationInFrames, name), mComposite(composite) {}

} // namespace ZKEdit
