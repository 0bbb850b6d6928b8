#pragma once
// The AAC encoder of the writers and the muxer. The Fraunhofer encoder is
// asked for first and FFmpeg's own "aac" after it; the latter only takes
// planar float, so samples in any other layout (the export's interleaved
// signed 16-bit blocks) are converted with libswresample on the way in.
// Used by one thread at a time.

#include "media/FFOutputFile.h"

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswresample/swresample.h>
}

namespace ZKVideoEngine {
namespace Core {

class FFAacEncoder {
public:
    FFAacEncoder() = default;
    ~FFAacEncoder();
    FFAacEncoder(const FFAacEncoder&) = delete;
    FFAacEncoder& operator=(const FFAacEncoder&) = delete;

    // The first of "libfdk_aac" and "aac" that this FFmpeg has, or the one
    // named by `only` when it is not empty (null when it is missing).
    static const AVCodec* find(const std::string& only = std::string());

    // Allocates, configures and opens the encoder for frames of inputFormat.
    // The encoder works in inputFormat when it can, else in its first own format.
    // Returns avcodec_open2's code (or a negative code of its own).
    int open(const AVCodec* codec, int64_t bitRate, int sampleRate, int channelCount,
             AVSampleFormat inputFormat, AVRational timeBase, bool globalHeader);

    // An encoder opened for the output and its stream added after it (so a
    // failed set-up leaves no empty stream); null, logged, on failure.
    static FFAacEncoder* openForOutput(const AVCodec* codec, FFOutputFile& output, int64_t bitRate, int sampleRate,
                                       int channelCount, AVSampleFormat inputFormat, AVRational timeBase,
                                       AVStream** stream);

    AVCodecContext* context() const { return mContext; }
    // Samples per frame the encoder takes (the last frame may be shorter).
    int frameSize() const;

    // Sends one frame of the input format (null starts the drain); a frame
    // that does not fit (channels, format, more samples than a frame) is
    // refused with AVERROR(EINVAL). A second drain request is a no-op.
    int send(const AVFrame* frame);
    int receive(AVPacket* packet);

private:
    AVCodecContext* mContext = nullptr;
    SwrContext* mConverter = nullptr;
    AVFrame* mConverted = nullptr;
    AVSampleFormat mInputFormat = AV_SAMPLE_FMT_NONE;
    bool mDraining = false;
};

} // namespace Core
} // namespace ZKVideoEngine
