/*
 * Demuxes and decodes one audio stream, with packet, frame and position held in a single object.
 * The constructor does the whole opening, and mStream, set once the stream has passed its checks,
 * marks the reader as usable. A frame read pulls packets from the demuxer, feeds the decoder and
 * leaves the result in the shared mDecodeResult, which the next read overwrites. Seeks for callers
 * move the demuxer, then flush the decoder and reset the end and frame flags. The clip start is
 * just such a seek, while the clip end is tested on packets during a frame read.
 */
#include "media/FFAudioReader.h"

#include "core/Log.h"
#include "media/FFLocalInput.h"

#include <algorithm>
#include <cstdio>
#include <limits>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace ZKVideoEngine {
namespace Core {

namespace {

const int64_t kAacSamplesPerFrameUs = 1024000000; // 1024 samples, in microseconds per Hz
// Far more than the frames AAC and MP3 need to settle after a seek (one
// frame's overlap, MP3's bit reservoir).
const int64_t kPreRollMs = 200;

// The channel layout as a bit mask; a stream that only counts its channels
// gets the usual layout for that count.
uint64_t channelMask(const AVChannelLayout& layout) {
    if (layout.order == AV_CHANNEL_ORDER_NATIVE) return layout.u.mask;
    AVChannelLayout standard;
    av_channel_layout_default(&standard, layout.nb_channels);
    // Two channels give the stereo mask 0x3. A count without a standard layout gives 0, which the
    // caller has to treat as an unknown layout.
    const uint64_t mask = standard.order == AV_CHANNEL_ORDER_NATIVE ? standard.u.mask : 0;
    av_channel_layout_uninit(&standard);
    return mask;
}

} // namespace

FFAudioReader::FFAudioReader(const char* path) : mPath(path != nullptr ? path : "") {
    open();
}

FFAudioReader::~FFAudioReader() {
    // Opening can stop at several steps, so each object is tested on its own. mStream and
    // mCodecParameters are not freed here: they point into the format context and go with it.
    if (mDecodeResult != nullptr) {
        av_packet_free(&mDecodeResult->packet);
        av_frame_free(&mDecodeResult->frame);
        delete mDecodeResult;
    }
    if (mCodecContext != nullptr) avcodec_free_context(&mCodecContext);
    if (mFormatContext != nullptr) avformat_close_input(&mFormatContext);
}

// An early return before mStream is set leaves hasAudio() false; whatever was allocated by then
// waits for the destructor.
void FFAudioReader::open() {
    if (FFOpenLocalInput(&mFormatContext, mPath.c_str()) < 0) {
        androidLogE("fail to open source file: %s", mPath.c_str());
        return;
    }
    if (avformat_find_stream_info(mFormatContext, nullptr) < 0) {
        androidLogE("FFMPEG ERR %s %s", "fail to find the audio stream info from :", mPath.c_str());
        return;
    }
    int streamIndex = -1;
    if (openCodecContext(&streamIndex, &mCodecContext, mFormatContext, AVMEDIA_TYPE_AUDIO) < 0) return;
    mStreamIndex = streamIndex;

    mDecodeResult = new AudioDecodeResult();
    mDecodeResult->packet = av_packet_alloc();
    mDecodeResult->frame = av_frame_alloc();
    if (mDecodeResult->packet == nullptr || mDecodeResult->frame == nullptr) return;

    AVStream* stream = mFormatContext->streams[streamIndex];
    AVCodecParameters* parameters = stream->codecpar;
    // PCM and FLAC give no frame size (their packets vary in length), so a 0
    // is normal; a stream without a sample rate or channels is what cannot be used.
    if (parameters->frame_size < 0 || parameters->sample_rate <= 0 || parameters->ch_layout.nb_channels <= 0) {
        androidLogE("FFMPEG ERR %s %s", "invalid audio stream from :", mPath.c_str());
        return;
    }
    mStream = stream;
    mCodecParameters = parameters;

    mTimeBase = stream->time_base;
    mBitRate = static_cast<int32_t>(parameters->bit_rate);
    mSampleRate = parameters->sample_rate;
    mSampleFormat = mCodecContext->sample_fmt;
    mSampleSize = av_get_bytes_per_sample(mCodecContext->sample_fmt);
    mChannelLayout = channelMask(parameters->ch_layout);
    mChannelCount = parameters->ch_layout.nb_channels;
    mFrameSize = parameters->frame_size;

    // Bare ADTS has no stored duration, only an estimate from the bit rate, so its frames are
    // counted first. AAC in another container, such as MP4, fails the walk, gives 0 and falls back
    // to the container's duration. The walk uses mSampleRate and mStreamIndex, so both must be set
    // before it.
    if (mFormatContext->nb_streams <= 1 && mCodecContext->codec_id == AV_CODEC_ID_AAC) {
        mDurationMs = getAACDurationMs();
        if (mDurationMs != 0) return;
    }
    mDurationMs = getFixedDuration();
}

bool FFAudioReader::hasAudio() const { return mStream != nullptr; }

int64_t FFAudioReader::getDurationMilliSeconds() const { return mDurationMs; }

float FFAudioReader::getDurationSeconds() const { return static_cast<float>(mDurationMs) / 1000.0f; }

int32_t FFAudioReader::getBitRate() const { return mBitRate; }

int32_t FFAudioReader::getSampleRate() const { return mSampleRate; }

int32_t FFAudioReader::getSampleSize() const { return mSampleSize; }

int32_t FFAudioReader::getChannelCount() const { return mChannelCount; }

uint64_t FFAudioReader::getChannelLayout() const { return mChannelLayout; }

int64_t FFAudioReader::getFrameSize() const { return mFrameSize; }

AVRational FFAudioReader::getTimeBase() const { return mTimeBase; }

AVSampleFormat FFAudioReader::getSampleFormat() const { return static_cast<AVSampleFormat>(mSampleFormat); }

std::string FFAudioReader::getFilePath() const { return mPath; }

AVCodecID FFAudioReader::getCodecID() const {
    return mCodecContext != nullptr ? mCodecContext->codec_id : AV_CODEC_ID_FIRST_UNKNOWN;
}

// FFmpeg's container duration already runs from the start time: taking the
// start off again cut files that start late (MPEG-TS, MP3 with a delay) short.
int64_t FFAudioReader::getFixedDuration() {
    // An unknown duration is AV_NOPTS_VALUE, which is negative, and becomes 0. A known one is in
    // microseconds: 2500000 gives 2500 ms.
    if (mFormatContext == nullptr || mFormatContext->duration < 0) return 0;
    return av_rescale(mFormatContext->duration, 1000, AV_TIME_BASE);
}

// Moves the context's I/O position and does not restore it, so the caller must reposition the
// demuxer before reading packets again.
int32_t FFAudioReader::getAdtsFrameLength(AVFormatContext* formatContext, int64_t offset, int32_t* headerSize) {
    if (formatContext == nullptr || formatContext->pb == nullptr || offset < 0) return 0;
    AVIOContext* io = formatContext->pb;
    if (avio_seek(io, offset, SEEK_SET) < 0) return 0;
    unsigned char header[6];
    if (avio_read(io, header, 2) != 2) return 0;
    // The sync word is twelve set bits, followed by a version bit, two layer bits that must be 0,
    // and the protection bit. The mask 0xF6 ignores version and protection: 0xF1 and 0xF9 both
    // pass, while an MP3 header's 0xFB leaves 0xF2 and is refused.
    if (header[0] != 0xFF || (header[1] & 0xF6) != 0xF0) return 0;
    const bool protectionAbsent = (header[1] & 1) != 0;
    if (avio_seek(io, offset + 3, SEEK_SET) < 0) return 0;
    if (avio_read(io, header + 3, 3) != 3) return 0;
    // The length is 13 bits spread over three bytes: the low 2 bits of byte 3, all of byte 4 and
    // the top 3 bits of byte 5. With 0, 0x2E and 0x7F there, it is 0 + 368 + 3 = 371 bytes.
    const int32_t length = ((header[3] & 3) << 11) | (header[4] << 3) | (header[5] >> 5);
    const int32_t size = protectionAbsent ? 7 : 9;
    // The length includes the header, 7 bytes or 9 with a checksum, so a smaller one is not a
    // frame. This also makes the walk in getAACDurationMs advance by at least 7 bytes a step, so
    // it cannot loop in place.
    if (length < size) return 0;
    if (headerSize != nullptr) *headerSize = size;
    return length;
}

// Gives a full count or nothing: a single offset where no frame starts, such as a tag before or
// after the audio, makes the result 0 rather than a partial duration.
int64_t FFAudioReader::getAACDurationMs() {
    if (mFormatContext == nullptr || mFormatContext->pb == nullptr) return 0;
    AVIOContext* io = mFormatContext->pb;
    int64_t frames = 0;
    int64_t offset = 0;
    const int64_t size = avio_size(io);
    bool complete = size >= 1;
    while (complete && offset < size) {
        const int32_t length = getAdtsFrameLength(mFormatContext, offset);
        if (length == 0) {
            complete = false;
            break;
        }
        offset += length;
        ++frames;
    }
    // The time of a frame is rounded up to a whole microsecond: at 44100 Hz it is 23220, so 1000
    // frames give 23220 ms.
    const int64_t frameUs = mSampleRate > 0 ? (kAacSamplesPerFrameUs + mSampleRate - 1) / mSampleRate : 0;
    const int64_t total = complete ? frames * frameUs : 0;

    // The walk moved the I/O position under the demuxer: put both back at the start.
    avio_seek(io, 0, SEEK_SET | AVSEEK_FORCE);
    if (mStreamIndex >= 0 && av_seek_frame(mFormatContext, mStreamIndex, 0, AVSEEK_FLAG_ANY) < 0) {
        androidLogE("Failed to seek next audio frame\n");
    }
    return total / 1000;
}

// Multiplies before dividing, so that the fraction of a second survives: 1500 ms in a 1/44100 time
// base is 66150000 / 1000 = 66150 ticks. A product that overflows is held at the 64-bit limit of
// its sign. An unset time base gives 0.
int64_t FFAudioReader::millisecondsToTicks(int64_t milliseconds) const {
    if (mTimeBase.num <= 0 || mTimeBase.den <= 0) return 0;
    int64_t product = 0;
    if (__builtin_mul_overflow(milliseconds, static_cast<int64_t>(mTimeBase.den), &product)) {
        product = milliseconds < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    const int64_t scaled = product / mTimeBase.num;
    return static_cast<int64_t>(static_cast<float>(scaled) / 1000);
}

bool FFAudioReader::seekToTicks(int64_t ticks) {
    if (mFormatContext == nullptr || mStreamIndex < 0) return false;
    if (av_seek_frame(mFormatContext, mStreamIndex, ticks, AVSEEK_FLAG_ANY) < 0) {
        androidLogE("Failed to seek next audio frame\n");
        return false;
    }
    // Frames and state of the old position must not leak into the new one.
    if (mCodecContext != nullptr) avcodec_flush_buffers(mCodecContext);
    // After the end of the file the decoder answers only AVERROR_EOF until it is flushed, and
    // mInputEnded keeps new packets from being read. Both must be reset, or nothing could be read
    // after seeking back.
    mInputEnded = false;
    if (mDecodeResult != nullptr) mDecodeResult->hasFrame = false;
    return true;
}

bool FFAudioReader::seekAudioFrame(int64_t milliseconds) {
    return seekToTicks(millisecondsToTicks(milliseconds));
}

bool FFAudioReader::seekBefore(int64_t milliseconds) {
    if (mFormatContext == nullptr || mStreamIndex < 0) return false;
    // For 5000 ms the target is 4800 ms, which is 211680 ticks of 1/44100. Times within the
    // pre-roll become 0 and take the branch to the start of the file.
    const int64_t ticks = millisecondsToTicks(std::max<int64_t>(milliseconds - kPreRollMs, 0));
    const int64_t start = mStream != nullptr && mStream->start_time != AV_NOPTS_VALUE ? mStream->start_time : 0;
    // Backwards: the nearest frame at or before the point, never after it.
    if (ticks <= start || av_seek_frame(mFormatContext, mStreamIndex, ticks, AVSEEK_FLAG_BACKWARD) < 0) {
        return seekToTicks(0);
    }
    if (mCodecContext != nullptr) avcodec_flush_buffers(mCodecContext);
    mInputEnded = false;
    if (mDecodeResult != nullptr) mDecodeResult->hasFrame = false;
    return true;
}

int64_t FFAudioReader::sampleOf(const AVFrame* frame) const {
    if (frame == nullptr || mStream == nullptr || mSampleRate <= 0 || mTimeBase.num <= 0 || mTimeBase.den <= 0) {
        return -1;
    }
    // The best-effort time comes first because it can be worked out from the decoding times when a
    // frame carries no pts of its own.
    const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (pts == AV_NOPTS_VALUE) return -1;
    // A read from the start begins at the stream's start time (past an MP3's encoder delay).
    const int64_t start = mStream->start_time != AV_NOPTS_VALUE ? mStream->start_time : 0;
    // With a 1/1000 time base, a stream start of 50 and a pts of 1050, the frame starts 1000 ms
    // in, which is sample 44100 at 44100 Hz.
    return av_rescale_q(pts - start, mTimeBase, AVRational{1, mSampleRate});
}

// Keeps the offset negative, between minus the duration and 0; a positive argument counts as 0.
// The seek happens at once, so the current reading position is lost.
void FFAudioReader::setClipStart(int64_t negatedStart) {
    const float start = static_cast<float>(std::min<int64_t>(negatedStart, 0));
    mClipStart = std::max(start, -static_cast<float>(mDurationMs));
    seekToTicks(millisecondsToTicks(static_cast<int64_t>(-mClipStart)));
}

void FFAudioReader::setClipEnd(int64_t end) {
    // Subtracting the negative clip start adds the offset, which turns the end into a position in
    // the file: a start of -2000 and an end of 3000 give 5000 ms. Set the start first, since
    // changing it later does not move a stored end.
    const float length = static_cast<float>(end) - mClipStart;
    mClipEnd = std::min(std::max(length, 0.f), static_cast<float>(mDurationMs));
}

// Compares the packet's starting time, so a packet that begins at or before the end is decoded
// whole and its sound may run past it. Packets without a pts are let through.
bool FFAudioReader::packetBeyondClipEnd() const {
    if (mClipEnd <= 0) return false;
    const AVPacket* packet = mDecodeResult->packet;
    if (packet->pts == AV_NOPTS_VALUE || mTimeBase.den == 0) return false;
    const double ms = static_cast<double>(packet->pts) * mTimeBase.num / mTimeBase.den * 1000.0;
    return static_cast<int64_t>(ms) > mClipEnd;
}

AudioDecodeResult* FFAudioReader::getDecodeResult() { return mDecodeResult; }

// On success the packet still holds its data, and the caller must unref it before the next read,
// as readNextAudioFrame does. A read error and the end of the file both return false.
bool FFAudioReader::readNextAudioPacket() {
    if (mDecodeResult == nullptr || mDecodeResult->packet == nullptr || mFormatContext == nullptr) return false;
    mDecodeResult->hasFrame = false;
    AVPacket* packet = mDecodeResult->packet;
    while (av_read_frame(mFormatContext, packet) >= 0) {
        if (packet->stream_index == mStreamIndex) return true;
        av_packet_unref(packet);
    }
    av_packet_unref(packet);
    packet->data = nullptr;
    packet->size = 0;
    packet->stream_index = mStreamIndex;
    std::fprintf(stderr, "Failed to read next audio frame\n");
    return false;
}

bool FFAudioReader::readNextAudioFrame() {
    if (!hasAudio() || mDecodeResult == nullptr || mDecodeResult->frame == nullptr) return false;
    AVFrame* frame = mDecodeResult->frame;
    AVPacket* packet = mDecodeResult->packet;
    mDecodeResult->hasFrame = false;
    while (true) {
        // Asks the decoder for a frame before feeding it, because one packet can yield several
        // frames or none. Only AVERROR(EAGAIN) leads on to another packet.
        int result = avcodec_receive_frame(mCodecContext, frame);
        if (result == 0) break;
        av_frame_unref(frame);
        if (result == AVERROR_EOF) return false;
        if (result != AVERROR(EAGAIN)) {
            std::fprintf(stderr, "Error during decoding video\n");
            return false;
        }
        if (mInputEnded) return false;
        if (readNextAudioPacket()) {
            if (packetBeyondClipEnd()) {
                av_packet_unref(packet);
                return false;
            }
            result = avcodec_send_packet(mCodecContext, packet);
            av_packet_unref(packet);
        } else {
            // End of the file: the empty packet makes the decoder hand out
            // the frames it still holds.
            mInputEnded = true;
            result = avcodec_send_packet(mCodecContext, nullptr);
        }
        if (result < 0 && result != AVERROR_EOF) {
            std::fprintf(stderr, "Error sending a packet for decoding\n");
            return false;
        }
    }
    frame->pts = frame->best_effort_timestamp;
    mDecodeResult->seconds = av_q2d(mTimeBase) * frame->pts;
    mDecodeResult->hasFrame = true;
    return true;
}

// Writes both outputs only on success, so a failed call leaves the caller's context pointer as it
// was. On success the caller owns the context and must free it.
int FFAudioReader::openCodecContext(int* streamIndex, AVCodecContext** codecContext,
                                    AVFormatContext* formatContext, AVMediaType type) {
    if (formatContext == nullptr || streamIndex == nullptr || codecContext == nullptr) return AVERROR(EINVAL);
    const char* typeName = av_get_media_type_string(type);
    if (typeName == nullptr) typeName = "unknown";
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(formatContext, type, -1, -1, &decoder, 0);
    if (index < 0 || decoder == nullptr) {
        std::fprintf(stderr, "Could not find %s stream in file\n", typeName);
        return index < 0 ? index : AVERROR_DECODER_NOT_FOUND;
    }
    AVStream* stream = formatContext->streams[index];
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    if (context == nullptr) {
        std::fprintf(stderr, "Failed to allocate the %s codec context\n", typeName);
        return AVERROR(ENOMEM);
    }
    int result = avcodec_parameters_to_context(context, stream->codecpar);
    if (result < 0) {
        std::fprintf(stderr, "Failed to copy %s codec parameters to decoder context\n", typeName);
        avcodec_free_context(&context);
        return result;
    }
    // The decoder needs the unit of the packet times to correct them, for instance when it drops
    // an encoder's leading samples.
    context->pkt_timebase = stream->time_base;
    result = avcodec_open2(context, decoder, nullptr);
    if (result < 0) {
        std::fprintf(stderr, "Failed to open %s codec\n", typeName);
        avcodec_free_context(&context);
        return result;
    }
    *streamIndex = index;
    *codecContext = context;
    return 0;
}

} // namespace Core
} // namespace ZKVideoEngine
