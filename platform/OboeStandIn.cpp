/*
 * Plays the part of an audio output device: a started stream either gets a thread that calls its
 * data callback at the pace of real time, or, in manual mode, waits for pump() to call it.
 * openManagedStream fills in the stream's settings and counts it, and close() stops the thread and
 * takes it off the count. The counters, peak and mode flags are process-wide atomics shared by all
 * streams, while a mutex in each stream keeps its data callbacks from overlapping.
 */
#include "OboeStandIn.h"

#include <chrono>
#include <cmath>

namespace oboe {

namespace {
std::atomic<bool> gManual{false};
std::atomic<bool> gFailOpens{false};
std::atomic<int> gOpens{0};
std::atomic<int> gOpenStreams{0};
std::atomic<int64_t> gThreadedCallbacks{0};
std::atomic<float> gThreadedPeak{0.f};
std::atomic<int64_t> gThreadedSoundingFrames{0};

// Folds one interleaved buffer into the shared peak and frame count. For two channels, {0, -0.5,
// 0, 0} gives a peak of 0.5 and one sounding frame, since a frame counts once however many of its
// channels are not zero.
void captureThreaded(const std::vector<float>& buffer, int32_t channels) {
    float peak = 0.f;
    int64_t sounding = 0;
    for (size_t i = 0; i + size_t(channels) <= buffer.size(); i += size_t(channels)) {
        bool any = false;
        for (int32_t c = 0; c < channels; ++c) {
            const float v = std::fabs(buffer[i + size_t(c)]);
            if (v > peak) peak = v;
            any = any || v != 0.f;
        }
        if (any) ++sounding;
    }
    // A failed exchange reloads old, so the loop ends once the peak is stored or another stream's
    // thread has stored one at least as large.
    float old = gThreadedPeak.load();
    while (peak > old && !gThreadedPeak.compare_exchange_weak(old, peak)) {
    }
    gThreadedSoundingFrames += sounding;
}
} // namespace

const char* convertToText(AudioApi api) {
    switch (api) {
    case AudioApi::Unspecified: return "Unspecified";
    case AudioApi::OpenSLES: return "OpenSLES";
    case AudioApi::AAudio: return "AAudio";
    }
    return "Unrecognized";
}

const char* convertToText(Result result) {
    switch (result) {
    case Result::OK: return "OK";
    case Result::ErrorDisconnected: return "ErrorDisconnected";
    case Result::ErrorIllegalArgument: return "ErrorIllegalArgument";
    case Result::ErrorInternal: return "ErrorInternal";
    case Result::ErrorInvalidState: return "ErrorInvalidState";
    case Result::ErrorClosed: return "ErrorClosed";
    default: return "Unrecognized";
    }
}

AudioStream::~AudioStream() { close(); }

Result AudioStream::requestStart() {
    const StreamState state = mState.load();
    if (state == StreamState::Closed || state == StreamState::Disconnected) return Result::ErrorClosed;
    if (state == StreamState::Started) return Result::OK;
    mState = StreamState::Started;
    if (!gManual.load()) {
        // Set before the thread exists, since callbackLoop leaves at once when it reads false.
        mRunThread = true;
        mThread = std::thread(&AudioStream::callbackLoop, this);
    }
    return Result::OK;
}

// A callback may stop or close its own stream. The thread cannot join itself, so in that case only
// the flag is cleared and the loop ends after the callback returns.
void AudioStream::stopThread() {
    mRunThread = false;
    if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id()) mThread.join();
}

Result AudioStream::requestStop() {
    stopThread();
    if (mState.load() == StreamState::Started) mState = StreamState::Stopped;
    return Result::OK;
}

Result AudioStream::close() {
    if (mState.load() == StreamState::Closed) return Result::OK;
    stopThread();
    // The exchange returns the state before closing, so a stream that never got past
    // Uninitialized, and so was never counted as open, does not lower the count. A second close()
    // has already returned above.
    if (mState.exchange(StreamState::Closed) != StreamState::Uninitialized) --gOpenStreams;
    return Result::OK;
}

