#pragma once
// The bounds and spread rules that the structure reader's plan and the
// scene's own timeline assembly share, so that both end in the same place:
// a video spread over single-slot segments starts at its clip start and
// runs to its clip end on the video's own time line, and a walk that cannot
// move forward is stopped.

#include "engine/config/VeReplaceableAssetInfo.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace ZKVideoEngine {
namespace Core {
namespace DynamicPlanGuard {

// A video covered by this many copies of a segment is not going to end; the
// spread stops there rather than growing without bound.
constexpr size_t kMaxSpreadParts = 10000;
// No real timeline comes near this many parts (spreads add up, and a
// background repeated beneath a long timeline counts too).
constexpr size_t kMaxPlanEntries = 1000000;

// Seconds within which a clip bound counts as set.
constexpr double kClipSet = 0.001;
// A copy that ends this close to the video's end is the last one.
constexpr double kSpreadEndMargin = 0.2;

inline bool clipped(const VeReplaceableAssetInfo& file) {
    return file.clipStart > kClipSet || file.clipEnd > kClipSet;
}

// Where the first copy starts in the video, seconds.
inline double spreadStart(const VeReplaceableAssetInfo& file) {
    return clipped(file) ? std::max(file.clipStart, 0.0) : 0.0;
}

// Where the last copy must reach, seconds on the video's time line: the clip
// end, or the video's end when only a clip start (or nothing) is set.
inline double spreadEnd(const VeReplaceableAssetInfo& file, double videoLength) {
    return file.clipEnd > kClipSet ? file.clipEnd : videoLength;
}

// The copy ending at end finishes the video.
inline bool spreadEndsAt(double end, double limit) {
    return end > limit - kSpreadEndMargin;
}

// The next copy starts after this one did; otherwise the walk would repeat
// for ever (a slot layer of no length, a zero frame rate, an offset that
// steps back as far as the slot goes).
inline bool spreadAdvances(double from, double next, size_t placed) {
    return next > from && placed < kMaxSpreadParts;
}

// Each maximal run of consecutive videos among the files: first index ->
// last index. Which files count as videos is the caller's.
template <class IsVideo>
std::map<int64_t, int64_t> videoRuns(const std::vector<VeReplaceableAssetInfo>& files, IsVideo isVideo) {
    std::map<int64_t, int64_t> runs;
    for (size_t i = 0; i < files.size();) {
        if (!isVideo(files[i].path)) {
            ++i;
            continue;
        }
        size_t last = i;
        while (last + 1 < files.size() && isVideo(files[last + 1].path)) ++last;
        runs[static_cast<int64_t>(i)] = static_cast<int64_t>(last);
        i = last + 1;
    }
    return runs;
}

// The run holding file y reaches file y + count - 1.
inline bool runCovers(const std::map<int64_t, int64_t>& runs, int64_t y, int64_t count) {
    auto run = runs.upper_bound(y);
    if (run == runs.begin()) return false;
    --run;
    return run->second >= y + count - 1;
}

} // namespace DynamicPlanGuard
} // namespace Core
} // namespace ZKVideoEngine
