#pragma once
// Watches the frames the edit shows and guesses how the user moves through
// the timeline (playing or scrubbing, forward or back, in small or large
// steps) and which frame is needed next, for the frame cache's read-ahead.
// In frame-index mode (the edit's) positions are frame numbers and one frame
// is a step of 1; in real-time mode a frame is its length in milliseconds.

#include "media/SourceManager.h"

#include <cstdint>
#include <list>

namespace ZKEdit {

class ZKTimeSeekPredictor {
public:
    struct TimeSample {
        TimeSample(long long index, ZKTimeSeekPredictor* owner);
        void updateVelocity(const TimeSample& previous);
        void predict(long long& index) const;
        void predictDefault(long long& index) const;

        // Taken when there was no history and nothing had been predicted.
        bool first = false;
        int64_t delta = 0;
        int64_t index = 0;
        // Microseconds of the system clock.
        int64_t time = 0;
        int64_t interval = 0;
        double change = 0;
        ZKTimeSeekPredictor* owner = nullptr;
    };

    ZKTimeSeekPredictor(float fps, unsigned long long duration, bool realTimeMode);

    void update(long long index);
    void predict(ZKVideoEngine::Core::VeAssetTimeSeekPredictMode& mode, long long& index);
    void updateDuration(unsigned long long frames) { mDuration = frames; }
    unsigned long long duration() const { return mDuration; }
    bool realTimeMode() const { return mRealTimeMode; }
    // Milliseconds of one frame.
    int64_t frameDuration() const { return mFrameDuration; }
    // One frame in the unit of the positions.
    int64_t frameStep() const { return mRealTimeMode ? mFrameDuration : 1; }
    // Steps up to this size are small ones.
    int64_t threshold() const;
    void clearSamples(size_t keep);
    size_t sampleCount() const { return mSamples.size(); }

    static int64_t GetFrameDurationFromFrameRate(float fps);
    static long long GetFrameCountFromMilliseconds(long long ms, double fps);

private:
    using Mode = ZKVideoEngine::Core::VeAssetTimeSeekPredictMode;
    static bool isForward(Mode mode);
    static bool isBackward(Mode mode);
    void answerIdle(Mode& mode, long long& index);

    bool mDirty = true;
    bool mRealTimeMode;
    float mFrameRate;
    unsigned long long mDuration;
    int64_t mFrameDuration;
    std::list<TimeSample> mSamples;
    int64_t mLastIndex = 0;
    Mode mLastMode = ZKVideoEngine::Core::VeAssetTimeSeekPredictNone;
};

} // namespace ZKEdit
