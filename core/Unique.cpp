#include "core/Unique.h"

#include <cstdio>
#include <ctime>
#include <random>

namespace ZKVideoEngine {
namespace Core {
namespace Unique {

std::atomic<uint64_t> kUniqueCounter{1};
std::atomic<uint64_t> kMsgCounter{0};

namespace {

const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const int kAlphabetSize = 62;
const int kRandomLength = 15;

// One generator per thread, seeded once. Reseeding the C library's rand()
// with the current second made identifiers of one second share their
// characters and reset the sequence of every other rand() user.
std::mt19937& threadGenerator() {
    thread_local std::mt19937 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937(seed);
    }();
    return generator;
}

} // namespace

void genRandom(char* buffer, int length) {
    // A length of 0 or less would put the NUL before the buffer.
    if (buffer == nullptr || length < 1) {
        return;
    }
    std::uniform_int_distribution<int> pick(0, kAlphabetSize - 1);
    std::mt19937& generator = threadGenerator();
    for (int i = 0; i < length - 1; ++i) {
        buffer[i] = kAlphabet[pick(generator)];
    }
    buffer[length - 1] = '\0';
}

std::string GenerateID() {
    char random[kRandomLength + 1];
    genRandom(random, sizeof(random));
    long long seconds = static_cast<long long>(time(nullptr));
    size_t counter = static_cast<size_t>(kUniqueCounter.fetch_add(1));
    char text[96];
    snprintf(text, sizeof(text), "%s-%lld-%zu", random, seconds, counter);
    return text;
}

std::string getUniqueCounter() {
    return std::to_string(kUniqueCounter.fetch_add(1) + 1);
}

uint64_t getMsgCounter() {
    uint64_t current = kMsgCounter.load();
    uint64_t next;
    do {
        next = (current >= 255 ? 0 : current) + 1;
    } while (!kMsgCounter.compare_exchange_weak(current, next));
    return next;
}

} // namespace Unique
} // namespace Core
} // namespace ZKVideoEngine
