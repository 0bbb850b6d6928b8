#pragma once
// One video file opened with FFmpeg: decodes the best video stream in order,
// converts the current frame on demand and brings the decoder to a time by
// staying, decoding forward or seeking. Used by one thread at a time.

#include "core/TimeUnit.h"
#include "media/ColorFormat.h"
#include "media/VideoSourceMetadata.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace ZKVideoEngine {
namespace Core {

// The chosen video stream and its decoder.
struct VideoStreamContext {
    int32_t streamIndex = -1;
    AVCodecContext* codecContext = nullptr;
    AVStream* stream = nullptr;
};

// State of the current frame; packet and frame are owned by the reader.
struct DecodeFrameContext {
    bool hasFrame = false;
    bool needsConversion = false;
    double seconds = 0.0;
    // Forward-decoding window in frames.
    int32_t gopSize = 15;
    int64_t pts = 0;
    // Ticks of the stream time base; never 0 once a frame was decoded.
    int64_t duration = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
};

class FFVideoReader {
public:
    // Used only by the duration scan of files whose container gives none.
    struct Stream {
        int32_t index = -1;
        AVStream* stream = nullptr;
        AVCodecContext* codecContext = nullptr;
        AVRational frameRate{1, 1};
        int64_t startTime = 0;
        int64_t frameCount = 0;
    };

    // Never fails outright: validForDecode() and the metadata's valid tell.
    FFVideoReader(std::string path, ColorFormat format);
    virtual ~FFVideoReader();
    FFVideoReader(const FFVideoReader&) = delete;
    FFVideoReader& operator=(const FFVideoReader&) = delete;

    bool validForDecode() const;
    std::string getFilePath() const;
    VideoSourceMetadata* getMetadata();
    DecodeFrameContext* getDecodeFrameContext();
    AVFrame* getFrame();
    // The current frame in the requested format, converted at most once.
    AVFrame* getColorConvertedFrame();
    bool shouldDoColorConversion() const;

    bool readNextFrame();
    // False when the current frame already shows the time or a seek failed.
    bool readFrame(const TimeUnit& time);
    bool seek(int64_t pts);
    bool seekToMicroseconds(int64_t microseconds);
    bool seekToFrame(int64_t frame);
    // The position goes to the container as it is (microseconds).
    bool roughSeekToMilliseconds(int64_t position);

    int64_t getStreamStartTime(Stream& stream);
    int64_t getStreamFrames(Stream& stream);

    void setupColorConversion();
    void destroyColorConversion();

    // The container's duration in microseconds; 0 when unknown.
    int64_t getFixedDuration();

    static double getFPSFromAVStream(AVStream* stream);
    static double getRotation(AVStream* stream);
    static int openCodecContext(int* streamIndex, AVCodecContext** codecContext,
                                AVFormatContext* formatContext, AVMediaType type,
                                bool& unused);
    static AVPixelFormat AVPixelFormatFromAVSourceColorFormat(ColorFormat format);
    static ColorFormat AVSourceColorFormatFromAVPixelFormat(AVPixelFormat format);

private:
    void open();
    void scanDuration();
    // Ticks one frame lasts at the stream's frame rate (at least 1).
    int64_t nominalFrameTicks() const;
    // End of the current frame, with a frame of unknown length lasting 1 / fps.
    int64_t currentFrameEnd() const;
    int64_t streamStartTicks() const;
    bool decodeUntilCovered(int64_t target);
    void flushDecoder();

    int32_t mDecoderPixelFormat = -1;
    int32_t mTargetPixelFormat = -1;
    SwsContext* mScaler = nullptr;
    ColorFormat mColorFormat = ColorFormat::Unknown;
    AVFrame* mConvertedFrame = nullptr;
    AVFrame* mWorkFrame = nullptr;
    std::string mPath;
    VideoStreamContext mStreamContext;
    DecodeFrameContext mFrameContext;
    VideoSourceMetadata mMetadata;
    AVFormatContext* mFormatContext = nullptr;
    bool mInputEnded = false;
    bool mDecoderDrained = false;
    // Size and format the scaler and converted frame were made for.
    int mScalerWidth = 0;
    int mScalerHeight = 0;
    int mScalerSourceFormat = -1;
};

} // namespace Core
} // namespace ZKVideoEngine
