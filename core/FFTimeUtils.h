#pragma once
// Conversions between FFmpeg time bases and seconds for audio streams.

#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
}

namespace ZKVideoEngine {
namespace Core {

class FFTimeUtils {
public:
    // One codec frame of the stream, in stream time-base units.
    static int64_t getAudioFrameDuration(AVStream* stream);
    static double getAudioFrameDurationInSeconds(AVStream* stream);
    // Start of codec frame `index`, in stream time-base units.
    static int64_t getAudioPtsForAudioFrame(AVStream* stream, int64_t index);
    static double getAudioPtsInSecondsForAudioFrame(AVStream* stream, int64_t index);
    static double convertFFTimeToSeconds(int64_t time, AVRational base);
};

} // namespace Core
} // namespace ZKVideoEngine
