/*
 * Declares a source that does its work in getNextAudioBlock and needs no preparation, since reads
 * go straight to the reader. A null reader is allowed: the length is then 0 and blocks are silent.
 */
#pragma once
// A reader as a positionable, optionally looping source.

#include "audio/AudioReader.h"
#include "audio/AudioSource.h"

#include <atomic>

namespace ZKVideoEngine {
namespace Audio {

class AudioReaderSource : public PositionableAudioSource {
public:
    // With ownsReader the destructor deletes the reader; otherwise the caller keeps it alive for
    // as long as this source is pulled.
    AudioReaderSource(AudioReader* reader, bool ownsReader);
    ~AudioReaderSource() override;
    AudioReaderSource(const AudioReaderSource&) = delete;
    AudioReaderSource& operator=(const AudioReaderSource&) = delete;

    void prepareToPlay(int, double) override {}
    void releaseResources() override {}
    void getNextAudioBlock(const AudioSourceChannelInfo& info) override;
    // Takes effect at the next block.
    void setNextReadPosition(int64_t position) override { mNextPlayPosition = position; }
    int64_t getNextReadPosition() const override;
    int64_t getTotalLength() const override { return mReader != nullptr ? mReader->lengthInSamples : 0; }
    bool isLooping() const override { return mLooping.load(); }
    void setLooping(bool looping) override { mLooping = looping; }

    AudioReader* reader() const { return mReader; }

private:
    AudioReader* mReader;
    std::atomic<int64_t> mNextPlayPosition{0};
    std::atomic<bool> mLooping{false};
    bool mOwnsReader;
};

} // namespace Audio
} // namespace ZKVideoEngine
