#pragma once

// What every package-backed effect does first with a resource it is given:
// check it and open the package it names.

#include "edit/ZKPackage.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVETypes.h"

namespace ZKEdit {

inline void setCode(ZKVE_ERROR_CODE* code, ZKVE_ERROR_CODE value) {
    if (code) *code = value;
}

// The package of the given type that the resource names; null, with the
// refusal in code, for an invalid resource, one of another type or one whose
// package is not of the expected kind.
template <class Package>
Package* packageOfType(const ZKVEResource& resource, ZKVEResourceType type, ZKVE_ERROR_CODE* code) {
    if (!resource.isValid()) {
        setCode(code, ZKVE_ERROR_INVALID_RESOURCE);
        return nullptr;
    }
    if (resource.resourceType() != type) {
        setCode(code, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH);
        return nullptr;
    }
    ZKPackage* made = ZKPackage::createPackageFromResource(resource, nullptr);
    auto* package = dynamic_cast<Package*>(made);
    if (!package) {
        delete made;
        setCode(code, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH);
    }
    return package;
}

} // namespace ZKEdit
