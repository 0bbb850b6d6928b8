#pragma once
// A video effect template package: one draw over a track's picture.
// Valid only when its folder was read and names the module type of its kind.

#include "edit/ZKConfigBasedPackage.h"

namespace ZKEdit {

class ZKVideoEffectPackage : public ZKConfigBasedPackage {
public:
    explicit ZKVideoEffectPackage(const std::string& folder);
    ~ZKVideoEffectPackage() override = default;
    bool isValid() const override;
};

} // namespace ZKEdit
