#pragma once

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

// An integer span. The "full" range reaches up to INT32_MAX so that it
// covers any frame or index a caller can name.
struct Range {
    int32_t start;
    int32_t end;

    explicit Range(bool full) : start(0), end(full ? INT32_MAX : 0) {}
    explicit Range(int startValue) : start(startValue), end(0) {}
    Range(int startValue, int endValue) : start(startValue), end(endValue) {}
    Range(const Range& other) = default;
    Range& operator=(const Range& other) = default;
};

} // namespace Core
} // namespace ZKVideoEngine
