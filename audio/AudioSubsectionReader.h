#pragma once
// A range of another reader, seen as a reader of its own (a track's clip range).

#include "audio/AudioReader.h"

namespace ZKVideoEngine {
namespace Audio {

class AudioSubsectionReader : public AudioReader {
public:
    AudioSubsectionReader(AudioReader* source, int64_t startSample, int64_t length, bool ownsSource);
    ~AudioSubsectionReader() override;
    AudioSubsectionReader(const AudioSubsectionReader&) = delete;
    AudioSubsectionReader& operator=(const AudioSubsectionReader&) = delete;

    void setStartSampleAndLength(int64_t start, int64_t length);
    bool valid() const override { return mSource != nullptr && mSource->valid(); }
    bool readSamples(int** dest, int destCount, int destOffset, int64_t fileStart, int numSamples) override;

    AudioReader* source() const { return mSource; }

private:
    AudioReader* mSource;
    int64_t mStartSample = 0;
    int64_t mLength = 0;
    bool mOwnsSource;
};

} // namespace Audio
} // namespace ZKVideoEngine
