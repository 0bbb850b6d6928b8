/*
 * Builds an MP4 file from ready-made H.264 packets and from raw audio that it encodes to AAC.
 * Streams and the video configuration are accepted until writeHeader succeeds, and packets only
 * after it. Both kinds of packet end in av_interleaved_write_frame on the shared mFormatContext,
 * which is why those calls sit under mPacketLock. A failed step leaves a null context, an index of
 * -1 or a false flag behind, and later calls test these instead of relying on the caller to stop.
 * The destructor finishes the file but does not drain the audio encoder, so the caller does that
 * first.
 */
#include "media/FFMuxer.h"

#include "core/Log.h"
#include "media/FFLocalOutput.h"

#include <cstring>

using ZKVideoEngine::Audio::ScopedLock;
using ZKVideoEngine::Core::FFAacEncoder;

namespace {

// Codec configurations are a few dozen bytes; this only keeps a bad length out.
const unsigned kMaxExtraData = 1u << 20;

// Takes the array by reference so that sizeof gives its 64 bytes, not a pointer's size. Returning
// the buffer lets the call stand as a log argument; the text lives as long as the caller's array.
const char* errorText(int code, char (&buffer)[64]) {
    av_strerror(code, buffer, sizeof(buffer));
    return buffer;
}

} // namespace

FFMuxer::FFMuxer(const char* path) {
    char text[64];
    // The format is named outright, so the file is MP4 whatever suffix the path has.
    int result = ZKVideoEngine::Core::FFAllocLocalOutput(&mFormatContext, "mp4", path);
    if (result < 0 || mFormatContext == nullptr) {
        androidLogE("avformat_alloc_output_context2 failed, file: '%s', %s", path != nullptr ? path : "",
                    errorText(result, text));
        mFormatContext = nullptr;
        return;
    }
    mOutputFormat = mFormatContext->oformat;
    result = ZKVideoEngine::Core::FFOpenLocalOutput(mFormatContext);
    // The context is kept when the open fails: streams can still be added, but mOutputOpen stays
    // false and writeHeader refuses.
    if (result < 0) {
        androidLogE("avio_open failed, file: '%s', %s", path, errorText(result, text));
    } else {
        mOutputOpen = true;
    }
    mPacket = av_packet_alloc();
}

FFMuxer::~FFMuxer() {
    if (mFormatContext != nullptr) {
        // A trailer needs a header: without one the file is left as it is, unfinished.
        if (headerWritten()) {
            ScopedLock lock(mPacketLock);
            // Must come before the file is closed. The trailer writes the packets still queued for
            // interleaving and the index, and with "faststart" it then moves the index to the
            // front in a second pass.
            const int result = av_write_trailer(mFormatContext);
            if (result < 0) {
                char text[64];
                androidLogE("av_write_trailer failed: %s", errorText(result, text));
            }
        }
        ZKVideoEngine::Core::FFCloseLocalOutput(mFormatContext);
        // Frees the streams too, but not the file handle, hence the close just before.
        avformat_free_context(mFormatContext);
    }
    av_packet_free(&mPacket);
    delete mAudioEncoder;
}

// Releases the header lock on return, so callers that go on to take the packet lock do not hold
// both.
bool FFMuxer::headerWritten() const {
    ScopedLock lock(mHeaderLock);
    return mHeaderWritten;
}

bool FFMuxer::addVideoStream(int width, int height) {
    // The header fixes the set of streams, so none can join after it. The index test allows one
    // video stream per file.
    if (mFormatContext == nullptr || headerWritten() || mVideoStreamIndex >= 0 || width <= 0 || height <= 0) {
        androidLogE("FFMuxer: cannot add a video stream of %dx%d", width, height);
        return false;
    }
    AVStream* stream = avformat_new_stream(mFormatContext, nullptr);
    if (stream == nullptr) {
        androidLogE("FFMuxer: cannot add a video stream of %dx%d", width, height);
        return false;
    }
    mVideoStreamIndex = stream->index;
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_H264;
    stream->codecpar->width = width;
    stream->codecpar->height = height;
    return true;
}

