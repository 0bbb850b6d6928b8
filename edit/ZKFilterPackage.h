#pragma once
// A filter template package: drawn over a track's picture.
// Valid only when its folder was read and names the module type of its kind.

#include "edit/ZKConfigBasedPackage.h"

namespace ZKEdit {

class ZKFilterPackage : public ZKConfigBasedPackage {
public:
    explicit ZKFilterPackage(const std::string& folder);
    ~ZKFilterPackage() override = default;
    bool isValid() const override;
};

} // namespace ZKEdit
