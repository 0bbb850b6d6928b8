/*
 * Hands the time set on the composition to its CameraTemplateManager, which maps it and stores it
 * through the base class's setter.
 */
#include "replace/CameraMainComp.h"

#include "replace/CameraTemplateManager.h"

namespace ZKVideoEngine {
namespace Core {

CameraMainComp::CameraMainComp(RenderComp* parent, std::string name, CameraTemplateManager* owner)
    : RenderComp(parent, std::move(name)), mOwner(owner) {}

CameraMainComp::~CameraMainComp() = default;

bool CameraMainComp::setCurrentCompTime(const TimeUnit& time) {
    return mOwner->setCurrentTime(this, time);
}

} // namespace Core
} // namespace ZKVideoEngine
