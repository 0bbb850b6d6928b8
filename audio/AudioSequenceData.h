#pragma once
// Files played one after another as one source (the sound of a video sequence).

#include <cstdint>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Audio {

struct AudioData {
    double duration = 0;
    std::string path;
};

class AudioSequenceData {
public:
    // False without items or with no duration in total. Fills a missing rate
    // and channel count from the first item's file.
    bool isValid();
    // How long an item plays: its duration, or 0 when that is not a
    // positive number (such items are left out).
    static double playedSeconds(const AudioData& item);

    double sampleRate = 0;
    int32_t channels = 0;
    std::vector<AudioData> items;
};

} // namespace Audio
} // namespace ZKVideoEngine
