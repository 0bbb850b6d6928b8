#include "edit/ZKTextAnimationPackage.h"

namespace ZKEdit {

ZKTextAnimationPackage::ZKTextAnimationPackage(const std::string& folder)
    : ZKConfigBasedPackage(ZKVE_RESOURCE_TEXT_ANIMATION, folder) {}

bool ZKTextAnimationPackage::isValid() const {
    return resourceData()->fileType != ZKVE_MEDIA_FILE_UNKNOWN &&
           moduleType() == requiredModuleType(ZKVE_RESOURCE_TEXT_ANIMATION);
}

} // namespace ZKEdit
