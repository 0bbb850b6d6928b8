#pragma once
// A small tick-driven animation player. The host calls tick(step) at its own
// pace; the clip advances its clock by step × time scale and hands every track
// the clip-local time, wrapped into one pass of the clip. Part of the exported
// core interface; nothing inside the library drives it.

#include <cstdint>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class AnimationTrack;

class AnimationClip {
public:
    enum State : int32_t {
        StateIdle = 0,
        StatePlaying = 1,
        StateFinished = 2,
    };

    explicit AnimationClip(const std::string& name);
    // Deletes every track still in the clip.
    ~AnimationClip();
    // The clip owns its tracks; a copy would delete them a second time.
    AnimationClip(const AnimationClip&) = delete;
    AnimationClip& operator=(const AnimationClip&) = delete;

    // A new clip on the heap, owned by the caller.
    static AnimationClip* create(const std::string& name);

    // The clip takes ownership on success. False, with ownership left to the
    // caller, for a null track, one already in the clip, while playing, or
    // from inside a track's update. A track belongs to one clip at most.
    bool addTrack(AnimationTrack* track);
    // Same refusals (a track not in the clip included); on success the track
    // is deleted when destroy is set, otherwise handed back to the caller.
    // The duration is kept; start, end and total duration are recomputed.
    bool removeTrack(AnimationTrack* track, bool destroy);
    // Start and end from the tracks' spans (both 0 without tracks).
    void calculateTimes();
    // Duration × repeat count; 0 (endless) when the repeat count is 0.
    void calculateTotalDuration();

    // Negative runs the clip backwards; a non-finite scale is refused.
    void setTimeScale(float timeScale);
    // Ticks to skip after play(); it counts ticks, not time.
    void setDelayTime(int delay);
    // The next tick runs at this time, even when paused.
    void gotoTime(unsigned time);
    const std::vector<AnimationTrack*>& getTracks() const { return mTracks; }

    // Rewinds to 0, re-arms the delay and clears pause; the state turns to
    // playing on the first tick that runs.
    void play();
    void stop();
    void pause();
    void resume();

    // Whether tick(step) would update the tracks now. It has the same effects
    // as the start of a tick: it clears a pending seek, uses up one tick of
    // the delay and moves the state.
    bool shouldTick(float step);
    void tick(float step);

    void setRepeatCount(unsigned count);
    // Fixes one pass of the clip; track changes no longer recompute it.
    // A negative or non-finite duration is refused.
    void setDuration(float duration);
    void setName(const std::string& name) { mName = name; }

    State getState() const { return static_cast<State>(mState); }
    float getStartTime() const { return mStartTime; }
    float getEndTime() const { return mEndTime; }
    float getElapsedTime() const { return mElapsedTime; }
    float getDuration() const { return mDuration; }
    unsigned getRepeatCount() const { return mRepeatCount; }
    const std::string& getName() const { return mName; }

private:
    bool begin();
    float localTime() const;
    bool hasTrack(const AnimationTrack* track) const;

    bool mSeekPending = false;
    bool mDurationFixed = false;
    // While negative, play() rewinds; nothing sets it otherwise.
    int32_t mRewindMarker = -1;
    float mDuration = 0.f;
    float mTotalDuration = 0.f;
    float mStartTime = 0.f;
    float mEndTime = 0.f;
    float mElapsedTime = 0.f;
    float mDelayRemaining = 0.f;
    uint32_t mRepeatCount = 1;
    float mDelayTime = 0.f;
    float mTimeScale = 1.f;
    bool mPaused = false;
    int32_t mState = StateIdle;
    std::string mName;
    std::vector<AnimationTrack*> mTracks;
    // Set while the tracks are updated, so that a track cannot change the
    // list under the loop (a stop() inside an update ends the playing state).
    bool mUpdating = false;
};

} // namespace Core
} // namespace ZKVideoEngine
