#include "edit/ZKCompositeImpl.h"

#include "core/Unique.h"
#include "edit/CompositeComp.h"
#include "edit/ZKEditManagerInternal.h"
#include "engine/render/RenderManager.h"

#include <cmath>

namespace ZKEdit {

ZKCompositeImpl::ZKCompositeImpl(ZKEditManagerInternal* manager) : mManager(manager) {}

ZKCompositeImpl::ZKCompositeImpl(ZKEditManagerInternal* manager, int width, int height, double fps,
                                 long durationInFrames)
    : mManager(manager) {
    makeComp(width, height, fps, durationInFrames);
}

ZKCompositeImpl::ZKCompositeImpl(ZKEditManagerInternal* manager, long durationInFrames)
    : mManager(manager), mFollow(true) {
    makeComp(manager->width(), manager->height(), manager->fps(), durationInFrames);
}

ZKCompositeImpl::~ZKCompositeImpl() { clear(); }

void ZKCompositeImpl::makeComp(int width, int height, double fps, long durationInFrames) {
    const unsigned long frames = durationInFrames > 0 ? static_cast<unsigned long>(durationInFrames) : 0;
    mComp = new CompositeComp(mManager->render(), this, width, height, frames,
                              ZKVideoEngine::Core::Unique::GenerateID());
    mComp->setFrameRate(fps);
    setDurationInFrame(durationInFrames);
}

ZKVEEditManager* ZKCompositeImpl::editManager() { return mManager ? mManager->facade() : nullptr; }

int ZKCompositeImpl::width() { return mComp ? mComp->width(false) : 0; }
int ZKCompositeImpl::height() { return mComp ? mComp->height(false) : 0; }
int ZKCompositeImpl::fps() { return mComp ? static_cast<int>(std::lround(mComp->frameRate())) : 0; }
long ZKCompositeImpl::frames() { return mComp ? static_cast<long>(mComp->durationFrame()) : 0; }
double ZKCompositeImpl::duration() { return mComp ? mComp->duration() : 0; }
std::string ZKCompositeImpl::uuid() { return mComp ? mComp->name() : std::string(); }

bool ZKCompositeImpl::isEditManager() { return mManager != nullptr && uuid() == mManager->uuid(); }

void ZKCompositeImpl::setDurationInFrame(long frames) {
    if (mComp == nullptr) return;
    mComp->setCompDuration(frames > 0 ? static_cast<unsigned long>(frames) : 0UL);
}

void ZKCompositeImpl::setCurrentComp(ZKVideoEngine::Core::RenderComp* comp) {
    if (mComp != nullptr) clear();
    mComp = comp;
}

void ZKCompositeImpl::clear() {
    if (mComp == nullptr) return;
    if (!mComp->isMainComp()) {
        ZKVideoEngine::Core::RenderManager* renderer = mManager ? mManager->render() : nullptr;
        if (renderer != nullptr) renderer->removeComp(mComp->name(), true);
    }
    mComp = nullptr;
}

} // namespace ZKEdit
