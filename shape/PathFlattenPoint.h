#pragma once

namespace ZKVideoEngine {
namespace Core {

// Flags of a flattened point.
enum PathFlattenPointFlag {
    PathPointCorner = 1,
    PathPointLeft = 2,
    PathPointBevel = 4,
    PathPointInnerBevel = 8,
};

// One point of a flattened run. Flattening sets the position and flags; the
// fill and stroke geometry fills in direction, length and extrusion.
struct PathFlattenPoint {
    float x;
    float y;
    float dx;
    float dy;
    float len;
    float dmx;
    float dmy;
    int flags;
};

} // namespace Core
} // namespace ZKVideoEngine
