/*
 * Pulls every input for a block and adds the results into the caller's buffer. The first input
 * writes straight into that buffer; the others go through scratch memory and are added on top.
 * With pool threads and two or more inputs, pullSideBySide spreads the pulls and sums afterwards;
 * otherwise they run in turn on the calling thread. The input list, rate and block size are shared
 * under one lock, which a block holds from start to end.
 */
#include "audio/MixerAudioSource.h"

#include "audio/BufferingAudioSource.h"
#include "audio/SampleLoops.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <thread>

namespace ZKVideoEngine {
namespace Audio {

MixerAudioSource::~MixerAudioSource() { removeAllInputs(); }

void MixerAudioSource::addInputSource(AudioSource* input, bool) {
    if (input == nullptr) return;
    double rate;
    int block;
    {
        ScopedLock lock(mLock);
        rate = mCurrentSampleRate;
        block = mBlockSize;
    }
    // Done without the lock, since a prepare can take long (a read-ahead stage may wait for its
    // first samples) and would hold up the mix. A rate of 0 means the mixer is not prepared; the
    // input then gets its prepare from prepareToPlay.
    if (rate > 0) input->prepareToPlay(block, rate);
    ScopedLock lock(mLock);
    mInputs.push_back(input);
}

void MixerAudioSource::removeInputSource(AudioSource* input) {
    if (input == nullptr) return;
    bool found = false;
    {
        ScopedLock lock(mLock);
        auto it = std::find(mInputs.begin(), mInputs.end(), input);
        if (it != mInputs.end()) {
            // Once erased under the lock, the input is in no running block and no later one will
            // find it, so it can be released and deleted after the lock is dropped. A pointer that
            // is not in the list is left untouched.
            mInputs.erase(it);
            found = true;
        }
    }
    if (!found) return;
    input->releaseResources();
    delete input;
}

void MixerAudioSource::removeAllInputs() {
    std::vector<AudioSource*> removed;
    {
        ScopedLock lock(mLock);
        // The swap empties the list in one step, so a block sees either all the inputs or none,
        // and the slow releases run unlocked.
        removed.swap(mInputs);
    }
    for (AudioSource* input : removed) {
        input->releaseResources();
        delete input;
    }
}

int MixerAudioSource::numInputs() const {
    ScopedLock lock(mLock);
    return int(mInputs.size());
}

void MixerAudioSource::prepareToPlay(int blockSize, double rate) {
    ScopedLock lock(mLock);
    mScratch.setSize(2, blockSize);
    mCurrentSampleRate = rate;
    mBlockSize = blockSize;
    for (AudioSource* input : mInputs) input->prepareToPlay(blockSize, rate);
}

void MixerAudioSource::releaseResources() {
    ScopedLock lock(mLock);
    for (AudioSource* input : mInputs) input->releaseResources();
    mScratch.setSize(2, 0);
    // Back to the unprepared state, so that inputs added from now on are not prepared early.
    mCurrentSampleRate = 0;
    mBlockSize = 0;
}

void MixerAudioSource::getNextAudioBlock(const AudioSourceChannelInfo& info) {
    ScopedLock lock(mLock);
    if (mInputs.empty()) {
        info.clearActiveBufferRegion();
        return;
    }
    if (mInputs.size() >= 2 && info.buffer != nullptr && mPool.threads() > 0) {
        pullSideBySide(info);
        return;
    }
    mInputs.front()->getNextAudioBlock(info);
    if (mInputs.size() < 2 || info.buffer == nullptr) return;
    const int channels = std::max(1, info.buffer->getNumChannels());
    mScratch.setSize(channels, std::max(info.buffer->getNumSamples(), info.numSamples), false, false, true);
    for (size_t i = 1; i < mInputs.size(); ++i) {
        // The scratch is filled from index 0 whatever the block's startSample; only the add below
        // applies that offset.
        AudioSourceChannelInfo scratch(&mScratch, 0, info.numSamples);
        mInputs[i]->getNextAudioBlock(scratch);
        for (int c = 0; c < info.buffer->getNumChannels(); ++c)
            info.buffer->addFrom(c, info.startSample, mScratch, c, 0, info.numSamples);
    }
}

// Called with mLock held. The caller keeps it throughout, so the workers can read the input list
// without locking.
void MixerAudioSource::pullSideBySide(const AudioSourceChannelInfo& info) {
    const size_t inputs = mInputs.size();
    const int channels = std::max(1, info.buffer->getNumChannels());
    const int n = info.numSamples;
    // A new input count resets the costs, so the next block starts in input order. Costs decide
    // only who starts first, never the sum.
    if (mInputBuffers.size() != inputs) {
        mInputBuffers.resize(inputs);
        mInputCost.assign(inputs, 0);
    }
    for (size_t i = 1; i < inputs; ++i) {
        // Slot 0 stays empty, because input 0 writes into the block itself.
        if (!mInputBuffers[i]) mInputBuffers[i] = std::make_unique<AudioBuffer<float>>();
        mInputBuffers[i]->setSize(channels, std::max(info.buffer->getNumSamples(), n), false, false, true);
    }
    // The slowest chains start first, so that the block ends with the slowest one.
    mOrder.resize(inputs);
    std::iota(mOrder.begin(), mOrder.end(), 0);
    // Costs of 200, 900 and 500 give the order 1, 2, 0; equal costs keep input order.
    std::stable_sort(mOrder.begin(), mOrder.end(), [this](int a, int b) { return mInputCost[size_t(a)] > mInputCost[size_t(b)]; });

    // Read-ahead waits are bounded by the pulling thread's deadline, which the workers take over.
    BufferingAudioSource::Clock::time_point deadline;
    const bool hasDeadline = BufferingAudioSource::pullDeadline(&deadline);
    const std::thread::id caller = std::this_thread::get_id();
    mPool.run(int(inputs), [&](int k) {
        // k is a place in the starting order, i the input found there. The order holds each input
        // once, so tasks write separate buffers and cost slots and need no lock.
        const size_t i = size_t(mOrder[size_t(k)]);
        // The calling thread may run tasks too. It has its deadline already, and clearing it here
        // would take it away from the caller's later pulls.
        const bool worker = std::this_thread::get_id() != caller;
        if (worker && hasDeadline) BufferingAudioSource::setPullDeadline(deadline);
        const auto start = std::chrono::steady_clock::now();
        // The first input fills the block itself, as it does pulled alone.
        if (i == 0)
            mInputs[0]->getNextAudioBlock(info);
        else
            mInputs[i]->getNextAudioBlock(AudioSourceChannelInfo(mInputBuffers[i].get(), 0, n));
        mInputCost[i] = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        if (worker) BufferingAudioSource::clearPullDeadline();
    });
    // Summed in input order, as one addFrom after the other would, but in
    // one pass over the block. A block still clear takes its first sounding
    // input as a copy, as addFrom does.
    size_t next = 1;
    // If input 0 left the block clear and input 1 sounds, input 1 is copied in and the single pass
    // starts at input 2.
    for (; next < inputs && info.buffer->hasBeenCleared(); ++next)
        for (int c = 0; c < info.buffer->getNumChannels(); ++c)
            info.buffer->addFrom(c, info.startSample, *mInputBuffers[next], c, 0, n);
    mSumSources.clear();
    // Inputs that stayed clear add nothing and are left out.
    for (; next < inputs; ++next)
        if (!mInputBuffers[next]->hasBeenCleared()) mSumSources.push_back(mInputBuffers[next].get());
    if (mSumSources.empty()) return;
    mSumPointers.resize(mSumSources.size());
    for (int c = 0; c < info.buffer->getNumChannels(); ++c) {
        // Filled again for each channel, in input order: float addition rounds at each step, so
        // another order could change the last bits.
        for (size_t k = 0; k < mSumSources.size(); ++k) mSumPointers[k] = mSumSources[k]->getReadPointer(c);
        SampleLoops::addEach(info.buffer->getWritePointer(c, info.startSample), mSumPointers.data(),
                             int(mSumPointers.size()), n);
    }
}

} // namespace Audio
} // namespace ZKVideoEngine
