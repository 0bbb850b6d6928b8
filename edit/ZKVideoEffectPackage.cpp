/*
 * Ties a config-based package folder to the video effect kind and checks its file and module types
 * against that.
 */
#include "edit/ZKVideoEffectPackage.h"

namespace ZKEdit {

ZKVideoEffectPackage::ZKVideoEffectPackage(const std::string& folder) : ZKConfigBasedPackage(ZKVE_RESOURCE_VIDEO_EFFECT, folder) {}

bool ZKVideoEffectPackage::isValid() const {
    return resourceData()->fileType == ZKVE_MEDIA_FILE_PACKAGE && moduleType() == requiredModuleType(ZKVE_RESOURCE_VIDEO_EFFECT);
}

} // namespace ZKEdit
