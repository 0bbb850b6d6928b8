/*
 * Reads the style from the folder's config once, in the constructor, over defaults of white
 * colours and no stroke, and serves it through the getters. A config that cannot be read or parsed
 * leaves those defaults in place.
 */
#include "edit/ZKTextStylePackage.h"

#include "core/Json.h"

namespace Json = ZKVideoEngine::Core::Json;

namespace ZKEdit {

ZKTextStylePackage::ZKTextStylePackage(const std::string& folder)
    : ZKConfigBasedPackage(ZKVE_RESOURCE_TEXT_STYLE, folder) {
    if (resourceData()->fileType == ZKVE_MEDIA_FILE_UNKNOWN) return;
    std::string text;
    rapidjson::Document doc;
    if (readConfigText(text) && Json::parse(text, doc)) loadFromJson(doc);
}

bool ZKTextStylePackage::isValid() const {
    return resourceData()->fileType != ZKVE_MEDIA_FILE_UNKNOWN &&
           moduleType() == requiredModuleType(ZKVE_RESOURCE_TEXT_STYLE);
}

void ZKTextStylePackage::loadFromJson(const rapidjson::Value& value) {
    if (!value.IsObject()) return;
    const rapidjson::Value* style = Json::member(value, "style");
    if (style == nullptr) return;
    std::string colour;
    if (Json::readString(*style, "fill", colour)) mFillColor = ZKVideoEngine::Core::Color(colour);
    if (Json::readString(*style, "stroke", colour)) mStrokeColor = ZKVideoEngine::Core::Color(colour);
    Json::readFloat(*style, "width", mStrokeWidth);
    bool strokeOverFill = false;
    // True gives 0 and false gives 1, the numbers ZKTextTrackImpl::setTextStyle() casts to its
    // stroke style enum.
    if (Json::readBool(*style, "strokeOverFill", strokeOverFill)) mStrokeStyle = strokeOverFill ? 0 : 1;
}

} // namespace ZKEdit
