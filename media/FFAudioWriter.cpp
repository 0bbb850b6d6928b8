/*
 * Feeds one audio stream of an output file, either by encoding frames with mAudio or by copying
 * finished packets. The first addAudioInput that gets a stream fixes the mode: mHasAudio is true
 * just for encoding, and each write method refuses the other mode. Inputs are added before
 * start(), then come the writes, and close() drains the encoder before it finishes the file.
 */
#include "media/FFAudioWriter.h"

#include "core/Log.h"
#include "media/FFEncodedPackets.h"

namespace ZKVideoEngine {
namespace Core {

FFAudioWriter::FFAudioWriter(const std::string& path) : mPath(path), mOutput(path, "FFAudioWriter") {
    androidLogE("FFAudioWriter(): %s", mPath.c_str());
}

FFAudioWriter::~FFAudioWriter() {
    delete mAudio;
    androidLogI("Audio writer release finish");
}

bool FFAudioWriter::addAudioInput(int64_t bitRate, int sampleRate, int channelCount, AVRational timeBase,
                                  AVSampleFormat sampleFormat) {
    if (!mOutput.acceptsStreams("audio") || mAudioStream != nullptr) return false;
    // The Fraunhofer encoder first; FFmpeg's own takes any format through conversion.
    const AVCodec* codec = FFAacEncoder::find(mAudioEncoderName);
    if (codec == nullptr) {
        androidLogI("Could not find encoder: %s ", mAudioEncoderName.empty() ? "aac" : mAudioEncoderName.c_str());
        return false;
    }
    mAudio = FFAacEncoder::openForOutput(codec, mOutput, bitRate, sampleRate, channelCount, sampleFormat, timeBase,
                                         &mAudioStream);
    mHasAudio = mAudio != nullptr;
    return mHasAudio;
}

// Leaves mAudioStream set but mHasAudio false, and that pair is what writeAudioPacket checks for.
// Null parameters or a second input are refused.
bool FFAudioWriter::addAudioInput(const AVCodecParameters* parameters) {
    if (!mOutput.acceptsStreams("audio") || mAudioStream != nullptr || parameters == nullptr) return false;
    mAudioStream = mOutput.addCopiedStream(parameters);
    return mAudioStream != nullptr;
}

bool FFAudioWriter::start() { return mOutput.start(false); }

// A null frame tells the encoder that no more input follows, which is how flushAudioStream drains
// it. gotPacket is cleared before the early returns, so a failed call never leaves an old 1
// behind.
int FFAudioWriter::writeAudioFrame(AVFrame* frame, int64_t unused, int* gotPacket) {
    if (gotPacket != nullptr) *gotPacket = 0;
    if (!mHasAudio || mAudio == nullptr) return -1;
    if (!mOutput.writable("audio frame")) return AVERROR(EINVAL);
    const int sent = mAudio->send(frame);
    if (sent < 0) {
        androidLogI("avcodec_encode_audio2() error, %d", sent);
        return sent;
    }
    return FFWriteReadyPackets(mAudio->context(), mOutput.context(), mAudioStream, gotPacket, &mPacketCount,
                               "avcodec_encode_audio2() error, %d", "av_interleaved_write_frame() error, %d");
}

int FFAudioWriter::writeAudioPacket(AVPacket* packet, AVStream* sourceStream) {
    // Only the copying input takes packets; an encoding one takes frames.
    if (mHasAudio || mAudioStream == nullptr) return -1;
    const int result =
        mOutput.writeCopiedPacket(packet, sourceStream, mAudioStream, "av_interleaved_write_frame(): error, %d");
    if (result >= 0) ++mPacketCount;
    return result;
}

int FFAudioWriter::flushAudioStream() {
    // With no encoder, as in copying mode, there is nothing held back, so this counts as success.
    if (mAudio == nullptr) return 0;
    return FFDrain([this](int* got) { return writeAudioFrame(nullptr, 0, got); });
}

int FFAudioWriter::flush() { return flushAudioStream(); }

bool FFAudioWriter::close() {
    androidLogI("FFAudioWriter close()");
    // The drain has to come before finish(), since packets cannot follow the trailer. A failed
    // drain is remembered rather than returned at once, so the file is still finished and the
    // result still reports the failure.
    const int drained = mOutput.open() ? flushAudioStream() : 0;
    if (drained < 0) androidLogI("FFAudioWriter Flushing encoder failed");
    const int trailer = mOutput.finish("FFAudioWriter Error occurred");
    if (trailer <= 0) androidLogI("FFAudioWriter finish to close and video mNumPacket: %d", mPacketCount);
    return trailer != 0 || drained < 0;
}

} // namespace Core
} // namespace ZKVideoEngine
