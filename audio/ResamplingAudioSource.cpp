#include "audio/ResamplingAudioSource.h"

#include "audio/Thread.h"

#include <algorithm>
#include <cmath>

namespace ZKVideoEngine {
namespace Audio {

ResamplingAudioSource::ResamplingAudioSource(AudioSource* input, bool ownsInput, int channels)
    : mInput(input), mOwnsInput(ownsInput), mChannels(std::max(1, channels)) {
    mFilterStates.resize(size_t(mChannels));
}

ResamplingAudioSource::~ResamplingAudioSource() {
    if (mOwnsInput) delete mInput;
}

void ResamplingAudioSource::lockRatio() const {
    for (int i = 0; i < 20; ++i) {
        int32_t expected = 0;
        if (mRatioLock.compare_exchange_strong(expected, 1, std::memory_order_acquire)) return;
    }
    for (;;) {
        int32_t expected = 0;
        if (mRatioLock.compare_exchange_strong(expected, 1, std::memory_order_acquire)) return;
        Thread::yield();
    }
}

void ResamplingAudioSource::setResamplingRatio(double ratio) {
    if (!(ratio > 0)) return;
    lockRatio();
    mRatio = ratio;
    unlockRatio();
}

double ResamplingAudioSource::getResamplingRatio() const {
    lockRatio();
    const double r = mRatio;
    unlockRatio();
    return r;
}

void ResamplingAudioSource::prepareToPlay(int blockSize, double rate) {
    lockRatio();
    const double ratio = mRatio;
    const int scaled = int(ratio * blockSize);
    if (mInput != nullptr) mInput->prepareToPlay(scaled, ratio * rate);
    {
        ScopedLock lock(mCallbackLock);
        mBuffer.setSize(mChannels, scaled + 32);
        mFilterStates.assign(size_t(mChannels), FilterState{});
        createLowPass(ratio);
        mLastRatio = ratio;
    }
    unlockRatio();
    flushBuffers();
}

void ResamplingAudioSource::flushBuffers() {
    ScopedLock lock(mCallbackLock);
    mBuffer.clear();
    mBufferPos = 0;
    mSamplesInBuffer = 0;
    mSubSampleOffset = 0;
    for (FilterState& s : mFilterStates) s = FilterState{};
}

void ResamplingAudioSource::releaseResources() {
    if (mInput != nullptr) mInput->releaseResources();
    ScopedLock lock(mCallbackLock);
    mBuffer.setSize(mChannels, 0);
}

void ResamplingAudioSource::createLowPass(double ratio) {
    const double proportionalRate = ratio > 1.0 ? 0.5 / ratio : 0.5 * ratio;
    const double n = 1.0 / std::tan(M_PI * std::max(0.001, proportionalRate));
    const double nSquared = n * n;
    const double c = 1.0 / (1.0 + std::sqrt(2.0) * n + nSquared);
    mCoefficients[0] = c;
    mCoefficients[1] = 2 * c;
    mCoefficients[2] = c;
    mCoefficients[3] = 1.0;
    mCoefficients[4] = 2 * c * (1.0 - nSquared);
    mCoefficients[5] = c * (1.0 - std::sqrt(2.0) * n + nSquared);
}

void ResamplingAudioSource::applyFilter(float* samples, int count, FilterState& s) const {
    const double* k = mCoefficients;
    for (int i = 0; i < count; ++i) {
        const double x = samples[i];
        const double y = k[0] * x + k[1] * s.x1 + k[2] * s.x2 - k[4] * s.y1 - k[5] * s.y2;
        s.x2 = s.x1;
        s.x1 = x;
        s.y2 = s.y1;
        s.y1 = y;
        samples[i] = float(y);
    }
}

void ResamplingAudioSource::growRing(int newSize) {
    // The held samples may wrap past the ring's end: lay them out again from
    // index 0, in order, rather than copying the ring as it lies.
    AudioBuffer<float> grown(mChannels, newSize);
    grown.clear();
    const int size = mBuffer.getNumSamples();
    const int held = size > 0 ? std::min(mSamplesInBuffer, size) : 0;
    for (int c = 0; c < mChannels && size > 0; ++c) {
        const int first = std::min(held, size - mBufferPos);
        grown.copyFrom(c, 0, mBuffer, c, mBufferPos, first);
        if (held > first) grown.copyFrom(c, first, mBuffer, c, 0, held - first);
    }
    mBuffer.setSize(mChannels, newSize);
    for (int c = 0; c < mChannels; ++c) mBuffer.copyFrom(c, 0, grown, c, 0, newSize);
    mBufferPos = 0;
}

void ResamplingAudioSource::getNextAudioBlock(const AudioSourceChannelInfo& info) {
    if (info.buffer == nullptr || info.numSamples <= 0) return;
    ScopedLock lock(mCallbackLock);
    lockRatio();
    const double ratio = mRatio;
    unlockRatio();
    if (ratio != mLastRatio) {
        createLowPass(ratio);
        mLastRatio = ratio;
    }
    const int n = info.numSamples;
    const int needed = int(ratio * n) + 3;
    if (mBuffer.getNumSamples() < needed + 8) growRing(needed + 32);
    const int size = mBuffer.getNumSamples();
    mBufferPos %= size;
    int end = mBufferPos + mSamplesInBuffer;
    const int k = std::min(mChannels, info.buffer->getNumChannels());

    while (mSamplesInBuffer < needed) {
        end %= size;
        const int count = std::min(needed - mSamplesInBuffer, size - end);
        AudioSourceChannelInfo fill(&mBuffer, end, count);
        if (mInput != nullptr)
            mInput->getNextAudioBlock(fill);
        else
            fill.clearActiveBufferRegion();
        if (ratio > 1.0001)
            for (int c = 0; c < k; ++c) applyFilter(mBuffer.getWritePointer(c, end), count, mFilterStates[size_t(c)]);
        mSamplesInBuffer += count;
        end += count;
    }

    float* out[32] = {};
    const float* in[32] = {};
    for (int c = 0; c < k && c < 32; ++c) {
        out[c] = info.buffer->getWritePointer(c, info.startSample);
        in[c] = mBuffer.getReadPointer(c);
    }
    int pos = mBufferPos;
    double offset = mSubSampleOffset;
    for (int i = 0; i < n; ++i) {
        const float alpha = float(offset);
        const int next = pos + 1 == size ? 0 : pos + 1;
        for (int c = 0; c < k && c < 32; ++c) out[c][i] = in[c][pos] + alpha * (in[c][next] - in[c][pos]);
        offset += ratio;
        while (offset >= 1.0) {
            if (++pos >= size) pos = 0;
            --mSamplesInBuffer;
            offset -= 1.0;
        }
    }
    mBufferPos = pos;
    mSubSampleOffset = offset;

    if (ratio < 0.9999) {
        for (int c = 0; c < k; ++c) applyFilter(out[c], n, mFilterStates[size_t(c)]);
    } else if (ratio <= 1.0001) {
        // Keep the filter's history on the output, so a later change of ratio starts smoothly.
        for (int c = 0; c < k; ++c) {
            FilterState& s = mFilterStates[size_t(c)];
            const float last = out[c][n - 1];
            if (n == 1) {
                s.y2 = s.y1;
                s.x2 = s.x1;
            } else {
                s.x2 = s.y2 = out[c][n - 2];
            }
            s.x1 = s.y1 = last;
        }
    }
    for (int c = k; c < info.buffer->getNumChannels(); ++c) info.buffer->clear(c, info.startSample, n);
}

} // namespace Audio
} // namespace ZKVideoEngine
