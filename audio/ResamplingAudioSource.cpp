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
    const double b0 = mCoefficients[0], b1 = mCoefficients[1], b2 = mCoefficients[2];
    const double a1 = mCoefficients[4], a2 = mCoefficients[5];
    double x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
    for (int i = 0; i < count; ++i) {
        const double x = samples[i];
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        samples[i] = float(y);
    }
    s = FilterState{x1, x2, y1, y2};
}

void ResamplingAudioSource::applyFilters(float* const* channels, int k, int offset, int count) {
    // Two channels in one loop: their recursions overlap instead of waiting on each other.
    int c = 0;
    for (; c + 1 < k; c += 2) {
        const double b0 = mCoefficients[0], b1 = mCoefficients[1], b2 = mCoefficients[2];
        const double a1 = mCoefficients[4], a2 = mCoefficients[5];
        FilterState& s = mFilterStates[size_t(c)];
        FilterState& t = mFilterStates[size_t(c + 1)];
        float* p = channels[c] + offset;
        float* q = channels[c + 1] + offset;
        double px1 = s.x1, px2 = s.x2, py1 = s.y1, py2 = s.y2;
        double qx1 = t.x1, qx2 = t.x2, qy1 = t.y1, qy2 = t.y2;
        for (int i = 0; i < count; ++i) {
            const double x = p[i], u = q[i];
            const double y = b0 * x + b1 * px1 + b2 * px2 - a1 * py1 - a2 * py2;
            const double v = b0 * u + b1 * qx1 + b2 * qx2 - a1 * qy1 - a2 * qy2;
            px2 = px1;
            px1 = x;
            py2 = py1;
            py1 = y;
            qx2 = qx1;
            qx1 = u;
            qy2 = qy1;
            qy1 = v;
            p[i] = float(y);
            q[i] = float(v);
        }
        s = FilterState{px1, px2, py1, py2};
        t = FilterState{qx1, qx2, qy1, qy2};
    }
    for (; c < k; ++c) applyFilter(channels[c] + offset, count, mFilterStates[size_t(c)]);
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

void ResamplingAudioSource::positions(double offset, double ratio, int n, int32_t* index, float* fraction) {
    for (int i = 0; i < n; ++i) {
        const double p = offset + ratio * double(i);
        const int32_t whole = int32_t(p);
        index[i] = whole;
        fraction[i] = float(p - double(whole));
    }
}

void ResamplingAudioSource::interpolate(const float* in, const int32_t* index, const float* fraction, float* out,
                                        int n) {
    for (int i = 0; i < n; ++i) {
        const float a = in[index[i]], b = in[index[i] + 1];
        out[i] = a + fraction[i] * (b - a);
    }
}

int ResamplingAudioSource::interpolateReference(const float* ring, int size, int pos, double& offset, double ratio,
                                                float* out, int n) {
    int consumed = 0;
    for (int i = 0; i < n; ++i) {
        const int next = pos + 1 == size ? 0 : pos + 1;
        out[i] = ring[pos] + float(offset) * (ring[next] - ring[pos]);
        offset += ratio;
        if (offset >= 1.0) {
            const int step = int(offset);
            offset -= step;
            pos += step;
            if (pos >= size) pos -= size;
            consumed += step;
        }
    }
    return consumed;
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
        if (ratio > 1.0001) applyFilters(mBuffer.getArrayOfWritePointers(), k, end, count);
        mSamplesInBuffer += count;
        end += count;
    }

    // The span the block reads, laid out in one piece when it wraps the
    // ring, so the interpolation runs without a branch per sample.
    const int span = std::min(size, int(mSubSampleOffset + ratio * n) + 2);
    const int consumed = int(mSubSampleOffset + ratio * n);
    float* out[32] = {};
    const int channels = std::min(k, 32);
    mIndex.resize(size_t(n));
    mFraction.resize(size_t(n));
    positions(mSubSampleOffset, ratio, n, mIndex.data(), mFraction.data());
    for (int c = 0; c < channels; ++c) {
        out[c] = info.buffer->getWritePointer(c, info.startSample);
        const float* ring = mBuffer.getReadPointer(c);
        const float* in = ring + mBufferPos;
        if (mBufferPos + span > size) {
            mLinear.resize(size_t(span));
            const int first = size - mBufferPos;
            std::copy(ring + mBufferPos, ring + size, mLinear.begin());
            std::copy(ring, ring + (span - first), mLinear.begin() + first);
            in = mLinear.data();
        }
        interpolate(in, mIndex.data(), mFraction.data(), out[c], n);
    }
    mSamplesInBuffer -= consumed;
    mBufferPos = (mBufferPos + consumed) % size;
    mSubSampleOffset = mSubSampleOffset + ratio * n - consumed;

    if (ratio < 0.9999) {
        applyFilters(out, k, 0, n);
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
