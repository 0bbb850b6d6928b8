#include "media/FFAudioWriter.h"

#include "core/Log.h"
#include "media/FFEncodedPackets.h"
#include "media/FFLocalOutput.h"

namespace ZKVideoEngine {
namespace Core {

FFAudioWriter::FFAudioWriter(const std::string& path) : mPath(path) {
    androidLogE("FFAudioWriter(): %s", mPath.c_str());
    const int result = FFAllocLocalOutput(&mFormatContext, nullptr, mPath.c_str());
    if (result < 0 || mFormatContext == nullptr) {
        androidLogE("Could not create output context:%d", result);
        mFormatContext = nullptr;
    }
}

FFAudioWriter::~FFAudioWriter() {
    delete mAudio;
    if (mFormatContext != nullptr) {
        FFCloseLocalOutput(mFormatContext);
        avformat_free_context(mFormatContext);
    }
    androidLogI("Audio writer release finish");
}

bool FFAudioWriter::addAudioInput(int64_t bitRate, int sampleRate, int channelCount, AVRational timeBase,
                                  AVSampleFormat sampleFormat) {
    if (mFormatContext == nullptr || mHeaderWritten || mAudioStream != nullptr) {
        androidLogI("FFAudioWriter: no audio input can be added now");
        return false;
    }
    // The Fraunhofer encoder first; FFmpeg's own takes any format through conversion.
    const AVCodec* codec = FFAacEncoder::find(mAudioEncoderName);
    if (codec == nullptr) {
        androidLogI("Could not find encoder: %s ", mAudioEncoderName.empty() ? "aac" : mAudioEncoderName.c_str());
        return false;
    }
    mAudio = new FFAacEncoder();
    const bool globalHeader = (mFormatContext->oformat->flags & AVFMT_GLOBALHEADER) != 0;
    if (mAudio->open(codec, bitRate, sampleRate, channelCount, sampleFormat, timeBase, globalHeader) < 0) {
        androidLogI("Fail to avcodec_open2 audio_codec");
        delete mAudio;
        mAudio = nullptr;
        return false;
    }
    // Added once the encoder is open, so a failed set-up leaves no empty stream.
    mAudioStream = avformat_new_stream(mFormatContext, nullptr);
    if (mAudioStream == nullptr) {
        androidLogI("Fail to allocating output audio stream");
        delete mAudio;
        mAudio = nullptr;
        return false;
    }
    if (avcodec_parameters_from_context(mAudioStream->codecpar, mAudio->context()) < 0) {
        androidLogI("Could not initialize stream parameters");
        delete mAudio;
        mAudio = nullptr;
        return false;
    }
    mAudioStream->time_base = mAudio->context()->time_base;
    mHasAudio = true;
    return true;
}

bool FFAudioWriter::addAudioInput(const AVCodecParameters* parameters) {
    if (mFormatContext == nullptr || mHeaderWritten || mAudioStream != nullptr || parameters == nullptr) {
        androidLogI("FFAudioWriter: no audio input can be added now");
        return false;
    }
    mAudioStream = avformat_new_stream(mFormatContext, nullptr);
    if (mAudioStream == nullptr) {
        androidLogI("Failed allocating output stream\n");
        return false;
    }
    if (avcodec_parameters_copy(mAudioStream->codecpar, parameters) < 0) {
        androidLogI("Failed to copy codec parameters\n");
        return false;
    }
    mAudioStream->codecpar->codec_tag = 0;
    return true;
}

bool FFAudioWriter::start() {
    if (mFormatContext == nullptr || mHeaderWritten || mClosed) {
        androidLogI("FFAudioWriter: cannot start");
        return false;
    }
    if (FFOpenLocalOutput(mFormatContext) < 0) {
        androidLogI("Could not open output file");
        return false;
    }
    const int result = avformat_write_header(mFormatContext, nullptr);
    if (result < 0) {
        androidLogI("Error occurred when write media header to output file");
        FFCloseLocalOutput(mFormatContext);
        return false;
    }
    mHeaderWritten = true;
    return true;
}

bool FFAudioWriter::writable() const {
    if (mClosed || !mHeaderWritten) {
        androidLogI("FFAudioWriter: audio %s", mClosed ? "after close" : "before start");
        return false;
    }
    return true;
}

int FFAudioWriter::writeAudioFrame(AVFrame* frame, int64_t unused, int* gotPacket) {
    if (gotPacket != nullptr) *gotPacket = 0;
    if (!mHasAudio || mAudio == nullptr) return -1;
    if (!writable()) return AVERROR(EINVAL);
    const int sent = mAudio->send(frame);
    if (sent < 0) {
        androidLogI("avcodec_encode_audio2() error, %d", sent);
        return sent;
    }
    return FFWriteReadyPackets(mAudio->context(), mFormatContext, mAudioStream, gotPacket, &mPacketCount,
                               "avcodec_encode_audio2() error, %d", "av_interleaved_write_frame() error, %d");
}

int FFAudioWriter::writeAudioPacket(AVPacket* packet, AVStream* sourceStream) {
    if (mHasAudio || mAudioStream == nullptr) return -1;
    if (!writable() || packet == nullptr || sourceStream == nullptr) return AVERROR(EINVAL);
    av_packet_rescale_ts(packet, sourceStream->time_base, mAudioStream->time_base);
    packet->stream_index = mAudioStream->index;
    packet->pos = -1;
    const int result = av_interleaved_write_frame(mFormatContext, packet);
    if (result < 0) {
        androidLogI("av_interleaved_write_frame(): error, %d", result);
    } else {
        ++mPacketCount;
    }
    return result;
}

int FFAudioWriter::flushAudioStream() {
    if (mAudio == nullptr) return 0;
    int gotPacket = 1;
    int result = 0;
    while (gotPacket != 0) {
        result = writeAudioFrame(nullptr, 0, &gotPacket);
        if (result < 0) return result;
    }
    return result;
}

int FFAudioWriter::flush() { return flushAudioStream(); }

bool FFAudioWriter::close() {
    androidLogI("FFAudioWriter close()");
    if (mClosed || !mHeaderWritten) {
        androidLogI("FFAudioWriter Error occurred: %s", mClosed ? "already closed" : "close without a header");
        mClosed = true;
        return true;
    }
    const int drained = flushAudioStream();
    if (drained < 0) androidLogI("FFAudioWriter Flushing encoder failed");
    mClosed = true;
    const int result = av_write_trailer(mFormatContext);
    if (result != 0) androidLogI("FFAudioWriter Error occurred");
    FFCloseLocalOutput(mFormatContext);
    androidLogI("FFAudioWriter finish to close and video mNumPacket: %d", mPacketCount);
    return result != 0 || drained < 0;
}

} // namespace Core
} // namespace ZKVideoEngine
