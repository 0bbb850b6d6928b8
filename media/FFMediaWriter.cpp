#include "media/FFMediaWriter.h"

#include "core/Log.h"
#include "media/FFEncodedPackets.h"
#include "media/FFLocalOutput.h"

namespace ZKVideoEngine {
namespace Core {

namespace {

const char* errorText(int code, char (&buffer)[64]) {
    av_strerror(code, buffer, sizeof(buffer));
    return buffer;
}

} // namespace

FFMediaWriter::FFMediaWriter(const std::string& path) : MediaWriter(MediaWriterType::H264Aac), mPath(path) {
    const int result = FFAllocLocalOutput(&mFormatContext, nullptr, mPath.c_str());
    if (result < 0 || mFormatContext == nullptr) {
        androidLogE("Could not create output context:%d", result);
        mFormatContext = nullptr;
    }
}

FFMediaWriter::~FFMediaWriter() {
    delete mVideo;
    delete mAudio;
    if (mFormatContext != nullptr) {
        FFCloseLocalOutput(mFormatContext);
        avformat_free_context(mFormatContext);
    }
}

void FFMediaWriter::setBitrateControl(float factor) { mBitrateFactor = factor; }

bool FFMediaWriter::addVideoInput(int width, int height, float fps, int* error) {
    auto fail = [&]() {
        delete mVideo;
        mVideo = nullptr;
        if (error != nullptr) *error = kSetupFailed;
        return false;
    };
    mWidth = width;
    mHeight = height;
    if (mFormatContext == nullptr || mHeaderWritten || mVideo != nullptr) {
        androidLogI("FFMediaWriter: no video input can be added now");
        return fail();
    }
    const AVCodec* codec = mVideoEncoderName.empty() ? avcodec_find_encoder(AV_CODEC_ID_H264)
                                                     : avcodec_find_encoder_by_name(mVideoEncoderName.c_str());
    if (codec == nullptr) {
        androidLogI("Could not find encoder: libx264");
        return fail();
    }
    FFRgbaVideoEncoder::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.fps = fps;
    settings.bitRate = static_cast<int64_t>(static_cast<float>(width) * static_cast<float>(height) * fps * mBitrateFactor);
    settings.pixelFormat = AV_PIX_FMT_YUV420P;
    settings.globalHeader = (mFormatContext->oformat->flags & AVFMT_GLOBALHEADER) != 0;
    settings.scalerFlags = SWS_BICUBIC;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "ultrafast", 0);
    mVideo = new FFRgbaVideoEncoder();
    const int result = mVideo->open(codec, settings, &options);
    av_dict_free(&options);
    char text[64];
    if (result < 0) {
        androidLogI("Fail to avcodec_open2 video_codec:%s", errorText(result, text));
        return fail();
    }
    // The stream comes after the encoder: a failed set-up leaves no empty
    // stream behind, so the file can still be written with audio alone.
    mVideoStream = avformat_new_stream(mFormatContext, nullptr);
    if (mVideoStream == nullptr || avcodec_parameters_from_context(mVideoStream->codecpar, mVideo->context()) < 0) {
        androidLogI("Fail to allocating output video stream");
        return fail();
    }
    mVideoStream->time_base = mVideo->context()->time_base;
    mVideoStream->avg_frame_rate = mVideo->context()->framerate;
    // The flag says the set-up worked: start builds its scaler from it.
    mHasVideo = true;
    if (error != nullptr) *error = 0;
    return true;
}

bool FFMediaWriter::addAudioInput(int64_t bitRate, int sampleRate, int channelCount, AVRational timeBase,
                                  AVSampleFormat sampleFormat) {
    if (mFormatContext == nullptr || mHeaderWritten || mAudioStream != nullptr) {
        androidLogI("FFMediaWriter: no audio input can be added now");
        return false;
    }
    const AVCodec* codec = FFAacEncoder::find(mAudioEncoderName);
    if (codec == nullptr) {
        androidLogI("Could not find encoder: AAC");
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

bool FFMediaWriter::addAudioInput(const AVCodecParameters* parameters) {
    if (mFormatContext == nullptr || mHeaderWritten || mAudioStream != nullptr || parameters == nullptr) {
        androidLogI("FFMediaWriter: no audio input can be added now");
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

bool FFMediaWriter::start() {
    if (mFormatContext == nullptr || mHeaderWritten || mClosed) {
        androidLogI("FFMediaWriter: cannot start");
        return false;
    }
    if (FFOpenLocalOutput(mFormatContext) < 0) {
        androidLogI("Could not open output file");
        return false;
    }
    AVDictionary* options = nullptr;
    if (FFIsMovFamily(mFormatContext)) av_dict_set(&options, "movflags", "faststart", 0);
    const int result = avformat_write_header(mFormatContext, &options);
    av_dict_free(&options);
    if (result < 0) {
        androidLogI("Error occurred when write media header to output file");
        FFCloseLocalOutput(mFormatContext);
        return false;
    }
    mHeaderWritten = true;
    if (mHasVideo && !mVideo->initScaler()) {
        androidLogI("FFMediaWriter: could not set up the RGBA conversion");
        mHasVideo = false;
    }
    return true;
}

bool FFMediaWriter::writable(const char* what) const {
    if (mClosed) {
        androidLogI("FFMediaWriter: %s after close", what);
        return false;
    }
    if (!mHeaderWritten) {
        androidLogI("FFMediaWriter: %s before start", what);
        return false;
    }
    return true;
}

int FFMediaWriter::writeVideoFrameData(const uint8_t* rgba, int pts, int unused, int* gotPacket) {
    if (gotPacket != nullptr) *gotPacket = 0;
    if (!mHasVideo) return -1;
    if (!writable("video frame") || rgba == nullptr) return AVERROR(EINVAL);
    AVFrame* frame = mVideo->convert(rgba, pts);
    if (frame == nullptr) return AVERROR(ENOMEM);
    return writeVideoFrame(frame, gotPacket);
}

int FFMediaWriter::writeVideoFrameData(unsigned texture, int unused1, int unused2) { return -1; }

int FFMediaWriter::writeVideoFrame(AVFrame* frame, int* gotPacket) {
    if (gotPacket != nullptr) *gotPacket = 0;
    if (!mHasVideo || mVideo == nullptr) return -1;
    if (!writable("video frame")) return AVERROR(EINVAL);
    if (frame != nullptr && !mVideo->fits(frame)) {
        androidLogI("FFMediaWriter: video frame of %dx%d, format %d, does not fit the encoder", frame->width,
                    frame->height, frame->format);
        return AVERROR(EINVAL);
    }
    const int sent = mVideo->send(frame);
    if (sent < 0) {
        androidLogI("avcodec_encode_video2() error");
        return sent;
    }
    return FFWriteReadyPackets(mVideo->context(), mFormatContext, mVideoStream, gotPacket, nullptr,
                               "avcodec_encode_video2() error", "av_interleaved_write_frame(): error");
}

int FFMediaWriter::writeAudioFrame(AVFrame* frame, int64_t unused, int* gotPacket) {
    if (gotPacket != nullptr) *gotPacket = 0;
    if (!mHasAudio || mAudio == nullptr) return -1;
    if (!writable("audio frame")) return AVERROR(EINVAL);
    const int sent = mAudio->send(frame);
    if (sent < 0) {
        androidLogI("avcodec_encode_audio2() error");
        return sent;
    }
    return FFWriteReadyPackets(mAudio->context(), mFormatContext, mAudioStream, gotPacket, nullptr,
                               "avcodec_encode_audio2() error", "av_interleaved_write_frame() error");
}

int FFMediaWriter::writeAudioPacket(AVPacket* packet, AVStream* sourceStream) {
    if (mHasAudio || mAudioStream == nullptr) return -1;
    if (!writable("audio packet") || packet == nullptr || sourceStream == nullptr) return AVERROR(EINVAL);
    av_packet_rescale_ts(packet, sourceStream->time_base, mAudioStream->time_base);
    packet->stream_index = mAudioStream->index;
    packet->pos = -1;
    const int result = av_interleaved_write_frame(mFormatContext, packet);
    if (result < 0) androidLogI("av_interleaved_write_frame(): error");
    return result;
}

int FFMediaWriter::flushVideoStream() {
    int gotPacket = 1;
    int result = 0;
    while (gotPacket != 0) {
        result = writeVideoFrame(nullptr, &gotPacket);
        if (result < 0) return result;
    }
    return result;
}

int FFMediaWriter::flushAudioStream() {
    if (mAudio == nullptr) return 0;
    int gotPacket = 1;
    int result = 0;
    while (gotPacket != 0) {
        result = writeAudioFrame(nullptr, 0, &gotPacket);
        if (result < 0) return result;
    }
    return result;
}

int FFMediaWriter::flush() {
    const int audio = mHasAudio ? flushAudioStream() : 0;
    const int video = mHasVideo ? flushVideoStream() : 0;
    return audio < 0 && video < 0;
}

bool FFMediaWriter::close() {
    if (mClosed) {
        androidLogI("FFMediaWriter: already closed");
        return true;
    }
    if (!mHeaderWritten) {
        // No header, so a trailer would only crash the muxer or leave a broken file.
        androidLogI("FFMediaWriter Error occurred: close without a header");
        mClosed = true;
        return true;
    }
    const int audio = mHasAudio ? flushAudioStream() : 0;
    const int video = mHasVideo ? flushVideoStream() : 0;
    mClosed = true;
    const int result = av_write_trailer(mFormatContext);
    if (result != 0) androidLogI("FFMediaWriter Error occurred");
    FFCloseLocalOutput(mFormatContext);
    // A stream that could not be drained leaves its file short: not a success.
    return result != 0 || audio < 0 || video < 0;
}

} // namespace Core
} // namespace ZKVideoEngine
