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

namespace {

#if defined(__GNUC__) || defined(__clang__)
#define ZK_AUDIO_VECTORS 1
typedef double Double2 __attribute__((vector_size(16)));
typedef double Double4 __attribute__((vector_size(32)));
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef float Float4 __attribute__((vector_size(16)));

// Positions offset + ratio x (i .. i + 3): their whole parts and their
// fractions, computed as one sample at a time computes them.
inline void positions4(double offset, double ratio, int i, Int4& whole, Float4& fraction) {
    const Double4 step = {0.0, 1.0, 2.0, 3.0};
    const Double4 p = offset + ratio * (double(i) + step);
    whole = __builtin_convertvector(p, Int4);
    fraction = __builtin_convertvector(p - __builtin_convertvector(whole, Double4), Float4);
}

inline Float4 interpolate4(const float* in, const Int4& whole, const Float4& fraction) {
    // A position's two samples lie side by side: one 8-byte load takes both
    // (as a double's bits), and two shuffles part the first from the second.
    double pair[4];
    for (int l = 0; l < 4; ++l) __builtin_memcpy(&pair[l], in + whole[l], sizeof(double));
    const Float4 near = Float4(Double2{pair[0], pair[1]}), far = Float4(Double2{pair[2], pair[3]});
    const Float4 a = __builtin_shufflevector(near, far, 0, 2, 4, 6);
    const Float4 b = __builtin_shufflevector(near, far, 1, 3, 5, 7);
    return a + fraction * (b - a);
}
#endif

} // namespace

