#pragma once
// The edit's scene renderer: a renderer whose root composition is the edit
// manager's root composite. Drawing the composites in place of the
// renderer's own composition drawing comes with the tracks.

#include "engine/render/RenderManager.h"

namespace ZKEdit {

class ZKEditManagerInternal;

class VeEditRender : public ZKVideoEngine::Core::RenderManager {
public:
    VeEditRender(ZKEditManagerInternal* manager, ZKVideoEngine::Core::Config* config, bool flipVertical,
                 unsigned outputTexture, int outputFramebuffer);

    ZKEditManagerInternal* editManager() const { return mManager; }

private:
    ZKEditManagerInternal* mManager;
};

} // namespace ZKEdit
