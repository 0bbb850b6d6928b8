// The package record: how a project saves the resource of a track or effect.
#include "edit/ZKPackage.h"

#include "core/Json.h"
#include "core/Log.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKPackagePath.h"

#include <cstring>

namespace Json = ZKVideoEngine::Core::Json;

namespace ZKEdit {

namespace {

// The member names toJson writes for itself. createResourceFromJson skips them when it gathers
// recordExtras, so a new member of the record has to be listed here too, or a load and save would
// write it twice.
const char* const kKnownKeys[] = {"type", "w", "h", "tex", "flip", "comp", "path", "ext"};

// The length is compared first, so memcmp stays within the known name, and a longer key such as
// "path2" is not taken for "path".
bool isKnownKey(const char* key, size_t length) {
    for (const char* known : kKnownKeys) {
        if (std::strlen(known) == length && std::memcmp(known, key, length) == 0) return true;
    }
    return false;
}

// The size is passed on so that text with a zero byte inside is written whole and not cut at that
// byte.
void writeString(ZKJsonWriter& w, const std::string& s) {
    w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
}

} // namespace

void ZKPackage::toJson(ZKJsonWriter& w) const {
    const ZKResourceData* d = resourceData();
    const bool standIn = d->unavailableType != ZKVE_RESOURCE_NONE;
    w.StartObject();
    w.Key("type");
    w.Int(standIn ? d->unavailableType : d->resourceType);
    w.Key("w");
    w.Int(d->width);
    w.Key("h");
    w.Int(d->height);
    if (standIn) {
        w.Key(d->unavailableType == ZKVE_RESOURCE_COMPOSITE ? "comp" : "path");
        writeString(w, d->unavailableLocation);
    } else if (d->resourceType == ZKVE_RESOURCE_TEXTURE) {
        w.Key("tex");
        w.Uint(d->textureId);
        w.Key("flip");
        w.Bool(d->flip);
    } else if (d->resourceType == ZKVE_RESOURCE_COMPOSITE) {
        w.Key("comp");
        writeString(w, d->compositeId);
    } else {
        w.Key("path");
        writeString(w, d->path);
    }
    for (const auto& extra : d->recordExtras) {
        w.Key(extra.first.c_str(), static_cast<rapidjson::SizeType>(extra.first.size()));
        // The extra already is JSON text from Json::write. It goes out raw, since String would
        // quote it and change its type on the next load.
        w.RawValue(extra.second.c_str(), extra.second.size(), rapidjson::kObjectType);
    }
    w.Key("ext");
    w.StartObject();
    for (const auto& field : d->fields) {
        w.Key(field.first.c_str(), static_cast<rapidjson::SizeType>(field.first.size()));
        // Each field is a JSON string that itself holds JSON text. The loader undoes this in two
        // steps, takeString and then setFromJsonString.
        writeString(w, field.second.toJsonString());
    }
    w.EndObject();
    w.EndObject();
}

ZKVEResource ZKPackage::createResourceFromJson(const rapidjson::Value& record, ZKEditManagerInternal* manager) {
    const int kind = Json::getInt(record, "type", 0);
    const int width = Json::getInt(record, "w", 0);
    const int height = Json::getInt(record, "h", 0);

    ZKVEResource resource;
    std::string text;
    bool named = false;
    if (kind == ZKVE_RESOURCE_TEXTURE) {
        int64_t texture = 0;
        Json::readInt64(record, "tex", texture);
        resource = ZKVEResource(static_cast<unsigned int>(texture), width, height, Json::getBool(record, "flip", false));
    } else if (kind == ZKVE_RESOURCE_COMPOSITE) {
        ZKCompositeImpl* composite = nullptr;
        named = Json::readString(record, "comp", text);
        if (manager != nullptr && named) composite = manager->composite(text);
        if (composite != nullptr) resource = ZKVEResource(composite);
    } else if (Json::readString(record, "path", text)) {
        named = true;
        // Checked before the resource is made: making it opens the file.
        if (!ZKPackagePath::refuseRecordPath(text)) resource = ZKVEResource(static_cast<ZKVEResourceType>(kind), text);
    }
    // Reached for a composite that was not found, a refused path or a resource that could not be
    // made.
    if (!resource.isValid()) {
        // A project never loses a track or effect for want of its file.
        androidLogW("Resource unavailable: type:%d, will replace with texture 0", kind);
        resource = ZKVEResource(0u, width, height, false);
        // Only a kind with a location is remembered. A record with "comp":"a" whose composite is
        // not found becomes texture 0 with location "a", and toJson writes "comp":"a" again. A
        // texture record has no such text, so it is saved as texture 0.
        if (named && kind > ZKVE_RESOURCE_TEXTURE) {
            resource.mData->unavailableType = kind;
            resource.mData->unavailableLocation = text;
        }
    }

    const rapidjson::Value* ext = Json::member(record, "ext");
    if (ext != nullptr && ext->IsObject()) {
        for (auto it = ext->MemberBegin(); it != ext->MemberEnd(); ++it) {
            std::string value;
            // A field that is not a string is left out, and the remaining fields are still read.
            if (!Json::takeString(it->value, value)) continue;
            ZKVEVariant variant;
            variant.setFromJsonString(value);
            resource.setField(std::string(it->name.GetString(), it->name.GetStringLength()), variant);
        }
    }
    // Members this version does not know are kept for the next save.
    if (record.IsObject()) {
        for (auto it = record.MemberBegin(); it != record.MemberEnd(); ++it) {
            if (isKnownKey(it->name.GetString(), it->name.GetStringLength())) continue;
            resource.mData->recordExtras[std::string(it->name.GetString(), it->name.GetStringLength())] =
                Json::write(it->value);
        }
    }
    return resource;
}

} // namespace ZKEdit
