#pragma once
// The edit's scene renderer: a renderer whose root composition is the edit
// manager's root composite, and whose composition drawing is the composite
// drawing of the edit's groups and tracks.

#include "edit/ZKEditComp.h"
#include "engine/render/RenderManager.h"

namespace ZKEdit {

class ZKEditManagerInternal;

class VeEditRender : public ZKVideoEngine::Core::RenderManager, public ZKEditComp {
public:
    VeEditRender(ZKEditManagerInternal* manager, ZKVideoEngine::Core::Config* config, bool flipVertical,
                 unsigned outputTexture, int outputFramebuffer);

    ZKEditManagerInternal* editManager() const { return mManager; }

    // Both arguments are ignored: under the draw lock, the root composite
    // draws itself at the scene's current time.
    void draw(ZKVideoEngine::Core::GLTexture target, const ZKVideoEngine::Core::TimeUnit& time) override;
    void generateSourceTime(const ZKVideoEngine::Core::TimeUnit& time,
                            std::map<std::string, std::vector<double>>& sourceTimes) override;

    // The composition's own drawing of the layers the composite put in it.
    void drawLayers() override;
    bool finalPassSwitch() const override { return mFlipOutputEnabled; }
    void setFinalPassSwitch(bool on) override { mFlipOutputEnabled = on; }

private:
    ZKEditManagerInternal* mManager;
};

} // namespace ZKEdit
