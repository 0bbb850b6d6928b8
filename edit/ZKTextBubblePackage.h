#pragma once
// A text bubble template package: the frame a text track's text is drawn in.
// Valid only when its folder was read and names the module type of its kind.

#include "edit/ZKConfigBasedPackage.h"

namespace ZKEdit {

class ZKTextBubblePackage : public ZKConfigBasedPackage {
public:
    explicit ZKTextBubblePackage(const std::string& folder);
    ~ZKTextBubblePackage() override = default;
    bool isValid() const override;
};

} // namespace ZKEdit
