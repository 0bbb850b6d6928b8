/*
 * Ties the shared config package to the text bubble kind and accepts only a folder read as a
 * package.
 */
#include "edit/ZKTextBubblePackage.h"

namespace ZKEdit {

ZKTextBubblePackage::ZKTextBubblePackage(const std::string& folder) : ZKConfigBasedPackage(ZKVE_RESOURCE_TEXT_BUBBLE, folder) {}

bool ZKTextBubblePackage::isValid() const {
    return resourceData()->fileType == ZKVE_MEDIA_FILE_PACKAGE && moduleType() == requiredModuleType(ZKVE_RESOURCE_TEXT_BUBBLE);
}

} // namespace ZKEdit
