#pragma once
// A text animation template package. The animator group it carries for the
// text track comes with text layout; until then the package is probed and
// checked like every other package folder.

#include "edit/ZKConfigBasedPackage.h"

#include <string>

namespace ZKEdit {

class ZKTextAnimationPackage : public ZKConfigBasedPackage {
public:
    explicit ZKTextAnimationPackage(const std::string& folder);
    ~ZKTextAnimationPackage() override = default;
    bool isValid() const override;
};

} // namespace ZKEdit
