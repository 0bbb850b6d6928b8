#pragma once
// Video files played one after another as one source: the frame size,
// rotation and rate of the whole sequence and its files with their lengths.
// A plain value, copied freely.

#include <cstdint>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class VideoSequenceData {
public:
    struct VideoData {
        std::string path;
        double duration = 0; // seconds
    };

    // False for an empty list. A size or rate not given is filled from the
    // first file, whose rotation is then taken too.
    bool isVideoValid();
    // Sum of the items' durations in seconds.
    double duration() const;

    int width = 0;  // 0 or less: unknown
    int height = 0; // 0 or less: unknown
    int rotate = 0; // degrees
    double fps = 0; // 0 or less: unknown
    int64_t sampleRate = 0; // of the sequence's audio, Hz
    int channels = 0;       // of the sequence's audio
    std::vector<VideoData> items;
};

} // namespace Core
} // namespace ZKVideoEngine
