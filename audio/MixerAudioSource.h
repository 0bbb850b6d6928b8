#pragma once
// Sums its inputs, all of which it owns. Inputs are prepared, released and
// deleted outside its lock; the lock is held while they are pulled.
//
// With workers, the inputs are pulled side by side, each into a buffer of
// its own (the costliest of the last block first), and then summed in input
// order as one thread would: the sum is the same to the bit.

#include "audio/AudioSource.h"
#include "audio/AudioWorkerPool.h"
#include "audio/CriticalSection.h"

#include <memory>
#include <vector>

namespace ZKVideoEngine {
namespace Audio {

class MixerAudioSource : public AudioSource {
public:
    // Threads that pull inputs beside the caller; 0 pulls them one by one.
    explicit MixerAudioSource(int workers = 0) : mPool(workers) {}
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
    void pullSideBySide(const AudioSourceChannelInfo& info);

    std::vector<AudioSource*> mInputs;
    CriticalSection mLock;
    AudioBuffer<float> mScratch;
    // Per input, side by side: its buffer and the nanoseconds its last block took.
    std::vector<std::unique_ptr<AudioBuffer<float>>> mInputBuffers;
    std::vector<int64_t> mInputCost;
    std::vector<int> mOrder;
    // The inputs a side-by-side block sums in one pass, and their channels' samples.
    std::vector<const AudioBuffer<float>*> mSumSources;
    std::vector<const float*> mSumPointers;
    AudioWorkerPool mPool;
    double mCurrentSampleRate = 0;
    int mBlockSize = 0;
};

} // namespace Audio
} // namespace ZKVideoEngine
