#pragma once
// The graph's per-sample loops over float blocks, four samples at a time in
// vector registers (the build's default optimisation leaves loops of unknown
// length scalar). Each computes exactly what the plain loop beside it does.

#include <cstring>

namespace ZKVideoEngine {
namespace Audio {
namespace SampleLoops {

#if defined(__GNUC__) || defined(__clang__)
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }
#endif

// d[i] += s[i]; the two may not overlap.
inline void add(float* __restrict d, const float* __restrict s, int count) {
    int i = 0;
#if defined(__GNUC__) || defined(__clang__)
    for (; i + 3 < count; i += 4) store4(d + i, load4(d + i) + load4(s + i));
#endif
    for (; i < count; ++i) d[i] += s[i];
}

// d[i] *= gain.
inline void scale(float* d, int count, float gain) {
    int i = 0;
#if defined(__GNUC__) || defined(__clang__)
    for (; i + 3 < count; i += 4) store4(d + i, load4(d + i) * gain);
#endif
    for (; i < count; ++i) d[i] *= gain;
}

// d[i] *= start + i x step.
inline void ramp(float* d, int count, float start, float step) {
    int i = 0;
#if defined(__GNUC__) || defined(__clang__)
    const Float4 lanes = {0.f, 1.f, 2.f, 3.f};
    for (; i + 3 < count; i += 4) store4(d + i, load4(d + i) * (start + (float(i) + lanes) * step));
#endif
    for (; i < count; ++i) d[i] *= start + float(i) * step;
}

} // namespace SampleLoops
} // namespace Audio
} // namespace ZKVideoEngine
