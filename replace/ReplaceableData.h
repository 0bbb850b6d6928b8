#pragma once
// One slot of a first-generation replace record: the layers it changes, the
// compositions holding them and the entry that says how.

#include "replace/ReplaceAssetData.h"

#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class RenderAVLayer;
class RenderComp;

struct ReplaceableData {
    bool enabled = false;
    std::vector<RenderAVLayer*> layers;
    std::vector<RenderComp*> comps;
    std::string json;
    std::string secondText;
    ReplaceAssetData asset;
    std::vector<std::string> further;
};

} // namespace Core
} // namespace ZKVideoEngine
