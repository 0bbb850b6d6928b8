/*
 * Shared read logic on top of a reader's own readSamples. The float, buffer and level variants all
 * go through the integer read, which handles negative starts and surplus channels. Samples travel
 * as raw 32-bit patterns, so each variant interprets them only afterwards, according to
 * usesFloatingPointData. Scaling must therefore come after any copying between channels.
 */
#include "audio/AudioReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace ZKVideoEngine {
namespace Audio {

// Zero bytes mean 0 both as an integer and as a float, so this serves either kind of reader.
void AudioReader::clearChannels(int* const* dest, int destCount, int offset, int count) {
    if (count <= 0) return;
    for (int c = 0; c < destCount; ++c)
        if (dest[c] != nullptr) std::memset(dest[c] + offset, 0, size_t(count) * sizeof(int));
}

bool AudioReader::read(int* const* dest, int destCount, int64_t start, int n, bool copyToSpare) {
    int silence = 0;
    if (start < 0) {
        // For start -100 and n 256, the first 100 samples are zeroed and 156 are read from sample
        // 0 to offset 100.
        silence = int(std::min<int64_t>(n, -start));
        clearChannels(dest, destCount, 0, silence);
        n -= silence;
        if (n <= 0) return true;
        start = 0;
    }
    if (n <= 0) return true;
    if (numChannels <= 0) {
        // Nothing to read from: what was asked for is silence.
        clearChannels(dest, destCount, silence, n);
        return false;
    }
    std::vector<int*> targets(dest, dest + destCount);
    // The reader is asked only for channels it has; surplus destinations are filled below.
    if (!readSamples(targets.data(), std::min(destCount, numChannels), silence, start, n)) return false;
    if (destCount > numChannels) {
        int* last = nullptr;
        // Callers may pass null for unwanted channels, so the source for the copies is the last
        // own channel that was actually read.
        for (int c = std::min(destCount, numChannels) - 1; c >= 0 && last == nullptr; --c) last = dest[c];
        for (int c = numChannels; c < destCount; ++c) {
            if (dest[c] == nullptr) continue;
            if (copyToSpare && last != nullptr)
                std::memcpy(dest[c] + silence, last + silence, size_t(n) * sizeof(int));
            else
                std::memset(dest[c] + silence, 0, size_t(n) * sizeof(int));
        }
    }
    return true;
}

bool AudioReader::read(float* const* dest, int destCount, int64_t start, int n) {
    const bool ok = read(reinterpret_cast<int* const*>(dest), destCount, start, n, false);
    if (!usesFloatingPointData) {
        for (int c = 0; c < destCount; ++c) {
            if (dest[c] == nullptr) continue;
            int* samples = reinterpret_cast<int*>(dest[c]);
            // Converts in place, mapping the integer range to -1 up to 1: 1073741824 becomes 0.5.
            for (int i = 0; i < n; ++i) dest[c][i] = float(samples[i]) * (1.0f / 2147483648.0f);
        }
    }
    return ok;
}

// With one or two buffer channels, the flags pick the reader's left, right or both; equal flags
// mean both. Wider buffers ignore the flags.
void AudioReader::read(AudioBuffer<float>* buffer, int bufferStart, int n, int64_t readerStart, bool useLeft,
                       bool useRight) {
    if (buffer == nullptr || n <= 0) return;
    const int channels = buffer->getNumChannels();
    if (channels == 0) return;
    std::vector<int*> dest;
    if (channels > 2) {
        for (int c = 0; c < channels; ++c) dest.push_back(reinterpret_cast<int*>(buffer->getWritePointer(c, bufferStart)));
        read(dest.data(), channels, readerStart, n, true);
    } else {
        int* d0 = reinterpret_cast<int*>(buffer->getWritePointer(0, bufferStart));
        int* d1 = channels > 1 ? reinterpret_cast<int*>(buffer->getWritePointer(1, bufferStart)) : nullptr;
        int* targets[2] = {nullptr, nullptr};
        if (useLeft == useRight) {
            targets[0] = d0;
            targets[1] = numChannels > 1 ? d1 : nullptr;
        } else if (useLeft || numChannels == 1) {
            targets[0] = d0;
        } else {
            // The right channel is read into the first buffer channel and duplicated below.
            targets[1] = d0;
        }
        read(targets, 2, readerStart, n, true);
        // Only one side was read, so the other gets the same bits. This precedes the scaling,
        // which then treats both channels alike.
        if (channels == 2 && (targets[0] == nullptr || targets[1] == nullptr))
            std::memcpy(d1, d0, size_t(n) * sizeof(float));
        dest.assign({d0, d1});
    }
    if (!usesFloatingPointData) {
        for (int c = 0; c < channels; ++c) {
            float* f = buffer->getWritePointer(c, bufferStart);
            const int* s = reinterpret_cast<const int*>(f);
            for (int i = 0; i < n; ++i) f[i] = float(s[i]) * (1.0f / 2147483648.0f);
        }
    }
    buffer->setNotClear();
}

// Finds each channel's lowest and highest sample in chunks, so memory stays bounded: 10000 samples
// are read as 4096, 4096 and 1808. Channels beyond the reader's own come back as zeros.
void AudioReader::readMaxLevels(int64_t start, int64_t n, Range<float>* results, int k) {
    if (results == nullptr || k <= 0) return;
    if (n <= 0) {
        for (int c = 0; c < k; ++c) results[c] = {0.f, 0.f};
        return;
    }
    const int chunk = int(std::min<int64_t>(n, 4096));
    std::vector<std::vector<int>> store(static_cast<size_t>(k), std::vector<int>(static_cast<size_t>(chunk)));
    std::vector<int*> dest;
    for (auto& s : store) dest.push_back(s.data());
    bool first = true;
    while (n > 0) {
        const int count = int(std::min<int64_t>(n, chunk));
        // A failed read ends the scan, and levels from earlier chunks stand.
        if (!read(dest.data(), k, start, count, false)) break;
        for (int c = 0; c < k; ++c) {
            float lo = 0, hi = 0;
            for (int i = 0; i < count; ++i) {
                float v;
                if (usesFloatingPointData)
                    std::memcpy(&v, &dest[c][i], sizeof v);
                else
                    v = float(dest[c][i]) * (1.0f / 2147483648.0f);
                // Seeding from the first sample keeps a chunk of purely positive or negative
                // values from reporting 0 as a limit.
                if (i == 0 || v < lo) lo = v;
                if (i == 0 || v > hi) hi = v;
            }
            // The first chunk overwrites the results, so whatever the caller had in them does not
            // count.
            if (first) {
                results[c] = {lo, hi};
            } else {
                results[c].minimum = std::min(results[c].minimum, lo);
                results[c].maximum = std::max(results[c].maximum, hi);
            }
        }
        first = false;
        start += count;
        n -= count;
    }
}

} // namespace Audio
} // namespace ZKVideoEngine
