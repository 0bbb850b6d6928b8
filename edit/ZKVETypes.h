#pragma once
// The small public value types of the editing interface, so that an
// application needs none of the engine's headers. Plain aggregates; the
// conversions to the engine's types are in ZKUtilTools.

#include <cstdint>

namespace ZKEdit {

struct ZKVEVec2 {
    float x = 0;
    float y = 0;
};

struct ZKVEVec3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

struct ZKVEVec4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
};

struct ZKVEColor {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
};

// The matrix [m00 m01 m02; m10 m11 m12] column by column:
// x' = m00·x + m01·y + m02, y' = m10·x + m11·y + m12.
struct ZKVEAffine {
    float m00 = 1;
    float m10 = 0;
    float m01 = 0;
    float m11 = 1;
    float m02 = 0;
    float m12 = 0;
};

// The kinds of track; the numbers are stored in saved projects.
enum ZKVETrackType : int32_t {
    ZKVE_TRACK_MEDIA = 0,
    ZKVE_TRACK_STICKER = 1,
    ZKVE_TRACK_TEXT = 2,
    ZKVE_TRACK_AUDIO = 3,
};

// Failures of the editing interface, written through an optional out-pointer.
enum ZKVE_ERROR_CODE : int32_t {
    ZKVE_ERROR_NONE = 0,
    ZKVE_ERROR_FAILED = -1,
    ZKVE_ERROR_INVALID_RESOURCE = -201,
    ZKVE_ERROR_RESOURCE_TYPE_MISMATCH = -202,
    ZKVE_ERROR_EFFECT_TYPE_MISMATCH = -301,
    ZKVE_ERROR_AUDIO_DISABLED = -500,
};

// What an export tells its callback, with a progress in percent.
enum ZKVEExportVideoState : int32_t {
    ZKVE_EXPORT_VIDEO_STARTED = 0,
    ZKVE_EXPORT_VIDEO_PROGRESS = 1,
    ZKVE_EXPORT_VIDEO_FINISHED = 2,
};

} // namespace ZKEdit
