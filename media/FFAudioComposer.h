#pragma once
// Mixes several audio files into one stream of fixed-size sample blocks and
// hands each block to a delegate. Each input is a track over an audio reader
// with a trim start, a place on the output timeline (its in point), a
// duration, a volume and fades; the mix is an FFmpeg filter graph written as
// text (per track volume, delay, fades and padding, then the mixer and the
// re-framing), and a sample FIFO between the graph and the delegate delivers
// blocks of exactly the configured size.
//
// One thread prepares and runs an export; killExport may come from any thread.

#include "media/FFAudioComposerDelegate.h"
#include "media/FFAudioReader.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/audio_fifo.h>
}

namespace ZKVideoEngine {
namespace Core {

class FFAudioComposer {
public:
    class AudioTrack {
    public:
        // Takes the reader (which must have audio).
        AudioTrack(FFAudioReader* reader, FFAudioComposer* owner);
        ~AudioTrack();
        AudioTrack(const AudioTrack&) = delete;
        AudioTrack& operator=(const AudioTrack&) = delete;

        int64_t getIndex() const { return mIndex; }
        FFAudioReader* getReader() const { return mReader; }
        float getStartTime() const { return 0.f; }
        float getInPoint() const { return mInPoint; }
        float getOutPoint() const { return mInPoint + mDuration; }
        float getVolume() const { return mVolume; }
        float getDuration() const { return mDuration; }
        float getFadeinDuration() const { return mFadeIn; }
        float getFadeoutDuration() const { return mFadeOut; }
        float getTrimStart() const { return mTrimStart; }
        bool isTrimmed() const;

        // Where reading starts in the file; unless keepDuration, the duration
        // shrinks or grows by the change. Returns the reader's seek result.
        bool setStartTime(float seconds, bool keepDuration);
        void setInPoint(float seconds) { mInPoint = seconds; }
        void setDuration(float seconds);
        void setVolume(float volume);
        void setFadeinDuration(float seconds) { mFadeIn = seconds; }
        void setFadeoutDuration(float seconds) { mFadeOut = seconds; }

        // The track's "abuffer" source in the graph, under the track's name.
        bool setupFilter(AVFilterGraph* graph);

    private:
        friend class FFAudioComposer;

        // Back to the trim start with nothing fed, for a new export.
        void rewind();
        // Seeks to before the trim start; the samples before it are dropped as they come.
        bool seekToTrim();
        // Drops what the frame holds before the trim start: false when nothing of it is left.
        bool dropBeforeTrim(AVFrame* frame);
        // Signals the end of input to the graph (once).
        void finish();

        int64_t mIndex = 0;
        std::string mName;
        std::string mLabel;
        FFAudioReader* mReader = nullptr;
        const AVFilter* mBufferFilter = nullptr;
        AVFilterContext* mBufferSource = nullptr;
        float mTrimStart = 0.f;
        float mInPoint = 0.f;
        float mDuration = 0.f;
        float mVolume = 1.f;
        float mFileDuration = 0.f;
        bool mFinished = false;
        double mFirstFedTime = -1.0;
        float mFadeIn = 0.f;
        float mFadeOut = 0.f;
        FFAudioComposer* mOwner = nullptr;
        // Samples handed to the graph in this export, at the file's rate.
        int64_t mFedSamples = 0;
        // The trim start in samples while frames before it may still come; 0 once past it.
        int64_t mSkipTo = 0;
        // Where the next frame starts when it carries no time; -1 unknown.
        int64_t mNextSample = -1;
    };

    explicit FFAudioComposer(FFAudioComposerDelegate* delegate);
    ~FFAudioComposer();
    FFAudioComposer(const FFAudioComposer&) = delete;
    FFAudioComposer& operator=(const FFAudioComposer&) = delete;

    // Seconds of output; -1 (the default) ends at the latest out point.
    void setMaxDuration(float seconds) { mMaxDuration = seconds; }
    // The output settings; ignored once an export has been prepared.
    void setSampleFormat(AVSampleFormat format);
    void setChannelCount(int count);
    void setSampleRate(int rate);
    void setSamplePerFrame(int samples);
    AVSampleFormat getSampleFormat() const { return mSampleFormat; }
    int getChannelCount() const { return mChannelCount; }
    int getSampleRate() const { return mSampleRate; }
    int getSamplePerFrame() const { return mSamplesPerFrame; }
    float getCurrentPTS() const { return mCurrentTime; }

    // Null when the file has no audio.
    AudioTrack* addAudioTrack(const std::string& path);
    AudioTrack* getAudioTrack(size_t index) const;
    size_t getNumTracks() const { return mTracks.size(); }
    size_t getTrackCount() const { return mTracks.size(); }
    bool removeAudioTrack(AudioTrack* track);
    bool removeAudioTrack(size_t index);

    float getStartTimeForTrack(size_t index) const;
    float getInPointForTrack(size_t index) const;
    float getOutPointForTrack(size_t index) const;
    float getVolumeForTrack(size_t index) const;
    float getDurationForTrack(size_t index) const;
    bool isTrackTrimmed(size_t index) const;
    bool setTrackStartTime(size_t index, float seconds, bool keepDuration);
    void setTrackInPoint(size_t index, float seconds);
    void setTrackDuration(size_t index, float seconds);
    void setTrackVolume(size_t index, float volume);

    // Runs a whole export on the calling thread: true when every block was
    // delivered; false without tracks, when the graph cannot be built, on a
    // failure of the graph and when cancelled.
    bool exportAudio();
    // Ends a running export after the block being delivered.
    void killExport() { mStop = true; }

    float getPresentationTimeForSample(int64_t frameIndex) const;

    bool prepareForExport();
    std::string composeFilterDescription();
    bool initFilters(const char* description);
    bool exportLoop();
    bool fillAudioFifoBuffer(double seconds);
    int flushFifoBufferSink(bool final);

private:
    void releaseGraph();
    // Hands FIFO samples out in whole blocks (padding the last one when final);
    // false when the export should stop.
    bool deliverBlocks(bool final);
    void renumberTracks();
    // Seconds per output block.
    float frameDuration() const;

    AVFilterGraph* mGraph = nullptr;
    AVFilterContext* mSink = nullptr;
    const AVFilter* mSinkFilter = nullptr;
    AVAudioFifo* mFifo = nullptr;
    int mSamplesPerFrame = 1024;
    int mSampleRate = 44100;
    AVSampleFormat mSampleFormat = AV_SAMPLE_FMT_FLTP;
    int mChannelCount = 1;
    uint64_t mChannelLayout = 4;
    FFAudioComposerDelegate* mDelegate = nullptr;
    int32_t mFrameCount = 0;
    float mMaxDuration = -1.f;
    float mCurrentTime = 0.f;
    AVFrame* mOutputFrame = nullptr;
    std::vector<AudioTrack*> mTracks;
    std::atomic<bool> mStop{false};
    // Blocks this export delivers: the output length in whole blocks.
    int64_t mTotalBlocks = 0;
    bool mGraphReady = false;
    bool mFailed = false;
};

} // namespace Core
} // namespace ZKVideoEngine
