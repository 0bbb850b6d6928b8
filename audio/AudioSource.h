#pragma once
// The pulled sources of the audio graph. A source fills the region of a block
// request; positions and lengths of a positionable source are samples of its
// own rate.

#include "audio/AudioBuffer.h"

#include <cstdint>

namespace ZKVideoEngine {
namespace Audio {

struct AudioSourceChannelInfo {
    AudioBuffer<float>* buffer = nullptr;
    int32_t startSample = 0;
    int32_t numSamples = 0;

    AudioSourceChannelInfo() = default;
    AudioSourceChannelInfo(AudioBuffer<float>* b, int32_t start, int32_t count)
        : buffer(b), startSample(start), numSamples(count) {}
    AudioSourceChannelInfo(AudioBuffer<float>& b) : buffer(&b), startSample(0), numSamples(b.getNumSamples()) {}

    // A request without a buffer is tolerated: nothing is cleared.
    void clearActiveBufferRegion() const {
        if (buffer != nullptr) buffer->clear(startSample, numSamples);
    }
};

class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual void prepareToPlay(int blockSize, double sampleRate) = 0;
    virtual void releaseResources() = 0;
    virtual void getNextAudioBlock(const AudioSourceChannelInfo& info) = 0;
};

class PositionableAudioSource : public AudioSource {
public:
    virtual void setNextReadPosition(int64_t newPosition) = 0;
    virtual int64_t getNextReadPosition() const = 0;
    virtual int64_t getTotalLength() const = 0;
    virtual bool isLooping() const = 0;
    virtual void setLooping(bool) {}
};

} // namespace Audio
} // namespace ZKVideoEngine
