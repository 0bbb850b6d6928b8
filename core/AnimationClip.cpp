/*
 * Runs a set of owned tracks off one clock. A tick first goes through begin, which settles seek,
 * pause, delay and state and may end the tick there. Otherwise the elapsed time is folded into one
 * pass of the clip and handed to the tracks, and only then does the clock advance. Changes to the
 * tracks, duration or repeat count refresh the cached total that decides when the clip has
 * finished.
 */
#include "core/AnimationClip.h"

#include "core/AnimationTrack.h"
#include "core/Log.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Core {

AnimationClip::AnimationClip(const std::string& name) : mName(name) {}

AnimationClip::~AnimationClip() {
    for (AnimationTrack* track : mTracks) delete track;
}

AnimationClip* AnimationClip::create(const std::string& name) {
    return new AnimationClip(name);
}

bool AnimationClip::hasTrack(const AnimationTrack* track) const {
    return std::find(mTracks.begin(), mTracks.end(), track) != mTracks.end();
}

bool AnimationClip::addTrack(AnimationTrack* track) {
    if (!track || hasTrack(track) || mState == StatePlaying || mUpdating) return false;
    mTracks.push_back(track);
    calculateTimes();
    // Tracks spanning 50 to 250 and 100 to 400 give a duration of 350, unless setDuration has
    // already fixed it.
    if (!mDurationFixed) mDuration = mEndTime - mStartTime;
    calculateTotalDuration();
    return true;
}

bool AnimationClip::removeTrack(AnimationTrack* track, bool destroy) {
    if (!track || !hasTrack(track) || mState == StatePlaying || mUpdating) return false;
    // The track leaves the list before it is deleted, so calculateTimes below does not read a dead
    // pointer.
    mTracks.erase(std::find(mTracks.begin(), mTracks.end(), track));
    if (destroy) delete track;
    calculateTimes();
    calculateTotalDuration();
    return true;
}

void AnimationClip::calculateTimes() {
    if (mTracks.empty()) {
        mStartTime = 0.f;
        mEndTime = 0.f;
        return;
    }
    mStartTime = mTracks.front()->getStartTime();
    mEndTime = mStartTime + mTracks.front()->getDuration();
    for (const AnimationTrack* track : mTracks) {
        mStartTime = std::min(mStartTime, track->getStartTime());
        mEndTime = std::max(mEndTime, track->getStartTime() + track->getDuration());
    }
}

void AnimationClip::calculateTotalDuration() {
    // A total of 0 means endless to begin, so a clip of zero duration does not finish either. A
    // duration of 300 repeated 3 times gives 900.
    mTotalDuration = mRepeatCount == 0 ? 0.f : mDuration * static_cast<float>(mRepeatCount);
}

void AnimationClip::setTimeScale(float timeScale) {
    if (!std::isfinite(timeScale)) {
        androidLogE("AnimationClip %s: time scale %f refused", mName.c_str(), timeScale);
        return;
    }
    mTimeScale = timeScale;
}

void AnimationClip::setDelayTime(int delay) { mDelayTime = static_cast<float>(delay); }

void AnimationClip::gotoTime(unsigned time) {
    mElapsedTime = static_cast<float>(time);
    mSeekPending = true;
}

void AnimationClip::play() {
    mPaused = false;
    mState = StateIdle;
    // The rewind overwrites a time set earlier by gotoTime, so a seek has to come after play.
    if (mRewindMarker < 0) {
        mElapsedTime = 0.f;
        mDelayRemaining = mDelayTime;
    }
}

void AnimationClip::stop() { mState = StateIdle; }

void AnimationClip::pause() { mPaused = true; }

void AnimationClip::resume() { mPaused = false; }

void AnimationClip::setRepeatCount(unsigned count) {
    mRepeatCount = count;
    calculateTotalDuration();
}

void AnimationClip::setDuration(float duration) {
    if (!std::isfinite(duration) || duration < 0.f) {
        androidLogE("AnimationClip %s: duration %f refused", mName.c_str(), duration);
        return;
    }
    mDuration = duration;
    mDurationFixed = true;
    calculateTotalDuration();
}

// The part of a tick before the tracks run: seek, pause, delay and state.
// True when the tracks are to be updated.
bool AnimationClip::begin() {
    if (mTracks.empty()) return false;
    // A pending seek gets one tick past the pause check, which lets a paused clip show the new
    // time.
    if (mSeekPending) {
        mSeekPending = false;
    } else if (mPaused) {
        return false;
    }
    // Each call uses up one unit whatever the step: a delay of 2 skips two ticks and the third
    // runs.
    if (mDelayRemaining > 0.f) {
        mDelayRemaining -= 1.f;
        return false;
    }
    if (mTimeScale > 0.f && mElapsedTime >= 0.f) {
        // The comparison is strict so that a tick landing exactly on the end still runs, and
        // localTime then returns the end time.
        if (mTotalDuration != 0.f && mElapsedTime > mTotalDuration) {
            mState = StateFinished;
            return false;
        }
        mState = StatePlaying;
    } else if (mTimeScale < 0.f) {
        if (mElapsedTime < 0.f && mTotalDuration != 0.f) {
            mState = StateFinished;
            return false;
        }
        mState = StatePlaying;
    } else if (mState != StatePlaying) {
        // A zero time scale comes here: it holds a playing clip at its current time but cannot
        // start an idle one.
        return false;
    }
    return true;
}

float AnimationClip::localTime() const {
    // A clip without length has one instant; wrapping by 0 would hand the
    // tracks NaN.
    if (!(mDuration > 0.f)) return 0.f;
    // The last instant of the last pass shows the end, not the wrap to 0.
    if (mTotalDuration > 0.f && mElapsedTime == mTotalDuration) return mEndTime;
    // fmod keeps the sign of its first argument, so adding one duration and wrapping again brings
    // negative times into range. With a duration of 100, -30 becomes 70 and 130 becomes 30.
    return std::fmod(std::fmod(mElapsedTime, mDuration) + mDuration, mDuration);
}

bool AnimationClip::shouldTick(float /*step*/) { return begin(); }

void AnimationClip::tick(float step) {
    if (!begin()) return;
    const float local = localTime();
    mUpdating = true;
    for (AnimationTrack* track : mTracks) track->update(local);
    mUpdating = false;
    // Advancing last lets the first tick after a rewind show time 0. The pause is tested again
    // because a seek can run a tick while paused.
    if (!mPaused) mElapsedTime += mTimeScale * step;
}

} // namespace Core
} // namespace ZKVideoEngine
