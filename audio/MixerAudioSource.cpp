#include "audio/MixerAudioSource.h"

#include <algorithm>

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
    mScratch.setSize(2, blockSize);
    ScopedLock lock(mLock);
    mCurrentSampleRate = rate;
    mBlockSize = blockSize;
    for (AudioSource* input : mInputs) input->prepareToPlay(blockSize, rate);
}

void MixerAudioSource::releaseResources() {
    ScopedLock lock(mLock);
    for (AudioSource* input : mInputs) input->releaseResources();
    mScratch.setSize(2, 0);
    mCurrentSampleRate = 0;
    mBlockSize = 0;
}

void MixerAudioSource::getNextAudioBlock(const AudioSourceChannelInfo& info) {
    ScopedLock lock(mLock);
    if (mInputs.empty()) {
        info.clearActiveBufferRegion();
        return;
    }
    mInputs.front()->getNextAudioBlock(info);
    if (mInputs.size() < 2 || info.buffer == nullptr) return;
    const int channels = std::max(1, info.buffer->getNumChannels());
    mScratch.setSize(channels, std::max(info.buffer->getNumSamples(), info.numSamples), false, false, true);
    for (size_t i = 1; i < mInputs.size(); ++i) {
        AudioSourceChannelInfo scratch(&mScratch, 0, info.numSamples);
        mInputs[i]->getNextAudioBlock(scratch);
        for (int c = 0; c < info.buffer->getNumChannels(); ++c)
            info.buffer->addFrom(c, info.startSample, mScratch, c, 0, info.numSamples);
    }
}

} // namespace Audio
} // namespace ZKVideoEngine
