/*
 * Fills the package's resource data from a composite once, at construction; for a null composite
 * the data stays as the base class made it.
 */
#include "edit/ZKCompositePackage.h"

#include "edit/ZKCompositeImpl.h"

namespace ZKEdit {

ZKCompositePackage::ZKCompositePackage(ZKCompositeImpl* composite)
    : ZKPackage(ZKVE_RESOURCE_COMPOSITE), mComposite(composite) {
    if (composite == nullptr) return;
    ZKResourceData* d = resourceData();
    d->width = composite->width();
    d->height = composite->height();
    d->duration = composite->duration();
    d->compositeId = composite->uuid();
}

} // namespace ZKEdit