// Needs addVideoStream first and must precede writeHeader, which stores these bytes in the file. A
// second call replaces the first configuration.
bool FFMuxer::setVideoExtraData(const uint8_t* data, unsigned length) {
    if (mFormatContext == nullptr || mVideoStreamIndex < 0 || headerWritten() || data == nullptr || length == 0 ||
        length > kMaxExtraData) {
        androidLogE("FFMuxer: cannot set %u bytes of video extra data", length);
        return false;
    }
    // Allocated with FFmpeg's own allocator because the codec parameters take ownership and free
    // it with the context. The zeroed tail is for parsers that read past the end; it is not
    // counted in extradata_size. It is made before the old block is freed, so a failed allocation
    // leaves the old configuration in place.
    auto* copy = static_cast<uint8_t*>(av_mallocz(length + AV_INPUT_BUFFER_PADDING_SIZE));
    if (copy == nullptr) return false;
    std::memcpy(copy, data, length);
    AVCodecParameters* parameters = mFormatContext->streams[mVideoStreamIndex]->codecpar;
    av_freep(&parameters->extradata);
    parameters->extradata = copy;
    parameters->extradata_size = static_cast<int>(length);
    return true;
}

bool FFMuxer::writeHeader() {
    // Held to the end, so two callers cannot both write a header. The flag is read directly below
    // because headerWritten() would take this same lock again.
    ScopedLock lock(mHeaderLock);
    if (mFormatContext == nullptr || !mOutputOpen || mHeaderWritten) {
        androidLogE("avformat_write_header failed: %s", mHeaderWritten ? "header already written" : "no output file");
        return false;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "faststart", 0);
    int result = 0;
    {
        ScopedLock packets(mPacketLock);
        result = avformat_write_header(mFormatContext, &options);
    }
    av_dict_free(&options);
    if (result < 0) {
        char text[64];
        androidLogE("avformat_write_header failed: %s", errorText(result, text));
        return false;
    }
    // Only a header that was written lets packets and the trailer follow.
    mHeaderWritten = true;
    androidLogE("Write header");
    return true;
}

bool FFMuxer::haveHeader() const { return headerWritten(); }

bool FFMuxer::writeVideoFrame(const uint8_t* data, int size, bool key, int64_t ptsUs, int64_t dtsUs) {
    if (mVideoStreamIndex < 0 || !headerWritten()) {
        androidLogE("av_interleaved_write_frame failed: %s", "no video stream or no header");
        return false;
    }
    if (data == nullptr || size <= 0) {
        androidLogE("av_interleaved_write_frame failed: %s", "empty video packet");
        return false;
    }
    ScopedLock lock(mPacketLock);
    AVStream* stream = mFormatContext->streams[mVideoStreamIndex];
    // Resets all the fields, so the key flag and duration of the previous frame do not carry over
    // to this one.
    av_packet_unref(mPacket);
    // Not copied here: the muxer copies a packet without a buffer of its own.
    mPacket->data = const_cast<uint8_t*>(data);
    mPacket->size = size;
    mPacket->stream_index = mVideoStreamIndex;
    // The stream's time base is read at each call because writing the header may have changed it.
    // With 1/90000, 33333 microseconds become 3000 ticks.
    mPacket->pts = av_rescale_q(ptsUs, mVideoTimeBase, stream->time_base);
    // Streams with B-frames need their decoding order; a stream without
    // them decodes each frame when it shows, so its dts is its pts.
    mPacket->dts = dtsUs == AV_NOPTS_VALUE ? mPacket->pts : av_rescale_q(dtsUs, mVideoTimeBase, stream->time_base);
    if (key) mPacket->flags |= AV_PKT_FLAG_KEY;
    // The container takes the last frame's length from its packet: without
    // one the file ends where the last frame starts. Frames are evenly spaced
    // in decoding order, so the step from the previous packet serves.
    const int64_t decodeUs = dtsUs != AV_NOPTS_VALUE ? dtsUs : ptsUs;
    // Frames at 0 and 33333 microseconds give the second packet a length of 33333. The first
    // packet, and one whose time does not advance, keep 0, meaning unknown.
    if (mLastDecodeUs != AV_NOPTS_VALUE && decodeUs > mLastDecodeUs) {
        mPacket->duration = av_rescale_q(decodeUs - mLastDecodeUs, mVideoTimeBase, stream->time_base);
    }
    mLastDecodeUs = decodeUs;
    const int result = av_interleaved_write_frame(mFormatContext, mPacket);
    // Drops the pointer to the caller's bytes, which may be gone once this call returns.
    av_packet_unref(mPacket);
    if (result < 0) {
        char text[64];
        androidLogE("av_interleaved_write_frame failed: %s", errorText(result, text));
        return false;
    }
    return true;
}

