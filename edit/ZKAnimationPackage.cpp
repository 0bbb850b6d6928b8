/*
 * Loads a folder as an animation package through the base class and checks its file type and
 * module type.
 */
#include "edit/ZKAnimationPackage.h"

namespace ZKEdit {

ZKAnimationPackage::ZKAnimationPackage(const std::string& folder) : ZKConfigBasedPackage(ZKVE_RESOURCE_ANIMATION, folder) {}

bool ZKAnimationPackage::isValid() const {
    return resourceData()->fileType == ZKVE_MEDIA_FILE_PACKAGE && moduleType() == requiredModuleType(ZKVE_RESOURCE_ANIMATION);
}

} // namespace ZKEdit
