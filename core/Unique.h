#pragma once
// Identifiers for objects made at run time (effects, tracks, layers, sources).

#include <atomic>
#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Core {
namespace Unique {

// Process-wide counters, changed only by atomic read-modify-write.
extern std::atomic<uint64_t> kUniqueCounter; // starts at 1
extern std::atomic<uint64_t> kMsgCounter;    // starts at 0

// Writes length - 1 characters of the 62-character alphabet and a NUL.
// A length below 1 (or a null buffer) writes nothing.
void genRandom(char* buffer, int length);

// "<15 random characters>-<seconds since 1970>-<counter>"; the counter makes
// identifiers unique within the process, the characters across processes.
std::string GenerateID();

// Increments kUniqueCounter and returns the new value in decimal.
std::string getUniqueCounter();

// 1, 2, ..., 255, 1, 2, ...
uint64_t getMsgCounter();

} // namespace Unique
} // namespace Core
} // namespace ZKVideoEngine
