/*
 * Turns a stream of shown positions into a guess of the movement mode and the next position.
 * update() appends a sample that holds its step from the sample before; predict() looks first for
 * steady one-frame steps, then for steps of one direction and size class. The last answer is kept
 * and given again until a new sample arrives, or when the steps fit no pattern. Both methods
 * change the same history and last answer without a lock, so calls have to come one at a time.
 */
#include "edit/ZKTimeSeekPredictor.h"

#include <chrono>
#include <cmath>

namespace ZKEdit {

using namespace ZKVideoEngine::Core;

namespace {

int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

ZKTimeSeekPredictor::TimeSample::TimeSample(long long sampleIndex, ZKTimeSeekPredictor* sampleOwner)
    : index(sampleIndex), time(nowMicros()), owner(sampleOwner) {}

// Sets the step from the previous sample and how much that step changed. In real-time mode the
// change is per microsecond, in frame-index mode per sample. Positions 10, 14, 20 in frame-index
// mode give the last sample delta 6 and change 6 - 4 = 2.
void ZKTimeSeekPredictor::TimeSample::updateVelocity(const TimeSample& previous) {
    delta = index - previous.index;
    interval = time - previous.time;
    const double per = owner && owner->realTimeMode() ? static_cast<double>(interval) : 1.0;
    // Two samples can carry the same microsecond, so a zero interval must not become a divisor.
    change = per != 0 ? static_cast<double>(delta - previous.delta) / per : 0.0;
}

void ZKTimeSeekPredictor::TimeSample::predict(long long& out) const {
    // Carries the step and its change on: position 20 with delta 6 and change 2 predicts 28. A
    // first sample has no step, so one frame is assumed.
    out = first ? index + owner->frameStep() : static_cast<long long>(change + static_cast<double>(index + delta));
}

void ZKTimeSeekPredictor::TimeSample::predictDefault(long long& out) const {
    out = index + (first ? owner->frameStep() : delta);
}

ZKTimeSeekPredictor::ZKTimeSeekPredictor(float fps, unsigned long long duration, bool realTimeMode)
    : mRealTimeMode(realTimeMode),
      mFrameRate(fps),
      mDuration(duration),
      mFrameDuration(GetFrameDurationFromFrameRate(fps)) {}

int64_t ZKTimeSeekPredictor::GetFrameDurationFromFrameRate(float fps) {
    // Written as a negation so that NaN also ends here, as do zero and negative rates.
    if (!(fps > 0)) return 0;
    // Rounded to whole milliseconds: 30 fps gives 33.
    return static_cast<int64_t>(std::roundf(1.f / fps * 1000.f));
}

long long ZKTimeSeekPredictor::GetFrameCountFromMilliseconds(long long ms, double fps) {
    return static_cast<long long>(std::round(static_cast<double>(ms) / 1000.0 * fps));
}

// At 30 fps this is 15 in frame-index mode and 30 * 0.5 * 33 = 495 in real-time mode.
int64_t ZKTimeSeekPredictor::threshold() const {
    // Half a second of steps, in the unit of the positions.
    return static_cast<int64_t>(static_cast<double>(mFrameRate) * 0.5 * static_cast<double>(frameStep()));
}

bool ZKTimeSeekPredictor::isForward(Mode mode) {
    return mode == VeAssetTimeSeekPredictForward || mode == VeAssetTimeSeekPredictForwardJump ||
           mode == VeAssetTimeSeekPredictForwardFarJump;
}

bool ZKTimeSeekPredictor::isBackward(Mode mode) {
    return mode == VeAssetTimeSeekPredictBackward || mode == VeAssetTimeSeekPredictBackwardJump ||
           mode == VeAssetTimeSeekPredictBackwardFarJump;
}

void ZKTimeSeekPredictor::clearSamples(size_t keep) {
    while (mSamples.size() > keep) mSamples.pop_front();
}

void ZKTimeSeekPredictor::update(long long index) {
    // Trimming comes before the append, so about one second of history stays: at 29.97 fps 30 old
    // samples and the new one.
    clearSamples(static_cast<size_t>(std::ceil(mFrameRate > 0 ? mFrameRate : 0.f)));
    TimeSample sample(index, this);
    if (!mSamples.empty()) {
        sample.updateVelocity(mSamples.back());
        sample.first = false;
    } else {
        // After predict() has cleared the history the last mode is known, so the new sample is not
        // a first one and counts with a delta of 0.
        sample.first = mLastMode == VeAssetTimeSeekPredictNone;
    }
    mSamples.push_back(sample);
    mDirty = true;
}

// Answers without studying the samples: the last answer if there is one, otherwise a single frame
// ahead of the newest sample. That guess is stored as the last answer too, so later calls repeat
// it.
void ZKTimeSeekPredictor::answerIdle(Mode& mode, long long& index) {
    if (mLastMode != VeAssetTimeSeekPredictNone) {
        mode = mLastMode;
        index = mLastIndex;
        return;
    }
    if (mSamples.empty()) {
        mode = VeAssetTimeSeekPredictNone;
        index = 0;
    } else {
        mode = VeAssetTimeSeekPredictForward;
        mSamples.back().predictDefault(index);
    }
    mLastMode = mode;
    mLastIndex = index;
}

void ZKTimeSeekPredictor::predict(Mode& mode, long long& index) {
    mode = VeAssetTimeSeekPredictNone;
    // Without a new sample since the last call the answer cannot change.
    if (!mDirty || mSamples.empty()) {
        answerIdle(mode, index);
        return;
    }
    const int64_t step = frameStep();
    const TimeSample& newest = mSamples.back();
    bool found = false;

    // Steady steps of one frame over the last few samples.
    bool forward = true;
    bool backward = true;
    int seen = 0;
    // Up to four samples are checked, but one is enough: positions 10, 11 already give forward and
    // 12. A first sample is passed over because its delta measures nothing.
    for (auto it = mSamples.rbegin(); it != mSamples.rend() && seen < 4; ++it) {
        if (it->first) continue;
        ++seen;
        forward = forward && it->delta == step;
        backward = backward && it->delta == -step;
        if (!forward && !backward) break;
    }
    if (seen > 0 && (forward || backward)) {
        mode = forward ? VeAssetTimeSeekPredictForward : VeAssetTimeSeekPredictBackward;
        index = newest.index + (forward ? step : -step);
        found = true;
    }

    if (!found) {
        // Which step sizes every recent non-zero step agrees with.
        const int64_t t = threshold();
        bool smallForward = true, largeForward = true, smallBackward = true, largeBackward = true;
        seen = 0;
        for (auto it = mSamples.rbegin(); it != mSamples.rend(); ++it) {
            if (it->first) continue;
            ++seen;
            const int64_t d = it->delta;
            // A repeated position says nothing about direction, so it rules out no class.
            if (d == 0) continue;
            // Here the whole history has to agree. At 30 fps in frame-index mode, steps 3 and 5
            // are a forward jump, 20 and 40 a far jump, and 3 with 20 fit no class.
            smallForward = smallForward && d > 0 && d <= t;
            largeForward = largeForward && d > t;
            smallBackward = smallBackward && d < 0 && d >= -t;
            largeBackward = largeBackward && d < -t;
        }
        if (seen > 0 && (smallForward || largeForward || smallBackward || largeBackward)) {
            mode = smallForward    ? VeAssetTimeSeekPredictForwardJump
                   : largeForward  ? VeAssetTimeSeekPredictForwardFarJump
                   : smallBackward ? VeAssetTimeSeekPredictBackwardJump
                                   : VeAssetTimeSeekPredictBackwardFarJump;
            newest.predict(index);
            found = true;
        }
    }

    if (!found) {
        // Mixed steps after forward movement drop the history, so the next samples are judged
        // afresh; after backward movement it is kept.
        if (isForward(mLastMode)) mSamples.clear();
        mDirty = false;
        answerIdle(mode, index);
        return;
    }
    // Entering forward movement, or turning from forward to backward, drops the steps of the old
    // movement. The index has to be computed before this, because newest refers into the list
    // being cleared.
    if ((isBackward(mode) && isForward(mLastMode)) || (isForward(mode) && !isForward(mLastMode))) mSamples.clear();
    mDirty = false;
    mLastMode = mode;
    mLastIndex = index;
}

} // namespace ZKEdit
