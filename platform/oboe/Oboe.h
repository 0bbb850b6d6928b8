/*
 * Declares a builder that collects stream settings, the stream it opens, and the callback
 * interface that supplies or takes the audio. A caller chains the setters and calls
 * openManagedStream, which delivers the stream in a smart pointer with its own deleter;
 * requestStart and requestStop then control it. The callback is held as a raw pointer from builder
 * to stream, so its owner must keep it alive for as long as the stream may call it.
 */
#pragma once
// Stand-in for Android's low-latency audio stream library, with the builder,
// stream and callback surface the engine uses. A started stream runs a real
// callback thread that asks for one burst per burst period at the stream's
// rate. Tests steer it through OboeStandIn.h: synchronous pumping with
// capture of what was written, injected disconnection, refused opens.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace oboe {

// Zero leaves the choice open; the builder starts with it for channel count, sample rate, callback
// size and device id.
constexpr int32_t kUnspecified = 0;

enum class Direction : int32_t { Output = 0, Input = 1 };
enum class SharingMode : int32_t { Exclusive = 0, Shared = 1 };
enum class PerformanceMode : int32_t { None = 10, PowerSaving = 11, LowLatency = 12 };
enum class AudioFormat : int32_t { Invalid = -1, Unspecified = 0, I16 = 1, Float = 2 };
enum class Usage : int32_t { Media = 1, VoiceCommunication = 2, Alarm = 4, Notification = 5, Game = 14, Assistant = 16 };
enum class ContentType : int32_t { Speech = 1, Music = 2, Movie = 3, Sonification = 4 };
enum class AudioApi : int32_t { Unspecified = kUnspecified, OpenSLES, AAudio };
enum class SampleRateConversionQuality : int32_t { None, Fastest, Low, Medium, High, Best };
// The values have gaps, so states are to be compared by name and not used as an index.
enum class StreamState : int32_t { Uninitialized = 0, Open = 2, Started = 4, Stopped = 10, Closed = 12, Disconnected = 13 };
enum class DataCallbackResult : int32_t { Continue = 0, Stop = 1 };
// OK is zero and the errors are negative, so a cast to int32_t keeps the usual sign test.
enum class Result : int32_t {
    OK = 0,
    ErrorBase = -900,
    ErrorDisconnected = -899,
    ErrorIllegalArgument = -898,
    ErrorInternal = -896,
    ErrorInvalidState = -895,
    ErrorClosed = -869,
};

const char* convertToText(AudioApi api);
const char* convertToText(Result result);

class AudioStream;

// Implemented by the user of a stream. Only onAudioReady must be overridden; the error hooks do
// nothing by default. The audio pointer is untyped, and its size follows from the stream's format
// and channel count: 192 stereo frames of Float take 192 * 2 * 4 = 1536 bytes.
class AudioStreamCallback {
public:
    virtual ~AudioStreamCallback() = default;
    virtual DataCallbackResult onAudioReady(AudioStream* stream, void* audioData, int32_t numFrames) = 0;
    virtual void onErrorBeforeClose(AudioStream*, Result) {}
    virtual void onErrorAfterClose(AudioStream*, Result) {}
};

class AudioStreamBuilder;

// The constructor is private, so streams are made through the builder, a friend. Copying is ruled
// out, as the object owns a thread and a mutex.
class AudioStream {
public:
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    Result requestStart();
    Result requestStop();
    Result close();

    Direction getDirection() const { return mDirection; }
    int32_t getChannelCount() const { return mChannelCount; }
    int32_t getSampleRate() const { return mSampleRate; }
    AudioFormat getFormat() const { return mFormat; }
    SharingMode getSharingMode() const { return mSharingMode; }
    PerformanceMode getPerformanceMode() const { return mPerformanceMode; }
    Usage getUsage() const { return mUsage; }
    ContentType getContentType() const { return mContentType; }
    // 0 (unspecified): the callback gets one burst per call.
    int32_t getFramesPerCallback() const { return mFramesPerCallback; }
    int32_t getFramesPerBurst() const { return mFramesPerBurst; }
    // Four bursts: the default burst of 192 frames gives 768 frames, or 16 ms at 48000 Hz.
    int32_t getBufferCapacityInFrames() const { return mFramesPerBurst * 4; }
    int32_t getDeviceId() const { return mDeviceId; }
    AudioApi getAudioApi() const { return AudioApi::AAudio; }
    StreamState getState() const { return mState.load(); }
    AudioStreamCallback* getCallback() const { return mCallback; }

private:
    friend class AudioStreamBuilder;
    friend struct StandInAccess;
    AudioStream() = default;
    void callbackLoop();
    void stopThread();

