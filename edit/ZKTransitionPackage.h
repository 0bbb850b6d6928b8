#pragma once
// A transition template package: draws the change from one media track to the next.
// Valid only when its folder was read and names the module type of its kind.

#include "edit/ZKConfigBasedPackage.h"

namespace ZKEdit {

class ZKTransitionPackage : public ZKConfigBasedPackage {
public:
    explicit ZKTransitionPackage(const std::string& folder);
    ~ZKTransitionPackage() override = default;
    bool isValid() const override;
};

} // namespace ZKEdit
