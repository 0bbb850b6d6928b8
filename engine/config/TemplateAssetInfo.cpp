/*
 * Fills one asset record from its JSON element by walking the members once and matching their
 * names. Unknown members are ignored, and a member that is absent leaves its field at the default.
 */
#include "engine/config/TemplateAssetInfo.h"

#include "core/Json.h"
#include "engine/config/ConfigJson.h"

namespace ZKVideoEngine {
namespace Core {

TemplateAssetInfo::TemplateAssetInfo(const rapidjson::Value& value) {
    // Written before the type check, so the text is kept even for a value that is not an object.
    json = Json::write(value);
    if (!value.IsObject()) return;
    for (auto it = value.MemberBegin(); it != value.MemberEnd(); ++it) {
        const std::string name(it->name.GetString(), it->name.GetStringLength());
        const rapidjson::Value& v = it->value;
        if (name == "key") {
            Json::takeString(v, key);
        } else if (name == "ui_key") {
            Json::takeString(v, uiKey);
        } else if (name == "ui_extra") {
            Json::takeString(v, uiExtra);
        } else if (name == "name") {
            // this-> is needed because the local member name hides the field.
            Json::takeString(v, this->name);
        } else if (name == "text_anim") {
            Json::takeString(v, textAnim);
        } else if (name == "fps") {
            ConfigJson::takeFloatRange(v, fps);
        } else if (name == "type") {
            Json::takeInt(v, kind);
        } else if (name == "num") {
            Json::takeInt(v, num);
        } else if (name == "size") {
            ConfigJson::takeIntPair(v, width, height);
        } else if (name == "ui") {
            // The mere presence of a "ui" object marks the asset replaceable; its contents are not
            // read here.
            if (v.IsObject()) replaceable = true;
        } else if (name == "preset") {
            if (!v.IsArray()) continue;
            for (const rapidjson::Value& path : v.GetArray()) {
                // Entries that are not strings are skipped, so positions in preset can differ from
                // those in the array.
                if (path.IsString()) preset.emplace_back(path.GetString(), path.GetStringLength());
            }
        }
    }
}

} // namespace Core
} // namespace ZKVideoEngine
