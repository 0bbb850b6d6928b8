#pragma once
// The video half shared by the two video writers: the video input's set-up
// (encoder context and its stream), the RGBA-to-encoder scaler made at start,
// and the writing of RGBA pictures and encoder frames into the output. The
// caller keeps the RGBA bytes; they are read only while a frame is converted.

#include "media/FFOutputFile.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace ZKVideoEngine {
namespace Core {

class FFRgbaVideoEncoder {
public:
    struct Settings {
        int width = 0;
        int height = 0;
        float fps = 0.f;
        // Bit rate = width × height × fps × factor, bounded to what an encoder takes.
        double bitRateFactor = 1.0;
        AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
        bool globalHeader = false;
        int scalerFlags = SWS_BICUBIC;
    };

    // owner names the writer in log lines.
    explicit FFRgbaVideoEncoder(const char* owner) : mOwner(owner) {}
    ~FFRgbaVideoEncoder();
    FFRgbaVideoEncoder(const FFRgbaVideoEncoder&) = delete;
    FFRgbaVideoEncoder& operator=(const FFRgbaVideoEncoder&) = delete;

    // The exact frame rate as a rational: NTSC rates (29.97, 23.976, 59.94 …)
    // become n·1000/1001, whole rates n/1, others the nearest thousandth.
    // {0, 1} for a rate no encoder could take (not finite, below 0.001 or huge).
    static AVRational frameRateOf(float fps);
    // width × height × fps × factor in bit/s, within 0 .. INT_MAX; the inputs are already checked.
    static int64_t bitRateOf(int width, int height, float fps, double factor);

    // Opens the encoder and adds its stream to the output (logging its
    // failures). Refused, changing nothing, once a set-up has worked; a
    // failed one leaves nothing behind. Time base 1 / frame rate, a key frame
    // every (int)fps frames, 4 reference frames, square pixels.
    bool setUp(FFOutputFile& output, const AVCodec* codec, const Settings& settings, AVDictionary** options);
    bool isSetUp() const { return mStream != nullptr; }
    // The scaler and frames, once the output has started; false (logged, and
    // no video is written then) when they cannot be made.
    bool start();
    // Set up and started: frames can be written.
    bool ready() const { return mScaler != nullptr; }

    AVCodecContext* context() const { return mContext; }
    AVStream* stream() const { return mStream; }
    int width() const { return mSettings.width; }
    int height() const { return mSettings.height; }

    // width × height RGBA pixels (rows top to bottom, no gaps) with the given
    // pts: -1 when not ready, else as write.
    int writeRgba(const uint8_t* rgba, int64_t pts, int* gotPacket, int* packetCount);
    // A frame of the encoder's own size and format, or null to drain: -1 when
    // not ready; otherwise what the encoder had ready is written to the stream
    // (results as FFWriteReadyPackets).
    int write(AVFrame* frame, int* gotPacket, int* packetCount);

private:
    int open(const AVCodec* codec, const Settings& settings, AVDictionary** options);
    bool initScaler();
    AVFrame* convert(const uint8_t* rgba, int64_t pts);
    bool fits(const AVFrame* frame) const;
    int send(const AVFrame* frame);
    void release();

    const char* mOwner;
    Settings mSettings;
    FFOutputFile* mOutput = nullptr;
    AVStream* mStream = nullptr;
    AVCodecContext* mContext = nullptr;
    SwsContext* mScaler = nullptr;
    AVFrame* mRgbaFrame = nullptr;
    AVFrame* mTargetFrame = nullptr;
    bool mDraining = false;
};

} // namespace Core
} // namespace ZKVideoEngine
