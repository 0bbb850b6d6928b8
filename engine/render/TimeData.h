#pragma once
// A span of a source on the scene's time line: where it is seen, which
// source time it starts at, the used part of the source, and the loop flag
// and volume its audio is played with.

namespace ZKVideoEngine {
namespace Core {

struct TimeData {
    double inPoint = 0;    // seconds on the scene time line
    double outPoint = 0;
    double start = 0;      // source time at inPoint
    double clipStart = -1; // -1: not set
    double clipEnd = -1;
    bool flag = false;
    float volume = 1.0f;

    // Every field equal within the engine's time tolerance.
    bool operator==(const TimeData& other) const;
    bool operator!=(const TimeData& other) const { return !(*this == other); }
};

} // namespace Core
} // namespace ZKVideoEngine
