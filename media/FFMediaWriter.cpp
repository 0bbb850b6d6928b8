#include "media/FFMediaWriter.h"

#include "core/Log.h"
#include "media/FFEncodedPackets.h"

namespace ZKVideoEngine {
namespace Core {

FFMediaWriter::FFMediaWriter(const std::string& path)
    : MediaWriter(MediaWriterType::H264Aac), mPath(path), mOutput(path, "FFMediaWriter") {}

FFMediaWriter::~FFMediaWriter() {
    delete mVideo;
    delete mAudio;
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
    if (!mOutput.acceptsStreams("video") || mVideo != nullptr) return fail();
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
    settings.globalHeader = mOutput.wantsGlobalHeader();
    settings.scalerFlags = SWS_BICUBIC;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "ultrafast", 0);
    mVideo = new FFRgbaVideoEncoder();
    const int result = mVideo->open(codec, settings, &options);
    av_dict_free(&options);
    if (result < 0) {
        char text[64];
        av_strerror(result, text, sizeof(text));
        androidLogI("Fail to avcodec_open2 video_codec:%s", text);
        return fail();
    }
    // The stream comes after the encoder: a failed set-up leaves no empty
    // stream behind, so the file can still be written with audio alone.
    mVideoStream = mOutput.addEncodedStream(mVideo->context(), "Fail to allocating output video stream");
    if (mVideoStream == nullptr) return fail();
    // The flag says the set-up worked: start builds its scaler from it.
    mHasVideo = true;
    if (error != nullptr) *error = 0;
    return true;
}

bool FFMediaWriter::addAudioInput(int64_t bitRate, int sampleRate, int channelCount, AVRational timeBase,
                                  AVSampleFormat sampleFormat) {
    if (!mOutput.acceptsStreams("audio") || mAudioStream != nullptr) return false;
    const AVCodec* codec = FFAacEncoder::find(mAudioEncoderName);
    if (codec == nullptr) {
        androidLogI("Could not find encoder: AAC");
        return false;
    }
    mAudio = FFAacEncoder::openForOutput(codec, mOutput, bitRate, sampleRate, channelCount, sampleFormat, timeBase,
                                         &mAudioStream);
    mHasAudio = mAudio != nullptr;
    return mHasAudio;
}

bool FFMediaWriter::addAudioInput(const AVCodecParameters* parameters) {
    if (!mOutput.acceptsStreams("audio") || mAudioStream != nullptr || parameters == nullptr) return false;
    mAudioStream = mOutput.addCopiedStream(parameters);
    return mAudioStream != nullptr;
}

bool FFMediaWriter::start() {
    if (!mOutput.start(true)) return false;
    if (mHasVideo && !mVideo->initScaler()) {
        androidLogI("FFMediaWriter: could not set up the RGBA conversion");
        mHasVideo = false;
    }
    return true;
}

int FFMediaWriter::writeVideoFrameData(const uint8_t* rgba, int pts, int unused, int* gotPacket) {
    if (gotPacket != nullptr) *gotPacket = 0;
    if (!mHasVideo) return -1;
    if (!mOutput.writable("video frame") || rgba == nullptr) return AVERROR(EINVAL);
    AVFrame* frame = mVideo->convert(rgba, pts);
    if (frame == nullptr) return AVERROR(ENOMEM);
    return writeVideoFrame(frame, gotPacket);
}

int FFMediaWriter::writeVideoFrameData(unsigned texture, int unused1, int unused2) { return -1; }

int FFMediaWriter::writeVideoFrame(AVFrame* frame, int* gotPacket) {
    if (gotPacket != nullptr) *gotPacket = 0;
    if (!mHasVideo || mVideo == nullptr) return -1;
    if (!mOutput.writable("video frame")) return AVERROR(EINVAL);
    return mVideo->encodeTo(frame, mOutput.context(), mVideoStream, gotPacket, nullptr, "FFMediaWriter");
}

int FFMediaWriter::writeAudioFrame(AVFrame* frame, int64_t unused, int* gotPacket) {
    if (gotPacket != nullptr) *gotPacket = 0;
    if (!mHasAudio || mAudio == nullptr) return -1;
    if (!mOutput.writable("audio frame")) return AVERROR(EINVAL);
    const int sent = mAudio->send(frame);
    if (sent < 0) {
        androidLogI("avcodec_encode_audio2() error");
        return sent;
    }
    return FFWriteReadyPackets(mAudio->context(), mOutput.context(), mAudioStream, gotPacket, nullptr,
                               "avcodec_encode_audio2() error", "av_interleaved_write_frame() error");
}

int FFMediaWriter::writeAudioPacket(AVPacket* packet, AVStream* sourceStream) {
    // Only the copying input takes packets; an encoding one takes frames.
    if (mHasAudio || mAudioStream == nullptr) return -1;
    return mOutput.writeCopiedPacket(packet, sourceStream, mAudioStream, "av_interleaved_write_frame(): error");
}

int FFMediaWriter::flushVideoStream() {
    return FFDrain([this](int* got) { return writeVideoFrame(nullptr, got); });
}

int FFMediaWriter::flushAudioStream() {
    if (mAudio == nullptr) return 0;
    return FFDrain([this](int* got) { return writeAudioFrame(nullptr, 0, got); });
}

int FFMediaWriter::flush() {
    const int audio = mHasAudio ? flushAudioStream() : 0;
    const int video = mHasVideo ? flushVideoStream() : 0;
    return audio < 0 && video < 0;
}

bool FFMediaWriter::close() {
    const bool open = mOutput.open();
    const int audio = open && mHasAudio ? flushAudioStream() : 0;
    const int video = open && mHasVideo ? flushVideoStream() : 0;
    const int trailer = mOutput.finish("FFMediaWriter Error occurred");
    // A stream that could not be drained leaves its file short: not a success.
    return trailer != 0 || audio < 0 || video < 0;
}

} // namespace Core
} // namespace ZKVideoEngine
