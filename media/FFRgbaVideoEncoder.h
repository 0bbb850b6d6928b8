#pragma once
// The video half shared by the two video writers: an encoder context set up
// from the writer's table of settings, the RGBA-to-encoder scaler and the
// two frames it converts between. The caller keeps the RGBA bytes; they are
// read only while a frame is converted.

#include <cstdint>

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
        int64_t bitRate = 0;
        AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
        bool globalHeader = false;
        int scalerFlags = SWS_BICUBIC;
    };

    FFRgbaVideoEncoder() = default;
    ~FFRgbaVideoEncoder();
    FFRgbaVideoEncoder(const FFRgbaVideoEncoder&) = delete;
    FFRgbaVideoEncoder& operator=(const FFRgbaVideoEncoder&) = delete;

    // Time base 1000 / (int)(fps × 1000), a key frame every (int)fps frames,
    // 4 reference frames, square pixels. Returns avcodec_open2's code, or
    // AVERROR(EINVAL) for a size or rate no encoder could take. On failure
    // the context is released again.
    int open(const AVCodec* codec, const Settings& settings, AVDictionary** options);
    // The scaler and frames; false when they cannot be made.
    bool initScaler();

    AVCodecContext* context() const { return mContext; }
    int width() const { return mSettings.width; }
    int height() const { return mSettings.height; }

    // Converts width × height RGBA pixels (rows top to bottom, no gaps) into
    // the encoder's frame with the given pts; null before initScaler.
    AVFrame* convert(const uint8_t* rgba, int64_t pts);
    // Whether a frame given directly fits the encoder (size and format).
    bool fits(const AVFrame* frame) const;

    // Sends a frame (null drains; a second drain request is a no-op).
    int send(const AVFrame* frame);
    // Encodes a frame (null drains), refusing one that does not fit, and
    // writes what the encoder has ready to the stream (owner names the
    // writer in log lines). Results as FFWriteReadyPackets.
    int encodeTo(AVFrame* frame, AVFormatContext* output, AVStream* stream, int* gotPacket, int* packetCount,
                 const char* owner);

private:
    Settings mSettings;
    AVCodecContext* mContext = nullptr;
    SwsContext* mScaler = nullptr;
    AVFrame* mRgbaFrame = nullptr;
    AVFrame* mTargetFrame = nullptr;
    bool mDraining = false;
};

} // namespace Core
} // namespace ZKVideoEngine
