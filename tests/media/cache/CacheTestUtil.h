#pragma once
// Helpers of the frame-cache tests: registering file sources, a scene that
// shows given sources at given times, and reading back the frame index that
// the long.mp4 fixture codes in its colour.

#include "media/MediaFixtures.h"
#include "media/SourceManager.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cachetest {

using ZKVideoEngine::Core::SourceData;
using ZKVideoEngine::Core::SourceManager;
using ZKVideoEngine::Core::ZKPixelData;

constexpr int64_t kMiB = 1048576;
constexpr double kClipFps = 30.0; // long.mp4

inline SourceData* addFile(SourceManager& cache, const std::string& key, const std::string& path) {
    SourceManager::SourceInfo info;
    info.key = key;
    info.mainFile = path;
    return cache.addSource(info);
}

// Scene frame f shows every listed source at the clip time (f + offset) / 30 s.
inline void showAtEveryFrame(SourceManager& cache, const std::vector<std::string>& keys, int offset = 0) {
    cache.setSourceTimeGenerator([keys, offset](const ZKVideoEngine::Core::TimeUnit& t,
                                                ZKVideoEngine::Core::SourceTimes& times) {
        for (const std::string& key : keys) times[key].push_back((t.frame(false) + offset) / kClipFps);
    });
}

// Index that long.mp4 codes at the centre pixel; -1 when it is not a code.
inline int longClipIndex(const ZKPixelData* frame) {
    if (frame == nullptr || frame->data == nullptr || frame->width < 1 || frame->height < 1) return -1;
    const unsigned char* p = frame->data + static_cast<size_t>(frame->height / 2) * frame->rowBytes +
                             static_cast<size_t>(frame->width / 2) * 4;
    const int low = static_cast<int>(std::lround(p[0] / 8.0));
    const int lowFromGreen = static_cast<int>(std::lround((255 - p[1]) / 8.0));
    if (low != lowFromGreen) return -1;
    return low + 32 * static_cast<int>(std::lround((p[2] - 16) / 32.0));
}

// Index that the short fixtures (index.mp4, small.mp4) code: red = 8n.
inline int shortClipIndex(const ZKPixelData* frame) {
    if (frame == nullptr || frame->data == nullptr || frame->width < 1 || frame->height < 1) return -1;
    const unsigned char* p = frame->data + static_cast<size_t>(frame->height / 2) * frame->rowBytes +
                             static_cast<size_t>(frame->width / 2) * 4;
    const int fromRed = static_cast<int>(std::lround(p[0] / 8.0));
    return fromRed == static_cast<int>(std::lround((255 - p[1]) / 8.0)) ? fromRed : -1;
}

} // namespace cachetest
