/*
 * Decides whether a list of files can be played, by adding up the playable seconds and then
 * settling the rate and channel count.
 */
#include "audio/AudioSequenceData.h"

#include "audio/AudioFFmpegReader.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Audio {

bool AudioSequenceData::isValid() {
    if (items.empty()) return false;
    double total = 0;
    for (const AudioData& item : items) total += playedSeconds(item);
    if (!(total > 0)) return false;
    if (sampleRate > 0 && channels > 0) {
        // A description's own rate and channels meet the bounds of a file's.
        return sampleRate >= AudioFFmpegReader::kMinSampleRate && sampleRate <= AudioFFmpegReader::kMaxSampleRate &&
               channels <= AudioFFmpegReader::kMaxChannels;
    }
    // The file is opened only when the rate or the channel count is missing, and then both are
    // taken from it, even if one was given.
    AudioFFmpegReader reader(items.front().path.c_str());
    if (!reader.valid()) return false;
    sampleRate = reader.sampleRate;
    channels = reader.numChannels;
    return true;
}

double AudioSequenceData::playedSeconds(const AudioData& item) {
    return std::isfinite(item.duration) && item.duration > 0 ? item.duration : 0.0;
}

} // namespace Audio
} // namespace ZKVideoEngine
