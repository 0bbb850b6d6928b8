/*
 * Reads the template's two sizes from its configuration text once, at construction, and keeps them
 * for the getters. Validity is judged separately, from the file type and module type, so a package
 * without sizes can still be valid.
 */
#include "edit/ZKTrackAnimationPackage.h"

#include "core/Json.h"
#include "engine/config/Config.h"

namespace Json = ZKVideoEngine::Core::Json;

namespace ZKEdit {

namespace {

// Two integers of a two-element array; false, leaving both, for anything else.
bool readPair(const rapidjson::Value* array, int& first, int& second) {
    // Longer arrays pass too; elements after the second are ignored.
    if (array == nullptr || Json::size(*array) < 2) return false;
    int a = 0;
    int b = 0;
    // Both values are read into locals first, so a bad second element cannot leave half a pair
    // behind.
    if (!Json::takeInt(*Json::at(*array, 0), a) || !Json::takeInt(*Json::at(*array, 1), b)) return false;
    first = a;
    second = b;
    return true;
}

} // namespace

ZKTrackAnimationPackage::ZKTrackAnimationPackage(const std::string& folder)
    : ZKConfigBasedPackage(ZKVE_RESOURCE_TRACK_ANIMATION, folder) {
    if (resourceData()->fileType == ZKVE_MEDIA_FILE_UNKNOWN) return;
    std::string text;
    rapidjson::Document doc;
    // Text that cannot be read or parsed leaves the asset size at 0 by 0.
    if (!readConfigText(text) || !Json::parse(text, doc)) return;
    readPair(Json::member(doc, "size"), resourceData()->width, resourceData()->height);
    const rapidjson::Value* trackanim = Json::member(doc, "trackanim");
    // The two sizes are independent: a missing or malformed "size" does not stop the asset size
    // from being read.
    if (trackanim != nullptr) readPair(Json::member(*trackanim, "asset_size"), mAssetWidth, mAssetHeight);
}

bool ZKTrackAnimationPackage::isValid() const {
    return resourceData()->fileType != ZKVE_MEDIA_FILE_UNKNOWN &&
           moduleType() == requiredModuleType(ZKVE_RESOURCE_TRACK_ANIMATION);
}

std::string ZKTrackAnimationPackage::configContent() { return configObject()->configContent(); }

} // namespace ZKEdit
