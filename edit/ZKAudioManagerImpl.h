#pragma once
// The edit's sound: one track manager of the audio engine, the edit's audio
// tracks registered with it by id, and the push of changed tracks before
// every pull, with their times mapped from their composite's timeline onto
// the edit's (a nested composite's offset, clip range and speed).
//
// Threads: tracks are created, removed and edited on the GL thread; blocks
// are pulled on the output's callback thread (preview) or the GL thread
// (export). The map lock guards the track map and is held while the changed
// tracks are pushed, so a pull never sees a half-added or removed track; a
// track's own lock guards its description. Order: map lock, then a track's
// lock, then the engine's.
//
// The output player is bound through bindPlayer(); the destructor unbinds it
// first, which waits for a callback still pulling, so the player never
// pulls from a destroyed manager.

#include "audio/AudioBlockProvider.h"
#include "edit/ZKVEAudioManager.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVETypes.h"

#include <rapidjson/document.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class ZKAudioPlayer;

namespace ZKVideoEngine {
namespace Audio {
class AudioTrackManager;
struct AudioTrackInfo;
} // namespace Audio
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKAudioTrackImpl;
class ZKCompositeImpl;
class ZKEditManagerInternal;

class ZKAudioManagerImpl : public ZKVEAudioManager, public ZKVideoEngine::Audio::AudioBlockProvider {
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    explicit ZKAudioManagerImpl(ZKEditManagerInternal* editManager);
    ~ZKAudioManagerImpl() override;

    // Null with the error when refused; the error is written when not null.
    ZKAudioTrackImpl* addAudioTrack(ZKCompositeImpl* composite, const ZKVEResource& resource, double duration,
                                    ZKVE_ERROR_CODE* error);
    ZKAudioTrackImpl* addTrackByCopy(ZKCompositeImpl* composite, ZKAudioTrackImpl* track, ZKVE_ERROR_CODE* error);
    ZKAudioTrackImpl* addTrackFromJson(ZKCompositeImpl* composite, const rapidjson::Value& record,
                                       ZKVE_ERROR_CODE* error);
    // The track object stays its owner's to delete.
    void removeTrack(const std::string& id);
    ZKAudioTrackImpl* track(const std::string& id);
    std::vector<ZKVEAudioTrack*> tracks() override;

    void setDuration(double seconds) override;
    double duration() override;
    double maxTrackOutPoint() override;
    void seek(double seconds) override;
    double currentTime() override;
    long currentSamplePosition() override;
    long remainSamples() override;
    int outputSampleRate() const override { return kSampleRate; }
    int outputChannelCount() const override { return kChannels; }
    void start(int blockSize) override;
    bool isStreamFinished() override;
    std::vector<float*> getNextBlock(unsigned long n) override;
    void stop() override;

    // Pushes the changed tracks to the engine.
    void updateTrackData();
    // Binds the output player to this manager (null unbinds the last one).
    void bindPlayer(ZKAudioPlayer* player);
    ZKVideoEngine::Audio::AudioTrackManager* trackManager() const { return mTrackManager; }

private:
    ZKAudioTrackImpl* registerTrack(ZKAudioTrackImpl* track, ZKVE_ERROR_CODE* error);
    void updateTrackDataLocked();
    // The description as the edit's timeline sees it.
    static void mapToEdit(ZKAudioTrackImpl* track, ZKVideoEngine::Audio::AudioTrackInfo& info);

    ZKEditManagerInternal* mEditManager;
    ZKVideoEngine::Audio::AudioTrackManager* mTrackManager;
    std::map<std::string, ZKAudioTrackImpl*> mTracks;
    std::mutex mTracksMutex;
    // The total length set; 0 or less: none, the tracks decide.
    std::atomic<double> mTotalLength{0};
    ZKAudioPlayer* mPlayer = nullptr;
};

} // namespace ZKEdit
