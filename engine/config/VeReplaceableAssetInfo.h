#pragma once
// One user file for one replaceable slot of a template: the file, whether it
// loops in its slot, its sound volume and the part of it that is used.
// Sources carry the record of the file they show.

#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Core {

struct VeReplaceableAssetInfo {
    std::string path;
    // Non-zero: the file loops in its slot.
    int32_t loop = 0;
    float volume = 1.0f;
    // Seconds; -1 when not set.
    double clipStart = -1;
    double clipEnd = -1;
};

} // namespace Core
} // namespace ZKVideoEngine
