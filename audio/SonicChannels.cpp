#include "audio/SonicChannels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

short toSample(float x) {
    // Clamped before the conversion: a float file may hold values far past
    // full scale, whose cast to int is undefined (it flipped their sign).
    const int v = int((std::clamp(x, -1.f, 1.f) + 1.0f) * 32768.0f);
    if (v < 0) return -32768;
    if (v >= 65535) return 32767;
    return short(v - 32768);
}

thread_local std::vector<short> tScratch;

#if defined(__GNUC__) || defined(__clang__)
typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef uint32_t UInt4 __attribute__((vector_size(16)));
typedef int16_t Short4 __attribute__((vector_size(8)));
// The frame lanes below put the left sample in a lane's low half.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "16-bit frames are laid out little-endian");

// Four samples converted as toSample converts each.
inline Int4 toSamples4(const float* p) {
    Float4 x;
    std::memcpy(&x, p, sizeof x);
    const Float4 lo = {-1.f, -1.f, -1.f, -1.f}, hi = {1.f, 1.f, 1.f, 1.f};
    x = x < lo ? lo : x;
    x = hi < x ? hi : x;
    const Int4 v = __builtin_convertvector((x + 1.0f) * 32768.0f, Int4);
    Int4 r = v - 32768;
    r = v < 0 ? -32768 : r;
    r = v >= 65535 ? 32767 : r;
    return r;
}
#endif

} // namespace

int sonicWriteChannelsToStream(sonicStream stream, const float* left, const float* right, int numSamples) {
    if (stream == nullptr) return 0;
    if (numSamples <= 0) return sonicWriteShortToStream(stream, nullptr, 0);
    const int channels = sonicGetNumChannels(stream);
    try {
        tScratch.resize(size_t(numSamples) * size_t(channels));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    short* out = tScratch.data();
    int i = 0;
    if (channels == 1) {
#if defined(__GNUC__) || defined(__clang__)
        for (; i + 3 < numSamples; i += 4) {
            const Short4 l = __builtin_convertvector(toSamples4(left + i), Short4);
            std::memcpy(out + i, &l, sizeof l);
        }
#endif
        for (; i < numSamples; ++i) out[i] = toSample(left[i]);
    } else {
        const float* r = right != nullptr ? right : left;
#if defined(__GNUC__) || defined(__clang__)
        // Every converted value fits 16 bits, so a 32-bit lane holds one
        // frame: left in its low half, right in its high one.
        for (; i + 3 < numSamples; i += 4) {
            const UInt4 frames = (UInt4(toSamples4(left + i)) & 0xffffu) | (UInt4(toSamples4(r + i)) << 16);
            std::memcpy(out + 2 * i, &frames, sizeof frames);
        }
#endif
        for (; i < numSamples; ++i) {
            out[2 * i] = toSample(left[i]);
            out[2 * i + 1] = toSample(r[i]);
        }
    }
    return sonicWriteShortToStream(stream, out, numSamples);
}

int sonicReadChannelsFromStream(sonicStream stream, float* left, float* right, int sampleLimit) {
    if (stream == nullptr || sampleLimit <= 0) return 0;
    const int n = std::min(sampleLimit, sonicSamplesAvailable(stream));
    if (n <= 0) return 0;
    const int channels = sonicGetNumChannels(stream);
    tScratch.resize(size_t(n) * size_t(channels));
    const int got = sonicReadShortFromStream(stream, tScratch.data(), n);
    const short* in = tScratch.data();
    const float scale = 1.0f / 32767.0f;
    int i = 0;
    if (channels == 1) {
#if defined(__GNUC__) || defined(__clang__)
        for (; i + 3 < got; i += 4) {
            Short4 v;
            std::memcpy(&v, in + i, sizeof v);
            const Float4 l = __builtin_convertvector(__builtin_convertvector(v, Int4), Float4) * scale;
            std::memcpy(left + i, &l, sizeof l);
        }
#endif
        for (; i < got; ++i) left[i] = float(in[i]) * scale;
        if (right != nullptr) std::copy(left, left + got, right);
    } else {
#if defined(__GNUC__) || defined(__clang__)
        // Four frames as four 32-bit lanes: left is the sign-extended low half, right the high one.
        for (; right != nullptr && i + 3 < got; i += 4) {
            UInt4 frames;
            std::memcpy(&frames, in + 2 * i, sizeof frames);
            const Float4 l = __builtin_convertvector(Int4(frames << 16) >> 16, Float4) * scale;
            const Float4 r = __builtin_convertvector(Int4(frames) >> 16, Float4) * scale;
            std::memcpy(left + i, &l, sizeof l);
            std::memcpy(right + i, &r, sizeof r);
        }
#endif
        for (; i < got; ++i) {
            left[i] = float(in[2 * i]) * scale;
            if (right != nullptr) right[i] = float(in[2 * i + 1]) * scale;
        }
    }
    return got;
}
