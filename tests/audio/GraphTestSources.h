#pragma once
// Small sources and readers with known content, for tests of the graph.

#include "audio/AudioReader.h"
#include "audio/AudioSource.h"

#include <cmath>
#include <cstring>

namespace audiotest {

// Sample s of channel c is f(s, c); a reader of any length and rate.
class FormulaReader : public ZKVideoEngine::Audio::AudioReader {
public:
    FormulaReader(int64_t length, double rate, int channels, double (*f)(int64_t, int)) : mF(f) {
        lengthInSamples = length;
        sampleRate = rate;
        numChannels = channels;
        usesFloatingPointData = true;
        bitsPerSample = 32;
    }
    bool valid() const override { return true; }
    bool readSamples(int** dest, int destCount, int offset, int64_t start, int n) override {
        for (int c = 0; c < destCount; ++c) {
            if (dest[c] == nullptr) continue;
            float* out = reinterpret_cast<float*>(dest[c]) + offset;
            for (int i = 0; i < n; ++i) {
                const int64_t s = start + i;
                out[i] = s < lengthInSamples ? float(mF(s, c)) : 0.f;
            }
        }
        ++reads;
        return true;
    }
    int reads = 0;

private:
    double (*mF)(int64_t, int);
};

inline double rampFormula(int64_t s, int c) { return double(s % 100000) * 1e-5 + c * 0.5; }
inline double sine441(int64_t s, int) { return 0.5 * std::sin(2 * M_PI * 441.0 * double(s) / 44100.0); }
// Left 441 Hz, right 661.5 Hz: a channel mix-up shows.
inline double sineStereo(int64_t s, int c) {
    return 0.5 * std::sin(2 * M_PI * (c == 0 ? 441.0 : 661.5) * double(s) / 44100.0);
}
inline double constantHalf(int64_t, int) { return 0.5; }

// An endless source of one value, counting the samples it gave.
class ConstantSource : public ZKVideoEngine::Audio::PositionableAudioSource {
public:
    explicit ConstantSource(float value, int64_t length = INT64_MAX / 4) : mValue(value), mLength(length) {}
    void prepareToPlay(int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock(const ZKVideoEngine::Audio::AudioSourceChannelInfo& info) override {
        for (int c = 0; c < info.buffer->getNumChannels(); ++c) {
            float* p = info.buffer->getWritePointer(c, info.startSample);
            for (int i = 0; i < info.numSamples; ++i) p[i] = mValue;
        }
        mPosition += info.numSamples;
    }
    void setNextReadPosition(int64_t p) override { mPosition = p; }
    int64_t getNextReadPosition() const override { return mPosition; }
    int64_t getTotalLength() const override { return mLength; }
    bool isLooping() const override { return false; }

private:
    float mValue;
    int64_t mLength;
    int64_t mPosition = 0;
};

} // namespace audiotest
