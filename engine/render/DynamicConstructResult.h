#pragma once
// Where one user file went on a dynamic template's timeline.

#include "engine/config/VeReplaceableAssetInfo.h"

#include <vector>

namespace ZKVideoEngine {
namespace Core {

class DynamicSegmentComp;
class RenderAVLayer;

struct DynamicConstructResult {
    VeReplaceableAssetInfo file;
    // The placed parts that show the file: several for a video spread over
    // single-slot segments.
    std::vector<DynamicSegmentComp*> parts;
    // Index for index the layer of each part that shows it; null where the
    // part kept the template's picture.
    std::vector<RenderAVLayer*> layers;
};

} // namespace Core
} // namespace ZKVideoEngine
