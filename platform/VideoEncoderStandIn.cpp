/*
 * Turns the frames presented on a window into H.264 packets. The window's sink calls consume() on
 * the swapping thread, which checks the time and queues a copy of the picture; run(), on the
 * encoder's own thread, takes pictures off the queue, converts them to YUV and passes the packets
 * to the output function. The queue, the flags and the counters are shared under mMutex, and
 * mChanged signals every change of the queue or of the end flags. The FFmpeg objects are set up in
 * open() before the thread starts and freed after it is joined.
 */
#include "VideoEncoderStandIn.h"

#include <android/log.h>

#include <climits>
#include <cstring>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace zkplatform {
namespace {

const char* const kTag = "video encoder stand-in";
constexpr size_t kQueueLimit = 4;

} // namespace

// Both sides must be even because YUV420P stores one chroma sample for each 2x2 block of pixels:
// 1280x720 passes this check, 1280x721 does not.
VideoEncoderStandIn* VideoEncoderStandIn::create(const Settings& settings) {
    if (settings.width <= 0 || settings.height <= 0 || (settings.width % 2) != 0 || (settings.height % 2) != 0 ||
        settings.fps <= 0 || settings.bitRate <= 0) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "no encoder for %dx%d at %d fps", settings.width,
                            settings.height, settings.fps);
        return nullptr;
    }
    auto* encoder = new VideoEncoderStandIn(settings);
    if (!encoder->open()) {
        delete encoder;
        return nullptr;
    }
    return encoder;
}

// A failure returns at once and leaves what was allocated to the destructor, which create() runs
// by deleting the encoder. The FFmpeg free functions used there accept null pointers.
bool VideoEncoderStandIn::open() {
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (codec == nullptr) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "libx264 is not available");
        return false;
    }
    mContext = avcodec_alloc_context3(codec);
    mFrame = av_frame_alloc();
    mPacket = av_packet_alloc();
    if (mContext == nullptr || mFrame == nullptr || mPacket == nullptr) return false;
    mContext->width = mSettings.width;
    mContext->height = mSettings.height;
    mContext->pix_fmt = AV_PIX_FMT_YUV420P;
    // Presentation times arrive in nanoseconds and leave in microseconds.
    mContext->time_base = AVRational{1, 1000000};
    mContext->framerate = AVRational{mSettings.fps, 1};
    mContext->bit_rate = mSettings.bitRate;
    // At the nominal rate this puts at most one second between key frames, for instance 30 frames
    // at 30 fps.
    mContext->gop_size = mSettings.fps;
    // A device encoder's packets come in presentation order: no B-frames.
    mContext->max_b_frames = 0;
    mContext->thread_count = 2;
    // The configuration comes apart from the packets, as a device encoder gives it.
    mContext->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "veryfast", 0);
    av_dict_set(&options, "tune", "zerolatency", 0);
    const int opened = avcodec_open2(mContext, codec, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed on success
    // and on failure alike.
    av_dict_free(&options);
    if (opened < 0) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "libx264 refused %dx%d at %d fps", mSettings.width,
                            mSettings.height, mSettings.fps);
        return false;
    }
    mFrame->format = AV_PIX_FMT_YUV420P;
    mFrame->width = mSettings.width;
    mFrame->height = mSettings.height;
    return av_frame_get_buffer(mFrame, 0) >= 0;
}

VideoEncoderStandIn::~VideoEncoderStandIn() {
    // This has to come first: a swap waiting for room in the queue holds the gate's mutex, and
    // only the end of the input wakes it so that the gate can be taken below. The thread is then
    // joined before the objects it works with are freed.
    signalEndOfInputStream();
    {
        std::lock_guard<std::mutex> gate(mGate->mutex);
        mGate->encoder = nullptr;
    }
    if (mInput != nullptr) setNativeWindowFrameSink(mInput, {});
    if (mThread.joinable()) mThread.join();
    if (mInput != nullptr) ANativeWindow_release(mInput);
    sws_freeContext(mScaler);
    av_packet_free(&mPacket);
    av_frame_free(&mFrame);
    avcodec_free_context(&mContext);
}

bool VideoEncoderStandIn::start(ANativeWindow* input, Output output, ThreadHook threadStarted,
                                ThreadHook threadEnding) {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // A refused call changes nothing, so start() can be tried again after a null or dead
        // window. Setting mStarted under the lock lets only one call go further.
        if (mStarted || input == nullptr || !isNativeWindowAlive(input)) return false;
        mStarted = true;
    }
    ANativeWindow_acquire(input);
    mInput = input;
    mOutput = std::move(output);
    mThreadStarted = std::move(threadStarted);
    mThreadEnding = std::move(threadEnding);
    mThread = std::thread(&VideoEncoderStandIn::run, this);
    mGate->encoder = this;
    // The sink captures the shared gate and not the encoder, because a copy of the sink can still
    // be running after the window has been given another one. The gate's mutex stays held during
    // consume(), which keeps the encoder alive until the frame is dealt with.
    std::shared_ptr<Gate> gate = mGate;
    setNativeWindowFrameSink(input, [gate](const NativeWindowFrame& frame) {
        std::lock_guard<std::mutex> lock(gate->mutex);
        if (gate->encoder != nullptr) gate->encoder->consume(frame);
    });
    return true;
}

