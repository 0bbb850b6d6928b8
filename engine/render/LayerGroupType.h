#pragma once

namespace ZKVideoEngine {
namespace Core {

// The groups of a composition's layer list, drawn one after another from the
// bottom: higher groups draw over lower ones.
enum LayerGroupType : int {
    LayerGroupNone = 0,            // adding with no group does nothing
    LayerGroupEmpty = 1,           // never holds a layer
    LayerGroupCameraTemplate = 2,  // camera-template source layers
    LayerGroupNormal = 3,          // template, track, effect and copied layers
    LayerGroupFilter = 4,
    LayerGroupSticker = 5,
    LayerGroupOverlay = 6,         // watermark, composite overlay
};

} // namespace Core
} // namespace ZKVideoEngine
