#pragma once
// One audio file (or the sound of a media file) decoded with FFmpeg into
// planar float, readable at any sample. Decoding runs strictly forward; a
// read that does not continue where the last one ended seeks. Raw AAC in
// ADTS framing gets its exact length from its frame headers.
// Used by one thread at a time.

#include "audio/AudioReader.h"

#include <cstdint>
#include <vector>

struct AVFormatContext;
struct AVCodec;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;

namespace ZKVideoEngine {
namespace Audio {

class AudioFFmpegReader : public AudioReader {
public:
    explicit AudioFFmpegReader(const char* path);
    ~AudioFFmpegReader() override;
    AudioFFmpegReader(const AudioFFmpegReader&) = delete;
    AudioFFmpegReader& operator=(const AudioFFmpegReader&) = delete;

    bool valid() const override { return mValid; }

    // Files outside these are refused when opened.
    static constexpr double kMinSampleRate = 1000;
    static constexpr double kMaxSampleRate = 768000;
    static constexpr int kMaxChannels = 64;
    bool readSamples(int** dest, int destCount, int destOffset, int64_t fileStart, int numSamples) override;

    // Walks the ADTS headers from byte 0; the stream is put back at its start.
    static int64_t getAACDurationMs(AVFormatContext* context, unsigned sampleRate, int64_t* frameCount);
    static int getAdtsFrameLength(AVFormatContext* context, int64_t offset, int* headerSize);

private:
    void open(const char* path);
    bool openDecoder();
    bool seekTo(int64_t sample);
    bool seekBefore(int64_t sample, int64_t preroll);
    int64_t prerollSamples() const;
    // One block of decoded samples into the left and right arrays.
    bool decodeNextBlock();
    void takeFrame(AVFrame* frame);
    void makeSilentBlock();

    int64_t mNextDecodePosition = 0;
    int32_t mReadIndex = 0;
    int32_t mDecodedCount = 0;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    int32_t mBlockCapacity = 0;
    bool mValid = false;
    int64_t mStreamStart = 0;
    int32_t mStreamIndex = -1;
    AVFormatContext* mFormat = nullptr;
    AVCodecContext* mCodec = nullptr;
    const AVCodec* mDecoder = nullptr;
    SwrContext* mConverter = nullptr;
    AVPacket* mPacket = nullptr;
    AVFrame* mFrame = nullptr;
    std::vector<float> mConverted;
    // After a seek: decoded samples before this file sample are dropped, so
    // a seek lands on the sample asked for, not on the packet found.
    int64_t mSkipUntil = -1;
    // The seek in progress: its target, where decoding was asked to start,
    // and whether the first frame still has to show it landed early enough.
    int64_t mSeekTarget = 0;
    int64_t mSeekFrom = 0;
    bool mCheckLanding = false;
    int mPrerollTries = 0;
    bool mDemuxerEnded = false;
};

} // namespace Audio
} // namespace ZKVideoEngine
