/*
 * Scales values by mResolutionRatio, a percentage where 100 means unchanged, and keeps a cache of
 * source metadata keyed by path. The two probing finders fill the cache on a miss, so even a
 * lookup can modify it.
 */
#include "core/RenderSettings.h"

#include "media/VideoMetadataProbe.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

int RenderSettings::convertByResolutionRatio(int v) const {
    const int r = mResolutionRatio;
    if (r == 100) {
        return v;
    }
    // The product in 64 bits: in 32 bits a large value overflowed.
    float x = static_cast<float>(static_cast<int64_t>(r) * v) / 100.0f;
    // Values within 0.001 of a whole number snap to it, so that rounding error cannot cost a unit;
    // others round down. At ratio 50, 3 becomes 1 and -3 becomes -2.
    float n = std::round(x);
    float result = std::fabs(x - n) < 0.001f ? n : std::floor(x);
    // INT_MAX as a float rounds up to 2147483648, which the cast below could not represent, hence
    // >= and an early return.
    if (result >= static_cast<float>(INT_MAX)) {
        return INT_MAX;
    }
    if (result <= static_cast<float>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(result);
}

float RenderSettings::convertByResolutionRatio(float v) const {
    return static_cast<float>(mResolutionRatio) * v / 100.0f;
}

Vec2 RenderSettings::convertByResolutionRatio(const Vec2& v) const {
    return (v * static_cast<float>(mResolutionRatio)) / 100.0f;
}

Vec2i RenderSettings::convertByResolutionRatio(const Vec2i& v) const {
    return v * (static_cast<float>(mResolutionRatio) / 100.0f);
}

// Only the offsets m02 and m12 are scaled; the other coefficients are copied as they are.
Affine RenderSettings::convertByResolutionRatio(const Affine& a) const {
    Affine out = a;
    if (mResolutionRatio != 100) {
        const float scale = static_cast<float>(mResolutionRatio) / 100.0f;
        out.m02 *= scale;
        out.m12 *= scale;
    }
    return out;
}

void RenderSettings::addVideoSourceMetadata(const std::string& path, const VideoSourceMetadata& metadata) {
    mMetadataCache[path] = metadata;
}

void RenderSettings::removeVideoSourceMetadata(const std::string& path) {
    mMetadataCache.erase(path);
}

// Does not probe. The pointer refers to the cached entry and must not be used once that entry is
// removed or the cache cleared.
VideoSourceMetadata* RenderSettings::findMetadataByName(const std::string& path) {
    auto it = mMetadataCache.find(path);
    return it == mMetadataCache.end() ? nullptr : &it->second;
}

// Probes once per path and stores whatever comes back; a later change to the file is seen only
// after the entry is removed or replaced.
VideoSourceMetadata& RenderSettings::findVideoMetaData(const std::string& path) {
    auto it = mMetadataCache.find(path);
    if (it == mMetadataCache.end()) {
        it = mMetadataCache.emplace(path, ProbeVideoFileMetadata(path)).first;
    }
    return it->second;
}

// Shares the cache with findVideoMetaData, so an entry already stored for the path is returned
// without a GIF probe.
VideoSourceMetadata& RenderSettings::findGifMetaData(const std::string& path) {
    auto it = mMetadataCache.find(path);
    if (it == mMetadataCache.end()) {
        it = mMetadataCache.emplace(path, ProbeGifFileMetadata(path)).first;
    }
    return it->second;
}

void RenderSettings::clearVideoSourceMetadata() {
    mMetadataCache.clear();
}

} // namespace Core
} // namespace ZKVideoEngine
