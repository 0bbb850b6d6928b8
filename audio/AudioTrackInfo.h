#pragma once
// One track of a track manager: an audio file (or a sequence of files)
// placed on the mix timeline. Times are seconds.

#include "audio/AudioSequenceData.h"

#include <string>

namespace ZKVideoEngine {
namespace Audio {

struct AudioTrackInfo {
    std::string id;
    std::string path;
    // Mix time at which the first sample of the clip range plays.
    float startTime = 0;
    // Mix time from which the track sounds.
    float inPoint = 0;
    // Mix time at which it falls silent; 0 or less: none.
    float outPoint = 0;
    // Second of the file where the clip range begins; negative: the file's start.
    float clipStart = -1;
    // Second of the file where it ends; 0 or less: the file's end.
    float clipEnd = -1;
    float volume = 1;
    float fadeIn = 0;
    float fadeOut = 0;
    float speed = 1;
    float pitch = 1;
    bool loop = false;
    // Length of the whole file, set when the track is added.
    float sourceDuration = 0;
    bool enabled = true;
    // Used instead of the path when valid.
    AudioSequenceData sequence;
};

} // namespace Audio
} // namespace ZKVideoEngine
