#include "audio/Unique.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <random>

namespace ZKVideoEngine {
namespace Audio {
namespace Unique {

namespace {
std::atomic<size_t> gCounter{1};
const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
} // namespace

std::string generateId() {
    const long now = long(std::time(nullptr));
    // Seeded with the time on every call: a generator of its own keeps this
    // safe on any thread.
    std::minstd_rand generator(static_cast<unsigned>(now));
    char characters[16];
    for (int i = 0; i < 15; ++i) characters[i] = kAlphabet[generator() % 62];
    characters[15] = '\0';
    char text[64];
    std::snprintf(text, sizeof text, "%s-%ld-%zu", characters, now, gCounter.fetch_add(1));
    return text;
}

} // namespace Unique
} // namespace Audio
} // namespace ZKVideoEngine
