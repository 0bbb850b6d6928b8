/*
 * Shifts reads by a start sample and cuts them at the range's length, filling what lies beyond
 * with silence. The format is copied from the source once, at construction.
 */
#include "audio/AudioSubsectionReader.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Audio {

AudioSubsectionReader::AudioSubsectionReader(AudioReader* source, int64_t startSample, int64_t length,
                                             bool ownsSource)
    : mSource(source), mOwnsSource(ownsSource) {
    if (mSource != nullptr) {
        sampleRate = mSource->sampleRate;
        bitsPerSample = mSource->bitsPerSample;
        numChannels = mSource->numChannels;
        usesFloatingPointData = mSource->usesFloatingPointData;
    }
    setStartSampleAndLength(startSample, length);
}

AudioSubsectionReader::~AudioSubsectionReader() {
    if (mOwnsSource) delete mSource;
}

// The length is cut to what the source holds: start 900 and length 300 in 1000 samples leave 100,
// and a start past the end leaves 0.
void AudioSubsectionReader::setStartSampleAndLength(int64_t start, int64_t length) {
    const int64_t sourceLength = mSource != nullptr ? mSource->lengthInSamples : 0;
    mStartSample = start;
    mLength = std::max<int64_t>(0, std::min(length, std::max<int64_t>(0, sourceLength - start)));
    lengthInSamples = mLength;
}

bool AudioSubsectionReader::readSamples(int** dest, int destCount, int offset, int64_t start, int n) {
    if (mSource == nullptr) {
        clearChannels(dest, destCount, offset, n);
        return false;
    }
    // The whole target is cleared before the read is shortened: with 100 samples, a read of 50
    // from 80 fetches 20 and leaves 30 silent.
    if (mLength - start < n) {
        clearChannels(dest, destCount, offset, n);
        n = int(std::max<int64_t>(0, mLength - start));
    }
    if (n <= 0) return true;
    return mSource->readSamples(dest, destCount, offset, start + mStartSample, n);
}

} // namespace Audio
} // namespace ZKVideoEngine
