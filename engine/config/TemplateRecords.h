#pragma once
// The sticker and camera-template records of a template description and the
// audio tracks a host adds to a configuration.

#include "core/Vec2.h"

#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Core {

struct StickerTemplateData {
    // true: position in pixels; false: percent of the scene's size.
    bool absolute = true;
    // 1 top left ... 9 bottom right (5 and anything else: the centre).
    int anchor = 0;
    Vec2 position = Vec2(0, 0);
    int startTime = 0;
    int endTime = 0;
    int loopNum = 0;
    int loopNumLeft = 0;
    bool loop = false;
    int interval = 0;
    int reserved = -1;
    int loopType = 1;
    // Run-time state of the sticker manager.
    int playCount = 0;
    int currentStart = 0;
    int64_t lastFrame = -1;
};

struct CameraTemplateData {
    int filling = 2;
    int loopType = 1;
    int startTime = 0;
    int endTime = 0;
    int loopNum = 0;
    bool loop = false;
    int interval = 0;
    // Key of the asset that shows the camera picture (prefixed).
    std::string cameraKey;
};

} // namespace Core

namespace Public {

struct AudioTrackInfo {
    std::string id;
    std::string path;
    float start = 0;
    // 0: to the end.
    float duration = 0;
    float clipStart = 0;
    float clipEnd = 0;
    bool loop = false;
    float volume = 1.0f;
    float fadeIn = 0;
    float fadeOut = 0;
};

} // namespace Public
} // namespace ZKVideoEngine
