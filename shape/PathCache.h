#pragma once

namespace ZKVideoEngine {
namespace Core {

// One flattened run: its points in the flattener's list and, once the fill
// or stroke geometry is built, where its vertices sit in the vertex range.
struct PathCache {
    int first;
    int count;
    bool closed;
    int nbevel;
    int fillOffset;
    int fillCount;
    int strokeOffset;
    int strokeCount;
    int winding;
    bool convex;
};

} // namespace Core
} // namespace ZKVideoEngine
