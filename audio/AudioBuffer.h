/*
 * Planar sample storage whose layout, content and all-zero flag have to change together. setSize
 * works out a layout, obtains or reuses one block, and adopt rebuilds the channel pointers inside
 * it, so pointers handed out before a change of layout are stale afterwards. The clear, copy, add
 * and gain operations look at the flag first and skip or shorten their work when it is set. The
 * flag may be set only while every sample is 0: code that writes samples drops it, and a resize
 * with the flag set must end in zeroed memory.
 */
#pragma once
// Planar samples carried between the sources of the audio graph: one heap
// block holds the channel pointer list and every channel's samples. The
// cleared flag records that every sample is 0, so silent stages skip work.

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include "audio/SampleLoops.h"

namespace ZKVideoEngine {
namespace Audio {

template <typename T>
class AudioBuffer {
public:
    // An empty buffer points its channel list at the spare array, whose first entry is the null
    // end mark, so the list is readable before any block exists.
    AudioBuffer() { mChannels = mSpare; mSpare[0] = nullptr; }
    AudioBuffer(int channels, int samples) : AudioBuffer() { setSize(channels, samples); }
    ~AudioBuffer() { std::free(mBlock); }
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    int getNumChannels() const { return mNumChannels; }
    int getNumSamples() const { return mSize; }
    bool hasBeenCleared() const { return mCleared.load(std::memory_order_relaxed); }
    void setNotClear() { mCleared.store(false, std::memory_order_relaxed); }

    const T* getReadPointer(int channel, int sample = 0) const { return mChannels[channel] + sample; }
    // Writing may break the all-zero state, so the flag goes first.
    T* getWritePointer(int channel, int sample = 0) {
        setNotClear();
        return mChannels[channel] + sample;
    }
    // The list ends with a null pointer after the last channel. Asking for it drops the flag
    // whether or not the caller then writes.
    T** getArrayOfWritePointers() {
        setNotClear();
        return mChannels;
    }
    const T* const* getArrayOfReadPointers() const { return mChannels; }

    // Throws std::bad_alloc when the block cannot be had.
    void setSize(int channels, int samples, bool keepContent = false, bool clearNewSpace = false,
                 bool reuseMemory = false) {
        channels = std::max(0, channels);
        samples = std::max(0, samples);
        // An unchanged layout touches nothing, so pointers already handed out stay valid.
        if (channels == mNumChannels && samples == mSize) return;
        // Room for the pointers and the null end mark, rounded up to 16 bytes: 2 channels with
        // 8-byte pointers need 24 bytes and get 32, and the samples start there.
        const size_t listBytes = ((size_t(channels) + 1) * sizeof(T*) + 15) & ~size_t(15);
        // Each channel is padded to a multiple of 4 samples: 1023 becomes 1024, while 1024 stays.
        const size_t perChannel = (size_t(samples) + 3) & ~size_t(3);
        const size_t bytes = listBytes + size_t(channels) * perChannel * sizeof(T) + 32;
        // The flag survives a resize, so a cleared buffer needs zeroed memory even when the caller
        // did not ask for it.
        const bool zero = clearNewSpace || hasBeenCleared();
        if (keepContent) {
            // A new layout moves every channel, so the content goes through a fresh block.
            char* block = allocate(bytes, zero);
            copyInto(block, listBytes, perChannel, channels, samples);
            std::free(mBlock);
            adopt(block, bytes, listBytes, perChannel, channels, samples);
            return;
        }
        // The full capacity stays on record when a smaller layout moves in, so a later, larger one
        // can still reuse the block.
        if (reuseMemory && mBlock != nullptr && bytes <= mAllocated) {
            if (zero) std::memset(mBlock, 0, mAllocated);
            adopt(mBlock, mAllocated, listBytes, perChannel, channels, samples);
            return;
        }
        // The new block is obtained before the old one is freed, so a bad_alloc leaves the buffer
        // as it was.
        char* block = allocate(bytes, zero);
        std::free(mBlock);
        adopt(block, bytes, listBytes, perChannel, channels, samples);
    }

    void clear() {
        if (hasBeenCleared()) return;
        for (int c = 0; c < mNumChannels; ++c) std::fill(mChannels[c], mChannels[c] + mSize, T(0));
        mCleared.store(true, std::memory_order_relaxed);
    }

    void clear(int start, int count) {
        if (hasBeenCleared()) return;
        // Only clearing the whole length can set the flag; a partial clear leaves it unset.
        if (start == 0 && count >= mSize) {
            clear();
            return;
        }
        clampRegion(start, count);
        for (int c = 0; c < mNumChannels; ++c) std::fill(mChannels[c] + start, mChannels[c] + start + count, T(0));
    }

