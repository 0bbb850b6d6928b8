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

// d[i] += s[0][i] + s[1][i] + ... in that order, as k calls of add would
// sum, in one pass over d; none of the sources may overlap d.
inline void addEach(float* __restrict d, const float* const* s, int k, int count) {
    int i = 0;
#if defined(__GNUC__) || defined(__clang__)
    // Four vectors at a time, so that the sums' additions overlap.
    for (; i + 15 < count; i += 16) {
        Float4 a = load4(d + i), b = load4(d + i + 4), c = load4(d + i + 8), e = load4(d + i + 12);
        for (int j = 0; j < k; ++j) {
            const float* p = s[j] + i;
            a += load4(p);
            b += load4(p + 4);
            c += load4(p + 8);
            e += load4(p + 12);
        }
        store4(d + i, a);
        store4(d + i + 4, b);
        store4(d + i + 8, c);
        store4(d + i + 12, e);
    }
#endif
    for (; i < count; ++i) {
        float v = d[i];
        for (int j = 0; j < k; ++j) v += s[j][i];
        d[i] = v;
    }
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
