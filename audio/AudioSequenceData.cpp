#include "audio/AudioSequenceData.h"

#include "audio/AudioFFmpegReader.h"

namespace ZKVideoEngine {
namespace Audio {

bool AudioSequenceData::isValid() {
    if (items.empty()) return false;
    double total = 0;
    for (const AudioData& item : items) total += item.duration;
    if (total <= 0) return false;
    if (sampleRate > 0 && channels > 0) return true;
    AudioFFmpegReader reader(items.front().path.c_str());
    if (!reader.valid()) return false;
    sampleRate = reader.sampleRate;
    channels = reader.numChannels;
    return true;
}

} // namespace Audio
} // namespace ZKVideoEngine