void AudioStream::callbackLoop() {
    // Without a requested callback size one burst is used: at 48000 Hz that is 48000 / 250 = 192
    // frames, which makes a period of 4 ms.
    const int32_t frames = mFramesPerCallback > 0 ? mFramesPerCallback : mFramesPerBurst;
    const auto period = std::chrono::nanoseconds(int64_t(1e9 * frames / mSampleRate));
    auto next = std::chrono::steady_clock::now();
    std::vector<float> buffer(size_t(frames) * size_t(mChannelCount));
    while (mRunThread.load()) {
        DataCallbackResult result;
        {
            std::lock_guard<std::mutex> lock(mCallbackMutex);
            result = mCallback->onAudioReady(this, buffer.data(), frames);
        }
        ++gThreadedCallbacks;
        captureThreaded(buffer, mChannelCount);
        if (result == DataCallbackResult::Stop) {
            mState = StreamState::Stopped;
            return;
        }
        // The deadline advances from the previous deadline and not from the current time, so time
        // spent in the callback does not add up as drift. After a late callback the sleep returns
        // at once until the schedule is caught up.
        next += period;
        std::this_thread::sleep_until(next);
    }
}

void StreamDeleterFunctor::operator()(AudioStream* stream) const {
    if (stream == nullptr) return;
    stream->close();
    delete stream;
}

Result AudioStreamBuilder::openManagedStream(ManagedStream& stream) {
    // Both refusals come before anything is created or counted, and leave the caller's stream
    // pointer as it was.
    if (gFailOpens.load() || mCallback == nullptr) return Result::ErrorInternal;
    if (mDirection != Direction::Output) return Result::ErrorIllegalArgument;
    ManagedStream opened(new AudioStream());
    AudioStream* s = opened.get();
    s->mDirection = mDirection;
    s->mChannelCount = mChannelCount > 0 ? mChannelCount : 2;
    s->mSampleRate = mSampleRate > 0 ? mSampleRate : 48000;
    s->mFormat = mFormat == AudioFormat::Unspecified ? AudioFormat::Float : mFormat;
    s->mSharingMode = mSharingMode;
    s->mPerformanceMode = mPerformanceMode;
    s->mUsage = mUsage;
    s->mContentType = mContentType;
    s->mFramesPerCallback = mFramesPerCallback;
    // A burst of about 4 ms, as low-latency devices offer.
    s->mFramesPerBurst = s->mSampleRate / 250;
    s->mDeviceId = mDeviceId > 0 ? mDeviceId : 1;
    s->mCallback = mCallback;
    s->mState = StreamState::Open;
    ++gOpens;
    ++gOpenStreams;
    stream = std::move(opened);  // the previous stream, if any, is closed here
    return Result::OK;
}

struct StandInAccess {
    static std::mutex& callbackMutex(AudioStream* s) { return s->mCallbackMutex; }
    static std::vector<float>& scratch(AudioStream* s) { return s->mScratch; }
    static void stopThread(AudioStream* s) { s->stopThread(); }
};

namespace standin {

void setManualMode(bool manual) { gManual = manual; }
void setFailOpens(bool fail) { gFailOpens = fail; }
int opensCount() { return gOpens.load(); }
int openStreams() { return gOpenStreams.load(); }
int64_t threadedCallbacks() { return gThreadedCallbacks.load(); }
void resetThreadedCapture() {
    gThreadedPeak = 0.f;
    gThreadedSoundingFrames = 0;
}
float threadedPeak() { return gThreadedPeak.load(); }
int64_t threadedSoundingFrames() { return gThreadedSoundingFrames.load(); }

// Works on the stream's own scratch buffer and returns a copy of it, so 192 frames of a stereo
// stream give 384 samples. The callback's result is ignored: a Stop neither ends the loop nor
// changes the stream's state.
std::vector<float> pump(AudioStream* stream, int32_t numFrames, int callbacks, std::vector<float>* capture) {
    std::vector<float>& buffer = StandInAccess::scratch(stream);
    const size_t count = size_t(numFrames) * size_t(stream->getChannelCount());
    for (int i = 0; i < callbacks; ++i) {
        // Filled with a marker, so that samples the callback leaves unwritten show.
        buffer.assign(count, -12345.f);
        std::lock_guard<std::mutex> lock(StandInAccess::callbackMutex(stream));
        stream->getCallback()->onAudioReady(stream, buffer.data(), numFrames);
        if (capture != nullptr) capture->insert(capture->end(), buffer.begin(), buffer.end());
    }
    return buffer;
}

// The callback pointer is read before close() because the last report may replace or free the
// stream, after which only the pointer's value may be passed on. The caller blocks in join(), so
// it must not hold a lock that the error reports need.
void injectDisconnect(AudioStream* stream) {
    std::thread library([stream] {
        StandInAccess::stopThread(stream);
        AudioStreamCallback* callback = stream->getCallback();
        callback->onErrorBeforeClose(stream, Result::ErrorDisconnected);
        stream->close();
        callback->onErrorAfterClose(stream, Result::ErrorDisconnected);
    });
    library.join();
}

} // namespace standin
} // namespace oboe
