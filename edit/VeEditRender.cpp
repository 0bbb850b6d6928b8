#include "edit/VeEditRender.h"

namespace ZKEdit {

VeEditRender::VeEditRender(ZKEditManagerInternal* manager, ZKVideoEngine::Core::Config* config, bool flipVertical,
                           unsigned outputTexture, int outputFramebuffer)
    : RenderManager(config, flipVertical, outputTexture, outputFramebuffer), mManager(manager) {}

} // namespace ZKEdit
