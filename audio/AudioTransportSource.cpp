/*
 * Builds one track's playback chain and pulls finished blocks out of its last stage. setSource
 * assembles the stages aside and swaps them in under the lock; prepareToPlay sets the rates and
 * rebuilds the chain when the need for a converter changes. Seeks and position queries go to
 * mPositionable, the stage just before conversion and stretching, with output samples turned into
 * source samples on the way. getNextAudioBlock applies fade-out, gain and the one-block limit in
 * that order, and records the gain that the next ramp starts from.
 */
#include "audio/AudioTransportSource.h"

#include "audio/BufferingAudioSource.h"
#include "audio/ResamplingAudioSource.h"
#include "audio/SampleCount.h"
#include "audio/SonicAudioSource.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Audio {

AudioTransportSource::~AudioTransportSource() {
    setSource(nullptr, 0, nullptr, 0, 2);
    releaseMasterResources();
}

void AudioTransportSource::setSource(PositionableAudioSource* source, int aheadSamples, TimeSliceThread* thread,
                                     double sourceRate, int channels) {
    // Setting the same source again tears the old chain down first, so that two read-ahead stages
    // never sit on one source.
    if (source == mSource) {
        if (source == nullptr) return;
        setSource(nullptr, 0, nullptr, 0, 2);
    }
    ResamplingAudioSource* oldResampler = mResampler;
    BufferingAudioSource* oldBuffering = mBuffering;
    SonicAudioSource* oldStretch = mStretch;
    AudioSource* oldMaster = mMaster;

    ResamplingAudioSource* resampler = nullptr;
    BufferingAudioSource* buffering = nullptr;
    SonicAudioSource* stretch = nullptr;
    PositionableAudioSource* positionable = nullptr;
    mReadAhead = aheadSamples;
    mSourceRate = sourceRate;
    mAheadThread = thread;
    mChannels = channels;
    if (source != nullptr) {
        positionable = source;
        if (aheadSamples > 0 && thread != nullptr) {
            buffering = new BufferingAudioSource(source, *thread, false, aheadSamples, channels, true);
            positionable = buffering;
        }
        positionable->setNextReadPosition(0);
        AudioSource* stretchInput = positionable;
        // A source at the mix rate needs no conversion: the stage would only copy.
        if (sourceRate > 0 && sourceRate != mOutputRate) {
            resampler = new ResamplingAudioSource(positionable, false, channels);
            stretchInput = resampler;
        }
        stretch = new SonicAudioSource(stretchInput, false, channels);
        // Speed and pitch belong to the transport and carry over to each new chain.
        stretch->setSpeed(mSpeed);
        stretch->setPitch(mPitch);
        if (mPrepared) {
            if (resampler != nullptr && mSourceRate > 0 && mOutputRate > 0)
                resampler->setResamplingRatio(mSourceRate / mOutputRate);
            stretch->prepareToPlay(mBlockSize, mOutputRate);
        }
    }
    {
        // A block being pulled sees either the whole old chain or the whole new one. The new
        // source starts out not playing, so start() has to follow.
        ScopedLock lock(mLock);
        mSource = source;
        mResampler = resampler;
        mMaster = stretch;
        mStretch = stretch;
        mBuffering = buffering;
        mPositionable = positionable;
        mInputAtEnd = false;
        mPlaying = false;
    }
    // The members no longer point at the old stages, so they can be torn down here. oldMaster and
    // oldStretch are the same object, hence one delete for both.
    if (oldMaster != nullptr) oldMaster->releaseResources();
    delete oldStretch;
    delete oldBuffering;
    delete oldResampler;
}

void AudioTransportSource::start() {
    // A start while already playing changes nothing, so it cannot disturb a gain ramp in progress.
    if (mPlaying.load() || mMaster == nullptr) return;
    ScopedLock lock(mLock);
    // Before its first block the last gain is only the default (1): ramping
    // from it would sound a muted or quiet track for a moment.
    if (!mHasPlayed) mLastGain = mGain.load();
    mPlaying = true;
    mStopped = false;
    mInputAtEnd = false;
}

void AudioTransportSource::start(float fromGain) {
    if (mPlaying.load() || mMaster == nullptr) return;
    ScopedLock lock(mLock);
    mLastGain = fromGain;
    mPlaying = true;
    mStopped = false;
    mInputAtEnd = false;
}

void AudioTransportSource::stop() {
    mStopped = true;
    mPlaying = false;
}

void AudioTransportSource::setPosition(double seconds) {
    // At speed 1.5, second 2 of the track is second 3 of the material: 132300 samples at 44100 Hz,
    // which setNextReadPosition turns into 144000 for a 48000 Hz source.
    if (mOutputRate > 0) setNextReadPosition(samplesFromSeconds(mOutputRate, double(mSpeed) * seconds));
}

double AudioTransportSource::getCurrentPosition() const {
    return mOutputRate > 0 ? double(getNextReadPosition()) / mOutputRate / mSpeed : 0.0;
}

double AudioTransportSource::getLengthInSeconds() const {
    return mOutputRate > 0 ? double(getTotalLength()) / mOutputRate / mSpeed : 0.0;
}

void AudioTransportSource::setNextReadPosition(int64_t position) {
    ScopedLock lock(mLock);
    if (mPositionable == nullptr) return;
    // The converter and the stretcher are flushed after the move, or samples they still hold from
    // the old place would sound first. Clearing mInputAtEnd does not resume a transport that ran
    // to its end; that takes start().
    if (mSourceRate > 0 && mOutputRate > 0) position = int64_t(mSourceRate * double(position) / mOutputRate);
    mPositionable->setNextReadPosition(position);
    if (mResampler != nullptr) mResampler->flushBuffers();
    if (mStretch != nullptr) mStretch->flushBuffers();
    mInputAtEnd = false;
}

