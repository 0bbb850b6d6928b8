#include "media/FFRgbaVideoEncoder.h"

#include "core/Log.h"
#include "media/FFEncodedPackets.h"

#include <climits>
#include <cmath>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace ZKVideoEngine {
namespace Core {

namespace {

// Beyond this an RGBA frame's byte count no longer fits an int.
const int kMaxSide = 16384;
// Far above any display's rate; keeps the rate's thousandths within an int.
const double kMaxFps = 1000000.0;

} // namespace

FFRgbaVideoEncoder::~FFRgbaVideoEncoder() { release(); }

void FFRgbaVideoEncoder::release() {
    sws_freeContext(mScaler);
    mScaler = nullptr;
    av_frame_free(&mRgbaFrame);
    av_frame_free(&mTargetFrame);
    avcodec_free_context(&mContext);
}

AVRational FFRgbaVideoEncoder::frameRateOf(float fps) {
    const double rate = fps;
    if (!std::isfinite(rate) || rate < 0.001 || rate > kMaxFps) return AVRational{0, 1};
    const double whole = std::round(rate);
    if (std::fabs(rate - whole) < 1e-3) return AVRational{static_cast<int>(whole), 1};
    // 29.97 given as a float is 29.969999…: taken as it stands, the stream
    // drifts a frame every few minutes from the 30000/1001 it means.
    const double ntsc = std::round(rate * 1.001);
    if (std::fabs(rate - ntsc * 1000.0 / 1001.0) < 1e-3) return AVRational{static_cast<int>(ntsc) * 1000, 1001};
    AVRational exact{static_cast<int>(std::lround(rate * 1000.0)), 1000};
    av_reduce(&exact.num, &exact.den, exact.num, exact.den, INT_MAX);
    return exact;
}

int64_t FFRgbaVideoEncoder::bitRateOf(int width, int height, float fps, double factor) {
    const double bits = static_cast<double>(width) * height * fps * factor;
    // Checked before the cast: a NaN or huge factor has no int64 value.
    if (!(bits > 0)) return 0;
    return bits >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int64_t>(bits);
}

int FFRgbaVideoEncoder::open(const AVCodec* codec, const Settings& settings, AVDictionary** options) {
    if (codec == nullptr || mContext != nullptr) return AVERROR(EINVAL);
    const AVRational rate = frameRateOf(settings.fps);
    if (settings.width <= 0 || settings.height <= 0 || settings.width > kMaxSide || settings.height > kMaxSide ||
        rate.num <= 0) {
        return AVERROR(EINVAL);
    }
    // Subsampled chroma needs sides it divides: refused here, before an
    // encoder that would refuse them too (and x264 leaks when it does).
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(settings.pixelFormat);
    if (descriptor == nullptr || settings.width % (1 << descriptor->log2_chroma_w) != 0 ||
        settings.height % (1 << descriptor->log2_chroma_h) != 0) {
        return AVERROR(EINVAL);
    }
    mContext = avcodec_alloc_context3(codec);
    if (mContext == nullptr) return AVERROR(ENOMEM);
    mContext->width = settings.width;
    mContext->height = settings.height;
    mContext->pix_fmt = settings.pixelFormat;
    mContext->time_base = av_inv_q(rate);
    mContext->framerate = rate;
    mContext->gop_size = static_cast<int>(settings.fps);
    mContext->bit_rate = bitRateOf(settings.width, settings.height, settings.fps, settings.bitRateFactor);
    mContext->refs = 4;
    mContext->sample_aspect_ratio = AVRational{1, 1};
    if (settings.globalHeader) mContext->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int result = avcodec_open2(mContext, codec, options);
    if (result < 0) avcodec_free_context(&mContext);
    return result;
}

bool FFRgbaVideoEncoder::setUp(FFOutputFile& output, const AVCodec* codec, const Settings& settings,
                               AVDictionary** options) {
    if (isSetUp()) return false;
    const int result = open(codec, settings, options);
    if (result < 0) {
        char text[64];
        av_strerror(result, text, sizeof(text));
        androidLogI("Fail to avcodec_open2 video_codec:%s", text);
        return false;
    }
    // The stream comes after the encoder: a failed set-up leaves no empty
    // stream behind, so the file can still be written with audio alone.
    AVStream* stream = output.addEncodedStream(mContext, "Fail to allocating output video stream");
    if (stream == nullptr) {
        avcodec_free_context(&mContext);
        return false;
    }
    mSettings = settings;
    mOutput = &output;
    mStream = stream;
    return true;
}

bool FFRgbaVideoEncoder::start() {
    if (!isSetUp()) return false;
    if (initScaler()) return true;
    androidLogI("%s: could not set up the RGBA conversion", mOwner);
    sws_freeContext(mScaler);
    mScaler = nullptr;
    return false;
}

bool FFRgbaVideoEncoder::initScaler() {
    if (mContext == nullptr) return false;
    if (mScaler != nullptr) return true;
    const int w = mSettings.width;
    const int h = mSettings.height;
    // Converting a large picture costs more than encoding it at the fast
    // presets: the scaler cuts it into slices on threads of its own.
    mScaler = sws_alloc_context();
    mRgbaFrame = av_frame_alloc();
    mTargetFrame = av_frame_alloc();
    if (mScaler == nullptr || mRgbaFrame == nullptr || mTargetFrame == nullptr) return false;
    av_opt_set_int(mScaler, "srcw", w, 0);
    av_opt_set_int(mScaler, "srch", h, 0);
    av_opt_set_int(mScaler, "src_format", AV_PIX_FMT_RGBA, 0);
    av_opt_set_int(mScaler, "dstw", w, 0);
    av_opt_set_int(mScaler, "dsth", h, 0);
    av_opt_set_int(mScaler, "dst_format", mContext->pix_fmt, 0);
    av_opt_set_int(mScaler, "sws_flags", mSettings.scalerFlags, 0);
    av_opt_set_int(mScaler, "threads", 0, 0);
    if (sws_init_context(mScaler, nullptr, nullptr) < 0) {
        sws_freeContext(mScaler);
        mScaler = nullptr;
        return false;
    }
    mRgbaFrame->format = AV_PIX_FMT_RGBA;
    mRgbaFrame->width = w;
    mRgbaFrame->height = h;
    mTargetFrame->format = mContext->pix_fmt;
    mTargetFrame->width = w;
    mTargetFrame->height = h;
    return av_frame_get_buffer(mTargetFrame, 0) >= 0;
}

AVFrame* FFRgbaVideoEncoder::convert(const uint8_t* rgba, int64_t pts) {
    if (mScaler == nullptr || rgba == nullptr) return nullptr;
    // The encoder may still hold the previous picture: write into a fresh buffer then.
    if (av_frame_make_writable(mTargetFrame) < 0) return nullptr;
    // The caller's bytes, lent for this call only: a buffer that frees nothing,
    // so that the scaler takes a reference instead of a copy.
    const int size = av_image_get_buffer_size(AV_PIX_FMT_RGBA, mSettings.width, mSettings.height, 1);
    av_frame_unref(mRgbaFrame);
    mRgbaFrame->format = AV_PIX_FMT_RGBA;
    mRgbaFrame->width = mSettings.width;
    mRgbaFrame->height = mSettings.height;
    mRgbaFrame->buf[0] = av_buffer_create(const_cast<uint8_t*>(rgba), size, [](void*, uint8_t*) {}, nullptr,
                                          AV_BUFFER_FLAG_READONLY);
    if (mRgbaFrame->buf[0] == nullptr) return nullptr;
    av_image_fill_arrays(mRgbaFrame->data, mRgbaFrame->linesize, rgba, AV_PIX_FMT_RGBA, mSettings.width,
                         mSettings.height, 1);
    const int scaled = sws_scale_frame(mScaler, mTargetFrame, mRgbaFrame);
    av_frame_unref(mRgbaFrame);
    if (scaled < 0) return nullptr;
    mTargetFrame->pict_type = AV_PICTURE_TYPE_NONE;
    mTargetFrame->pts = pts;
    return mTargetFrame;
}

bool FFRgbaVideoEncoder::fits(const AVFrame* frame) const {
    return mContext != nullptr && frame != nullptr && frame->width == mSettings.width &&
           frame->height == mSettings.height && frame->format == mContext->pix_fmt;
}

int FFRgbaVideoEncoder::send(const AVFrame* frame) {
    if (mContext == nullptr) return -1;
    if (frame == nullptr) {
        if (mDraining) return 0;
        mDraining = true;
        return avcodec_send_frame(mContext, nullptr);
    }
    if (mDraining) return AVERROR_EOF;
    return avcodec_send_frame(mContext, frame);
}

int FFRgbaVideoEncoder::writeRgba(const uint8_t* rgba, int64_t pts, int* gotPacket, int* packetCount) {
    if (gotPacket != nullptr) *gotPacket = 0;
    if (!isSetUp()) return -1;
    if (!mOutput->writable("video frame") || rgba == nullptr) return AVERROR(EINVAL);
    if (!ready()) return -1;
    AVFrame* frame = convert(rgba, pts);
    if (frame == nullptr) return AVERROR(ENOMEM);
    return write(frame, gotPacket, packetCount);
}

int FFRgbaVideoEncoder::write(AVFrame* frame, int* gotPacket, int* packetCount) {
    if (gotPacket != nullptr) *gotPacket = 0;
    if (!isSetUp()) return -1;
    if (!mOutput->writable("video frame")) return AVERROR(EINVAL);
    if (!ready()) return -1;
    if (frame != nullptr) {
        if (!fits(frame)) {
            androidLogI("%s: video frame of %dx%d, format %d, does not fit the encoder", mOwner, frame->width,
                        frame->height, frame->format);
            return AVERROR(EINVAL);
        }
        if (mContext->codec_id != AV_CODEC_ID_H264) frame->quality = mContext->global_quality;
    }
    const int sent = send(frame);
    if (sent < 0) {
        androidLogI("avcodec_encode_video2() error");
        return sent;
    }
    return FFWriteReadyPackets(mContext, mOutput->context(), mStream, gotPacket, packetCount,
                               "avcodec_encode_video2() error", "av_interleaved_write_frame(): error");
}

} // namespace Core
} // namespace ZKVideoEngine
