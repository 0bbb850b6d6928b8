#pragma once
// The render composition of a sub-composite, registered in the edit's
// renderer under the composite's id. Drawing it draws the composite's
// groups and tracks.

#include "edit/ZKEditComp.h"
#include "engine/render/RenderComp.h"

namespace ZKEdit {

class ZKCompositeImpl;

class CompositeComp : public ZKVideoEngine::Core::RenderComp, public ZKEditComp {
public:
    CompositeComp(ZKVideoEngine::Core::RenderComp* renderer, ZKCompositeImpl* composite, int width, int height,
                  unsigned long durationInFrames, const std::string& name);

    ZKCompositeImpl* composite() const { return mComposite; }

    // Both arguments are ignored: the composite draws its current frame.
    void draw(ZKVideoEngine::Core::GLTexture target, const ZKVideoEngine::Core::TimeUnit& time) override;
    // The enabled tracks of the groups that are visible at time.
    void generateSourceTime(const ZKVideoEngine::Core::TimeUnit& time,
                            std::map<std::string, std::vector<double>>& sourceTimes) override;

    // The composition's own drawing of the layers the composite put in it.
    void drawLayers() override;
    bool finalPassSwitch() const override { return mFlipOutputEnabled; }
    void setFinalPassSwitch(bool on) override { mFlipOutputEnabled = on; }

private:
    ZKCompositeImpl* mComposite;
};

} // namespace ZKEdit
