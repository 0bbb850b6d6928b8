#pragma once
// A track animation template package: its size and the asset size its
// transforms were made for ("/trackanim/asset_size").

#include "edit/ZKConfigBasedPackage.h"

#include <string>

namespace ZKEdit {

class ZKTrackAnimationPackage : public ZKConfigBasedPackage {
public:
    explicit ZKTrackAnimationPackage(const std::string& folder);
    ~ZKTrackAnimationPackage() override = default;
    bool isValid() const override;

    int assetWidth() const { return mAssetWidth; }
    int assetHeight() const { return mAssetHeight; }
    // The configuration text of the folder's Config.
    std::string configContent();

private:
    int mAssetWidth = 0;
    int mAssetHeight = 0;
};

} // namespace ZKEdit
