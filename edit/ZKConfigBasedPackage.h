#pragma once
// A template package folder: "config.json" names the module type, size,
// duration, description, uuid and compositions. The probe reads the
// description; the folder's Config is built on first use.

#include "edit/ZKPackage.h"

#include <string>

namespace ZKVideoEngine {
namespace Core {
class Config;
}
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKConfigBasedPackage : public ZKPackage {
public:
    // The folder path is kept with one trailing "/".
    ZKConfigBasedPackage(ZKVEResourceType type, const std::string& folder);
    ~ZKConfigBasedPackage() override;
    bool isValid() const override { return resourceData()->fileType != ZKVE_MEDIA_FILE_UNKNOWN; }

    int moduleType() const { return mModuleType; }
    // Built on first call and kept.
    ZKVideoEngine::Core::Config* configObject();

    // The "mod_type" a folder of that resource type must name; -1 for a type
    // that is not a package folder.
    static int requiredModuleType(int resourceType);

protected:
    // The folder's "config.json" as text; false when it cannot be read.
    bool readConfigText(std::string& text) const;

private:
    ZKVideoEngine::Core::Config* mConfig = nullptr;
    int mModuleType = 0;
};

} // namespace ZKEdit
