#pragma once
// What a resource's probe found, shared by a resource and the package it
// becomes. A plain copyable record.

#include "edit/ZKVEResourceTypes.h"
#include "edit/ZKVEVariant.h"

#include <cstdint>
#include <map>
#include <string>

namespace ZKEdit {

class ZKVEVideoSequenceDelegate;

struct ZKResourceData {
    int32_t width = 0;
    int32_t height = 0;
    double duration = 0;  // seconds
    int32_t fileType = ZKVE_MEDIA_FILE_UNKNOWN;
    // File or folder path, or the text of a video sequence.
    std::string path;
    std::string packageUUid;
    // A package's "description"; a media or audio file's name.
    std::string description;
    int32_t resourceType = ZKVE_RESOURCE_NONE;
    uint32_t textureId = 0;
    // The texture's rows run bottom-up.
    bool flip = true;
    double sampleRate = 0;
    int32_t channels = 0;
    std::string compositeId;
    // The application's, not owned.
    ZKVEVideoSequenceDelegate* sequenceDelegate = nullptr;
    // Extra values set by the application, saved in the package record.
    std::map<std::string, ZKVEVariant> fields;
    // Members of a read package record that this version does not know, as
    // JSON text, written back unchanged so that a save loses nothing.
    std::map<std::string, std::string> recordExtras;
    // What a read record named when its resource could not be rebuilt and a
    // texture 0 stands in: written back in place of the stand-in, so the
    // project still names the file (or composite) when it comes back.
    int32_t unavailableType = ZKVE_RESOURCE_NONE;
    std::string unavailableLocation;
};

} // namespace ZKEdit
