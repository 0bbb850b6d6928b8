/*
 * Turns a resource, which merely names some content, into the package that a track or effect works
 * with. The factory picks the package class by resource type, lets its constructor fill the
 * package's own data block, and then copies over what only the incoming resource knows. Validity
 * is worked out by the package class and stored in the resource each time it is asked for.
 */
#include "edit/ZKPackage.h"

#include "edit/ZKAnimationPackage.h"
#include "edit/ZKAudioFilePackage.h"
#include "edit/ZKCompositePackage.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKFilterPackage.h"
#include "edit/ZKMediaFilePackage.h"
#include "edit/ZKStickerPackage.h"
#include "edit/ZKTextAnimationPackage.h"
#include "edit/ZKTextBubblePackage.h"
#include "edit/ZKTextStylePackage.h"
#include "edit/ZKTexturePackage.h"
#include "edit/ZKTrackAnimationPackage.h"
#include "edit/ZKTransitionPackage.h"
#include "edit/ZKVideoEffectPackage.h"

namespace ZKEdit {

ZKPackage::ZKPackage(ZKVEResourceType type) { mResource.mData->resourceType = type; }

ZKPackage::~ZKPackage() = default;

// isValid() is virtual and may change its answer during the package's life, so the stored flag is
// only as fresh as the last call here.
const ZKVEResource& ZKPackage::resource() {
    mResource.mValid = isValid();
    return mResource;
}

// A package is returned even if its content turned out unusable, so a caller has to test isValid()
// as well as null.
ZKPackage* ZKPackage::createPackageFromResource(const ZKVEResource& resource, ZKEditManagerInternal* manager) {
    if (!resource.isValid()) return nullptr;
    const std::string path = resource.resourcePath();
    ZKPackage* package = nullptr;
    switch (resource.resourceType()) {
    case ZKVE_RESOURCE_TEXTURE:
        package = new ZKTexturePackage(resource.textureId(), resource.width(), resource.height(), resource.flip());
        break;
    // Without a manager the package is built around a null composite rather than refused here.
    case ZKVE_RESOURCE_COMPOSITE:
        package = new ZKCompositePackage(manager ? manager->composite(resource.compositeId()) : nullptr);
        break;
    case ZKVE_RESOURCE_AUDIO_FILE: package = new ZKAudioFilePackage(path); break;
    case ZKVE_RESOURCE_MEDIA_FILE:
        package = resource.videoSequenceDelegate() != nullptr
                      ? new ZKMediaFilePackage(path, resource.videoSequenceDelegate())
                      : new ZKMediaFilePackage(path);
        break;
    case ZKVE_RESOURCE_STICKER: package = new ZKStickerPackage(path); break;
    case ZKVE_RESOURCE_TEXT_STYLE: package = new ZKTextStylePackage(path); break;
    case ZKVE_RESOURCE_TEXT_BUBBLE: package = new ZKTextBubblePackage(path); break;
    case ZKVE_RESOURCE_TEXT_ANIMATION: package = new ZKTextAnimationPackage(path); break;
    case ZKVE_RESOURCE_FILTER: package = new ZKFilterPackage(path); break;
    case ZKVE_RESOURCE_TRANSITION: package = new ZKTransitionPackage(path); break;
    case ZKVE_RESOURCE_ANIMATION: package = new ZKAnimationPackage(path); break;
    case ZKVE_RESOURCE_VIDEO_EFFECT: package = new ZKVideoEffectPackage(path); break;
    case ZKVE_RESOURCE_TRACK_ANIMATION: package = new ZKTrackAnimationPackage(path); break;
    // Leaves before the copying below, which needs a package.
    default: return nullptr;
    }
    // The probe is the package's own; what the application and the saved
    // record added to the resource travels with it into the next save.
    package->resourceData()->fields = resource.fields();
    package->resourceData()->recordExtras = resource.mData->recordExtras;
    package->resourceData()->unavailableType = resource.mData->unavailableType;
    package->resourceData()->unavailableLocation = resource.mData->unavailableLocation;
    // Ownership passes to the caller.
    return package;
}

} // namespace ZKEdit
