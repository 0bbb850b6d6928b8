#pragma once
// Read-ahead stage: a ring of decoded samples ahead of the play position,
// filled by a time-slice thread, so that the pulling thread only copies.
// Sample s of the source lives at ring index s mod size.
//
// Threads: the pulling thread (getNextAudioBlock, setNextReadPosition), the
// owner's thread (prepare, release) and the time-slice thread (useTimeSlice),
// which alone moves the source once the stage is prepared. The position lock
// guards the valid range and the play position.

#include "audio/AudioSource.h"
#include "audio/CriticalSection.h"
#include "audio/TimeSliceThread.h"
#include "audio/WaitableEvent.h"

#include <atomic>
#include <chrono>

namespace ZKVideoEngine {
namespace Audio {

class BufferingAudioSource : public PositionableAudioSource, public TimeSliceClient {
public:
    BufferingAudioSource(PositionableAudioSource* source, TimeSliceThread& thread, bool ownsSource,
                         int samplesToBuffer, int channels, bool prefill = true);
    ~BufferingAudioSource() override;

    void prepareToPlay(int blockSize, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const AudioSourceChannelInfo& info) override;
    void setNextReadPosition(int64_t position) override;
    int64_t getNextReadPosition() const override;
    int64_t getTotalLength() const override;
    bool isLooping() const override;
    int useTimeSlice() override;

    int ringSize() const { return mBuffer.getNumSamples(); }
    int64_t validStart() const { return mValidStart.load(); }
    int64_t validEnd() const { return mValidEnd.load(); }

    // The pulling thread's deadline for the block being mixed: a stage whose
    // samples are not decoded yet waits no later than this, so that one slow
    // file cannot stall the mix. Without one, a stage waits up to 100 ms.
    using Clock = std::chrono::steady_clock;
    static void setPullDeadline(Clock::time_point deadline);
    static void clearPullDeadline();
    // The calling thread's deadline; false when it has none.
    static bool pullDeadline(Clock::time_point* deadline);

    // The prepare waits for the first samples no longer than this.
    static constexpr int kMaxPrefillMs = 500;

private:
    bool readNextBufferChunk();
    void readBufferSection(int64_t start, int count, int bufferOffset);
    bool waitForNextAudioBlockReady(const AudioSourceChannelInfo& info);
    // Copies what the ring holds of the block; true when the ring runs low.
    bool copyHeldSamples(const AudioSourceChannelInfo& info);

    PositionableAudioSource* mSource;
    TimeSliceThread& mThread;
    bool mOwnsSource;
    int mSamplesToBuffer;
    int mChannels;
    AudioBuffer<float> mBuffer;
    CriticalSection mPositionLock;
    WaitableEvent mBufferReady;
    std::atomic<int64_t> mValidStart{0};
    std::atomic<int64_t> mValidEnd{0};
    std::atomic<int64_t> mNextPlayPosition{0};
    double mSampleRate = 0;
    bool mSourceWasLooping = false;
    std::atomic<bool> mPrepared{false};
    bool mPrefill;
};

} // namespace Audio
} // namespace ZKVideoEngine
