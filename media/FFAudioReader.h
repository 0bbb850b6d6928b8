#pragma once
// One audio file (or the audio of a media file) opened with FFmpeg: describes
// its audio stream and decodes it frame by frame, with millisecond seeking and
// an optional clip window. Raw AAC in ADTS framing is measured by walking its
// frame headers. Used by one thread at a time.

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ZKVideoEngine {
namespace Core {

// The frame of the last read; packet and frame are owned by the reader.
struct AudioDecodeResult {
    bool hasFrame = false;
    double seconds = 0.0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
};

class FFAudioReader {
public:
    // Never fails outright: hasAudio() tells.
    explicit FFAudioReader(const char* path);
    virtual ~FFAudioReader();
    FFAudioReader(const FFAudioReader&) = delete;
    FFAudioReader& operator=(const FFAudioReader&) = delete;

    bool hasAudio() const;
    int64_t getDurationMilliSeconds() const;
    float getDurationSeconds() const;
    int32_t getBitRate() const;
    int32_t getSampleRate() const;
    int32_t getSampleSize() const;
    int32_t getChannelCount() const;
    uint64_t getChannelLayout() const;
    // Samples per codec frame; 0 for PCM and FLAC, whose packets vary in length.
    int64_t getFrameSize() const;
    AVRational getTimeBase() const;
    AVSampleFormat getSampleFormat() const;
    std::string getFilePath() const;
    AVCodecID getCodecID() const;

    // The container's duration in milliseconds; 0 when unknown.
    int64_t getFixedDuration();
    int64_t getAACDurationMs();
    // Length in bytes of the ADTS frame at the offset, 0 when none starts there.
    static int32_t getAdtsFrameLength(AVFormatContext* formatContext, int64_t offset,
                                      int32_t* headerSize = nullptr);

    bool seekAudioFrame(int64_t milliseconds);
    // Seeks to a point a decoder's pre-roll before the time (the start of the
    // file at the most), so that the frames decoded from there are whole by
    // the time itself; the caller drops what comes before it (sampleOf).
    bool seekBefore(int64_t milliseconds);
    // Where a decoded frame starts, in samples of the file's rate counted as
    // a read from the start counts them; -1 when the frame has no time.
    int64_t sampleOf(const AVFrame* frame) const;
    // The start offset negated: -2000 starts the clip 2 s into the file.
    void setClipStart(int64_t negatedStart);
    // Milliseconds after the clip start; 0 means no end.
    void setClipEnd(int64_t end);

    bool readNextAudioPacket();
    bool readNextAudioFrame();
    AudioDecodeResult* getDecodeResult();

    static int openCodecContext(int* streamIndex, AVCodecContext** codecContext,
                                AVFormatContext* formatContext, AVMediaType type);

private:
    void open();
    int64_t millisecondsToTicks(int64_t milliseconds) const;
    bool seekToTicks(int64_t ticks);
    bool packetBeyondClipEnd() const;

    int32_t mSampleRate = 0;
    int32_t mSampleSize = 0;
    int64_t mFrameSize = 0;
    uint64_t mChannelLayout = 0;
    int32_t mChannelCount = 0;
    int32_t mBitRate = 0;
    int64_t mDurationMs = 0;
    AVRational mTimeBase{0, 1};
    int32_t mSampleFormat = AV_SAMPLE_FMT_NONE;
    int32_t mStreamIndex = -1;
    float mClipStart = 0.f;
    float mClipEnd = 0.f;
    AVStream* mStream = nullptr;
    AVCodecContext* mCodecContext = nullptr;
    AVCodecParameters* mCodecParameters = nullptr;
    AVFormatContext* mFormatContext = nullptr;
    std::string mPath;
    AudioDecodeResult* mDecodeResult = nullptr;
    // The demuxer ran out and the drain packet went to the decoder.
    bool mInputEnded = false;
};

} // namespace Core
} // namespace ZKVideoEngine
