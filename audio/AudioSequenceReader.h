#pragma once
// A list of files read as one source at the sequence's rate. One file is open
// at a time; a read that crosses into the next item is split there, and an
// item whose file has another rate is resampled to the sequence's.

#include "audio/AudioReader.h"
#include "audio/AudioSequenceData.h"

#include <map>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Audio {

class AudioFFmpegReader;

class AudioSequenceReader : public AudioReader {
public:
    explicit AudioSequenceReader(AudioSequenceData& data);
    ~AudioSequenceReader() override;
    AudioSequenceReader(const AudioSequenceReader&) = delete;
    AudioSequenceReader& operator=(const AudioSequenceReader&) = delete;

    bool valid() const override { return mTotalDuration > 0; }
    bool readSamples(int** dest, int destCount, int destOffset, int64_t fileStart, int numSamples) override;

    // Start sample of every item, in order, with its path.
    const std::map<int64_t, std::string>& starts() const { return mStarts; }

private:
    bool openItem(const std::string& path);
    // n samples of the open file from item-relative sequence sample `from`.
    bool readItem(int** dest, int destCount, int offset, int64_t from, int n);

    double mTotalDuration = 0;
    AudioFFmpegReader* mCurrent = nullptr;
    std::string mCurrentPath;
    std::map<int64_t, std::string> mStarts;

    // File samples [mCacheStart, mCacheStart + size) of the open item, kept
    // so that resampled reads continue the file instead of seeking.
    std::vector<float> mCache[2];
    int64_t mCacheStart = 0;
    std::vector<float> mScratch[2];
};

} // namespace Audio
} // namespace ZKVideoEngine
