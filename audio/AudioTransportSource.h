#pragma once
// The end of a track's chain: read-ahead, rate conversion and time-stretch
// stages over the track's reader source, with a playing flag, a gain that
// ramps over each block, and a position counted in output samples at the
// track's speed.

#include "audio/AudioSource.h"
#include "audio/CriticalSection.h"

#include <atomic>

namespace ZKVideoEngine {
namespace Audio {

class BufferingAudioSource;
class ResamplingAudioSource;
class SonicAudioSource;
class TimeSliceThread;

class AudioTransportSource : public PositionableAudioSource {
public:
    AudioTransportSource() = default;
    ~AudioTransportSource() override;
    AudioTransportSource(const AudioTransportSource&) = delete;
    AudioTransportSource& operator=(const AudioTransportSource&) = delete;

    // The source is never deleted by the transport.
    void setSource(PositionableAudioSource* source, int aheadSamples, TimeSliceThread* aheadThread,
                   double sourceRate, int channelLimit);
    // A transport that has never played starts at the gain asked for; one
    // that has ramps from the gain it last played at.
    void start();
    // A start whose first block ramps from `fromGain` (a fade-in's level at
    // the start position), whatever the transport played before.
    void start(float fromGain);
    void stop();
    bool isPlaying() const { return mPlaying.load(); }
    bool hasStreamFinished() const { return mInputAtEnd.load(); }
    void setPosition(double seconds);
    double getCurrentPosition() const;
    double getLengthInSeconds() const;
    void setGain(float gain) { mGain.store(gain); }
    // The next block sounds only its first `samples` and is silent after
    // them: a track's end falls inside a block, not on its edge.
    void limitNextBlock(int samples) { mNextBlockLimit.store(samples); }
    float getGain() const { return mGain.load(); }
    // A source at the mix rate (or of no stated rate) has no rate conversion.
    bool hasRateConversion() const {
        ScopedLock lock(mLock);
        return mResampler != nullptr;
    }
    void setSpeed(float speed);
    void setPitch(float pitch);

    void setNextReadPosition(int64_t position) override;
    int64_t getNextReadPosition() const override;
    int64_t getTotalLength() const override;
    bool isLooping() const override;
    void prepareToPlay(int blockSize, double sampleRate) override;
    void releaseResources() override;
    void releaseMasterResources();
    void getNextAudioBlock(const AudioSourceChannelInfo& info) override;

    BufferingAudioSource* bufferingStage() const { return mBuffering; }

    static constexpr int kStopRamp = 256;

private:
    PositionableAudioSource* mSource = nullptr;
    ResamplingAudioSource* mResampler = nullptr;
    BufferingAudioSource* mBuffering = nullptr;
    PositionableAudioSource* mPositionable = nullptr;
    AudioSource* mMaster = nullptr;
    SonicAudioSource* mStretch = nullptr;
    CriticalSection mLock;
    std::atomic<float> mGain{1.f};
    std::atomic<int> mNextBlockLimit{-1};
    float mLastGain = 1.f;
    bool mHasPlayed = false;
    std::atomic<bool> mPlaying{false};
    std::atomic<bool> mStopped{true};
    double mOutputRate = 44100.0;
    double mSourceRate = 0;
    int mBlockSize = 128;
    int mReadAhead = 0;
    TimeSliceThread* mAheadThread = nullptr;
    int mChannels = 2;
    bool mPrepared = false;
    std::atomic<bool> mInputAtEnd{false};
    float mSpeed = 1.f;
    float mPitch = 1.f;
};

} // namespace Audio
} // namespace ZKVideoEngine
