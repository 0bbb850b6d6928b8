#pragma once
// Where a source is seen on the scene's time line: one span of a layer that
// shows it. Spans are turned into audio tracks by the template audio.

#include "core/VeSeconds.h"

namespace ZKVideoEngine {
namespace Core {

struct TimeData {
    // Span on the scene time line, seconds.
    double inPoint = 0;
    double outPoint = 0;
    // Source time at inPoint.
    double start = 0;
    // Used part of the source; -1 for none.
    double clipStart = -1;
    double clipEnd = -1;
    // Carried into the audio track's loop flag.
    bool flag = false;
    float volume = 1.0f;

    bool operator==(const TimeData& o) const {
        return VeSecondsEqual(inPoint, o.inPoint, true) && VeSecondsEqual(outPoint, o.outPoint, true) &&
               VeSecondsEqual(start, o.start, true) && VeSecondsEqual(clipStart, o.clipStart, true) &&
               VeSecondsEqual(clipEnd, o.clipEnd, true) &&
               VeSecondsEqual(flag ? 1.0 : 0.0, o.flag ? 1.0 : 0.0, true) &&
               VeSecondsEqual(double(volume), double(o.volume), true);
    }
};

} // namespace Core
} // namespace ZKVideoEngine
