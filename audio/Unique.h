#pragma once
// Track ids of the audio engine: "<15 characters>-<seconds>-<counter>". The
// counter is the audio engine's own; ids made in the same second share their
// characters and differ by it.

#include <string>

namespace ZKVideoEngine {
namespace Audio {
namespace Unique {

std::string generateId();

} // namespace Unique
} // namespace Audio
} // namespace ZKVideoEngine