int64_t AudioTransportSource::getNextReadPosition() const {
    ScopedLock lock(mLock);
    if (mPositionable == nullptr) return 0;
    const double ratio = mSourceRate > 0 && mOutputRate > 0 ? mOutputRate / mSourceRate : 1.0;
    // This is how far the later stages have read, not what they have given out. A source without a
    // stated rate counts one to one.
    return int64_t(double(mPositionable->getNextReadPosition()) * ratio);
}

int64_t AudioTransportSource::getTotalLength() const {
    ScopedLock lock(mLock);
    if (mPositionable == nullptr) return 0;
    const double ratio = mSourceRate > 0 && mOutputRate > 0 ? mOutputRate / mSourceRate : 1.0;
    return int64_t(double(mPositionable->getTotalLength()) * ratio);
}

bool AudioTransportSource::isLooping() const {
    ScopedLock lock(mLock);
    return mPositionable != nullptr && mPositionable->isLooping();
}

void AudioTransportSource::setSpeed(float speed) {
    ScopedLock lock(mLock);
    // Written as a negation so that NaN is refused along with zero and negatives; mSpeed is a
    // divisor in the position queries. Without a chain the value is not kept.
    if (mStretch == nullptr || !(speed > 0)) return;
    mSpeed = speed;
    mStretch->setSpeed(speed);
}

void AudioTransportSource::setPitch(float pitch) {
    ScopedLock lock(mLock);
    if (mStretch == nullptr || !(pitch > 0)) return;
    mPitch = pitch;
    mStretch->setPitch(pitch);
}

void AudioTransportSource::prepareToPlay(int blockSize, double rate) {
    ScopedLock lock(mLock);
    // A 48000 Hz source has a converter at a 44100 Hz mix and must lose it when the mix becomes
    // 48000 Hz. Rebuilding goes through setSource, which leaves the transport stopped at position
    // 0.
    const bool needsResampler = mSourceRate > 0 && mSourceRate != rate;
    if (mSource != nullptr && needsResampler != (mResampler != nullptr)) {
        // Another mix rate: the chain is built again with or without its converter.
        mOutputRate = rate;
        // Copied out first because setSource(nullptr) overwrites these members. The lock is
        // recursive, so setSource may take it again.
        PositionableAudioSource* source = mSource;
        const int ahead = mReadAhead, channels = mChannels;
        TimeSliceThread* thread = mAheadThread;
        const double sourceRate = mSourceRate;
        setSource(nullptr, 0, nullptr, 0, channels);
        setSource(source, ahead, thread, sourceRate, channels);
    }
    mOutputRate = rate;
    mBlockSize = blockSize;
    // A converter that stays still needs the new ratio, in source samples per output sample: 48000
    // to 32000 gives 1.5.
    if (mResampler != nullptr && mSourceRate > 0) mResampler->setResamplingRatio(mSourceRate / mOutputRate);
    if (mMaster != nullptr) mMaster->prepareToPlay(blockSize, rate);
    mPrepared = true;
}

void AudioTransportSource::releaseResources() { releaseMasterResources(); }

void AudioTransportSource::releaseMasterResources() {
    ScopedLock lock(mLock);
    if (mMaster != nullptr) mMaster->releaseResources();
    mPrepared = false;
}

void AudioTransportSource::getNextAudioBlock(const AudioSourceChannelInfo& info) {
    ScopedLock lock(mLock);
    const float gain = mGain.load();
    // Taken and reset in one step, even when the block turns out silent, so a limit never reaches
    // a later block.
    const int limit = mNextBlockLimit.exchange(-1);
    if (mMaster == nullptr || mStopped.load()) {
        info.clearActiveBufferRegion();
        mStopped = true;
        // Silent blocks keep the last gain current, so a later plain start() does not ramp from a
        // level set long ago.
        mLastGain = gain;
        return;
    }
    mMaster->getNextAudioBlock(info);
    mHasPlayed = true;
    AudioBuffer<float>* buffer = info.buffer;
    const int n = info.numSamples;
    if (buffer == nullptr) return;
    if (!mPlaying.load()) {
        // Stopped during this block: fade it out instead of cutting it.
        const int ramp = std::min(n, kStopRamp);
        for (int c = 0; c < buffer->getNumChannels(); ++c)
            buffer->applyGainRamp(c, info.startSample, ramp, 1.f, 0.f);
        if (n > ramp) buffer->clear(info.startSample + ramp, n - ramp);
    }
    // Tested after the fade above, so the block that runs past the end is not faded; silence
    // begins with the next one.
    if (mPositionable->getNextReadPosition() > mPositionable->getTotalLength() + 1 && !mPositionable->isLooping()) {
        mPlaying = false;
        mInputAtEnd = true;
    }
    mStopped = !mPlaying.load();
    for (int c = 0; c < buffer->getNumChannels(); ++c) {
        // A changed gain is spread over the whole block to avoid a click: from 1 to 0.5, the
        // middle of the block plays at about 0.75. Equal gains of 1 leave the samples untouched.
        if (gain != mLastGain)
            buffer->applyGainRamp(c, info.startSample, n, mLastGain, gain);
        else if (mLastGain != 1.f)
            buffer->applyGain(c, info.startSample, n, mLastGain);
    }
    mLastGain = gain;
    // Comes last, so the gain ramp keeps its slope over the full block: a limit of 300 in 1024
    // samples silences the last 724, and 0 silences them all.
    if (limit >= 0 && limit < n) buffer->clear(info.startSample + limit, n - limit);
}

} // namespace Audio
} // namespace ZKVideoEngine
