/*
 * Translates a text animation package's description into the layout the engine's text animator
 * group reads. A file or a value passes through the same translation, toGroupForm, and the result
 * goes to the base class, which does the loading. Input that cannot be read, parsed or taken as an
 * object becomes a null document rather than an error.
 */
#include "edit/ZKEditTextAnimatorGroup.h"

#include "core/FileManager.h"
#include "core/Json.h"

#include <cstdlib>

namespace Json = ZKVideoEngine::Core::Json;

namespace ZKEdit {

// The translation runs before the base class exists, so it must stay static and touch no member.
ZKEditTextAnimatorGroup::ZKEditTextAnimatorGroup(const std::string& path)
    // The engine's group loads the translated description in its constructor,
    // which sets its loaded flag.
    : TextAnimatorGroup(readGroupForm(path)) {}

rapidjson::Document ZKEditTextAnimatorGroup::readGroupForm(const std::string& path) {
    rapidjson::Document none;
    char* data = nullptr;
    unsigned long size = 0;
    if (path.empty() || !ZKVideoEngine::Core::FileManager::readFile(path, &data, &size)) return none;
    rapidjson::Document doc;
    const bool parsed = Json::parse(data, size, doc);
    // Freed before the result is tested, so a failed parse releases the buffer too.
    free(data);
    if (!parsed) return none;
    return toGroupForm(doc);
}

rapidjson::Document ZKEditTextAnimatorGroup::toGroupForm(const rapidjson::Value& value) {
    rapidjson::Document out;
    if (!value.IsObject()) return out;
    out.SetObject();
    auto& a = out.GetAllocator();
    std::string description;
    if (Json::readString(value, "description", description)) {
        out.AddMember("description", rapidjson::Value(description.c_str(), a), a);
    }
    // Narrowed to float and widened again, so 29.97 is passed on as about 29.9699993.
    double fps = 0;
    // The frame rate is a float of the group's.
    if (Json::readDouble(value, "fps", fps)) out.AddMember("fps", static_cast<double>(static_cast<float>(fps)), a);
    int64_t frames = 0;
    if (Json::readInt64(value, "duration", frames)) out.AddMember("duration", frames, a);
    const rapidjson::Value* anim = Json::member(value, "text_anim");
    if (anim == nullptr || !anim->IsObject()) return out;
    if (const rapidjson::Value* property = Json::member(*anim, "text_property")) {
        int size = 0;
        if (Json::readInt(*property, "size", size)) {
            rapidjson::Value p(rapidjson::kObjectType);
            p.AddMember("size", size, a);
            out.AddMember("text_property", p, a);
        }
    }
    // Copied with the new document's allocator, because readGroupForm destroys its source document
    // on return.
    if (const rapidjson::Value* animators = Json::member(*anim, "animator")) {
        out.AddMember("animator", rapidjson::Value(*animators, a), a);
    }
    return out;
}

bool ZKEditTextAnimatorGroup::loadFromJson(const rapidjson::Value& value) {
    if (!value.IsObject()) return false;
    rapidjson::Document form = toGroupForm(value);
    return TextAnimatorGroup::loadFromJson(form);
}

} // namespace ZKEdit