bool FFMuxer::addAudioStream(int64_t bitRate, int sampleRate, int channelCount, AVSampleFormat sampleFormat) {
    if (mFormatContext == nullptr || headerWritten() || mAudioEncoder != nullptr) {
        androidLogE("FFMuxer: cannot add an audio stream now");
        return false;
    }
    const AVCodec* codec = FFAacEncoder::find(mAudioEncoderName);
    if (codec == nullptr) {
        androidLogE("Could not find audio encoder: %d", static_cast<int>(mOutputFormat->audio_codec));
        return false;
    }
    AVStream* stream = avformat_new_stream(mFormatContext, nullptr);
    if (stream == nullptr) {
        androidLogE("FFMuxer: cannot add an audio stream now");
        return false;
    }
    mAudioEncoder = new FFAacEncoder();
    const bool globalHeader = (mOutputFormat->flags & AVFMT_GLOBALHEADER) != 0;
    // A sample rate of zero or less gets 1 as denominator, so that the time base itself stays
    // valid while open() judges the rate.
    const int result = mAudioEncoder->open(codec, bitRate, sampleRate, channelCount, sampleFormat,
                                           AVRational{1, sampleRate > 0 ? sampleRate : 1}, globalHeader);
    char text[64];
    if (result < 0) {
        androidLogE("Failed to open audio encoder: %s, error: %s", codec->name, errorText(result, text));
    } else if (avcodec_parameters_from_context(stream->codecpar, mAudioEncoder->context()) < 0) {
        androidLogE("Could not initialize audio codec parameters");
    } else {
        stream->time_base = AVRational{1, sampleRate};
        mAudioStreamIndex = stream->index;
        androidLogE("Add Audio: %d", mAudioStreamIndex);
        return true;
    }
    // Back to null, so the guard at the top does not take a failed encoder for a working one.
    // mAudioStreamIndex is still -1, and encodeAudioFrame refuses frames.
    delete mAudioEncoder;
    mAudioEncoder = nullptr;
    // The stream stays in the container without parameters: the header then fails, as it should.
    return false;
}

// For a real frame false is the usual result, since the encoder then just asks for more input; it
// does not signal an error. True ends the caller's loop of null frames.
bool FFMuxer::encodeAudioFrame(AVFrame* frame) {
    if (mAudioEncoder == nullptr || mAudioStreamIndex < 0 || !headerWritten()) {
        androidLogE("Error encoding a frame: %s\n", "no audio stream or no header");
        // Nothing is held back that a drain could bring out.
        return frame == nullptr;
    }
    // After the drain the encoder takes no more input: further nulls are answered with true,
    // frames with false.
    if (mAudioDrained) return frame == nullptr;
    AVCodecContext* context = mAudioEncoder->context();
    // Rewrites the pts in the caller's own frame, so the same frame should not be passed twice
    // without setting its pts again.
    if (frame != nullptr) frame->pts = av_rescale_q(frame->pts, AVRational{1, context->sample_rate}, context->time_base);
    int code = mAudioEncoder->send(frame);
    char text[64];
    if (code < 0) {
        // AVERROR_EOF means the encoder was already told to drain, which counts as done and is not
        // logged.
        if (code != AVERROR_EOF) androidLogE("Error encoding a frame: %s\n", errorText(code, text));
        return code == AVERROR_EOF;
    }
    AVStream* stream = mFormatContext->streams[mAudioStreamIndex];
    // A packet of its own, because mPacket belongs to the video half and may be in use on the
    // other thread.
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return false;
    while (true) {
        code = mAudioEncoder->receive(packet);
        // EAGAIN means the encoder needs another frame, EOF that it is empty. Only EOF sets
        // mAudioDrained below.
        if (code == AVERROR_EOF || code == AVERROR(EAGAIN)) break;
        if (code < 0) {
            androidLogE("Error encoding a frame: %s\n", errorText(code, text));
            break;
        }
        av_packet_rescale_ts(packet, context->time_base, stream->time_base);
        packet->stream_index = mAudioStreamIndex;
        int written = 0;
        {
            // Locked around the write alone, so encoding audio does not hold up the video thread.
            ScopedLock lock(mPacketLock);
            written = av_interleaved_write_frame(mFormatContext, packet);
        }
        av_packet_unref(packet);
        if (written < 0) {
            androidLogE("av_interleaved_write_frame failed: %s", errorText(written, text));
            code = written;
            break;
        }
    }
    av_packet_free(&packet);
    if (code == AVERROR_EOF) mAudioDrained = true;
    return code == AVERROR_EOF;
}
