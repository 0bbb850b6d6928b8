/*
 * Builds each descriptor by constructing a short-lived package on the stack, copying its
 * ZKResourceData and its verdict through takeProbe, and letting the package go. Every constructor
 * allocates its own data block, which the destructor frees. The named fields live in that block
 * and are copied with it, but changing them does not touch mValid.
 */
#include "edit/ZKVEResource.h"

#include "edit/ZKAudioFilePackage.h"
#include "edit/ZKCompositeImpl.h"
#include "edit/ZKCompositePackage.h"
#include "edit/ZKConfigBasedPackage.h"
#include "edit/ZKMediaFilePackage.h"
#include "edit/ZKTexturePackage.h"

namespace ZKEdit {

ZKVEResource::ZKVEResource() : mData(new ZKResourceData()) {}

ZKVEResource::ZKVEResource(ZKVEResourceType type, const std::string& path) : mData(new ZKResourceData()) {
    switch (type) {
    case ZKVE_RESOURCE_COMPOSITE:
        // A composite cannot be named by a path.
        return;
    case ZKVE_RESOURCE_AUDIO_FILE: {
        ZKAudioFilePackage probe(path);
        takeProbe(probe);
        return;
    }
    case ZKVE_RESOURCE_MEDIA_FILE: {
        ZKMediaFilePackage probe(path);
        takeProbe(probe);
        return;
    }
    default: {
        ZKConfigBasedPackage probe(type, path);
        takeProbe(probe);
        // takeProbe has already stored the probe's own verdict, so this stricter one must come
        // after it. A negative required module or a package of another module makes the resource
        // invalid, yet the data found stays readable.
        const int required = ZKConfigBasedPackage::requiredModuleType(type);
        mValid = required >= 0 && probe.isValid() && probe.moduleType() == required;
        return;
    }
    }
}

ZKVEResource::ZKVEResource(ZKVEComposite* composite) : mData(new ZKResourceData()) {
    // dynamic_cast gives null for a composite of another implementation, and the package is then
    // built from that null.
    ZKCompositePackage probe(dynamic_cast<ZKCompositeImpl*>(composite));
    takeProbe(probe);
}

ZKVEResource::ZKVEResource(unsigned int textureId, int width, int height, bool flip) : mData(new ZKResourceData()) {
    ZKTexturePackage probe(textureId, width, height, flip);
    takeProbe(probe);
}

ZKVEResource::ZKVEResource(const std::string& sequence, ZKVEVideoSequenceDelegate* delegate)
    : mData(new ZKResourceData()) {
    ZKMediaFilePackage probe(sequence, delegate);
    takeProbe(probe);
}

ZKVEResource::ZKVEResource(const ZKVEResource& other) : mValid(other.mValid), mData(new ZKResourceData(*other.mData)) {}

ZKVEResource& ZKVEResource::operator=(const ZKVEResource& other) {
    if (this != &other) {
        mValid = other.mValid;
        *mData = *other.mData;
    }
    return *this;
}

ZKVEResource::~ZKVEResource() { delete mData; }

void ZKVEResource::takeProbe(ZKPackage& package) {
    *mData = *package.resourceData();
    mValid = package.isValid();
}

void ZKVEResource::setField(const std::string& name, const ZKVEVariant& value) {
    auto it = mData->fields.find(name);
    if (it != mData->fields.end()) {
        it->second = value;
    } else {
        // emplace leaves an existing value as it is, hence the separate overwrite above.
        mData->fields.emplace(name, value);
    }
}

ZKVEVariant ZKVEResource::getField(const std::string& name) const {
    auto it = mData->fields.find(name);
    // A stored null variant and an absent name look alike here; fields() tells them apart.
    return it == mData->fields.end() ? ZKVEVariant() : it->second;
}

void ZKVEResource::removeField(const std::string& name) { mData->fields.erase(name); }

void ZKVEResource::clearFields() { mData->fields.clear(); }

} // namespace ZKEdit
