#pragma once
// The public handle of a text animation: a text animation package (resource
// type 8) played over a range of its text track.

#include "edit/effects/ZKVETrackEffect.h"

namespace ZKEdit {

class ZKVEResource;

class ZKVETextAnimationEffect : public virtual ZKVEBaseEffect {
public:
    ~ZKVETextAnimationEffect() override = default;
    // −201 for an invalid resource, −202 for another type.
    virtual bool setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) = 0;
    // Null without package; not the caller's.
    virtual ZKVEResource* resource() = 0;
};

} // namespace ZKEdit
