#pragma once
// Stands in for the application's hardware H.264 encoder: it consumes the
// frames swapped onto its input window, encodes them with FFmpeg's libx264
// and, on a thread of its own, hands out first the codec configuration
// (SPS and PPS, Annex B) and then every packet with its presentation time,
// as an Android encoder's output buffers would come.
//
// A swap waits while four frames are queued, as an input surface holds the
// producer back when the encoder is behind. Lock order: only the queue lock.

#include "NativeWindowStandIn.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace zkplatform {

struct EncodedVideo {
    bool codecConfig = false;
    const uint8_t* data = nullptr; // valid only during the output call
    int size = 0;
    bool keyFrame = false;
    int64_t presentationTimeUs = 0;
};

class VideoEncoderStandIn {
public:
    struct Settings {
        int width = 0;
        int height = 0;
        int fps = 30;
        int64_t bitRate = 4000000;
    };
    using Output = std::function<void(const EncodedVideo&)>;
    using ThreadHook = std::function<void()>;

    // Null (logged) when libx264 cannot be opened with these settings.
    static VideoEncoderStandIn* create(const Settings& settings);
    // Ends the input and waits for the thread.
    ~VideoEncoderStandIn();
    VideoEncoderStandIn(const VideoEncoderStandIn&) = delete;
    VideoEncoderStandIn& operator=(const VideoEncoderStandIn&) = delete;

    // Takes the window's frames from now on (holding a reference to it) and
    // starts the output thread, which runs threadStarted first and
    // threadEnding last. Once only; false when refused.
    bool start(ANativeWindow* input, Output output, ThreadHook threadStarted, ThreadHook threadEnding);
    // No frame after this one is taken; the thread drains the encoder and ends.
    void signalEndOfInputStream();
    // Returns once every packet has been handed out (at once when never started).
    void awaitEnd();

    int64_t framesEncoded() const;
    int64_t packetsOut() const;

private:
    explicit VideoEncoderStandIn(const Settings& settings) : mSettings(settings) {}
    bool open();
    void consume(const NativeWindowFrame& frame);
    void run();
    bool encode(AVFrame* frame);

    struct Picture {
        int width = 0;
        int height = 0;
        int64_t presentationTimeNs = 0;
        std::vector<uint8_t> rgba;
    };

    // What the window's sink reaches; cleared under its lock before the
    // encoder goes, so a swap still running on another thread finds nothing.
    struct Gate {
        std::mutex mutex;
        VideoEncoderStandIn* encoder = nullptr;
    };

    const Settings mSettings;
    std::shared_ptr<Gate> mGate = std::make_shared<Gate>();
    AVCodecContext* mContext = nullptr;
    AVFrame* mFrame = nullptr;
    AVPacket* mPacket = nullptr;
    SwsContext* mScaler = nullptr;
    ANativeWindow* mInput = nullptr;
    Output mOutput;
    ThreadHook mThreadStarted;
    ThreadHook mThreadEnding;
    std::thread mThread;

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<Picture> mQueue;
    bool mStarted = false;
    bool mInputEnded = false;
    bool mEnded = false;
    int64_t mLastPtsUs = INT64_MIN;
    int64_t mFramesEncoded = 0;
    int64_t mPacketsOut = 0;
};

} // namespace zkplatform
