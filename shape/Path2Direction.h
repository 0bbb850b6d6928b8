#pragma once

namespace ZKVideoEngine {
namespace Core {

// The winding role of a contour: an outer (filled) contour or a hole.
enum Path2Direction {
    Path2DirectionOuter = 1,
    Path2DirectionHole = 2,
};

} // namespace Core
} // namespace ZKVideoEngine
