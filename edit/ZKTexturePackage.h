#pragma once
// A GL texture of the application, shown as it is.

#include "edit/ZKPackage.h"

namespace ZKEdit {

class ZKTexturePackage : public ZKPackage {
public:
    // A texture shows for this long unless its track says otherwise.
    static constexpr double kTextureDuration = 3.0;

    ZKTexturePackage(unsigned int textureId, int width, int height, bool flip);
    bool isValid() const override { return true; }

    unsigned int textureId() const { return resourceData()->textureId; }
    bool shouldFlip() const { return resourceData()->flip; }
};

} // namespace ZKEdit
