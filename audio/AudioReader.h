#pragma once
// A source of samples at random positions. Destination arrays are typed as
// 32-bit integers but hold floats when usesFloatingPointData is set, which
// every reader of the engine does. Readers never throw: a failed read
// silences what it could not deliver and answers false.

#include "audio/AudioBuffer.h"

#include <cstdint>

namespace ZKVideoEngine {
namespace Audio {

template <typename T>
struct Range {
    T minimum{};
    T maximum{};
};

class AudioReader {
public:
    virtual ~AudioReader() = default;
    virtual bool valid() const = 0;
    virtual void readMaxLevels(int64_t startSample, int64_t numSamples, Range<float>* results, int channelCount);
    virtual bool readSamples(int** dest, int destCount, int destOffset, int64_t fileStart, int numSamples) = 0;

    // A negative start reads silence up to sample 0; with copyToSpareChannels,
    // channels beyond the reader's own repeat its last channel, else they are 0.
    bool read(int* const* dest, int destCount, int64_t sourceStart, int count, bool copyToSpareChannels);
    bool read(float* const* dest, int destCount, int64_t sourceStart, int count);
    // Fills a stereo buffer's two channels (a mono reader gives both the same
    // samples); a buffer of more channels gets all of them.
    void read(AudioBuffer<float>* buffer, int bufferStart, int numSamples, int64_t readerStart, bool useLeft,
              bool useRight);

    double sampleRate = 0;
    int32_t bitsPerSample = 0;
    int64_t lengthInSamples = 0;
    int32_t numChannels = 0;
    bool usesFloatingPointData = false;

protected:
    static void clearChannels(int* const* dest, int destCount, int offset, int count);
};

} // namespace Audio
} // namespace ZKVideoEngine