    void clear(int channel, int start, int count) {
        if (hasBeenCleared() || channel < 0 || channel >= mNumChannels) return;
        clampRegion(start, count);
        std::fill(mChannels[channel] + start, mChannels[channel] + start + count, T(0));
    }

    void copyFrom(int destChannel, int destStart, const AudioBuffer& source, int sourceChannel, int sourceStart,
                  int count) {
        if (count <= 0) return;
        // A cleared source stands for zeros. If the destination is cleared too, nothing is written
        // and its flag stays set.
        if (source.hasBeenCleared()) {
            if (!hasBeenCleared()) std::fill(mChannels[destChannel] + destStart, mChannels[destChannel] + destStart + count, T(0));
            return;
        }
        setNotClear();
        std::memcpy(mChannels[destChannel] + destStart, source.mChannels[sourceChannel] + sourceStart,
                    size_t(count) * sizeof(T));
    }

    void addFrom(int destChannel, int destStart, const AudioBuffer& source, int sourceChannel, int sourceStart,
                 int count) {
        if (count <= 0 || source.hasBeenCleared()) return;
        if (hasBeenCleared()) {
            // The rest of a cleared buffer stays 0, so a copy is a sum here.
            setNotClear();
            std::memcpy(mChannels[destChannel] + destStart, source.mChannels[sourceChannel] + sourceStart,
                        size_t(count) * sizeof(T));
            return;
        }
        T* d = mChannels[destChannel] + destStart;
        const T* s = source.mChannels[sourceChannel] + sourceStart;
        if constexpr (std::is_same<T, float>::value) {
            if (&source != this) return SampleLoops::add(d, s, count);
        }
        for (int i = 0; i < count; ++i) d[i] += s[i];
    }

    void applyGain(int channel, int start, int count, T gain) {
        if (hasBeenCleared() || gain == T(1)) return;
        T* d = mChannels[channel] + start;
        // Filling also removes infinities and NaN, which would come out of a multiplication by 0
        // as NaN.
        if (gain == T(0)) {
            std::fill(d, d + count, T(0));
            return;
        }
        if constexpr (std::is_same<T, float>::value) return SampleLoops::scale(d, count, gain);
        for (int i = 0; i < count; ++i) d[i] *= gain;
    }

    void applyGainRamp(int channel, int start, int count, T startGain, T endGain) {
        if (hasBeenCleared() || count <= 0) return;
        T* d = mChannels[channel] + start;
        // Dividing by count leaves endGain for the sample after the region: 0 to 1 over 4 samples
        // steps by 0.25, and the loop below applies 0, 0.25, 0.5 and 0.75.
        const T step = (endGain - startGain) / T(count);
        if constexpr (std::is_same<T, float>::value) return SampleLoops::ramp(d, count, startGain, step);
        for (int i = 0; i < count; ++i) d[i] *= startGain + T(i) * step;
    }

private:
    // Cuts a region at the buffer's end: start 900 with count 200 in 1000 samples becomes 900 and
    // 100.
    void clampRegion(int& start, int& count) const {
        start = std::max(0, std::min(start, mSize));
        count = std::max(0, std::min(count, mSize - start));
    }

    static char* allocate(size_t bytes, bool zero) {
        void* block = zero ? std::calloc(1, bytes) : std::malloc(bytes);
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<char*>(block);
    }

    // Copies what both layouts share, and must run before the old block is freed. A cleared buffer
    // needs no copy because setSize has asked for a zeroed block.
    void copyInto(char* block, size_t listBytes, size_t perChannel, int channels, int samples) const {
        if (hasBeenCleared() || mBlock == nullptr) return;
        T* base = reinterpret_cast<T*>(block + listBytes);
        const int common = std::min(channels, mNumChannels);
        const int length = std::min(samples, mSize);
        for (int c = 0; c < common; ++c)
            std::memcpy(base + size_t(c) * perChannel, mChannels[c], size_t(length) * sizeof(T));
    }

    // The pointer list sits at the head of the block, so one free releases list and samples
    // together.
    void adopt(char* block, size_t bytes, size_t listBytes, size_t perChannel, int channels, int samples) {
        mBlock = block;
        mAllocated = bytes;
        mChannels = reinterpret_cast<T**>(block);
        T* base = reinterpret_cast<T*>(block + listBytes);
        for (int c = 0; c < channels; ++c) mChannels[c] = base + size_t(c) * perChannel;
        mChannels[channels] = nullptr;
        mNumChannels = channels;
        mSize = samples;
    }

    int mNumChannels = 0;
    int mSize = 0;
    size_t mAllocated = 0;
    T** mChannels = nullptr;
    char* mBlock = nullptr;
    T* mSpare[32];
    // Accessed with relaxed order, so the flag publishes no sample writes to other threads.
    std::atomic<bool> mCleared{false};
};

} // namespace Audio
} // namespace ZKVideoEngine
