#pragma once
// An animation template package: its main composition, fed with a track's picture, becomes what the track shows.
// Valid only when its folder was read and names the module type of its kind.

#include "edit/ZKConfigBasedPackage.h"

namespace ZKEdit {

class ZKAnimationPackage : public ZKConfigBasedPackage {
public:
    explicit ZKAnimationPackage(const std::string& folder);
    ~ZKAnimationPackage() override = default;
    bool isValid() const override;
};

} // namespace ZKEdit
