/*
 * Compares two spans field by field and stops at the first difference; the flag becomes 1.0 or 0.0
 * so that it goes through the same VeSecondsEqual test as the numbers.
 */
#include "engine/render/TimeData.h"

#include "core/VeSeconds.h"

namespace ZKVideoEngine {
namespace Core {

bool TimeData::operator==(const TimeData& other) const {
    return VeSecondsEqual(inPoint, other.inPoint, true) && VeSecondsEqual(outPoint, other.outPoint, true) &&
           VeSecondsEqual(start, other.start, true) && VeSecondsEqual(clipStart, other.clipStart, true) &&
           VeSecondsEqual(clipEnd, other.clipEnd, true) &&
           VeSecondsEqual(flag ? 1.0 : 0.0, other.flag ? 1.0 : 0.0, true) &&
           VeSecondsEqual(volume, other.volume, true);
}

} // namespace Core
} // namespace ZKVideoEngine
