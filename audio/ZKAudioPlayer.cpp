/*
 * Owns an Oboe output stream and feeds it from a block provider that can be swapped while it
 * plays. openStream builds and starts the stream, Oboe then calls onAudioReady for each buffer,
 * and the error callback opens a successor when a stream dies. Two counters tie the callback to
 * setAudioManager. Constructing the player opens nothing, and the pause flag starts set.
 */
#include "audio/ZKAudioPlayer.h"

#include <android/log.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
const char* const kTag = "oboe player";
}

ZKAudioPlayer::ZKAudioPlayer(ZKVideoEngine::Audio::AudioBlockProvider* audioManager) : mAudioManager(audioManager) {}

ZKAudioPlayer::~ZKAudioPlayer() {
    std::lock_guard<std::mutex> lock(mStreamMutex);
    if (mStream) mStream->close();
    mStream.reset();
}

void ZKAudioPlayer::openStream() {
    // An error callback can reopen while another thread opens or destroys; the mutex keeps those
    // changes of mStream apart.
    std::lock_guard<std::mutex> lock(mStreamMutex);
    oboe::AudioStreamBuilder builder;
    builder.setCallback(this)
        ->setDirection(oboe::Direction::Output)
        ->setSharingMode(oboe::SharingMode::Shared)
        ->setPerformanceMode(oboe::PerformanceMode::None)
        ->setFormat(oboe::AudioFormat::Float)
        ->setChannelCount(kChannels)
        ->setSampleRate(kSampleRate)
        ->setUsage(oboe::Usage::Media)
        ->setContentType(oboe::ContentType::Music)
        ->setChannelConversionAllowed(false)
        ->setFormatConversionAllowed(false)
        ->setSampleRateConversionQuality(oboe::SampleRateConversionQuality::None);
    if (builder.openManagedStream(mStream) != oboe::Result::OK || !mStream) {
        // Stays silent until a later open succeeds.
        mStream.reset();
        return;
    }
    mStream->requestStart();
    __android_log_print(ANDROID_LOG_ERROR, kTag, "api: %s", oboe::convertToText(mStream->getAudioApi()));
    __android_log_print(ANDROID_LOG_ERROR, kTag, "bufferCapacityInFrames: %d", mStream->getBufferCapacityInFrames());
    __android_log_print(ANDROID_LOG_ERROR, kTag, "framesPerCallback: %d", mStream->getFramesPerCallback());
    __android_log_print(ANDROID_LOG_ERROR, kTag, "framesPerBurst: %d", mStream->getFramesPerBurst());
    __android_log_print(ANDROID_LOG_ERROR, kTag, "deviceId: %d", mStream->getDeviceId());
}

// Must not be called from inside the data callback, which would wait for itself forever. With 8
// callbacks started and 7 finished, it sleeps in 1 ms steps until the eighth stores its number.
void ZKAudioPlayer::setAudioManager(ZKVideoEngine::Audio::AudioBlockProvider* audioManager) {
    mAudioManager.store(audioManager);
    // A callback numbered after this point reads the new manager; one
    // numbered before it may still be using the old one: wait for it.
    const uint64_t started = mCallbacksStarted.load();
    while (mCallbacksFinished.load() < started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

oboe::DataCallbackResult ZKAudioPlayer::onAudioReady(oboe::AudioStream* stream, void* audioData, int32_t numFrames) {
    const int channels = stream->getChannelCount();
    float* out = static_cast<float*>(audioData);
    const size_t total = size_t(numFrames) * size_t(channels);
    // Counted before the manager is loaded; in the other order a rebind could miss a callback that
    // already holds the old pointer.
    const uint64_t number = mCallbacksStarted.fetch_add(1) + 1;
    ZKVideoEngine::Audio::AudioBlockProvider* manager = mAudioManager.load();
    if (mPaused.load() || numFrames <= 0 || manager == nullptr) {
        std::memset(out, 0, total * sizeof(float));
    } else {
        std::vector<float*> block = manager->getNextBlock(static_cast<unsigned long>(numFrames));
        for (int ch = 0; ch < channels; ++ch) {
            // A missing or null channel plays as silence. In stereo, frame 3 of channel 1 lands in
            // out[7].
            const float* source = size_t(ch) < block.size() ? block[size_t(ch)] : nullptr;
            for (int32_t i = 0; i < numFrames; ++i)
                out[size_t(i) * channels + ch] = source != nullptr ? source[i] : 0.f;
        }
        // The arrays belong to this callback once returned, so a provider must allocate them with
        // malloc or a relative.
        for (float* array : block) std::free(array);
    }
    // Stored after the last use of the manager, since this releases a waiting rebind.
    mCallbacksFinished.store(number);
    return oboe::DataCallbackResult::Continue;
}

void ZKAudioPlayer::onErrorBeforeClose(oboe::AudioStream*, oboe::Result) {}

void ZKAudioPlayer::onErrorAfterClose(oboe::AudioStream*, oboe::Result) {
    // The system closed the stream (device change, disconnection): a new one
    // with the same settings; paused and the manager stay as they are.
    openStream();
}
