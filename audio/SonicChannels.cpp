#include "audio/SonicChannels.h"

#include <algorithm>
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
    if (channels == 1) {
        for (int i = 0; i < numSamples; ++i) out[i] = toSample(left[i]);
    } else {
        const float* r = right != nullptr ? right : left;
        for (int i = 0; i < numSamples; ++i) {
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
    if (channels == 1) {
        for (int i = 0; i < got; ++i) left[i] = float(in[i]) * scale;
        if (right != nullptr) std::copy(left, left + got, right);
    } else {
        for (int i = 0; i < got; ++i) {
            left[i] = float(in[2 * i]) * scale;
            if (right != nullptr) right[i] = float(in[2 * i + 1]) * scale;
        }
    }
    return got;
}
