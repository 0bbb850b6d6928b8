/*
 * Builds on the configuration-based package and adds only the test that the module type is a
 * filter's.
 */
#include "edit/ZKFilterPackage.h"

namespace ZKEdit {

ZKFilterPackage::ZKFilterPackage(const std::string& folder) : ZKConfigBasedPackage(ZKVE_RESOURCE_FILTER, folder) {}

bool ZKFilterPackage::isValid() const {
    return resourceData()->fileType == ZKVE_MEDIA_FILE_PACKAGE && moduleType() == requiredModuleType(ZKVE_RESOURCE_FILTER);
}

} // namespace ZKEdit
