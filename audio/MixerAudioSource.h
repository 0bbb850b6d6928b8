#pragma once
// Sums its inputs, all of which it owns. Inputs are prepared, released and
// deleted outside its lock; the lock is held while they are pulled.

#include "audio/AudioSource.h"
#include "audio/CriticalSection.h"

#include <vector>

namespace ZKVideoEngine {
namespace Audio {

class MixerAudioSource : public AudioSource {
public:
    MixerAudioSource() = default;
    ~MixerAudioSource() override;
    MixerAudioSource(const MixerAudioSource&) = delete;
    MixerAudioSource& operator=(const MixerAudioSource&) = delete;

    // The mixer owns every input, whatever the flag says.
    void addInputSource(AudioSource* input, bool takeOwnership);
    void removeInputSource(AudioSource* input);
    void removeAllInputs();
    int numInputs() const;

    void prepareToPlay(int blockSize, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const AudioSourceChannelInfo& info) override;

private:
    std::vector<AudioSource*> mInputs;
    CriticalSection mLock;
    AudioBuffer<float> mScratch;
    double mCurrentSampleRate = 0;
    int mBlockSize = 0;
};

} // namespace Audio
} // namespace ZKVideoEngine
