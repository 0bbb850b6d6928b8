#pragma once
// A sticker template package: its main composition is what a sticker track shows.
// Valid only when its folder was read and names the module type of its kind.

#include "edit/ZKConfigBasedPackage.h"

namespace ZKEdit {

class ZKStickerPackage : public ZKConfigBasedPackage {
public:
    explicit ZKStickerPackage(const std::string& folder);
    ~ZKStickerPackage() override = default;
    bool isValid() const override;
};

} // namespace ZKEdit
