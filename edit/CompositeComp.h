#pragma once
// The render composition of a sub-composite, registered in the edit's
// renderer under the composite's id. Drawing the composite's groups and
// tracks into it comes with the tracks.

#include "engine/render/RenderComp.h"

namespace ZKEdit {

class ZKCompositeImpl;

class CompositeComp : public ZKVideoEngine::Core::RenderComp {
public:
    CompositeComp(ZKVideoEngine::Core::RenderComp* renderer, ZKCompositeImpl* composite, int width, int height,
                  unsigned long durationInFrames, const std::string& name);

    ZKCompositeImpl* composite() const { return mComposite; }

private:
    ZKCompositeImpl* mComposite;
};

} // namespace ZKEdit
