#pragma once
// Converts its input's rate to the mix rate by linear interpolation, with a
// second-order Butterworth low-pass against aliasing (before interpolation
// when down-sampling, after it when up-sampling). The ratio is input samples
// per output sample; it may be set from another thread at any time.

#include "audio/AudioSource.h"
#include "audio/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace ZKVideoEngine {
namespace Audio {

class ResamplingAudioSource : public AudioSource {
public:
    ResamplingAudioSource(AudioSource* input, bool ownsInput, int channels);
    ~ResamplingAudioSource() override;
    ResamplingAudioSource(const ResamplingAudioSource&) = delete;
    ResamplingAudioSource& operator=(const ResamplingAudioSource&) = delete;

    // 0 or less is ignored.
    void setResamplingRatio(double ratio);
    double getResamplingRatio() const;
    void prepareToPlay(int blockSize, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const AudioSourceChannelInfo& info) override;
    void flushBuffers();

    // The second-order low-pass state of one channel (kept in double).
    struct FilterState {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };

    // The interpolation at positions offset + i x ratio from in[c], which
    // holds every sample they reach and the one after, for 1 or more
    // channels at once; and the plain per-sample walk over the ring it
    // replaces, the reference the tests compare with (it returns the samples
    // consumed and moves the offset).
    static void interpolate(const float* const* in, float* const* out, int channels, double offset, double ratio,
                            int n);
    static int interpolateReference(const float* ring, int size, int pos, double& offset, double ratio, float* out,
                                    int n);
    // The low-pass over k channels (b0, b1, b2, a0, a1, a2), two at a time,
    // with the feedback summed last so that a sample waits on its
    // predecessor for one multiply and one subtraction only; and the
    // filter as written, one sample after the other, its reference.
    static void filter(const double* coefficients, float* const* channels, FilterState* states, int k, int offset,
                       int count);
    static void filterReference(const double* coefficients, float* samples, int count, FilterState& state);

    int ringSize() const { return mBuffer.getNumSamples(); }
    int samplesInBuffer() const { return mSamplesInBuffer; }
    double subSampleOffset() const { return mSubSampleOffset; }

private:
    void createLowPass(double ratio);
    // The first k channels, from offset for count samples.
    void applyFilters(float* const* channels, int k, int offset, int count) {
        filter(mCoefficients, channels, mFilterStates.data(), k, offset, count);
    }
    // Grows the ring, keeping its samples in order from the buffer position.
    void growRing(int newSize);
    // Moves the held samples to the ring's start, so that a block's input
    // lies in one piece and is read straight from the ring.
    void compactRing();
    void lockRatio() const;
    void unlockRatio() const { mRatioLock.store(0, std::memory_order_release); }

    AudioSource* mInput;
    bool mOwnsInput;
    double mRatio = 1.0;
    double mLastRatio = 1.0;
    AudioBuffer<float> mBuffer;
    int mBufferPos = 0;
    int mSamplesInBuffer = 0;
    double mSubSampleOffset = 0;
    double mCoefficients[6] = {};
    mutable std::atomic<int32_t> mRatioLock{0};
    CriticalSection mCallbackLock;
    int mChannels;
    std::vector<FilterState> mFilterStates;
};

} // namespace Audio
} // namespace ZKVideoEngine
