/*
 * Decodes the video stream of a local file and keeps one current frame, which readFrame moves to
 * the picture shown at a requested time. The constructor runs open, which finds the stream, opens
 * its decoder and fills the metadata; decoding is refused until that has worked. readNextFrame
 * feeds the decoder and replaces the current frame, and the seeking methods reposition the file,
 * flush the decoder and mostly decode on from there. They share the file's read position and the
 * flags mInputEnded and mDecoderDrained, which a seek has to clear before anything more can be
 * decoded. Colour conversion happens on request, at most once per decoded frame.
 */
#include "media/FFVideoReader.h"

#include "core/Log.h"
#include "core/VeSeconds.h"
#include "media/FFLocalInput.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
}

namespace ZKVideoEngine {
namespace Core {

namespace {

// Discontinuous, non-strictly increasing or negative timestamps: such
// containers are positioned by time rather than by stream timestamp.
const int kIrregularTimestampFlags = AVFMT_TS_DISCONT | AVFMT_TS_NONSTRICT | AVFMT_TS_NEGATIVE;
// Stands in when the codec context gives no positive GOP size; readFrame uses it to decide between
// decoding on and seeking.
const int kDefaultGopSize = 15;
// Bounds seekToMicroseconds when its attempts bring no progress.
const int kMaxSeekTries = 10;

// Seconds to whole microseconds, saturating: a corrupt timestamp or an absurd
// request must not overflow the conversion.
int64_t toMicroseconds(double seconds) {
    const double us = seconds * 1000000.0;
    // Written as a negated comparison so that NaN lands here too; NaN differs from itself and
    // becomes 0. The limits of 9.0e18 lie just inside int64's range of about 9.22e18.
    if (!(us > -9.0e18)) return us != us ? 0 : static_cast<int64_t>(-9.0e18);
    if (!(us < 9.0e18)) return static_cast<int64_t>(9.0e18);
    return static_cast<int64_t>(us);
}

int64_t saturatingSub(int64_t a, int64_t b) {
    int64_t r = 0;
    // Subtracting a positive number can only overflow downwards, a negative one only upwards, so
    // the sign of b picks the limit.
    if (__builtin_sub_overflow(a, b, &r)) return b > 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return r;
}

int64_t saturatingMul(int64_t a, int64_t b) {
    int64_t r = 0;
    // Operands of different sign overflow towards the minimum, of equal sign towards the maximum.
    if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return r;
}

} // namespace

// A failed open does not throw; validForDecode tells the caller. ColorFormat::Unknown keeps the
// decoder's own pixel format.
FFVideoReader::FFVideoReader(std::string path, ColorFormat format)
    : mColorFormat(format), mPath(std::move(path)) {
    open();
}

// The FFmpeg free functions used here accept null members, so a reader whose open stopped halfway
// is released the same way.
FFVideoReader::~FFVideoReader() {
    if (mStreamContext.codecContext != nullptr) {
        avcodec_free_context(&mStreamContext.codecContext);
    }
    av_packet_free(&mFrameContext.packet);
    av_frame_free(&mFrameContext.frame);
    if (mFormatContext != nullptr) avformat_close_input(&mFormatContext);
    destroyColorConversion();
}

void FFVideoReader::open() {
    mWorkFrame = av_frame_alloc();
    mMetadata.pixelAspect = 1.0f;
    // This level is global to FFmpeg in the process, not private to this reader.
    av_log_set_level(AV_LOG_ERROR);

    int result = FFOpenLocalInput(&mFormatContext, mPath.c_str());
    if (result < 0) {
        androidLogE("Could not open source file %s error: %d", mPath.c_str(), result);
        return;
    }
    result = avformat_find_stream_info(mFormatContext, nullptr);
    if (result < 0) {
        androidLogE("Could not find stream file %s error: %d", mPath.c_str(), result);
        return;
    }
    int streamIndex = -1;
    AVCodecContext* codecContext = nullptr;
    bool unused = false;
    result = openCodecContext(&streamIndex, &codecContext, mFormatContext, AVMEDIA_TYPE_VIDEO, unused);
    if (result < 0) {
        androidLogE("Could not open codec file %s error: %d", mPath.c_str(), result);
        return;
    }
    AVStream* stream = mFormatContext->streams[streamIndex];

    mDecoderPixelFormat = codecContext->pix_fmt;
    // A format outside the three that the mapping knows becomes AV_PIX_FMT_NONE; no scaler is made
    // for it then, and getColorConvertedFrame returns null.
    mTargetPixelFormat = mColorFormat == ColorFormat::Unknown
                             ? mDecoderPixelFormat
                             : AVPixelFormatFromAVSourceColorFormat(mColorFormat);

    mFrameContext.packet = av_packet_alloc();
    mFrameContext.frame = av_frame_alloc();
    mFrameContext.gopSize = codecContext->gop_size > 0 ? codecContext->gop_size : kDefaultGopSize;
    // Stored before the allocation check below, so that the destructor frees the decoder even when
    // open stops there.
    mStreamContext.streamIndex = streamIndex;
    mStreamContext.codecContext = codecContext;
    mStreamContext.stream = stream;
    if (mFrameContext.packet == nullptr || mFrameContext.frame == nullptr || mWorkFrame == nullptr) {
        androidLogE("Could not open codec file %s error: %d", mPath.c_str(), AVERROR(ENOMEM));
        return;
    }

    // FFmpeg reports 0 when the container does not tell the number of frames; it is then worked
    // out below.
    if (stream->nb_frames != 0) mMetadata.frameCount = stream->nb_frames;
    mMetadata.valid = true;
    mMetadata.fps = getFPSFromAVStream(stream);
    mMetadata.duration = getFixedDuration() / 1000000.0;
    mMetadata.rotation = getRotation(stream);
    mMetadata.width = codecContext->width;
    mMetadata.height = codecContext->height;
    mMetadata.colorFormat = AVSourceColorFormatFromAVPixelFormat(static_cast<AVPixelFormat>(mTargetPixelFormat));
    mMetadata.bitRate = codecContext->bit_rate;
    // This is the codec context's time base. Timestamps and seek targets in this reader count in
    // the stream's time base instead.
    mMetadata.timeBase = codecContext->time_base;
    const AVRational sar = stream->sample_aspect_ratio;
    // FFmpeg writes an unknown aspect as 0/1, so 0 here means unknown rather than square.
    mMetadata.pixelAspect = sar.den != 0 ? static_cast<float>(static_cast<double>(sar.num) / sar.den) : 0.0f;

    // Two of duration, rate and count give the third: 300 frames at 30 fps make 10 s, and 300
    // frames in 10 s make 30 fps. The count comes last because it needs the other two settled.
    if (std::fabs(static_cast<float>(mMetadata.duration)) <= 1e-6f) {
        if (mMetadata.fps > 0) mMetadata.duration = mMetadata.frameCount / mMetadata.fps;
    } else if (mMetadata.fps == 0) {
        mMetadata.fps = mMetadata.frameCount / mMetadata.duration;
    }
    if (mMetadata.frameCount == 0) {
        mMetadata.frameCount = static_cast<int64_t>(mMetadata.duration * mMetadata.fps);
    }
    // The last resort, because it reads packets up to the end of the file.
    if (mMetadata.duration <= 1e-6) scanDuration();
}

// A container without a duration: measure the stream from its first to its
// last timestamp.
void FFVideoReader::scanDuration() {
    Stream scan;
    scan.index = mStreamContext.streamIndex;
    scan.stream = mStreamContext.stream;
    scan.codecContext = mStreamContext.codecContext;
    const AVRational rate = scan.stream->r_frame_rate;
    if (rate.num != 0 && rate.den != 0) scan.frameRate = rate;
    // The start has to be known first: getStreamFrames measures from it.
    scan.startTime = getStreamStartTime(scan);
    scan.frameCount = getStreamFrames(scan);
    // One frame spans no measurable time, and 0 means that the scan failed. With 250 frames at 25
    // fps the duration becomes 10 s.
    if (scan.frameCount >= 2 && mMetadata.fps > 0) {
        mMetadata.duration = scan.frameCount / mMetadata.fps;
        // The scan is the only count such a file has; 0 frames would be wrong.
        if (mMetadata.frameCount == 0) mMetadata.frameCount = scan.frameCount;
    }
}

bool FFVideoReader::validForDecode() const {
    return mMetadata.valid && mStreamContext.codecContext != nullptr;
}

std::string FFVideoReader::getFilePath() const { return mPath; }

VideoSourceMetadata* FFVideoReader::getMetadata() { return &mMetadata; }

// This and getMetadata hand out the reader's own live data, which later reads and seeks change.
DecodeFrameContext* FFVideoReader::getDecodeFrameContext() { return &mFrameContext; }

// The current frame in the decoder's format, never converted; its contents are replaced by the
// next decoded frame.
AVFrame* FFVideoReader::getFrame() { return mFrameContext.frame; }

bool FFVideoReader::shouldDoColorConversion() const {
    return mMetadata.valid && mDecoderPixelFormat != mTargetPixelFormat;
}

// Returns the decoded frame itself when the formats agree. A converted picture lives in one buffer
// that the next conversion may overwrite, so a caller that keeps a picture needs its own copy.
AVFrame* FFVideoReader::getColorConvertedFrame() {
    AVFrame* current = mFrameContext.frame;
    if (!shouldDoColorConversion() || !mFrameContext.hasFrame || current == nullptr) return current;
    if (mFrameContext.needsConversion) {
        setupColorConversion();
        // Handing out the decoder's planes as if they were packed RGBA would
        // make the caller read past them.
        if (mScaler == nullptr || mConvertedFrame == nullptr) return nullptr;
        sws_scale(mScaler, current->data, current->linesize, 0, current->height,
                  mConvertedFrame->data, mConvertedFrame->linesize);
        // Cleared only after a conversion, so a call that returned null above tries again next
        // time, and repeated calls for one frame cost nothing.
        mFrameContext.needsConversion = false;
    }
    return mConvertedFrame;
}

// Makes the scaler and its output frame fit the current frame, and keeps both when size and source
// format are unchanged. The picture keeps its size; only the pixel format changes.
void FFVideoReader::setupColorConversion() {
    if (mDecoderPixelFormat < 0 || mTargetPixelFormat < 0) return;
    AVCodecContext* codecContext = mStreamContext.codecContext;
    const AVFrame* current = mFrameContext.frame;
    // The stream may change size or layout on the way; the scaler follows
    // the frame actually decoded so it never reads beyond its planes.
    int width = codecContext != nullptr ? codecContext->width : 0;
    int height = codecContext != nullptr ? codecContext->height : 0;
    int sourceFormat = mDecoderPixelFormat;
    if (current != nullptr && current->width > 0 && current->height > 0 && current->format >= 0) {
        width = current->width;
        height = current->height;
        sourceFormat = current->format;
    }
    const AVPixelFormat target = static_cast<AVPixelFormat>(mTargetPixelFormat);
    if (width <= 0 || height <= 0 || av_image_check_size(width, height, 0, nullptr) < 0 ||
        av_image_get_buffer_size(target, width, height, 1) < 0) {
        androidLogE("Refused frame size %dx%d of %s", width, height, mPath.c_str());
        return;
    }
    if (mScaler != nullptr && mConvertedFrame != nullptr && width == mScalerWidth &&
        height == mScalerHeight && sourceFormat == mScalerSourceFormat) {
        return;
    }
    // Accurate rounding is added when a side is not a multiple of 8: 1920x1080 does without it,
    // 854x480 gets it because 854 leaves 6.
    const int flags = SWS_FAST_BILINEAR | ((width % 8 != 0 || height % 8 != 0) ? SWS_ACCURATE_RND : 0);
    // This call frees the old context when it does not match, so the old pointer must not be used
    // afterwards and the result replaces it even when null.
    mScaler = sws_getCachedContext(mScaler, width, height, static_cast<AVPixelFormat>(sourceFormat),
                                   width, height, target, flags, nullptr, nullptr, nullptr);
    av_frame_free(&mConvertedFrame);
    if (mScaler == nullptr) return;
    mConvertedFrame = av_frame_alloc();
    if (mConvertedFrame == nullptr) return;
    mConvertedFrame->width = width;
    mConvertedFrame->height = height;
    mConvertedFrame->format = target;
    // Alignment 1 leaves no padding between rows: an RGBA row of 854 pixels takes exactly 3416
    // bytes.
    if (av_frame_get_buffer(mConvertedFrame, 1) < 0) {
        av_frame_free(&mConvertedFrame);
        return;
    }
    // Recorded only once scaler and buffer both exist, since the reuse check above relies on these
    // values describing them.
    mScalerWidth = width;
    mScalerHeight = height;
    mScalerSourceFormat = sourceFormat;
}

// The work frame goes too, and readNextFrame cannot do without it, so this belongs at the end of
// the reader's life.
void FFVideoReader::destroyColorConversion() {
    if (mScaler != nullptr) {
        sws_freeContext(mScaler);
        mScaler = nullptr;
    }
    av_frame_free(&mConvertedFrame);
    av_frame_free(&mWorkFrame);
}

// Drops frames and references from the old position. It also ends the drained state, without which
// a decoder that has reached its end would take no more packets.
void FFVideoReader::flushDecoder() {
    if (mStreamContext.codecContext != nullptr) avcodec_flush_buffers(mStreamContext.codecContext);
}

// Streams need not begin at 0; this offset lies between the caller's times, which start at 0, and
// the stream's timestamps.
int64_t FFVideoReader::streamStartTicks() const {
    const int64_t start = mStreamContext.stream != nullptr ? mStreamContext.stream->start_time : 0;
    return start == AV_NOPTS_VALUE ? 0 : start;
}

// The length of one frame in stream ticks: 30 fps with a time base of 1/15360 gives 512. It is at
// least 1, so that each frame covers some time.
int64_t FFVideoReader::nominalFrameTicks() const {
    const double timeBase = mStreamContext.stream != nullptr ? av_q2d(mStreamContext.stream->time_base) : 0.0;
    if (mMetadata.fps <= 0 || timeBase <= 0) return 1;
    const double ticks = 1.0 / mMetadata.fps / timeBase;
    if (!(ticks < 9.0e18)) return 1;
    return std::max<int64_t>(1, std::llround(ticks));
}

// The first tick after the current frame: pts 1024 with length 512 ends at 1536. A sum that would
// overflow stops at the maximum.
int64_t FFVideoReader::currentFrameEnd() const {
    const int64_t length = mFrameContext.duration > 0 ? mFrameContext.duration : nominalFrameTicks();
    if (mFrameContext.pts > std::numeric_limits<int64_t>::max() - length) {
        return std::numeric_limits<int64_t>::max();
    }
    return mFrameContext.pts + length;
}

// Decodes at least one frame, then goes on while frames end at or before the target. With frames
// of 512 ticks from 0 and target 1200 it stops at the third, which spans 1024 to 1536. False means
// that decoding stopped first; the last frame decoded stays current.
bool FFVideoReader::decodeUntilCovered(int64_t target) {
    do {
        if (!readNextFrame()) return false;
    } while (currentFrameEnd() <= target);
    return true;
}

// Alternates between taking a frame and sending a packet until one frame comes out. The new
// picture is decoded into mWorkFrame, so a failure leaves the current frame untouched. Once
// drained, it returns false until a seek clears the flags.
bool FFVideoReader::readNextFrame() {
    if (!validForDecode() || mDecoderDrained) return false;
    AVCodecContext* codecContext = mStreamContext.codecContext;
    AVPacket* packet = mFrameContext.packet;
    while (true) {
        // Frames the decoder already holds come first (threaded decoding and
        // the drain after the last packet give several without new input).
        int result = avcodec_receive_frame(codecContext, mWorkFrame);
        if (result == 0) break;
        if (result == AVERROR_EOF) {
            mDecoderDrained = true;
            av_frame_unref(mWorkFrame);
            return false;
        }
        if (result != AVERROR(EAGAIN)) {
            av_frame_unref(mWorkFrame);
            androidLogE("Error during decoding video, %d", result);
            return false;
        }
        av_frame_unref(mWorkFrame);
        // The decoder asks for input although the end has been sent, so nothing more can come;
        // without this check the loop would not end.
        if (mInputEnded) {
            mDecoderDrained = true;
            return false;
        }
        bool gotPacket = false;
        // A read error counts as the end of the input, so the frames still inside the decoder are
        // delivered.
        while (av_read_frame(mFormatContext, packet) >= 0) {
            // Empty packets are dropped along with other streams' packets, because the decoder
            // would take one for the end of the stream.
            if (packet->size == 0 || packet->stream_index != mStreamContext.streamIndex) {
                av_packet_unref(packet);
                continue;
            }
            gotPacket = true;
            break;
        }
        if (gotPacket) {
            result = avcodec_send_packet(codecContext, packet);
        } else {
            // End of the input: the empty packet drains the decoder.
            av_packet_unref(packet);
            packet->stream_index = mStreamContext.streamIndex;
            mInputEnded = true;
            result = avcodec_send_packet(codecContext, nullptr);
        }
        av_packet_unref(packet);
        // AVERROR_EOF only says that the decoder is draining already; the loop goes back to
        // collect what it holds.
        if (result < 0 && result != AVERROR_EOF) {
            androidLogE("Error sending a packet for decoding");
            return false;
        }
    }

    int64_t timestamp = mWorkFrame->best_effort_timestamp;
    if (timestamp == AV_NOPTS_VALUE) {
        // A stream without timestamps: the frames follow one another.
        timestamp = mFrameContext.hasFrame ? currentFrameEnd() : streamStartTicks();
    }
    mWorkFrame->pts = timestamp;
    mFrameContext.seconds = av_q2d(mStreamContext.stream->time_base) * timestamp;
    // av_frame_move_ref overwrites its target without releasing it, so the old picture must be
    // released first. The move copies no pixels and leaves mWorkFrame empty for the next call.
    av_frame_unref(mFrameContext.frame);
    av_frame_move_ref(mFrameContext.frame, mWorkFrame);
    mFrameContext.hasFrame = true;
    mFrameContext.needsConversion = true;
    mFrameContext.pts = timestamp;
    // A frame of unknown length lasts 1 / fps; with 0 no time would ever be
    // covered and every read at the same time would seek again.
    const int64_t packetDuration = mFrameContext.frame->pkt_duration;
    mFrameContext.duration = packetDuration > 0 ? packetDuration : nominalFrameTicks();
    return true;
}

// Goes to the frame shown at the given time by the cheapest way: keep it, decode on, or seek. True
// tells the caller to take the current frame again; false means either that the frame on hand
// already covers the time or that the read failed.
bool FFVideoReader::readFrame(const TimeUnit& time) {
    if (!validForDecode()) return false;
    const double timeBase = av_q2d(mStreamContext.stream->time_base);
    if (timeBase <= 0) return false;
    double seconds = time.seconds();
    if (!VeSecondsIsValid(seconds)) seconds = 0;
    // Clamped to the duration when there is one; without, the end of the
    // stream stops the decoding.
    seconds = mMetadata.duration > 0 ? VeSecondsClamp(seconds, 0.0, mMetadata.duration)
                                     : std::max(seconds, 0.0);
    const double ticks = seconds / timeBase;
    if (!(ticks < 9.0e18)) return false;
    // Subtracting the negated start is an addition that cannot overflow. At 2 s, with a time base
    // of 1/90000 and a start of 126000, the target is 180000 + 126000 = 306000.
    const int64_t target = saturatingSub(std::llround(ticks), -streamStartTicks());
    const int64_t current = mFrameContext.pts;

    // A frame covers its first tick but not its end, which belongs to the next frame.
    if (mFrameContext.hasFrame && current <= target && target < currentFrameEnd()) return false;

    int64_t window = 0;
    // Within one GOP ahead, decoding on is preferred to going back to a key frame. A GOP of 15 at
    // 30 fps is 0.5 s, or 45000 ticks of 1/90000. Without a frame rate the window is 0 and a
    // forward move seeks.
    if (mMetadata.fps > 0) {
        const double gopTicks = mFrameContext.gopSize / mMetadata.fps / timeBase;
        window = gopTicks < 9.0e18 ? std::llround(gopTicks) : 0;
    }
    if (current < target && saturatingSub(target, current) <= window) {
        // The result is ignored on purpose: at the end of the stream the last frame decoded is the
        // one to show.
        decodeUntilCovered(target);
        return true;
    }
    if ((mFormatContext->iformat->flags & kIrregularTimestampFlags) == 0) return seek(target);
    // Limited like the timestamp target above, so that the step-back search
    // below only ever works with times inside the stream.
    const double start = timeBase * streamStartTicks();
    const int64_t before = mFrameContext.pts;
    const bool reached = seekToMicroseconds(toMicroseconds(seconds + start));
    // A time past the last frame ends in a failed decode after the reader has
    // moved: the caller must still take the new frame.
    return reached || (mFrameContext.hasFrame && mFrameContext.pts != before);
}

// Lands on a key frame at or before pts and decodes forward from it, since the frames between
// depend on it. The flush has to come between the two. True means that the file was repositioned,
// even if the stream ended before pts was covered.
bool FFVideoReader::seek(int64_t pts) {
    if (!validForDecode()) return false;
    mInputEnded = false;
    mDecoderDrained = false;
    if (av_seek_frame(mFormatContext, mStreamContext.streamIndex, pts, AVSEEK_FLAG_BACKWARD) < 0) {
        androidLogE("av_seek_frame failed.\n");
        return false;
    }
    flushDecoder();
    decodeUntilCovered(pts);
    return true;
}

// Searches by time for containers whose timestamps cannot be trusted for a direct seek. The target
// is in microseconds and includes the stream's start time. A landing after the target steps back
// and tries again; a landing before it decodes forward.
bool FFVideoReader::seekToMicroseconds(int64_t target) {
    if (!validForDecode()) return false;
    mInputEnded = false;
    mDecoderDrained = false;
    if (mMetadata.duration == 0 && mMetadata.fps > 0) {
        mMetadata.duration = mMetadata.frameCount / mMetadata.fps;
    }
    // A failed read up to one second before the end is final. Later targets may have landed beyond
    // the last decodable frame, so they retry half a second earlier: for 9.6 s of a 10 s file, the
    // next positions are 9.1 s and 8.6 s.
    const double lastSecond = mMetadata.duration * 1000000.0 - 1000000.0;
    const double timeBase = av_q2d(mStreamContext.stream->time_base);
    int64_t position = target;
    int64_t previous = target;
    int64_t step = 2;
    int tries = 0;
    // The frame on screen at the target: it starts at or before it and ends after.
    auto covers = [&]() {
        return mFrameContext.seconds * 1000000.0 <= static_cast<double>(target) &&
               timeBase * currentFrameEnd() * 1000000.0 > static_cast<double>(target);
    };
    while (true) {
        mInputEnded = false;
        mDecoderDrained = false;
        // Stream -1 makes FFmpeg read the position in microseconds rather than stream ticks.
        if (av_seek_frame(mFormatContext, -1, std::max<int64_t>(position, 0), AVSEEK_FLAG_BACKWARD) >= 0) {
            flushDecoder();
        } else {
            androidLogW("av_seek_frame failed.\n");
        }
        if (!readNextFrame()) {
            if (lastSecond >= static_cast<double>(target)) return false;
            position = saturatingSub(position, 500000);
            if (++tries < kMaxSeekTries) continue;
            return true;
        }
        if (mMetadata.fps == 0 && mMetadata.duration > 0) {
            mMetadata.fps = mMetadata.frameCount / mMetadata.duration;
        }
        // In microseconds: 20 at 25 fps, where a frame lasts 40000, so it absorbs rounding but not
        // a neighbouring frame.
        const double tolerance = mMetadata.fps > 0 ? 500.0 / mMetadata.fps : 0.0;
        int64_t t = toMicroseconds(mFrameContext.seconds);
        const int64_t error = saturatingSub(t, target);
        // Only a landing on the same time as before uses up a try. A target ahead of the first
        // frame keeps landing on that frame and ends with it once the tries run out.
        if (t == previous) ++tries;
        if (t > target) {
            if (std::fabs(static_cast<double>(error)) <= tolerance) return true;
            previous = t;
            // Steps back by a growing multiple of the overshoot. For a target of 10000000 and a
            // landing at 10400000, the next position is 800000 earlier, 9200000; if the landing
            // stays the same, the one after is 1200000 earlier, 8000000.
            position = saturatingSub(position, saturatingMul(step, error));
            ++step;
            if (tries < kMaxSeekTries) continue;
            return true;
        }
        if (std::fabs(static_cast<double>(error)) <= tolerance || covers()) return true;
        while (true) {
            if (!readNextFrame()) return false;
            t = toMicroseconds(mFrameContext.seconds);
            if (t == previous) ++tries;
            // covers stops on the frame that is on screen at the target, before decoding runs past
            // it: at 25 fps, a target of 1010000 stops at the frame starting at 1000000.
            if (t >= target || std::fabs(static_cast<double>(t) - static_cast<double>(target)) <= tolerance ||
                tries >= kMaxSeekTries || covers()) {
                break;
            }
        }
        return true;
    }
}

// Turns the number into a time at the average rate: frame 45 at 30 fps is looked for at 1500000
// microseconds. Without a usable rate it is refused.
bool FFVideoReader::seekToFrame(int64_t frame) {
    if (!validForDecode()) return false;
    if (mMetadata.fps == 0 && mMetadata.duration > 0) {
        mMetadata.fps = mMetadata.frameCount / mMetadata.duration;
    }
    if (mMetadata.fps <= 0) return false;
    return seekToMicroseconds(toMicroseconds(frame / mMetadata.fps));
}

// Only repositions, decoding nothing: the current frame stays as it is, and the next readNextFrame
// continues from the key frame found.
bool FFVideoReader::roughSeekToMilliseconds(int64_t position) {
    if (!validForDecode()) return false;
    mInputEnded = false;
    mDecoderDrained = false;
    if (av_seek_frame(mFormatContext, -1, std::max<int64_t>(position, 0), AVSEEK_FLAG_BACKWARD) < 0) {
        androidLogW("av_seek_frame failed.\n");
        return false;
    }
    flushDecoder();
    return true;
}

// Uses the container's start when known, otherwise the first packet of the stream that carries a
// pts. That search moves the read position; 0 is the answer when nothing is found.
int64_t FFVideoReader::getStreamStartTime(Stream& stream) {
    if (stream.stream == nullptr) return 0;
    if (stream.stream->start_time != AV_NOPTS_VALUE) return stream.stream->start_time;
    flushDecoder();
    if (av_seek_frame(mFormatContext, stream.index, 0, 0) < 0) return 0;
    AVPacket* packet = av_packet_alloc();
    if (packet == nullptr) return 0;
    int64_t start = 0;
    while (av_read_frame(mFormatContext, packet) >= 0) {
        const bool found = packet->stream_index == stream.index && packet->pts != AV_NOPTS_VALUE;
        if (found) start = packet->pts;
        av_packet_unref(packet);
        if (found) break;
    }
    av_packet_free(&packet);
    return start;
}

// Counts frames from the span between the start and the highest pts, without decoding. At 25 fps
// and a time base of 1/90000, a highest pts of 896400 from start 0 gives 249 intervals, hence 250
// frames.
int64_t FFVideoReader::getStreamFrames(Stream& stream) {
    if (stream.stream == nullptr) return 0;
    const AVRational timeBase = stream.stream->time_base;
    const AVRational rate = stream.frameRate;
    if (timeBase.num <= 0 || timeBase.den <= 0 || rate.num <= 0 || rate.den <= 0) return 0;
    flushDecoder();
    // 2^29 frames past the start lies beyond any real file: a backward seek
    // there lands on the last key frame.
    const int64_t farTicks = av_rescale_q(int64_t(1) << 29, AVRational{rate.den, rate.num}, timeBase);
    int64_t farTarget = std::numeric_limits<int64_t>::max();
    // If the sum does not fit, the target stays at the largest timestamp, which serves the same
    // purpose.
    if (farTicks > 0 && stream.startTime <= std::numeric_limits<int64_t>::max() - farTicks) {
        farTarget = stream.startTime + farTicks;
    }
    av_seek_frame(mFormatContext, stream.index, farTarget, AVSEEK_FLAG_BACKWARD);
    int64_t largest = stream.startTime;
    AVPacket* packet = av_packet_alloc();
    if (packet != nullptr) {
        while (av_read_frame(mFormatContext, packet) >= 0) {
            if (packet->stream_index == stream.index && packet->pts != AV_NOPTS_VALUE) {
                // Packets come in decoding order, so with B-frames the last one read need not have
                // the highest pts.
                largest = std::max(largest, packet->pts);
            }
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    // Streams without timestamps cannot be sought by time: back to byte 0, or
    // decoding would start at the end of the file.
    if (av_seek_frame(mFormatContext, stream.index, 0, AVSEEK_FLAG_BACKWARD) < 0) {
        av_seek_frame(mFormatContext, stream.index, 0, AVSEEK_FLAG_BYTE);
    }
    flushDecoder();
    // Rounded, not truncated: millisecond clocks put frame n a fraction of a
    // frame early, which truncation would count as one frame less.
    const double frames = static_cast<double>(largest - stream.startTime) * timeBase.num * rate.num /
                          (static_cast<double>(rate.den) * timeBase.den);
    // Rejects NaN, a negative span and counts that would not fit the 32-bit conversion below.
    if (!(frames >= 0 && frames < 2.0e9)) return 0;
    return static_cast<int32_t>(std::llround(frames)) + 1;
}

// FFmpeg's container duration already runs from the start time: taking the
// start off again cut MPEG-TS files (which start near 1.4 s) short.
int64_t FFVideoReader::getFixedDuration() {
    // An unknown duration is AV_NOPTS_VALUE, which is negative, so it becomes 0 and open works the
    // duration out by other means.
    if (mFormatContext == nullptr || mFormatContext->duration < 0) return 0;
    return mFormatContext->duration;
}

// Prefers the average rate, then the stream's base rate. The inverse of the time base is the last
// choice, and fits where one tick is one frame: 1/25 gives 25.
double FFVideoReader::getFPSFromAVStream(AVStream* stream) {
    if (stream == nullptr) return 0;
    if (stream->avg_frame_rate.num != 0 && stream->avg_frame_rate.den != 0) return av_q2d(stream->avg_frame_rate);
    if (stream->r_frame_rate.num != 0 && stream->r_frame_rate.den != 0) return av_q2d(stream->r_frame_rate);
    if (stream->time_base.num != 0 && stream->time_base.den != 0) return 1.0 / av_q2d(stream->time_base);
    return 0;
}

double FFVideoReader::getRotation(AVStream* stream) {
    if (stream == nullptr) return 0;
    double theta = 0;
    const AVDictionaryEntry* tag = av_dict_get(stream->metadata, "rotate", nullptr, 0);
    if (tag != nullptr && tag->value != nullptr && tag->value[0] != '\0' && std::strcmp(tag->value, "0") != 0) {
        char* end = nullptr;
        const double value = std::strtod(tag->value, &end);
        // The whole tag must be a number: "90" counts, "90deg" is ignored and the display matrix
        // is consulted instead.
        if (end != tag->value && *end == '\0' && std::isfinite(value)) theta = value;
    }
    if (theta == 0) {
        size_t size = 0;
        const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
        if (matrix != nullptr && size >= 9 * sizeof(int32_t)) {
            const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
            // FFmpeg measures the matrix angle counterclockwise; the sign is turned to get a
            // clockwise rotation like the tag's.
            if (std::isfinite(angle)) theta = -angle;
        }
    }
    // Brings the angle into one turn: -90 becomes 270 and 360 becomes 0. The added 0.0025 is 0.9
    // degrees of a turn, so an angle just short of a full turn, such as 359.5, comes out as -0.5,
    // close to 0.
    return theta - 360.0 * std::floor(theta / 360.0 + 0.0025);
}

// The index and the context are written only on success, and the context then belongs to the
// caller. On failure it is freed here and the FFmpeg error code returned.
int FFVideoReader::openCodecContext(int* streamIndex, AVCodecContext** codecContext,
                                    AVFormatContext* formatContext, AVMediaType type, bool& /*unused*/) {
    if (formatContext == nullptr || streamIndex == nullptr || codecContext == nullptr) return AVERROR(EINVAL);
    const char* typeName = av_get_media_type_string(type);
    if (typeName == nullptr) typeName = "unknown";
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream(formatContext, type, -1, -1, &decoder, 0);
    if (index < 0) return index;
    if (decoder == nullptr) return AVERROR_DECODER_NOT_FOUND;
    AVStream* stream = formatContext->streams[index];
    AVCodecContext* context = avcodec_alloc_context3(decoder);
    if (context == nullptr) {
        androidLogE("Failed to allocate the %s codec context\n", typeName);
        return AVERROR(ENOMEM);
    }
    int result = avcodec_parameters_to_context(context, stream->codecpar);
    if (result < 0) {
        androidLogE("Failed to copy %s codec parameters to decoder context\n", typeName);
        avcodec_free_context(&context);
        return result;
    }
    // With several threads the decoder may need more packets before it gives its first frame,
    // which the loop in readNextFrame allows for.
    context->thread_count = 4;
    context->pkt_timebase = stream->time_base;
    result = avcodec_open2(context, decoder, nullptr);
    if (result < 0) {
        androidLogE("Failed to open %s codec", typeName);
        avcodec_free_context(&context);
        return result;
    }
    *streamIndex = index;
    *codecContext = context;
    return 0;
}

AVPixelFormat FFVideoReader::AVPixelFormatFromAVSourceColorFormat(ColorFormat format) {
    switch (format) {
    case ColorFormat::RGB: return AV_PIX_FMT_RGB24;
    case ColorFormat::RGBA: return AV_PIX_FMT_RGBA;
    case ColorFormat::YUV420P: return AV_PIX_FMT_YUV420P;
    default: return AV_PIX_FMT_NONE;
    }
}

// Formats without a counterpart are reported as Unknown in the metadata; this does not stop them
// from being decoded.
ColorFormat FFVideoReader::AVSourceColorFormatFromAVPixelFormat(AVPixelFormat format) {
    switch (format) {
    case AV_PIX_FMT_YUV420P: return ColorFormat::YUV420P;
    case AV_PIX_FMT_RGBA: return ColorFormat::RGBA;
    case AV_PIX_FMT_RGB24: return ColorFormat::RGB;
    default: return ColorFormat::Unknown;
    }
}

} // namespace Core
} // namespace ZKVideoEngine
