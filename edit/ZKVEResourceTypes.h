#pragma once
// What a resource is built from, and what its probe found the file to be.
// Both numbers are stored in saved projects.

#include <cstdint>

namespace ZKEdit {

enum ZKVEResourceType : int32_t {
    ZKVE_RESOURCE_NONE = 0,
    ZKVE_RESOURCE_TEXTURE = 1,
    ZKVE_RESOURCE_COMPOSITE = 2,
    ZKVE_RESOURCE_AUDIO_FILE = 3,
    ZKVE_RESOURCE_MEDIA_FILE = 4,
    ZKVE_RESOURCE_STICKER = 5,
    ZKVE_RESOURCE_TEXT_STYLE = 6,
    ZKVE_RESOURCE_TEXT_BUBBLE = 7,
    ZKVE_RESOURCE_TEXT_ANIMATION = 8,
    ZKVE_RESOURCE_FILTER = 9,
    ZKVE_RESOURCE_TRANSITION = 10,
    ZKVE_RESOURCE_ANIMATION = 11,
    ZKVE_RESOURCE_VIDEO_EFFECT = 12,
    ZKVE_RESOURCE_TRACK_ANIMATION = 13,
};

enum ZKVEMediaFileType : int32_t {
    ZKVE_MEDIA_FILE_UNKNOWN = 0,  // also missing or unreadable
    ZKVE_MEDIA_FILE_PACKAGE = 1,  // a package folder whose config.json was read
    ZKVE_MEDIA_FILE_AUDIO = 2,
    ZKVE_MEDIA_FILE_VIDEO = 3,
    ZKVE_MEDIA_FILE_PICTURE = 4,
    ZKVE_MEDIA_FILE_GIF = 5,
    ZKVE_MEDIA_FILE_VIDEO_SEQUENCE = 6,
};

} // namespace ZKEdit
