/*
 * Completes a sequence's missing size or rate from its first file and sums its item lengths. With
 * width, height and rate all given, the sequence is accepted without looking at the disk.
 */
#include "media/VideoSequenceData.h"

#include "core/FileManager.h"
#include "media/VideoSourceProvider.h"

namespace ZKVideoEngine {
namespace Core {

bool VideoSequenceData::isVideoValid() {
    if (items.empty()) return false;
    if (width > 0 && height > 0 && fps > 0) return true;
    const std::string& first = items.front().path;
    if (!FileManager::exist(first)) return false;
    VideoSourceProvider probe(first, nullptr);
    const VideoSourceMetadata& m = probe.getMetadata();
    if (!m.valid) return false;
    if (width < 1) width = m.width;
    if (height < 1) height = m.height;
    if (fps <= 0) {
        fps = m.fps;
        // A file that reports no rate gets its average: 300 frames over 10 seconds give 30.
        if (fps == 0 && m.duration > 0) fps = static_cast<double>(m.frameCount) / m.duration;
    }
    rotate = static_cast<int>(m.rotation);
    return true;
}

double VideoSequenceData::duration() const {
    double total = 0;
    for (const VideoData& item : items) total += item.duration;
    return total;
}

} // namespace Core
} // namespace ZKVideoEngine