void VideoEncoderStandIn::consume(const NativeWindowFrame& frame) {
    std::unique_lock<std::mutex> lock(mMutex);
    // The end of the input also ends the wait, otherwise a swap facing a full queue could block
    // for good once the thread has stopped taking pictures.
    mChanged.wait(lock, [this] { return mQueue.size() < kQueueLimit || mInputEnded; });
    if (mInputEnded) {
        __android_log_print(ANDROID_LOG_WARN, kTag, "a frame after the end of the input is dropped");
        return;
    }
    // The comparison is made in whole microseconds, the encoder's time base: frames at 5000 ns and
    // 5900 ns both become 5 us, so the second is dropped although its time is later.
    const int64_t ptsUs = frame.presentationTimeNs / 1000;
    if (ptsUs <= mLastPtsUs) {
        // The encoder takes rising times only, as a device encoder does.
        __android_log_print(ANDROID_LOG_WARN, kTag, "frame at %lld us dropped: not after %lld us",
                            static_cast<long long>(ptsUs), static_cast<long long>(mLastPtsUs));
        return;
    }
    mLastPtsUs = ptsUs;
    mQueue.push_back(Picture{frame.width, frame.height, frame.presentationTimeNs, frame.rgba});
    mChanged.notify_all();
}

void VideoEncoderStandIn::signalEndOfInputStream() {
    std::lock_guard<std::mutex> lock(mMutex);
    mInputEnded = true;
    mChanged.notify_all();
}

void VideoEncoderStandIn::awaitEnd() {
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mStarted) return;
    mChanged.wait(lock, [this] { return mEnded; });
}

int64_t VideoEncoderStandIn::framesEncoded() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFramesEncoded;
}

int64_t VideoEncoderStandIn::packetsOut() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPacketsOut;
}

// Sends one frame and hands out every packet the encoder has ready. EAGAIN means it wants more
// input and EOF that it is fully drained; both are normal ends. A null frame starts the draining,
// after which the context takes no more frames.
bool VideoEncoderStandIn::encode(AVFrame* frame) {
    if (avcodec_send_frame(mContext, frame) < 0) {
        __android_log_print(ANDROID_LOG_ERROR, kTag, "libx264 refused a frame");
        return false;
    }
    while (true) {
        const int got = avcodec_receive_packet(mContext, mPacket);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) return false;
        EncodedVideo out;
        out.data = mPacket->data;
        out.size = mPacket->size;
        out.keyFrame = (mPacket->flags & AV_PKT_FLAG_KEY) != 0;
        out.presentationTimeUs = mPacket->pts;
        // The output reads the packet's own memory, so it must run before the unref. It is called
        // without mMutex, so it may query the counters, and a packet is counted only after it has
        // been handed out.
        if (mOutput) mOutput(out);
        av_packet_unref(mPacket);
        std::lock_guard<std::mutex> lock(mMutex);
        ++mPacketsOut;
    }
}

void VideoEncoderStandIn::run() {
    if (mThreadStarted) mThreadStarted();
    bool ok = true;
    bool configured = false;
    while (ok) {
        Picture picture;
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mChanged.wait(lock, [this] { return !mQueue.empty() || mInputEnded; });
            // An empty queue here means that the input has ended, so pictures queued before the
            // end are still encoded.
            if (mQueue.empty()) break;
            picture = std::move(mQueue.front());
            mQueue.pop_front();
            mChanged.notify_all();
        }
        // sws_scale trusts the size it is given, so a picture whose bytes do not match is skipped
        // before it can be read past its end. A 4x2 picture needs 32 bytes.
        if (picture.width <= 0 || picture.height <= 0 ||
            picture.rgba.size() != size_t(picture.width) * size_t(picture.height) * 4) continue;
        // As a device encoder does, the configuration comes once the first
        // frame is in, ahead of every packet.
        if (!configured && mContext->extradata != nullptr && mContext->extradata_size > 0 && mOutput) {
            EncodedVideo config;
            config.codecConfig = true;
            config.data = mContext->extradata;
            config.size = mContext->extradata_size;
            mOutput(config);
        }
        configured = true;
        // The scaler is reused while the picture size stays the same and rebuilt when it changes;
        // pictures of another size are stretched to the encoder's.
        mScaler = sws_getCachedContext(mScaler, picture.width, picture.height, AV_PIX_FMT_RGBA, mSettings.width,
                                       mSettings.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
                                       nullptr);
        // The encoder may still hold a reference to the frame's buffer from the previous round, in
        // which case this gives the frame a buffer of its own to write into.
        if (mScaler == nullptr || av_frame_make_writable(mFrame) < 0) break;
        const uint8_t* planes[1] = {picture.rgba.data()};
        const int strides[1] = {picture.width * 4};
        sws_scale(mScaler, planes, strides, 0, picture.height, mFrame->data, mFrame->linesize);
        mFrame->pts = picture.presentationTimeNs / 1000;
        ok = encode(mFrame);
        std::lock_guard<std::mutex> lock(mMutex);
        ++mFramesEncoded;
    }
    // Draining comes before the ending hook and mEnded, so awaitEnd() returns only after the last
    // output call and the hook are done.
    encode(nullptr);
    if (mThreadEnding) mThreadEnding();
    std::lock_guard<std::mutex> lock(mMutex);
    // Frames left by a failure are dropped, and swaps no longer wait.
    mInputEnded = true;
    mQueue.clear();
    mEnded = true;
    mChanged.notify_all();
}

} // namespace zkplatform
