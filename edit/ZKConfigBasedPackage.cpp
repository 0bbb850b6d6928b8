/*
 * Probes a package folder by parsing its config text once, in the constructor, and copying the
 * description into the resource data. isValid() looks at fileType alone, which is set only after
 * the text was read and parsed, so each early return leaves it as the base class set it. The
 * engine Config is a separate, later step that loads from the same stored path.
 */
#include "edit/ZKConfigBasedPackage.h"

#include "core/FileManager.h"
#include "edit/ZKPackagePath.h"
#include "engine/config/Config.h"
#include "engine/config/ConfigUtils.h"

#include <cstdlib>

namespace ZKEdit {

ZKConfigBasedPackage::ZKConfigBasedPackage(ZKVEResourceType type, const std::string& folder) : ZKPackage(type) {
    ZKResourceData* d = resourceData();
    // A folder given without its trailing "/" must probe the same file the
    // Config later loads.
    d->path = ZKPackagePath::normaliseFolder(folder);
    std::string text;
    if (!readConfigText(text)) return;
    const ZKVideoEngine::Core::ConfigUtils config(text, {}, false);
    if (!config.loaded) return;
    mModuleType = config.moduleType;
    d->width = static_cast<int32_t>(config.width);
    d->height = static_cast<int32_t>(config.height);
    d->duration = config.getDuration();
    d->fileType = ZKVE_MEDIA_FILE_PACKAGE;
    d->description = config.description;
    d->packageUUid = config.uuid;
}

ZKConfigBasedPackage::~ZKConfigBasedPackage() { delete mConfig; }

bool ZKConfigBasedPackage::readConfigText(std::string& text) const {
    const std::string& folder = resourceData()->path;
    if (ZKPackagePath::refuseScheme(folder)) return false;
    const std::string path = ZKPackagePath::configFile(folder);
    if (path.empty()) return false;
    char* data = nullptr;
    unsigned long size = 0;
    if (!ZKVideoEngine::Core::FileManager::readFile(path, &data, &size)) return false;
    // The length is passed on, so the text does not depend on a closing zero byte; the buffer is
    // ours to free once copied.
    text.assign(data, size);
    free(data);
    return true;
}

ZKVideoEngine::Core::Config* ZKConfigBasedPackage::configObject() {
    // The package owns the Config and deletes it in its destructor, so callers must not delete it
    // or keep it longer.
    if (mConfig == nullptr) mConfig = new ZKVideoEngine::Core::Config(resourceData()->path);
    return mConfig;
}

// A filter folder must name 2, for example. A failed probe leaves mModuleType at 0, which equals
// none of these numbers, nor -1.
int ZKConfigBasedPackage::requiredModuleType(int resourceType) {
    switch (resourceType) {
    case ZKVE_RESOURCE_STICKER: return 66;
    case ZKVE_RESOURCE_TEXT_STYLE: return 7;
    case ZKVE_RESOURCE_TEXT_BUBBLE: return 6;
    case ZKVE_RESOURCE_TEXT_ANIMATION: return 8;
    case ZKVE_RESOURCE_FILTER: return 2;
    case ZKVE_RESOURCE_TRANSITION: return 1;
    case ZKVE_RESOURCE_ANIMATION: return 4;
    case ZKVE_RESOURCE_VIDEO_EFFECT: return 3;
    case ZKVE_RESOURCE_TRACK_ANIMATION: return 5;
    default: return -1;
    }
}

} // namespace ZKEdit
