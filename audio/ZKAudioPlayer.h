#pragma once
// Plays the edit's sound on the device: one float, two-channel, 44100 Hz
// output stream whose data callback writes silence while paused or unbound,
// and otherwise one block pulled from the bound audio manager, interleaved.
//
// The callback runs on the stream's thread; the GL thread sets paused and
// binds or unbinds the manager. Binding waits for a callback that may still
// hold the previous manager, so the player never pulls from a manager that
// is gone once unbound. Callbacks number themselves instead of taking a lock,
// so a stream that calls back without pause cannot starve the binding.

#include "audio/AudioBlockProvider.h"

#include <oboe/Oboe.h>

#include <atomic>
#include <cstdint>
#include <mutex>

class ZKAudioPlayer : public oboe::AudioStreamCallback {
public:
    explicit ZKAudioPlayer(ZKVideoEngine::Audio::AudioBlockProvider* audioManager);
    ~ZKAudioPlayer() override;
    ZKAudioPlayer(const ZKAudioPlayer&) = delete;
    ZKAudioPlayer& operator=(const ZKAudioPlayer&) = delete;

    oboe::DataCallbackResult onAudioReady(oboe::AudioStream* stream, void* audioData, int32_t numFrames) override;
    void onErrorBeforeClose(oboe::AudioStream* stream, oboe::Result error) override;
    void onErrorAfterClose(oboe::AudioStream* stream, oboe::Result error) override;

    // Opens and starts a new stream, replacing (and closing) any previous one.
    void openStream();
    void setPaused(bool paused) { mPaused.store(paused); }
    bool isPaused() const { return mPaused.load(); }
    // Rebinds the player; null unbinds it. Returns after any callback still
    // pulling from the previous manager has finished, so the caller may then
    // delete that manager.
    void setAudioManager(ZKVideoEngine::Audio::AudioBlockProvider* audioManager);
    ZKVideoEngine::Audio::AudioBlockProvider* audioManager() const { return mAudioManager.load(); }
    oboe::AudioStream* stream() const { return mStream.get(); }

    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

private:
    oboe::ManagedStream mStream;
    std::atomic<ZKVideoEngine::Audio::AudioBlockProvider*> mAudioManager;
    std::atomic<bool> mPaused{true};
    // Callbacks run one at a time; the last started and the last finished.
    std::atomic<uint64_t> mCallbacksStarted{0};
    std::atomic<uint64_t> mCallbacksFinished{0};
    std::mutex mStreamMutex;   // serialises stream replacement
};
