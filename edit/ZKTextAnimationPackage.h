#pragma once
// A text animation template package: its folder's "config.json" also holds
// the text animator group that the text animations of a text track play.

#include "edit/ZKConfigBasedPackage.h"

#include <string>

namespace ZKEdit {

class ZKEditTextAnimatorGroup;

class ZKTextAnimationPackage : public ZKConfigBasedPackage {
public:
    explicit ZKTextAnimationPackage(const std::string& folder);
    ~ZKTextAnimationPackage() override;
    bool isValid() const override;

    // Null when the folder could not be read.
    ZKEditTextAnimatorGroup* animation() const { return mAnimation; }

private:
    ZKEditTextAnimatorGroup* mAnimation = nullptr;
};

} // namespace ZKEdit
