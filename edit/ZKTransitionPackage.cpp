/*
 * Hands the transition kind to the base class and accepts only folders recognised as packages of
 * the matching module type.
 */
#include "edit/ZKTransitionPackage.h"

namespace ZKEdit {

ZKTransitionPackage::ZKTransitionPackage(const std::string& folder) : ZKConfigBasedPackage(ZKVE_RESOURCE_TRANSITION, folder) {}

bool ZKTransitionPackage::isValid() const {
    return resourceData()->fileType == ZKVE_MEDIA_FILE_PACKAGE && moduleType() == requiredModuleType(ZKVE_RESOURCE_TRANSITION);
}

} // namespace ZKEdit
