/*
 * Fills the package's resource record with the caller's GL texture id, size and flip flag, plus a
 * fixed duration.
 */
#include "edit/ZKTexturePackage.h"

namespace ZKEdit {

ZKTexturePackage::ZKTexturePackage(unsigned int textureId, int width, int height, bool flip)
    : ZKPackage(ZKVE_RESOURCE_TEXTURE) {
    ZKResourceData* d = resourceData();
    d->textureId = textureId;
    d->width = width;
    d->height = height;
    d->flip = flip;
    d->duration = kTextureDuration;
}

} // namespace ZKEdit
