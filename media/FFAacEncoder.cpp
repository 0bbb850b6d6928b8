/*
 * Wraps one libavcodec audio encoder behind set-up, send and receive calls, with a sample format
 * converter in front when the codec cannot take the caller's format. open has to succeed before
 * send or receive does any work; until then both return AVERROR(EINVAL). A frame passes the checks
 * in send, then reaches the codec directly or by way of mConverted, and packets come out of
 * receive. A null frame begins the drain, after which no more audio is accepted.
 */
#include "media/FFAacEncoder.h"

#include "core/Log.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace ZKVideoEngine {
namespace Core {

namespace {

// A codec without a format list counts as accepting the format, which leaves the verdict to
// avcodec_open2. It also means open reads sample_fmts[0] only when the list exists.
bool supportsFormat(const AVCodec* codec, AVSampleFormat format) {
    if (codec->sample_fmts == nullptr) return true;
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
        if (*f == format) return true;
    }
    return false;
}

} // namespace

// The three free functions accept null pointers, so an encoder whose open stopped halfway is
// destroyed like any other.
FFAacEncoder::~FFAacEncoder() {
    av_frame_free(&mConverted);
    swr_free(&mConverter);
    avcodec_free_context(&mContext);
}

const AVCodec* FFAacEncoder::find(const std::string& only) {
    if (!only.empty()) return avcodec_find_encoder_by_name(only.c_str());
    const AVCodec* codec = avcodec_find_encoder_by_name("libfdk_aac");
    return codec != nullptr ? codec : avcodec_find_encoder_by_name("aac");
}

int FFAacEncoder::open(const AVCodec* codec, int64_t bitRate, int sampleRate, int channelCount,
                       AVSampleFormat inputFormat, AVRational timeBase, bool globalHeader) {
    // One object opens one context: mContext stays set after a failed avcodec_open2, so a retry
    // needs a new object.
    if (codec == nullptr || mContext != nullptr) return AVERROR(EINVAL);
    if (sampleRate <= 0 || channelCount <= 0 || channelCount > 8 || inputFormat <= AV_SAMPLE_FMT_NONE ||
        inputFormat >= AV_SAMPLE_FMT_NB || bitRate < 0) {
        return AVERROR(EINVAL);
    }
    mContext = avcodec_alloc_context3(codec);
    if (mContext == nullptr) return AVERROR(ENOMEM);
    mInputFormat = inputFormat;
    // With signed 16-bit input and a codec that lists only planar float, the context gets planar
    // float and the converter is set up below.
    mContext->sample_fmt = supportsFormat(codec, inputFormat) ? inputFormat : codec->sample_fmts[0];
    mContext->bit_rate = bitRate;
    mContext->sample_rate = sampleRate;
    av_channel_layout_default(&mContext->ch_layout, channelCount);
    // Timestamps count samples; FFmpeg 5 refuses an encoder without a time base.
    mContext->time_base = timeBase.num > 0 && timeBase.den > 0 ? timeBase : AVRational{1, sampleRate};
    if (globalHeader) mContext->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int result = avcodec_open2(mContext, codec, nullptr);
    if (result < 0) return result;

    if (mContext->sample_fmt != inputFormat) {
        // Rate and layout are equal on both sides, so only the sample format changes and n samples
        // in give n samples out.
        result = swr_alloc_set_opts2(&mConverter, &mContext->ch_layout, mContext->sample_fmt, sampleRate,
                                     &mContext->ch_layout, inputFormat, sampleRate, 0, nullptr);
        if (result < 0) return result;
        result = swr_init(mConverter);
        if (result < 0) return result;
        mConverted = av_frame_alloc();
        if (mConverted == nullptr) return AVERROR(ENOMEM);
    }
    return 0;
}

FFAacEncoder* FFAacEncoder::openForOutput(const AVCodec* codec, FFOutputFile& output, int64_t bitRate,
                                         int sampleRate, int channelCount, AVSampleFormat inputFormat,
                                         AVRational timeBase, AVStream** stream) {
    auto* encoder = new FFAacEncoder();
    *stream = nullptr;
    if (encoder->open(codec, bitRate, sampleRate, channelCount, inputFormat, timeBase, output.wantsGlobalHeader()) < 0) {
        androidLogI("Fail to avcodec_open2 audio_codec");
    } else {
        *stream = output.addEncodedStream(encoder->context(), "Could not initialize stream parameters");
    }
    // Handles a failed open and a refused stream alike. On success the caller owns the encoder.
    if (*stream == nullptr) {
        delete encoder;
        return nullptr;
    }
    return encoder;
}

int FFAacEncoder::frameSize() const { return mContext != nullptr ? mContext->frame_size : 0; }

int FFAacEncoder::send(const AVFrame* frame) {
    if (mContext == nullptr || !avcodec_is_open(mContext)) return AVERROR(EINVAL);
    if (frame == nullptr) {
        if (mDraining) return 0;
        mDraining = true;
        return avcodec_send_frame(mContext, nullptr);
    }
    if (mDraining) return AVERROR_EOF;
    // A frame_size of 0 means the codec takes any number of samples. With 1024, frames of 1 to
    // 1024 samples pass and one of 1025 is refused.
    const int limit = mContext->frame_size > 0 ? mContext->frame_size : INT32_MAX;
    if (frame->format != mInputFormat || frame->ch_layout.nb_channels != mContext->ch_layout.nb_channels ||
        frame->nb_samples <= 0 || frame->nb_samples > limit || frame->extended_data == nullptr) {
        androidLogE("Audio frame does not fit the encoder: format %d, %d channels, %d samples", frame->format,
                    frame->ch_layout.nb_channels, frame->nb_samples);
        return AVERROR(EINVAL);
    }
    if (mConverter == nullptr) return avcodec_send_frame(mContext, frame);

    // The codec may still hold a reference to the previous buffer, so each frame gets a fresh one.
    // The unref also clears the fields, which is why they are set again before
    // av_frame_get_buffer.
    av_frame_unref(mConverted);
    mConverted->format = mContext->sample_fmt;
    mConverted->sample_rate = mContext->sample_rate;
    mConverted->nb_samples = frame->nb_samples;
    int result = av_channel_layout_copy(&mConverted->ch_layout, &mContext->ch_layout);
    if (result < 0) return result;
    result = av_frame_get_buffer(mConverted, 0);
    if (result < 0) return result;
    const int converted = swr_convert(mConverter, mConverted->extended_data, mConverted->nb_samples,
                                      const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (converted < 0) return converted;
    mConverted->nb_samples = converted;
    mConverted->pts = frame->pts;
    return avcodec_send_frame(mContext, mConverted);
}

int FFAacEncoder::receive(AVPacket* packet) {
    if (mContext == nullptr || !avcodec_is_open(mContext)) return AVERROR(EINVAL);
    return avcodec_receive_packet(mContext, packet);
}

} // namespace Core
} // namespace ZKVideoEngine
