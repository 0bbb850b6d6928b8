/*
 * Renders each block by one of three routes: straight from the input when nothing is changed or
 * held, straight from the Sonic stream when only the tempo differs, and otherwise by interpolating
 * over a queue of the stream's output. The queue and its fractional position carry over from one
 * block to the next. prepareToPlay creates the stream, so blocks are silent before it and after
 * releaseResources.
 */
#include "audio/SonicAudioSource.h"

#include "audio/SonicChannels.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Audio {

namespace {
bool isUnity(float pitch) { return std::fabs(pitch - 1.f) < 1e-6f; }
} // namespace

// There are queues for two channels only, so a count of 6 becomes 2, and 0 becomes 1.
SonicAudioSource::SonicAudioSource(AudioSource* input, bool ownsInput, int channels)
    : mOwnsInput(ownsInput), mInput(input), mChannels(std::clamp(channels, 1, 2)) {}

SonicAudioSource::~SonicAudioSource() {
    if (mStream != nullptr) sonicDestroyStream(mStream);
    if (mOwnsInput) delete mInput;
}

// Callers hold mLock. At speed 1 and pitch 2 the stream runs at 0.5 and gives about two samples
// per input sample; the pitch stage then steps by 2, which restores the length and doubles the
// frequency.
void SonicAudioSource::applySettings() {
    if (mStream == nullptr) return;
    sonicSetSpeed(mStream, mSpeed / mPitch);
    sonicSetPitch(mStream, 1.f);
}

void SonicAudioSource::setSpeed(float speed) {
    // The negated test refuses NaN along with 0 and negative values.
    if (!(speed > 0)) return;
    ScopedLock lock(mLock);
    if (speed == mSpeed) return;
    mSpeed = speed;
    if (mPrepared) applySettings();
}

void SonicAudioSource::setPitch(float pitch) {
    if (!(pitch > 0)) return;
    ScopedLock lock(mLock);
    if (pitch == mPitch) return;
    mPitch = pitch;
    if (mPrepared) applySettings();
}

void SonicAudioSource::prepareToPlay(int blockSize, double rate) {
    if (mInput != nullptr) mInput->prepareToPlay(blockSize, rate);
    ScopedLock lock(mLock);
    mInputBuffer.setSize(mChannels, kInputBlock);
    if (mStream != nullptr && sonicGetSampleRate(mStream) != int(rate)) sonicSetSampleRate(mStream, int(rate));
    if (mStream == nullptr) mStream = sonicCreateStream(int(rate), mChannels);
    applySettings();
    mPrepared = mStream != nullptr;
}

void SonicAudioSource::releaseResources() {
    if (mInput != nullptr) mInput->releaseResources();
    ScopedLock lock(mLock);
    if (mStream != nullptr) sonicDestroyStream(mStream);
    mStream = nullptr;
    mPrepared = false;
    for (auto& q : mQueue) q.clear();
    mQueuePosition = 0;
}

void SonicAudioSource::flushBuffers() {
    ScopedLock lock(mLock);
    for (auto& q : mQueue) q.clear();
    mQueuePosition = 0;
    if (mStream == nullptr) return;
    // Flushing first pushes input still pending in the stream to its output, where the loop below
    // reads and discards it.
    sonicFlushStream(mStream);
    std::vector<float> left(4096), right(4096);
    while (sonicReadChannelsFromStream(mStream, left.data(), right.data(), 4096) > 0) {}
}

void SonicAudioSource::pullInput(int channels) {
    AudioSourceChannelInfo fill(&mInputBuffer, 0, kInputBlock);
    // Without an input the stream is fed silence, so the loops that wait for its output can still
    // end.
    if (mInput != nullptr)
        mInput->getNextAudioBlock(fill);
    else
        mInputBuffer.clear();
    const float* left = mInputBuffer.getReadPointer(0);
    const float* right = channels > 1 ? mInputBuffer.getReadPointer(1) : nullptr;
    sonicWriteChannelsToStream(mStream, left, right, kInputBlock);
}

void SonicAudioSource::drainStream() {
    const int available = sonicSamplesAvailable(mStream);
    if (available <= 0) return;
    for (auto& r : mRead) r.resize(size_t(available));
    const int got = sonicReadChannelsFromStream(mStream, mRead[0].data(), mRead[1].data(), available);
    // Both queues grow by the same count, as a one-channel stream is read into both, so
    // getNextAudioBlock need only test the size of mQueue[0].
    for (int c = 0; c < 2; ++c) mQueue[c].insert(mQueue[c].end(), mRead[c].begin(), mRead[c].begin() + got);
}

void SonicAudioSource::getNextAudioBlock(const AudioSourceChannelInfo& info) {
    if (info.buffer == nullptr || info.numSamples <= 0) return;
    const int n = info.numSamples;
    if (mStream == nullptr) {
        info.clearActiveBufferRegion();
        return;
    }
    const int channels = (mChannels == 1 || info.buffer->getNumChannels() == 1) ? 1 : 2;
    float* left = info.buffer->getWritePointer(0, info.startSample);
    float* right = channels > 1 ? info.buffer->getWritePointer(1, info.startSample) : nullptr;
    const float pitch = mPitch;

    // Unchanged tempo and pitch with nothing held: the input passes straight through.
    if (isUnity(pitch) && isUnity(mSpeed) && mQueue[0].empty() && sonicSamplesAvailable(mStream) == 0) {
        if (mInput != nullptr)
            mInput->getNextAudioBlock(info);
        else
            info.clearActiveBufferRegion();
        return;
    }
    // Samples queued under an earlier pitch must play first, so while any are held even a pitch of
    // 1 goes through the resampling below.
    if (isUnity(pitch) && mQueue[0].empty()) {
        while (sonicSamplesAvailable(mStream) < n) pullInput(channels);
        sonicReadChannelsFromStream(mStream, left, right, n);
        return;
    }
    // Resample the stream's output by the pitch: n outputs step through
    // n x pitch samples of it.
    const double step = pitch;
    // Each output reads a sample and the one after it. With position 0, step 1.5 and n = 3 the
    // last output lies at 3, so samples 0 to 4 are needed: 5.
    const size_t needed = size_t(std::floor(mQueuePosition + step * (n - 1))) + 2;
    while (mQueue[0].size() < needed) {
        if (sonicSamplesAvailable(mStream) <= 0) pullInput(channels);
        drainStream();
    }
    double position = mQueuePosition;
    for (int i = 0; i < n; ++i) {
        const size_t index = size_t(position);
        const float alpha = float(position - double(index));
        left[i] = mQueue[0][index] + alpha * (mQueue[0][index + 1] - mQueue[0][index]);
        if (right != nullptr) right[i] = mQueue[1][index] + alpha * (mQueue[1][index + 1] - mQueue[1][index]);
        position += step;
    }
    // In the same example the position ends at 4.5: 4 samples are dropped and 0.5 is kept, so the
    // next block continues where this one stopped.
    const size_t used = size_t(position);
    for (auto& q : mQueue) q.erase(q.begin(), q.begin() + std::min(used, q.size()));
    mQueuePosition = position - double(used);
}

} // namespace Audio
} // namespace ZKVideoEngine
