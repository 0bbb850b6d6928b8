#pragma once
// A probe of an audio file: what its audio stream is, filled once by the
// constructor. The file is not kept open.

#include <cstdint>
#include <string>

namespace ZKVideoEngine {
namespace Core {

class AudioSourceMetadata {
public:
    explicit AudioSourceMetadata(const char* path);

    int64_t duration() const { return mDuration; }
    float durationInSeconds() const { return static_cast<float>(mDuration) / 1000.0f; }
    bool hasAudio() const { return mHasAudio; }

    int32_t sampleRate() const { return mSampleRate; }
    int32_t sampleSize() const { return mSampleSize; }
    int64_t frameSize() const { return mFrameSize; }
    int32_t channelCount() const { return mChannelCount; }
    int32_t bitRate() const { return mBitRate; }
    const std::string& path() const { return mPath; }

private:
    int32_t mSampleRate = 0;
    int32_t mSampleSize = 0;
    int64_t mFrameSize = 0;
    int32_t mChannelCount = 0;
    int32_t mBitRate = 0;
    int64_t mDuration = 0; // milliseconds
    std::string mPath;
    bool mHasAudio = false;
};

} // namespace Core
} // namespace ZKVideoEngine
