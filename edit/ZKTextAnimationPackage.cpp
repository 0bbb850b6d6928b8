#include "edit/ZKTextAnimationPackage.h"

#include "edit/ZKEditTextAnimatorGroup.h"
#include "edit/ZKPackagePath.h"

namespace ZKEdit {

ZKTextAnimationPackage::ZKTextAnimationPackage(const std::string& folder)
    : ZKConfigBasedPackage(ZKVE_RESOURCE_TEXT_ANIMATION, folder) {
    if (resourceData()->fileType == ZKVE_MEDIA_FILE_UNKNOWN) return;
    // The probe's own rule for the file: inside the folder, no link out of it.
    const std::string path = ZKPackagePath::configFile(resourceData()->path);
    if (!path.empty()) mAnimation = new ZKEditTextAnimatorGroup(path);
}

ZKTextAnimationPackage::~ZKTextAnimationPackage() { delete mAnimation; }

bool ZKTextAnimationPackage::isValid() const {
    return resourceData()->fileType != ZKVE_MEDIA_FILE_UNKNOWN &&
           moduleType() == requiredModuleType(ZKVE_RESOURCE_TEXT_ANIMATION);
}

} // namespace ZKEdit