void ResamplingAudioSource::filterReference(const double* k, float* samples, int count, FilterState& s) {
    const double b0 = k[0], b1 = k[1], b2 = k[2], a1 = k[4], a2 = k[5];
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

namespace {

// The low-pass two samples a step, for one channel (V = double) or two side
// by side (V = Double2): the second output of a step is written in terms of
// the two outputs before the step, y[n+1] = f[n+1] - a1 f[n] + (a1 a1 - a2)
// y[n-1] + a1 a2 y[n-2] (f the feed-forward sum), so a step waits on the one
// before for a multiply and two additions where each sample waited on its
// predecessor for a multiply and a subtraction. An odd last sample runs as
// written.
struct LowPassSteps {
    double b0, b1, b2, a1, a2, a1a1a2, a1a2;

    explicit LowPassSteps(const double* k)
        : b0(k[0]), b1(k[1]), b2(k[2]), a1(k[4]), a2(k[5]), a1a1a2(k[4] * k[4] - k[5]), a1a2(k[4] * k[5]) {}

    template <typename V, typename Load, typename Store>
    void run(V& x1, V& x2, V& y1, V& y2, int count, Load load, Store store) const {
        int i = 0;
        for (; i + 1 < count; i += 2) {
            const V x = load(i), xn = load(i + 1);
            const V f = b0 * x + b1 * x1 + b2 * x2;
            const V fn = b0 * xn + b1 * x + b2 * x1;
            const V y = (f - a2 * y2) - a1 * y1;
            const V yn = ((fn - a1 * f) + a1a2 * y2) + a1a1a2 * y1;
            store(i, y);
            store(i + 1, yn);
            x2 = x;
            x1 = xn;
            y2 = y;
            y1 = yn;
        }
        for (; i < count; ++i) {
            const V x = load(i);
            const V y = (b0 * x + b1 * x1 + b2 * x2 - a2 * y2) - a1 * y1;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            store(i, y);
        }
    }
};

} // namespace

void ResamplingAudioSource::filter(const double* k, float* const* channels, FilterState* states, int channelCount,
                                   int offset, int count) {
    const LowPassSteps steps(k);
    int c = 0;
#ifdef ZK_AUDIO_VECTORS
    // Two channels in one register: their recursions run side by side.
    for (; c + 1 < channelCount; c += 2) {
        FilterState& s = states[c];
        FilterState& t = states[c + 1];
        float* __restrict p = channels[c] + offset;
        float* __restrict q = channels[c + 1] + offset;
        Double2 x1 = {s.x1, t.x1}, x2 = {s.x2, t.x2}, y1 = {s.y1, t.y1}, y2 = {s.y2, t.y2};
        steps.run(
            x1, x2, y1, y2, count, [&](int i) { return Double2{double(p[i]), double(q[i])}; },
            [&](int i, const Double2& y) {
                p[i] = float(y[0]);
                q[i] = float(y[1]);
            });
        s = FilterState{x1[0], x2[0], y1[0], y2[0]};
        t = FilterState{x1[1], x2[1], y1[1], y2[1]};
    }
#endif
    for (; c < channelCount; ++c) {
        FilterState& s = states[c];
        float* p = channels[c] + offset;
        double x1 = s.x1, x2 = s.x2, y1 = s.y1, y2 = s.y2;
        steps.run(
            x1, x2, y1, y2, count, [&](int i) { return double(p[i]); }, [&](int i, double y) { p[i] = float(y); });
        s = FilterState{x1, x2, y1, y2};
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

void ResamplingAudioSource::compactRing() {
    const int size = mBuffer.getNumSamples();
    if (mBufferPos == 0 || size <= 0) return;
    const int held = std::min(mSamplesInBuffer, size);
    const int first = std::min(held, size - mBufferPos);
    for (int c = 0; c < mChannels; ++c) {
        float* ring = mBuffer.getWritePointer(c);
        if (held > first) {
            // Wrapped: a few samples at most, laid out again through a copy.
            std::vector<float> tail(ring, ring + (held - first));
            std::copy(ring + mBufferPos, ring + size, ring);
            std::copy(tail.begin(), tail.end(), ring + first);
        } else {
            std::copy(ring + mBufferPos, ring + mBufferPos + held, ring);
        }
    }
    mBufferPos = 0;
}

void ResamplingAudioSource::interpolate(const float* const* in, float* const* out, int channels, double offset,
                                        double ratio, int n) {
    // Both channels of a pair share the positions; four positions at a time
    // in vector registers, the samples gathered one by one.
    for (int c = 0; c < channels; c += 2) {
        const bool pair = c + 1 < channels;
        const float* __restrict a = in[c];
        const float* __restrict b = pair ? in[c + 1] : in[c];
        float* __restrict oa = out[c];
        float* __restrict ob = pair ? out[c + 1] : nullptr;
        int i = 0;
#ifdef ZK_AUDIO_VECTORS
        for (; i + 3 < n; i += 4) {
            Int4 whole;
            Float4 fraction;
            positions4(offset, ratio, i, whole, fraction);
            const Float4 left = interpolate4(a, whole, fraction);
            __builtin_memcpy(oa + i, &left, sizeof left);
            if (pair) {
                const Float4 right = interpolate4(b, whole, fraction);
                __builtin_memcpy(ob + i, &right, sizeof right);
            }
        }
#endif
        for (; i < n; ++i) {
            const double p = offset + ratio * double(i);
            const int32_t whole = int32_t(p);
            const float f = float(p - double(whole));
            oa[i] = a[whole] + f * (a[whole + 1] - a[whole]);
            if (pair) ob[i] = b[whole] + f * (b[whole + 1] - b[whole]);
        }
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
    compactRing();
    const int end = mSamplesInBuffer;
    const int k = std::min(mChannels, info.buffer->getNumChannels());

    // The ring holds needed + 8 samples or more, so the input fills it in one piece from the held samples on.
    if (mSamplesInBuffer < needed) {
        const int count = needed - mSamplesInBuffer;
        AudioSourceChannelInfo fill(&mBuffer, end, count);
        if (mInput != nullptr)
            mInput->getNextAudioBlock(fill);
        else
            fill.clearActiveBufferRegion();
        if (ratio > 1.0001) applyFilters(mBuffer.getArrayOfWritePointers(), k, end, count);
        mSamplesInBuffer += count;
    }

    const int consumed = int(mSubSampleOffset + ratio * n);
    float* out[32] = {};
    const float* in[32] = {};
    const int channels = std::min(k, 32);
    for (int c = 0; c < channels; ++c) {
        out[c] = info.buffer->getWritePointer(c, info.startSample);
        in[c] = mBuffer.getReadPointer(c);
    }
    interpolate(in, out, channels, mSubSampleOffset, ratio, n);
    mSamplesInBuffer -= consumed;
    mBufferPos = (mBufferPos + consumed) % size;
    mSubSampleOffset = mSubSampleOffset + ratio * n - consumed;

    if (ratio < 0.9999) {
        applyFilters(out, channels, 0, n);
    } else if (ratio <= 1.0001) {
        // Keep the filter's history on the output, so a later change of ratio starts smoothly.
        for (int c = 0; c < channels; ++c) {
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
