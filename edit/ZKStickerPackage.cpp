/*
 * Builds a config-based package as the sticker kind and accepts it only when file type and module
 * type both match.
 */
#include "edit/ZKStickerPackage.h"

namespace ZKEdit {

ZKStickerPackage::ZKStickerPackage(const std::string& folder) : ZKConfigBasedPackage(ZKVE_RESOURCE_STICKER, folder) {}

bool ZKStickerPackage::isValid() const {
    return resourceData()->fileType == ZKVE_MEDIA_FILE_PACKAGE && moduleType() == requiredModuleType(ZKVE_RESOURCE_STICKER);
}

} // namespace ZKEdit
