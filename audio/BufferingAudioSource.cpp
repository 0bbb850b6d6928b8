/*
 * Keeps decoded samples in a ring ahead of playback, filled in small steps on the time-slice
 * thread and copied out by the pulling thread. A slice picks the next section under the position
 * lock, reads the source without it, then publishes the new valid range and signals. A pull waits
 * for its block until a deadline, copies whatever the valid range covers and fills the rest with
 * silence. The play position moves on either way, and slices read it to decide what to fetch.
 */
#include "audio/BufferingAudioSource.h"

#include <algorithm>

namespace ZKVideoEngine {
namespace Audio {

namespace {
// Kept per thread, so a deadline set on one thread is unknown to another; a helper thread that
// pulls must set its own.
thread_local bool tHasDeadline = false;
thread_local BufferingAudioSource::Clock::time_point tDeadline;
// The most samples one slice reads.
const int kChunk = 2048;
// A ring within this many samples of its target counts as full, which avoids a stream of tiny
// reads.
const int kSlack = 512;
} // namespace

void BufferingAudioSource::setPullDeadline(Clock::time_point deadline) {
    tHasDeadline = true;
    tDeadline = deadline;
}

void BufferingAudioSource::clearPullDeadline() { tHasDeadline = false; }

bool BufferingAudioSource::pullDeadline(Clock::time_point* deadline) {
    if (tHasDeadline && deadline != nullptr) *deadline = tDeadline;
    return tHasDeadline;
}

BufferingAudioSource::BufferingAudioSource(PositionableAudioSource* source, TimeSliceThread& thread,
                                           bool ownsSource, int samplesToBuffer, int channels, bool prefill)
    : mSource(source), mThread(thread), mOwnsSource(ownsSource), mSamplesToBuffer(std::max(1024, samplesToBuffer)),
      mChannels(channels), mPrefill(prefill) {}

BufferingAudioSource::~BufferingAudioSource() {
    // The stage leaves the thread before the ring and the source go, because a slice uses both.
    mPrepared = false;
    mThread.removeTimeSliceClient(this);
    mBuffer.setSize(mChannels, 0);
    if (mSource != nullptr) {
        mSource->releaseResources();
        if (mOwnsSource) delete mSource;
    }
}

void BufferingAudioSource::prepareToPlay(int blockSize, double rate) {
    const int needed = std::max(2 * blockSize, mSamplesToBuffer);
    // A repeated prepare with the same rate and ring size keeps the samples already held.
    if (rate == mSampleRate && needed == mBuffer.getNumSamples() && mPrepared.load()) return;
    // Slices write the ring and move the source outside the position lock, so the lock alone would
    // not protect the resize below.
    mThread.removeTimeSliceClient(this);
    mSampleRate = rate;
    if (mSource != nullptr) mSource->prepareToPlay(blockSize, rate);
    {
        ScopedLock lock(mPositionLock);
        mBuffer.setSize(mChannels, needed);
        mBuffer.clear();
        mValidStart = 0;
        mValidEnd = 0;
    }
    // Set before the stage joins the thread: a slice that found it false would read nothing and
    // ask for a long pause.
    mPrepared = true;
    mThread.addTimeSliceClient(this);
    // Wait for a first filling, but never for long: a slow file plays late, not the caller.
    const int64_t wanted = std::min<int64_t>(int64_t(rate / 4), needed / 2);
    const auto deadline = Clock::now() + std::chrono::milliseconds(kMaxPrefillMs);
    // The target is a quarter second, capped at half the ring: at 44100 Hz a ring of 32768 waits
    // for 11025 samples, a ring of 8192 for 4096.
    while (mPrefill && mValidEnd.load() - mValidStart.load() < wanted && Clock::now() < deadline &&
           mThread.isThreadRunning()) {
        mThread.moveToFrontOfQueue(this);
        Thread::sleep(5);
    }
}

void BufferingAudioSource::releaseResources() {
    mPrepared = false;
    mThread.removeTimeSliceClient(this);
    {
        // Ring and range empty together: with an empty range, copyHeldSamples returns before it
        // takes a remainder by the ring size, now 0.
        ScopedLock lock(mPositionLock);
        mBuffer.setSize(mChannels, 0);
        mValidStart = 0;
        mValidEnd = 0;
    }
    if (mSource != nullptr) mSource->releaseResources();
}

bool BufferingAudioSource::waitForNextAudioBlockReady(const AudioSourceChannelInfo& info) {
    if (mSource == nullptr || mSource->getTotalLength() <= 0) return false;
    const int64_t position = mNextPlayPosition.load();
    if (position + info.numSamples < 0) return false;
    if (!mSource->isLooping() && position > mSource->getTotalLength()) return false;
    const auto deadline = tHasDeadline ? tDeadline : Clock::now() + std::chrono::milliseconds(100);
    bool asked = false;
    for (;;) {
        {
            ScopedLock lock(mPositionLock);
            if (mValidStart.load() <= position && mValidEnd.load() >= position + info.numSamples) return true;
        }
        const auto now = Clock::now();
        if (now >= deadline) return false;
        // A stage with a full ring sleeps for a while: wake it for what is missing.
        if (!asked) mThread.moveToFrontOfQueue(this);
        asked = true;
        const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count());
        // A signal means one section was read, perhaps not the whole block, so the loop checks the
        // range again. A remainder under a millisecond truncates to 0 and is raised to 1.
        if (!mBufferReady.wait(std::max(1, ms))) return false;
    }
}

void BufferingAudioSource::getNextAudioBlock(const AudioSourceChannelInfo& info) {
    if (info.buffer == nullptr || info.numSamples <= 0) return;
    // The result is ignored on purpose: after a timeout the part that did arrive is still played.
    waitForNextAudioBlockReady(info);
    if (copyHeldSamples(info)) {
        // Pulled faster than real time, the ring drains before the stage's
        // next slice is due: bring that slice forward.
        mThread.moveToFrontOfQueue(this);
    }
}

bool BufferingAudioSource::copyHeldSamples(const AudioSourceChannelInfo& info) {
    ScopedLock lock(mPositionLock);
    const int n = info.numSamples;
    const int64_t position = mNextPlayPosition.load();
    const int64_t start = mValidStart.load(), end = mValidEnd.load();
    // Both are offsets within the block. With position 1000, 512 samples and a range of 1200 to
    // 1400 they are 200 and 400, so 0 to 200 and 400 to 512 are cleared. A range wholly outside
    // the block clamps both to the same value.
    const int validStart = int(std::clamp(position, start, end) - position);
    const int validEnd = int(std::clamp(position + n, start, end) - position);
    if (validStart == validEnd) {
        // Nothing held: silence, and the stream moves on over the missed
        // block, so the track stays on the mix clock instead of running late.
        info.clearActiveBufferRegion();
        mNextPlayPosition = position + n;
        return false;
    }
    if (validStart > 0) info.buffer->clear(info.startSample, validStart);
    if (validEnd < n) info.buffer->clear(info.startSample + validEnd, n - validEnd);
    const int size = mBuffer.getNumSamples();
    const int channels = std::min(mChannels, info.buffer->getNumChannels());
    const int count = validEnd - validStart;
    // The copy may wrap: in a ring of 8192, 512 samples from 8000 on are 192 at the ring's end and
    // 320 from index 0.
    const int ringStart = int((position + validStart) % size);
    const int first = std::min(count, size - ringStart);
    for (int c = 0; c < channels; ++c) {
        info.buffer->copyFrom(c, info.startSample + validStart, mBuffer, c, ringStart, first);
        if (count > first) info.buffer->copyFrom(c, info.startSample + validStart + first, mBuffer, c, 0, count - first);
    }
    mNextPlayPosition = position + n;
    return end - (position + n) < size / 2;
}

void BufferingAudioSource::setNextReadPosition(int64_t position) {
    {
        ScopedLock lock(mPositionLock);
        // Only the play position changes here. The source is moved later by a slice, and samples
        // already held stay usable if the new position falls among them.
        mNextPlayPosition = position;
    }
    mThread.moveToFrontOfQueue(this);
}

int64_t BufferingAudioSource::getNextReadPosition() const {
    const int64_t position = mNextPlayPosition.load();
    // While looping, the play position counts on without wrapping; with a length of 100000,
    // position 250000 is reported as 50000.
    if (mSource != nullptr && mSource->isLooping() && position > 0) {
        const int64_t length = mSource->getTotalLength();
        if (length > 0) return position % length;
    }
    return position;
}

int64_t BufferingAudioSource::getTotalLength() const { return mSource != nullptr ? mSource->getTotalLength() : 0; }

bool BufferingAudioSource::isLooping() const { return mSource != nullptr && mSource->isLooping(); }

int BufferingAudioSource::useTimeSlice() {
    // Nothing was due or the stage is not ready, so a long pause is requested; a seek or a low
    // ring cuts it short through moveToFrontOfQueue.
    if (!readNextBufferChunk()) return 100;
    // Far behind (after a seek, or pulled faster than real time): straight
    // on, up to three quarters of the ring. The pull brings a slice forward
    // once the ring is down to half, so a fast pull wakes this thread every
    // few blocks rather than every block.
    const int64_t ahead = mValidEnd.load() - mNextPlayPosition.load();
    return ahead < int64_t(mBuffer.getNumSamples()) * 3 / 4 ? 0 : 1;
}

// Reads at most one chunk and returns false when there was nothing to do. The lock is held only to
// choose and to publish the section, so pulls can go on copying while the source decodes.
bool BufferingAudioSource::readNextBufferChunk() {
    if (!mPrepared.load() || mSource == nullptr) return false;
    int64_t newStart, newEnd, sectionStart, sectionEnd;
    {
        ScopedLock lock(mPositionLock);
        const int size = mBuffer.getNumSamples();
        if (size <= 0) return false;
        // Samples held from before the looping state changed may no longer be what follows, so
        // they are dropped.
        if (mSource->isLooping() != mSourceWasLooping) {
            mSourceWasLooping = mSource->isLooping();
            mValidStart = 0;
            mValidEnd = 0;
        }
        newStart = std::max<int64_t>(0, mNextPlayPosition.load());
        // Stopping short of a full ring keeps every section shorter than the ring, so its start
        // and end never share an index below.
        newEnd = newStart + size - 4;
        if (newStart < mValidStart.load() || newStart >= mValidEnd.load()) {
            // The play position is outside the range, as after a seek: start afresh there with one
            // chunk. The range is emptied first because the read may overwrite any slot.
            sectionStart = newStart;
            sectionEnd = std::min(newEnd, newStart + kChunk);
            mValidStart = 0;
            mValidEnd = 0;
            newEnd = sectionEnd;
        } else if (std::abs(newStart - mValidStart.load()) > kSlack || std::abs(newEnd - mValidEnd.load()) > kSlack) {
            // The position is inside the range: append to its end. With a ring of 8192, a range of
            // 10000 to 14096 and position 10512, this reads 14096 to 16144.
            sectionStart = mValidEnd.load();
            sectionEnd = std::min(newEnd, sectionStart + kChunk);
            // Gives up the played samples before the read, since the new section may land in their
            // slots.
            mValidStart = newStart;
            newEnd = sectionEnd;
        } else {
            return false;
        }
    }
    const int size = mBuffer.getNumSamples();
    // With a ring of 8192, section 7000 to 9048 gives a = 7000 and b = 856: 1192 samples at the
    // end, then 856 from index 0. A section ending exactly at the ring's end has b = 0 and needs
    // no second read.
    const int a = int(sectionStart % size), b = int(sectionEnd % size);
    if (a < b) {
        readBufferSection(sectionStart, b - a, a);
    } else {
        readBufferSection(sectionStart, size - a, a);
        if (b > 0) readBufferSection(sectionStart + (size - a), b, 0);
    }
    {
        ScopedLock lock(mPositionLock);
        // A seek during the read made this section stale: the next slice starts over.
        const int64_t position = std::max<int64_t>(0, mNextPlayPosition.load());
        // A position that merely played on within the new range still passes.
        if (position >= newStart && position <= newEnd) {
            mValidStart = newStart;
            mValidEnd = newEnd;
        }
    }
    mBufferReady.signal();
    return true;
}

void BufferingAudioSource::readBufferSection(int64_t start, int count, int offset) {
    if (count <= 0) return;
    // Consecutive sections leave the source where it is; it is repositioned only when it stands
    // elsewhere.
    if (mSource->getNextReadPosition() != start) mSource->setNextReadPosition(start);
    AudioSourceChannelInfo info(&mBuffer, offset, count);
    mSource->getNextAudioBlock(info);
}

} // namespace Audio
} // namespace ZKVideoEngine
