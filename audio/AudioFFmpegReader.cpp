/*
 * Decodes one audio stream into left and right float arrays and serves reads from them. Opening
 * sets up demuxer, decoder and, where needed, a converter, and marks the reader valid only as its
 * last step. readSamples seeks when the requested start differs from the running position, then
 * drains the current block and calls decodeNextBlock for more. That loop moves packets into the
 * decoder and hands frames to takeFrame, which fills the arrays and applies what the last seek
 * left to skip. The unread part of a block lies between mReadIndex and mDecodedCount, so both must
 * change together.
 */
#include "audio/AudioFFmpegReader.h"

#include "media/FFAudioReader.h"
#include "media/FFLocalInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace ZKVideoEngine {
namespace Audio {

namespace {
// Packets of the audio stream that may be taken in a row without a frame coming out before
// decoding gives up.
const int kDecodeAttempts = 30;
const int64_t kPrerollFrames = 8;
// Bounds how often one seek may be repeated from further back, so a file that keeps landing late
// cannot loop forever.
const int kPrerollRetries = 4;
} // namespace

// A null path is replaced because open prints the path and passes it on. Failure to open is
// reported through valid().
AudioFFmpegReader::AudioFFmpegReader(const char* path) {
    usesFloatingPointData = true;
    open(path != nullptr ? path : "");
}

// Opening may have stopped at any step, so members can still be null here; the packet and frame
// functions accept that themselves.
AudioFFmpegReader::~AudioFFmpegReader() {
    av_packet_free(&mPacket);
    av_frame_free(&mFrame);
    if (mCodec != nullptr) avcodec_free_context(&mCodec);
    if (mFormat != nullptr) avformat_close_input(&mFormat);
    if (mConverter != nullptr) swr_free(&mConverter);
}

// Builds a fresh decoder from the stream parameters, replacing an existing one. seekBefore uses it
// as well as open, which is why the chosen codec is kept in mDecoder.
bool AudioFFmpegReader::openDecoder() {
    if (mCodec != nullptr) avcodec_free_context(&mCodec);
    AVStream* stream = mFormat->streams[mStreamIndex];
    mCodec = avcodec_alloc_context3(mDecoder);
    if (mCodec == nullptr) {
        std::printf("Could not allocate a decoding context\n");
        return false;
    }
    if (avcodec_parameters_to_context(mCodec, stream->codecpar) < 0) {
        std::printf("Could not initialize the stream parameters with demuxer information\n");
        return false;
    }
    // Tells the decoder the unit of the packet timestamps, which it needs when it adjusts them
    // itself.
    mCodec->pkt_timebase = stream->time_base;
    const int error = avcodec_open2(mCodec, mDecoder, nullptr);
    if (error < 0) {
        std::printf("Could not open input codec (error '%d')\n", error);
        return false;
    }
    return true;
}

// Each early return leaves mValid false, and readSamples then answers with silence. Values set
// before the return, such as the sample rate, stay readable.
void AudioFFmpegReader::open(const char* path) {
    int error = Core::FFOpenLocalInput(&mFormat, path);
    if (error < 0) {
        std::printf("Could not open audio input file '%s' (error '%d')\n", path, error);
        mFormat = nullptr;
        return;
    }
    if ((error = avformat_find_stream_info(mFormat, nullptr)) < 0) {
        std::printf("Could not find stream info (error '%d')\n", error);
        return;
    }
    const AVCodec* decoder = nullptr;
    mStreamIndex = av_find_best_stream(mFormat, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (mStreamIndex < 0 || decoder == nullptr) {
        std::printf("Could not find audio stream (error '%d')\n", mStreamIndex);
        mStreamIndex = -1;
        return;
    }
    mDecoder = decoder;
    AVStream* stream = mFormat->streams[mStreamIndex];
    if (!openDecoder()) return;
    mPacket = av_packet_alloc();
    mFrame = av_frame_alloc();
    if (mPacket == nullptr || mFrame == nullptr) return;

    // File sample 0 corresponds to this timestamp: seeks add it and takeFrame subtracts it. An
    // unknown or negative start counts as 0.
    mStreamStart = stream->start_time == AV_NOPTS_VALUE || stream->start_time < 0 ? 0 : stream->start_time;
    sampleRate = stream->codecpar->sample_rate;
    numChannels = stream->codecpar->ch_layout.nb_channels;
    // This is the width of the decoder's output format, not of the stored file: 4-byte samples
    // give 32.
    bitsPerSample = 8 * av_get_bytes_per_sample(mCodec->sample_fmt);
    // Also the length of a silent block. Streams that announce no frame size get 2048; takeFrame
    // can enlarge the arrays later, but this value stays.
    mBlockCapacity = stream->codecpar->frame_size >= 1 ? stream->codecpar->frame_size : 2048;
    mLeft.assign(size_t(mBlockCapacity), 0.f);
    mRight.assign(size_t(mBlockCapacity), 0.f);
    if (sampleRate <= 0 || numChannels <= 0) return;
    // Rates the mix cannot resample from (a header claiming 2147483647 Hz
    // would size every buffer after it), and more channels than the
    // converter takes, are refused.
    if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate || numChannels > kMaxChannels) {
        std::printf("Unsupported audio format: %g Hz, %d channels\n", sampleRate, numChannels);
        return;
    }

    lengthInSamples = 0;
    // Counting ADTS frames gives an exact length: 100 frames of 1024 samples are 102400. If the
    // walk fails, or the product is 0, the length stays 0 and the declared duration is used below.
    if (mFormat->nb_streams == 1 && mCodec->codec_id == AV_CODEC_ID_AAC) {
        int64_t frames = 0;
        getAACDurationMs(mFormat, unsigned(sampleRate), &frames);
        if (frames > 0) lengthInSamples = frames * stream->codecpar->frame_size;
    }
    if (lengthInSamples == 0) {
        int64_t duration = stream->duration;
        AVRational base = stream->time_base;
        if (duration == AV_NOPTS_VALUE || duration <= 0) {
            // Some containers only know the whole file's length.
            duration = mFormat->duration == AV_NOPTS_VALUE ? 0 : mFormat->duration;
            base = AVRational{1, AV_TIME_BASE};
        } else {
            duration -= mStreamStart;
        }
        // Goes through microseconds: a duration of 2.5 s becomes 2500000, which at 48000 Hz gives
        // 120000 samples.
        const int64_t us = av_rescale_q(duration, base, AVRational{1, 1000000});
        lengthInSamples = int64_t(sampleRate * double(us) / 1000000.0);
    }
    // A stream whose length cannot be determined is refused, leaving the reader invalid.
    if (mBlockCapacity <= 0 || lengthInSamples <= 0) return;

    // More than two channels are mixed down to stereo with the resampler's
    // standard matrix (centre and surrounds at -3 dB, no LFE), so nothing
    // beyond the front pair is lost.
    const bool downmix = numChannels > 2;
    // Planar float in mono or stereo needs no converter, and takeFrame then reads the decoder's
    // planes directly.
    if (mCodec->sample_fmt != AV_SAMPLE_FMT_FLTP || downmix) {
        AVChannelLayout in;
        if (stream->codecpar->ch_layout.order == AV_CHANNEL_ORDER_NATIVE &&
            stream->codecpar->ch_layout.nb_channels == numChannels)
            av_channel_layout_copy(&in, &stream->codecpar->ch_layout);
        else
            av_channel_layout_default(&in, numChannels);
        AVChannelLayout out;
        if (downmix)
            out = AV_CHANNEL_LAYOUT_STEREO;
        else
            av_channel_layout_copy(&out, &in);
        // Input and output rates are equal, so only sample format and channel count change and a
        // frame keeps its number of samples.
        error = swr_alloc_set_opts2(&mConverter, &out, AV_SAMPLE_FMT_FLTP, mCodec->sample_rate, &in,
                                    mCodec->sample_fmt, mCodec->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (error < 0 || (error = swr_init(mConverter)) < 0) {
            std::printf("Could not open resample context: (error '%d')\n", error);
            return;
        }
        // Changed only now because the input layout above needs the file's own count. From here on
        // numChannels describes what the reader delivers.
        if (downmix) numChannels = 2;
    }
    mDecodedCount = 0;
    mValid = true;
}

int AudioFFmpegReader::getAdtsFrameLength(AVFormatContext* context, int64_t offset, int* headerSize) {
    return Core::FFAudioReader::getAdtsFrameLength(context, offset, headerSize);
}

// Steps from one frame header to the next until the end of the file. A length of 0 or an unknown
// file size returns 0 and leaves *frameCount untouched, so callers must initialise it. A rate of 0
// still yields the frame count.
int64_t AudioFFmpegReader::getAACDurationMs(AVFormatContext* context, unsigned rate, int64_t* frameCount) {
    if (context == nullptr || context->pb == nullptr) return 0;
    AVIOContext* io = context->pb;
    const int64_t size = avio_size(io);
    int64_t offset = 0, frames = 0;
    bool complete = size > 0;
    while (complete && offset < size) {
        const int length = getAdtsFrameLength(context, offset, nullptr);
        if (length == 0) {
            complete = false;
            break;
        }
        offset += length;
        ++frames;
    }
    // The demuxer shares this I/O context, so both the byte position and the demuxer itself are
    // rewound, also after a walk that failed.
    avio_seek(io, 0, SEEK_SET | AVSEEK_FORCE);
    av_seek_frame(context, -1, 0, AVSEEK_FLAG_ANY);
    if (!complete) return 0;
    if (frameCount != nullptr) *frameCount = frames;
    if (rate == 0) return 0;
    // Microseconds per 1024-sample frame, rounded up: 44100 Hz gives 23220. Dividing by 8 and then
    // 125 makes milliseconds, so 1000 frames last 23220 ms.
    const int64_t frameUs = (1024000000 + rate - 1) / rate;
    return (frameUs * frames / 8) / 125;
}

// Presents zeros as a freshly decoded block, so readSamples needs no special case past the end and
// can ask for as many such blocks as a read takes.
void AudioFFmpegReader::makeSilentBlock() {
    std::fill(mLeft.begin(), mLeft.end(), 0.f);
    std::fill(mRight.begin(), mRight.end(), 0.f);
    mDecodedCount = mBlockCapacity;
    mReadIndex = 0;
}

int64_t AudioFFmpegReader::prerollSamples() const {
    // Lossy decoders need frames before the target to rebuild their state
    // (overlapped transforms, an MP3's bit reservoir): start that far back
    // and drop what comes before the target.
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(mCodec->codec_id);
    // Lossless codecs start exactly at the target, so they get no pre-roll.
    if (descriptor == nullptr || (descriptor->props & AV_CODEC_PROP_LOSSY) == 0) return 0;
    const AVStream* stream = mFormat->streams[mStreamIndex];
    const int64_t frame = stream->codecpar->frame_size > 0 ? stream->codecpar->frame_size : 1152;
    const int64_t declared = stream->codecpar->seek_preroll > 0 ? stream->codecpar->seek_preroll : 0;
    // With 1024-sample frames and nothing declared this gives 8192 samples; a declared pre-roll of
    // 10000 would win.
    return std::max(declared, kPrerollFrames * frame);
}

// Starts a new seek with a full retry budget. takeFrame repeats through seekBefore instead, so
// that the budget and the target survive.
bool AudioFFmpegReader::seekTo(int64_t start) {
    mPrerollTries = 0;
    mSeekTarget = start;
    return seekBefore(start, prerollSamples());
}

bool AudioFFmpegReader::seekBefore(int64_t start, int64_t preroll) {
    // Forces readSamples to decode before it copies, so samples from the old position are never
    // delivered.
    mDecodedCount = -1;
    mReadIndex = 0;
    mDemuxerEnded = false;
    AVStream* stream = mFormat->streams[mStreamIndex];
    const int64_t from = std::max<int64_t>(0, start - preroll);
    // From the head of the file a fresh decoder gives exactly what the first
    // read gave; a flushed one keeps the last window shape.
    if (from > 0 || preroll == 0) {
        // Flushing also ends the draining state entered at the end of the file; without it the
        // decoder would take no more packets.
        avcodec_flush_buffers(mCodec);
    } else if (!openDecoder()) {
        mValid = false;
        mNextDecodePosition = -1;
        mSkipUntil = -1;
        makeSilentBlock();
        return false;
    }
    mSeekFrom = from;
    // Sample 48000 at 48000 Hz is 1000000 us, or 90000 ticks in a 1/90000 time base, counted from
    // the stream's start.
    const int64_t us = int64_t(double(from) / sampleRate * 1000000.0);
    const int64_t target = mStreamStart + av_rescale_q(us, AVRational{1, 1000000}, stream->time_base);
    // Seek to the key point before the target; the samples in between are decoded and dropped.
    if (av_seek_frame(mFormat, mStreamIndex, target, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(mFormat, mStreamIndex, target, AVSEEK_FLAG_ANY) < 0) {
        // With the position at -1 the next read does not match it and seeks again.
        mNextDecodePosition = -1;
        mSkipUntil = -1;
        makeSilentBlock();
        return false;
    }
    mNextDecodePosition = start;
    mSkipUntil = start;
    // Without a pre-roll there is no decoder state to rebuild, so landing late is not checked for.
    mCheckLanding = preroll > 0;
    return true;
}

// Moves one decoded frame into the left and right arrays and applies a pending seek. It may leave
// the block empty, which decodeNextBlock takes as a sign to continue.
void AudioFFmpegReader::takeFrame(AVFrame* frame) {
    int count = frame->nb_samples;
    const float* channel0 = nullptr;
    const float* channel1 = nullptr;
    if (mConverter != nullptr) {
        // The converted planes lie back to back: with 1024 samples, channel 1 starts at element
        // 1024.
        mConverted.resize(size_t(count) * size_t(std::max(1, numChannels)));
        uint8_t* planes[64] = {};
        const int planesUsed = std::min(numChannels, 64);
        for (int c = 0; c < planesUsed; ++c) planes[c] = reinterpret_cast<uint8_t*>(mConverted.data() + size_t(c) * count);
        const int converted = swr_convert(mConverter, planes, count, const_cast<const uint8_t**>(frame->extended_data), count);
        // A failed conversion counts as an empty frame.
        count = std::max(0, converted);
        channel0 = reinterpret_cast<const float*>(planes[0]);
        channel1 = numChannels > 1 ? reinterpret_cast<const float*>(planes[1]) : nullptr;
    } else {
        // These pointers belong to the frame, so the samples must be copied before decodeNextBlock
        // unreferences it.
        channel0 = reinterpret_cast<const float*>(frame->extended_data[0]);
        channel1 = numChannels > 1 ? reinterpret_cast<const float*>(frame->extended_data[1]) : nullptr;
    }
    // Frames may hold more samples than the stream announces (FLAC): grow to fit.
    if (count > int(mLeft.size())) {
        mLeft.resize(size_t(count));
        mRight.resize(size_t(count));
    }
    // Non-finite samples (a float file may hold them) become silence, so they never reach the mix.
    for (int i = 0; i < count; ++i) mLeft[size_t(i)] = std::isfinite(channel0[i]) ? channel0[i] : 0.f;
    if (channel1 != nullptr)
        for (int i = 0; i < count; ++i) mRight[size_t(i)] = std::isfinite(channel1[i]) ? channel1[i] : 0.f;
    mDecodedCount = count;
    mReadIndex = 0;

    // After a seek, drop what lies before the asked-for sample.
    if (mSkipUntil >= 0) {
        const int64_t pts = frame->best_effort_timestamp;
        // A frame without a timestamp cannot be placed, so it is used whole and the skipping ends.
        if (pts != AV_NOPTS_VALUE) {
            AVStream* stream = mFormat->streams[mStreamIndex];
            const int64_t frameStart = av_rescale_q(pts - mStreamStart, stream->time_base,
                                                    AVRational{1, int(sampleRate)});
            // The demuxer may land after the point asked for (a guess from
            // the bit rate): go further back, so the pre-roll is decoded.
            if (mCheckLanding) {
                mCheckLanding = false;
                // A start at sample 0 is not retried, since nothing lies before it.
                if (frameStart > mSeekFrom && mSeekFrom > 0 && mPrerollTries < kPrerollRetries) {
                    ++mPrerollTries;
                    // Doubles the distance and adds the overshoot. For target 100000, start 91808
                    // and landing 95000 this is 16384 + 3192 = 19576, so the next attempt starts
                    // at 80424.
                    const int64_t preroll = (mSeekTarget - mSeekFrom) * 2 + (frameStart - mSeekFrom);
                    seekBefore(mSeekTarget, preroll);
                    mDecodedCount = 0;
                    return;
                }
            }
            // For target 10000, a frame covering 8192 to 9216 is dropped whole. The next one, 9216
            // to 10240, is kept with mReadIndex 784.
            if (frameStart + count <= mSkipUntil) {
                mDecodedCount = 0;
                return;
            }
            if (frameStart < mSkipUntil) mReadIndex = int(mSkipUntil - frameStart);
        }
        // Later frames follow directly, so their timestamps are no longer examined.
        mSkipUntil = -1;
    }
}

// Asks the decoder for a frame before feeding it, because one packet may yield several. Returns
// true only with unread samples in the arrays, which can be silence after the end.
bool AudioFFmpegReader::decodeNextBlock() {
    // Attempts count the packets of this stream only: a video file may hold
    // many packets of other streams between two of its audio packets.
    for (int attempt = 0; attempt < kDecodeAttempts;) {
        int result = avcodec_receive_frame(mCodec, mFrame);
        if (result == 0) {
            // A frame dropped before a seek's target is progress too.
            attempt = 0;
            takeFrame(mFrame);
            av_frame_unref(mFrame);
            if (mDecodedCount > mReadIndex) return true;
            continue;
        }
        if (result == AVERROR_EOF) {
            // Past its end the file reads as silence.
            makeSilentBlock();
            return true;
        }
        if (result != AVERROR(EAGAIN)) {
            std::printf("Could not decode frame (error '%d')\n", result);
            mDecodedCount = 0;
            return false;
        }
        if (mDemuxerEnded) {
            makeSilentBlock();
            return true;
        }
        result = av_read_frame(mFormat, mPacket);
        if (result == AVERROR_EOF) {
            mDemuxerEnded = true;
            // A null packet starts draining, so frames the decoder still holds come out before the
            // silence.
            avcodec_send_packet(mCodec, nullptr);
            continue;
        }
        if (result < 0) {
            std::printf("Could not read frame (error '%d')\n", result);
            mDecodedCount = 0;
            return false;
        }
        if (mPacket->stream_index == mStreamIndex) {
            ++attempt;
            result = avcodec_send_packet(mCodec, mPacket);
            // A damaged packet is passed over, though it still counts as an attempt.
            if (result < 0 && result != AVERROR_INVALIDDATA) {
                std::printf("Could not send packet for decoding (error '%d')\n", result);
                av_packet_unref(mPacket);
                mDecodedCount = 0;
                return false;
            }
        }
        av_packet_unref(mPacket);
    }
    mDecodedCount = 0;
    return false;
}

// Fills at most the first two destinations with float bits, despite the integer type. On failure
// the samples already copied stay and the rest of the request is zeroed.
bool AudioFFmpegReader::readSamples(int** dest, int destCount, int offset, int64_t start, int n) {
    if (!mValid) {
        clearChannels(dest, destCount, offset, n);
        return false;
    }
    // A read that starts where the last one ended needs no seek. After a failure the position
    // stays at the last delivered sample, so a caller moving on to the next range triggers a seek.
    if (start != mNextDecodePosition) seekTo(start);
    if (n <= 0) return true;
    while (n > 0) {
        if (mDecodedCount < 0 || mReadIndex >= mDecodedCount) {
            if (!decodeNextBlock()) {
                clearChannels(dest, destCount, offset, n);
                return false;
            }
        }
        const int k = std::min(n, mDecodedCount - mReadIndex);
        if (destCount > 0 && dest[0] != nullptr)
            std::memcpy(dest[0] + offset, mLeft.data() + mReadIndex, size_t(k) * sizeof(float));
        if (destCount > 1 && dest[1] != nullptr) {
            // A mono file gives its only channel to both destinations.
            const float* right = numChannels > 1 ? mRight.data() : mLeft.data();
            std::memcpy(dest[1] + offset, right + mReadIndex, size_t(k) * sizeof(float));
        }
        mReadIndex += k;
        // A position of -1 must stay negative, or the retry after a failed seek would be lost.
        if (mNextDecodePosition >= 0) mNextDecodePosition += k;
        offset += k;
        n -= k;
    }
    return true;
}

} // namespace Audio
} // namespace ZKVideoEngine
