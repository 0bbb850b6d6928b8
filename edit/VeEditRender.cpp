/*
 * Runs the manager's composite drawing as the renderer's frame, under the draw lock.
 */
#include "edit/VeEditRender.h"

#include "core/SemaphoreLock.h"
#include "edit/ZKEditManagerInternal.h"

namespace ZKEdit {

using namespace ZKVideoEngine::Core;

VeEditRender::VeEditRender(ZKEditManagerInternal* manager, Config* config, bool flipVertical, unsigned outputTexture,
                           int outputFramebuffer)
    : RenderManager(config, flipVertical, outputTexture, outputFramebuffer), mManager(manager) {}

void VeEditRender::draw(GLTexture, const TimeUnit&) {
    SemaphoreLock drawing(*drawLock());
    // Without the lock the frame is skipped, before beginFrame has touched anything.
    if (!drawing.held()) return;
    beginFrame();
    mManager->ZKCompositeImpl::draw();
}

void VeEditRender::generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& sourceTimes) {
    // The qualified call names the composite's version explicitly, without virtual dispatch.
    mManager->ZKCompositeImpl::generateSourceTime(time, sourceTimes);
}

// Calls the base drawing directly; a plain draw would take the lock again.
void VeEditRender::drawLayers() { RenderComp::draw(GLTexture(0), currentLocalTime()); }

} // namespace ZKEdit
