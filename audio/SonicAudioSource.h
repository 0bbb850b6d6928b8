#pragma once
// Changes tempo (speed) and pitch independently. Tempo is the Sonic stream's;
// pitch is applied here, after it, by resampling the stream's output by the
// pitch factor while the stream runs at speed / pitch. The installed Sonic
// shifts the pitch of two-channel streams wrongly (its own pitch and rate
// setters leave stereo frequencies unchanged or off), while its speed is
// right for any channel count; this way both channels stay in step.

#include "audio/AudioSource.h"
#include "audio/CriticalSection.h"

#include <sonic.h>

#include <vector>

namespace ZKVideoEngine {
namespace Audio {

class SonicAudioSource : public AudioSource {
public:
    SonicAudioSource(AudioSource* input, bool ownsInput, int channels);
    ~SonicAudioSource() override;
    SonicAudioSource(const SonicAudioSource&) = delete;
    SonicAudioSource& operator=(const SonicAudioSource&) = delete;

    void setSpeed(float speed);
    void setPitch(float pitch);
    float getSpeed() const { return mSpeed; }
    float getPitch() const { return mPitch; }
    void prepareToPlay(int blockSize, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const AudioSourceChannelInfo& info) override;
    // Empties the stream and the pitch stage.
    void flushBuffers();

    static constexpr int kInputBlock = 1024;

private:
    void applySettings();
    // Moves what the stream has into the pitch stage's queue.
    void drainStream();
    void pullInput(int channels);

    bool mOwnsInput;
    AudioSource* mInput;
    int mChannels;
    float mSpeed = 1.f;
    float mPitch = 1.f;
    AudioBuffer<float> mInputBuffer;
    CriticalSection mLock;
    bool mPrepared = false;
    sonicStream mStream = nullptr;
    // Output of the stream not yet used by the pitch stage, per channel, and
    // the fractional read position in it.
    std::vector<float> mQueue[2];
    double mQueuePosition = 0;
    std::vector<float> mRead[2];
};

} // namespace Audio
} // namespace ZKVideoEngine
