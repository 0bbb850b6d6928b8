/*
 * Encodes RGBA pictures and audio frames, or passes on audio packets encoded elsewhere, into one
 * container file. Inputs are added first, start() writes the header, the write calls follow, and
 * close() drains the encoders and writes the trailer. mOutput holds the container and tells
 * whether a call comes at the right time; mVideo and mAudio hold the encoders, whose streams
 * belong to mOutput. Audio has two modes: mHasAudio is true for frames encoded here, and false
 * with mAudioStream set for copied packets.
 */
#include "media/FFMediaWriter.h"

#include "core/Log.h"
#include "media/FFEncodedPackets.h"

#include <cmath>

namespace ZKVideoEngine {
namespace Core {

FFMediaWriter::FFMediaWriter(const std::string& path)
    : MediaWriter(MediaWriterType::H264Aac), mPath(path), mOutput(path, "FFMediaWriter"), mVideo("FFMediaWriter") {}

// This body runs before the members are destroyed, so the audio encoder goes while mOutput still
// holds the container.
FFMediaWriter::~FFMediaWriter() { delete mAudio; }

void FFMediaWriter::setBitrateControl(float factor) {
    // Refused as it comes in: the bit rate is computed from it at set-up.
    if (!std::isfinite(factor) || factor <= 0.f) {
        androidLogI("FFMediaWriter: bit-rate factor %f refused, %f kept", factor, mBitrateFactor);
        return;
    }
    // addVideoInput copies the factor into its settings, so a later change does not reach an input
    // already set up. 1280x720 at 30 fps with 0.25 gives 6,912,000 bits per second.
    mBitrateFactor = factor;
}

bool FFMediaWriter::addVideoInput(int width, int height, float fps, int* error) {
    auto refuse = [&]() {
        if (error != nullptr) *error = kSetupFailed;
        return false;
    };
    // A second input is refused before it touches what the first one set up.
    if (mVideo.isSetUp()) {
        androidLogI("FFMediaWriter: the video input is set up already");
        return refuse();
    }
    if (!mOutput.acceptsStreams("video")) return refuse();
    const AVCodec* codec = mVideoEncoderName.empty() ? avcodec_find_encoder(AV_CODEC_ID_H264)
                                                     : avcodec_find_encoder_by_name(mVideoEncoderName.c_str());
    if (codec == nullptr) {
        androidLogI("Could not find encoder: libx264");
        return refuse();
    }
    FFRgbaVideoEncoder::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.fps = fps;
    settings.bitRateFactor = mBitrateFactor;
    settings.pixelFormat = AV_PIX_FMT_YUV420P;
    // Asked for ahead of the encoder's set-up: a container with this flag wants the codec
    // configuration in its header, not in the packets.
    settings.globalHeader = mOutput.wantsGlobalHeader();
    settings.scalerFlags = SWS_BICUBIC;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "ultrafast", 0);
    const bool set = mVideo.setUp(mOutput, codec, settings, &options);
    // Frees whatever entries the set-up left in the dictionary, whether it worked or not.
    av_dict_free(&options);
    if (!set) return refuse();
    mWidth = width;
    mHeight = height;
    mVideoStream = mVideo.stream();
    if (error != nullptr) *error = 0;
    return true;
}

bool FFMediaWriter::addAudioInput(int64_t bitRate, int sampleRate, int channelCount, AVRational timeBase,
                                  AVSampleFormat sampleFormat) {
    // mAudioStream is set by both kinds of audio input, so one of either kind shuts out a second.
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
    // mHasAudio stays false here. That lets writeAudioPacket through and keeps writeAudioFrame and
    // the audio drain out.
    mAudioStream = mOutput.addCopiedStream(parameters);
    return mAudioStream != nullptr;
}

bool FFMediaWriter::start() {
    if (!mOutput.start(true)) return false;
    // Without its conversion the writer goes on with audio alone.
    if (mVideo.isSetUp()) mVideo.start();
    return true;
}

int FFMediaWriter::writeVideoFrameData(const uint8_t* rgba, int pts, int unused, int* gotPacket) {
    return mVideo.writeRgba(rgba, pts, gotPacket, nullptr);
}

int FFMediaWriter::writeVideoFrameData(unsigned texture, int unused1, int unused2) { return -1; }

int FFMediaWriter::writeVideoFrame(AVFrame* frame, int* gotPacket) { return mVideo.write(frame, gotPacket, nullptr); }

int FFMediaWriter::writeAudioFrame(AVFrame* frame, int64_t unused, int* gotPacket) {
    // Cleared before the checks, so a refused call also reports that no packet came out.
    if (gotPacket != nullptr) *gotPacket = 0;
    if (!mHasAudio || mAudio == nullptr) return -1;
    if (!mOutput.writable("audio frame")) return AVERROR(EINVAL);
    // A null frame starts the drain. One frame may yield no packet or several, so those that are
    // ready are collected after each send.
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
    const int video = mVideo.ready() ? flushVideoStream() : 0;
    // A stream that was not set up counts as 0: with no audio and a failed video drain this still
    // gives 0. close() is stricter, as one failure is enough there.
    return audio < 0 && video < 0;
}

// True means that something failed, false that the file was completed. Closing before start() also
// gives true, because finish() then returns 1.
bool FFMediaWriter::close() {
    const bool open = mOutput.open();
    // Both drains come before finish(), after which writable() refuses the packets still held in
    // the encoders.
    const int audio = open && mHasAudio ? flushAudioStream() : 0;
    const int video = open && mVideo.ready() ? flushVideoStream() : 0;
    const int trailer = mOutput.finish("FFMediaWriter Error occurred");
    // A stream that could not be drained leaves its file short: not a success.
    return trailer != 0 || audio < 0 || video < 0;
}

} // namespace Core
} // namespace ZKVideoEngine
