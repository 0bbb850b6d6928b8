#pragma once
// What a resource becomes inside a track or effect: the base of every
// package. A package carries a resource whose data block is the package's
// own, filled by the package's probe. The factory turns a valid resource into
// the package of its type; the package record is how projects save one.

#include "edit/ZKJsonWriter.h"
#include "edit/ZKResourceData.h"
#include "edit/ZKVEResource.h"

#include <rapidjson/document.h>

namespace ZKEdit {

class ZKEditManagerInternal;

class ZKPackage {
public:
    explicit ZKPackage(ZKVEResourceType type);
    ZKPackage(const ZKPackage&) = delete;
    ZKPackage& operator=(const ZKPackage&) = delete;
    virtual ~ZKPackage();
    virtual bool isValid() const { return false; }

    ZKResourceData* resourceData() { return mResource.mData; }
    const ZKResourceData* resourceData() const { return mResource.mData; }
    // The package's resource, its validity brought up to date.
    const ZKVEResource& resource();

    // A new package owned by the caller, or null for an invalid resource or
    // an unknown type. The manager is needed for composites only. The
    // resource's extra fields go with it, so they survive the next save.
    static ZKPackage* createPackageFromResource(const ZKVEResource& resource, ZKEditManagerInternal* manager);

    // The package record {"type", "w", "h", "tex"/"flip" | "comp" | "path", "ext"}.
    void toJson(ZKJsonWriter& writer) const;
    // A record whose resource cannot be rebuilt becomes a texture 0 resource
    // of the record's size, with one warning.
    static ZKVEResource createResourceFromJson(const rapidjson::Value& record, ZKEditManagerInternal* manager);

protected:
    ZKVEResource mResource;
};

} // namespace ZKEdit
