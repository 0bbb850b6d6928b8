#pragma once
// The mixer of all the sound of one scene. Each track is a chain: file
// reader, clip range, reader source, read-ahead, rate conversion to the mix
// rate, time-stretch, and a transport with gain. Pulling a block decides for
// every track whether and how loud it sounds, repositions tracks after jumps
// and sums them into two planar channels at 44100 Hz.
//
// Threads: the owner edits tracks and seeks; the pulling thread mixes, with
// an "audio mix" worker that pulls the tracks' chains beside it; the
// "audio buffer" thread fills the read-ahead of every track (it keeps ahead
// of the side-by-side pull: more of them only compete for cores). The lock (a
// recursive CriticalSection) is held by every operation on tracks or
// positions and while a block decides what each track plays, but not while
// the chains are pulled: an edit waits at most for its own track's block (a
// removal for the whole block). A new track's first read-ahead is waited for
// outside it, so adding a track never stalls the mix.

#include "audio/AudioSource.h"
#include "audio/AudioTrackInfo.h"
#include "audio/CriticalSection.h"
#include "audio/MixerAudioSource.h"
#include "audio/TimeSliceThread.h"

#include <atomic>
#include <list>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Audio {

class AudioReader;
class AudioReaderSource;
class AudioSubsectionReader;
class AudioTransportSource;

struct AudioGainRange {
    float from = 0;
    float to = 0;
    float gain = 1;
};

struct AudioTrack {
    AudioTrackInfo info;
    AudioTransportSource* transport = nullptr;
    AudioReaderSource* readerSource = nullptr;
    AudioSubsectionReader* subsectionReader = nullptr;
    std::vector<AudioGainRange> gainRanges;
    bool needsRepositioning = true;
};

class AudioTrackManager : public AudioSource {
public:
    AudioTrackManager();
    ~AudioTrackManager() override;
    AudioTrackManager(const AudioTrackManager&) = delete;
    AudioTrackManager& operator=(const AudioTrackManager&) = delete;

    void prepareToPlay(int blockSize, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock(const AudioSourceChannelInfo& info) override;

    // The track's id, or "" when refused. A given reader becomes the
    // manager's (deleted when refused).
    std::string addTrack(AudioTrackInfo& info, AudioReader* reader = nullptr);
    std::string addTrack(const std::string& path, float startTime);
    static bool isAudioValid(const std::string& path, float* durationSeconds);
    // False when no track has the id.
    bool removeTrack(const std::string& id);
    void removeAllTracks();

    void setTotalLength(float seconds);
    float getDuration() const;
    float getMaxOutPoint() const;
    void setPosition(float seconds);
    double getCurrentPosition() const;
    bool isPlaying() const { return mPlaying.load(); }
    bool hasEndReached() const;
    void start();
    // Returns once the pulling side has faded the mix out, at most after 500 x 2 ms.
    void stop();

    std::list<AudioTrack>* allTracks() { return &mTracks; }
    AudioTrack* trackFromID(const std::string& id);
    AudioTrackInfo* getTrackInfo(const std::string& id);

    // Per-track settings: false when no track has the id or the value is refused.
    bool setTrackSpeed(const std::string& id, float speed);
    float getTrackSpeed(const std::string& id) const;
    bool setTrackPitch(const std::string& id, float pitch);
    float getTrackPitch(const std::string& id) const;
    bool setTrackGain(const std::string& id, float gain);
    float getTrackGain(const std::string& id) const;
    bool setTrackFadeInTime(const std::string& id, float seconds);
    float getTrackFadeInTime(const std::string& id) const;
    bool setTrackFadeOutTime(const std::string& id, float seconds);
    float getTrackFadeOutTime(const std::string& id) const;
    bool setTrackLoop(const std::string& id, bool loop);
    bool getTrackLoop(const std::string& id) const;
    bool setTrackStartTime(const std::string& id, float seconds);
    bool setTrackInPoint(const std::string& id, float seconds);
    bool setTrackOutPoint(const std::string& id, float seconds);
    bool setTrackVolumeRange(const std::string& id, float from, float to, float gain);
    // Places the track so that it sounds from `time`, keeping its length and
    // what it plays.
    bool moveTrackTo(const std::string& id, float time);
    bool updateTrackInfo(const std::string& id, const AudioTrackInfo& info);
    std::string splitTrack(const std::string& id, float time);
    std::string copyTrack(const std::string& id);

    // How long one mixed block may wait for late read-ahead. Negative (the
    // default, for live output): half a block, so a slow file goes silent
    // rather than stall the stream. An export that must lose nothing sets a
    // longer wait.
    void setMaxBlockWait(double seconds) { mMaxBlockWait.store(seconds); }
    double maxBlockWait() const { return mMaxBlockWait.load(); }

    double outputSampleRate() const { return mOutputSampleRate; }
    int outputChannels() const { return mOutputChannels; }
    TimeSliceThread* readAheadThread() { return &mReadAheadThread; }

    static constexpr int kReadAheadSamples = 32768;
    // The chains are pulled on the caller and this many workers. One halves
    // a block's time at about the CPU of one thread: every further worker
    // adds its wake-ups or its spin between blocks to the process's CPU.
    static constexpr int kMixWorkers = 1;
    static constexpr int kStopRamp = 256;
    // The largest gain a track or a gain range plays at (+24 dB).
    static constexpr float kMaxGain = 16.f;

private:
    // Runs f on the first track with the id under the lock; false when none.
    template <typename F>
    bool editTrack(const std::string& id, F&& f) {
        ScopedLock lock(mLock);
        AudioTrack* track = findTrack(id);
        if (track == nullptr) return false;
        f(*track);
        return true;
    }
    template <typename T, typename F>
    T readTrack(const std::string& id, T fallback, F&& f) const {
        ScopedLock lock(mLock);
        const AudioTrack* track = findTrack(id);
        return track != nullptr ? f(*track) : fallback;
    }
    AudioTrack* findTrack(const std::string& id);
    const AudioTrack* findTrack(const std::string& id) const;
    float maxOutPointLocked() const;
    int64_t mixLengthLocked() const;
    void mixTrack(AudioTrack& track, int64_t position, int n);

    MixerAudioSource mMixer{kMixWorkers};
    double mOutputSampleRate = 44100.0;
    int32_t mOutputChannels = 2;
    std::atomic<bool> mPlaying{false};
    std::atomic<bool> mStopAcknowledged{true};
    bool mEndReached = false;
    int64_t mTotalLength = -1;
    int64_t mPosition = 0;
    int64_t mLastPosition = 0;
    std::list<AudioTrack> mTracks;
    CriticalSection mLock;
    int mBlockSize = 0;
    std::atomic<double> mMaxBlockWait{-1.0};
    TimeSliceThread mReadAheadThread{"audio buffer"};
};

} // namespace Audio
} // namespace ZKVideoEngine