    Direction mDirection = Direction::Output;
    int32_t mChannelCount = 2;
    int32_t mSampleRate = 48000;
    AudioFormat mFormat = AudioFormat::Float;
    SharingMode mSharingMode = SharingMode::Shared;
    PerformanceMode mPerformanceMode = PerformanceMode::None;
    Usage mUsage = Usage::Media;
    ContentType mContentType = ContentType::Music;
    int32_t mFramesPerCallback = kUnspecified;
    // At the default 48000 Hz one burst lasts 192 / 48000 s = 4 ms.
    int32_t mFramesPerBurst = 192;
    int32_t mDeviceId = 1;
    AudioStreamCallback* mCallback = nullptr;
    // Atomic, so getState can read it from any thread without taking a lock.
    std::atomic<StreamState> mState{StreamState::Uninitialized};
    std::atomic<bool> mRunThread{false};
    // A std::thread that is still joinable when destroyed ends the program, so it has to be joined
    // before the stream goes.
    std::thread mThread;
    std::mutex mCallbackMutex;  // one data callback at a time, pumped or threaded
    std::vector<float> mScratch;
};

// Closes the stream when the managed pointer lets it go.
struct StreamDeleterFunctor {
    // unique_ptr calls this only for a non-null stream, when it is destroyed, reset or given
    // another one.
    void operator()(AudioStream* stream) const;
};
using ManagedStream = std::unique_ptr<AudioStream, StreamDeleterFunctor>;

// The setters only store a value and return the builder for chaining; no value is checked when it
// is set.
class AudioStreamBuilder {
public:
    AudioStreamBuilder* setCallback(AudioStreamCallback* callback) { mCallback = callback; return this; }
    AudioStreamBuilder* setDirection(Direction v) { mDirection = v; return this; }
    AudioStreamBuilder* setSharingMode(SharingMode v) { mSharingMode = v; return this; }
    AudioStreamBuilder* setPerformanceMode(PerformanceMode v) { mPerformanceMode = v; return this; }
    AudioStreamBuilder* setFormat(AudioFormat v) { mFormat = v; return this; }
    AudioStreamBuilder* setChannelCount(int32_t v) { mChannelCount = v; return this; }
    AudioStreamBuilder* setSampleRate(int32_t v) { mSampleRate = v; return this; }
    AudioStreamBuilder* setUsage(Usage v) { mUsage = v; return this; }
    AudioStreamBuilder* setContentType(ContentType v) { mContentType = v; return this; }
    AudioStreamBuilder* setFramesPerCallback(int32_t v) { mFramesPerCallback = v; return this; }
    AudioStreamBuilder* setDeviceId(int32_t v) { mDeviceId = v; return this; }
    AudioStreamBuilder* setChannelConversionAllowed(bool v) { mChannelConversion = v; return this; }
    AudioStreamBuilder* setFormatConversionAllowed(bool v) { mFormatConversion = v; return this; }
    AudioStreamBuilder* setSampleRateConversionQuality(SampleRateConversionQuality v) { mRateConversion = v; return this; }

    Result openManagedStream(ManagedStream& stream);

private:
    AudioStreamCallback* mCallback = nullptr;
    Direction mDirection = Direction::Output;
    SharingMode mSharingMode = SharingMode::Shared;
    PerformanceMode mPerformanceMode = PerformanceMode::None;
    // Format, channel count and rate start open here, while the stream's own fields start at
    // Float, 2 channels and 48000 Hz.
    AudioFormat mFormat = AudioFormat::Unspecified;
    int32_t mChannelCount = kUnspecified;
    int32_t mSampleRate = kUnspecified;
    Usage mUsage = Usage::Media;
    ContentType mContentType = ContentType::Music;
    int32_t mFramesPerCallback = kUnspecified;
    int32_t mDeviceId = kUnspecified;
    bool mChannelConversion = false;
    bool mFormatConversion = false;
    SampleRateConversionQuality mRateConversion = SampleRateConversionQuality::None;
};

} // namespace oboe
