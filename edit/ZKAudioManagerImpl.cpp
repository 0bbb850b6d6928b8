/*
 * Keeps the edit's audio tracks in step with the mixer that plays them. A new track is described
 * in an AudioTrackInfo, mapped from its composite's time to the edit's, and given to the mixer,
 * whose id becomes the key in mTracks. Later changes are collected by updateTrackData, which runs
 * before lengths are read and before each block is mixed. mTracksMutex guards the map only and is
 * released before the mixer opens files, removes tracks or mixes.
 */
#include "edit/ZKAudioManagerImpl.h"

#include "audio/AudioBuffer.h"
#include "audio/AudioTrackManager.h"
#include "audio/ZKAudioPlayer.h"
#include "core/Log.h"
#include "edit/ZKAudioTrackImpl.h"
#include "edit/ZKCompositeImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ZKEdit {

using ZKVideoEngine::Audio::AudioBuffer;
using ZKVideoEngine::Audio::AudioSourceChannelInfo;
using ZKVideoEngine::Audio::AudioTrackInfo;
using ZKVideoEngine::Audio::AudioTrackManager;

ZKAudioManagerImpl::ZKAudioManagerImpl(ZKEditManagerInternal* editManager)
    : mEditManager(editManager), mTrackManager(new AudioTrackManager()) {}

ZKAudioManagerImpl::~ZKAudioManagerImpl() {
    // Unbinding waits for a callback still pulling from this manager.
    if (mPlayer != nullptr && mPlayer->audioManager() == this) mPlayer->setAudioManager(nullptr);
    mPlayer = nullptr;
    delete mTrackManager;
}

void ZKAudioManagerImpl::bindPlayer(ZKAudioPlayer* player) {
    if (player == nullptr) {
        if (mPlayer != nullptr && mPlayer->audioManager() == this) mPlayer->setAudioManager(nullptr);
        mPlayer = nullptr;
        return;
    }
    // The player is only referenced; this class does not delete it.
    mPlayer = player;
    player->setAudioManager(this);
}

// ---- tracks ----

void ZKAudioManagerImpl::mapToEdit(ZKAudioTrackImpl* track, AudioTrackInfo& info) {
    ZKCompositeImpl* composite = track->internalComposite();
    // A track without a composite already has its times on the edit's scale.
    if (composite == nullptr) return;
    const ZKCompositeImpl::ZKAudioExtraData& place = composite->audioExtraData();
    const double o = place.offset;
    // Zero, negative, infinite or NaN speeds count as 1, which keeps the divisions below valid.
    const double g = place.speed > 0 && std::isfinite(place.speed) ? place.speed : 1.0;
    // With offset 10 and speed 2, a track from 4 to 8 lands on 12 to 14, and its own speed is
    // doubled. A clip of 11 to 13 then cuts the out point to 13.
    info.startTime = float(o + info.startTime / g);
    info.inPoint = float(std::max(place.clipStart, o + info.inPoint / g));
    info.outPoint = float(std::min(place.clipEnd, o + info.outPoint / g));
    info.speed = float(info.speed * g);
    // Either side can silence the track: both it and its composite must be enabled.
    info.enabled = info.enabled && place.enabled;
}

// Takes over the track: on failure it is deleted here, so callers must not use their pointer after
// a null result.
ZKAudioTrackImpl* ZKAudioManagerImpl::registerTrack(ZKAudioTrackImpl* track, ZKVE_ERROR_CODE* error) {
    AudioTrackInfo info;
    // The result is not needed, because a new track is handed over in any case.
    track->takeChanges(info);
    mapToEdit(track, info);
    // The file is opened outside the map lock: the mix goes on meanwhile.
    const std::string id = mTrackManager->addTrack(info);
    if (id.empty()) {
        // Logged before the delete, since the message reads the track's path.
        androidLogE("audio track refused: %s cannot be played", track->resource()->resourcePath().c_str());
        delete track;
        if (error) *error = ZKVE_ERROR_FAILED;
        return nullptr;
    }
    // Set before the track enters the map, so a thread that finds it there sees its id.
    track->setEngineId(id);
    {
        std::lock_guard<std::mutex> lock(mTracksMutex);
        mTracks[id] = track;
    }
    if (error) *error = ZKVE_ERROR_NONE;
    return track;
}

ZKAudioTrackImpl* ZKAudioManagerImpl::addAudioTrack(ZKCompositeImpl* composite, const ZKVEResource& resource,
                                                    double duration, ZKVE_ERROR_CODE* error) {
    if (!resource.isValid()) {
        androidLogE("addAudioTrack: the resource %s is not valid", resource.resourcePath().c_str());
        if (error) *error = ZKVE_ERROR_INVALID_RESOURCE;
        return nullptr;
    }
    if (resource.resourceType() != ZKVE_RESOURCE_AUDIO_FILE &&
        resource.fileType() != ZKVE_MEDIA_FILE_VIDEO_SEQUENCE) {
        androidLogE("addAudioTrack: the resource %s is neither an audio file nor a video sequence",
                    resource.resourcePath().c_str());
        if (error) *error = ZKVE_ERROR_RESOURCE_TYPE_MISMATCH;
        return nullptr;
    }
    // Refuses NaN and infinities before they can reach the track's times.
    if (!std::isfinite(duration)) {
        androidLogE("addAudioTrack: duration %f refused", duration);
        if (error) *error = ZKVE_ERROR_FAILED;
        return nullptr;
    }
    return registerTrack(new ZKAudioTrackImpl(composite, resource, duration), error);
}

ZKAudioTrackImpl* ZKAudioManagerImpl::addTrackByCopy(ZKCompositeImpl* composite, ZKAudioTrackImpl* track,
                                                     ZKVE_ERROR_CODE* error) {
    if (track == nullptr) {
        if (error) *error = ZKVE_ERROR_FAILED;
        return nullptr;
    }
    // The copy is registered like a new track and gets its own id from the mixer.
    return registerTrack(new ZKAudioTrackImpl(composite, track), error);
}

ZKAudioTrackImpl* ZKAudioManagerImpl::addTrackFromJson(ZKCompositeImpl* composite, const rapidjson::Value& record,
                                                       ZKVE_ERROR_CODE* error) {
    auto* track = new ZKAudioTrackImpl(composite, record);
    // A record naming no file that can be opened (or a refused path) is not
    // handed to the mixer at all.
    if (!track->isValid()) {
        androidLogE("audio track record refused: it names no sound that can be opened");
        delete track;
        if (error) *error = ZKVE_ERROR_INVALID_RESOURCE;
        return nullptr;
    }
    return registerTrack(track, error);
}

void ZKAudioManagerImpl::removeTrack(const std::string& id) {
    {
        std::lock_guard<std::mutex> lock(mTracksMutex);
        // An unknown or already removed id ends here, so the mixer is told only once. The track
        // object itself is not deleted.
        if (mTracks.erase(id) == 0) return;
    }
    mTrackManager->removeTrack(id);
}

ZKAudioTrackImpl* ZKAudioManagerImpl::track(const std::string& id) {
    // The lock covers the lookup, not the use of the returned pointer.
    std::lock_guard<std::mutex> lock(mTracksMutex);
    auto it = mTracks.find(id);
    return it == mTracks.end() ? nullptr : it->second;
}

std::vector<ZKVEAudioTrack*> ZKAudioManagerImpl::tracks() {
    std::lock_guard<std::mutex> lock(mTracksMutex);
    std::vector<ZKVEAudioTrack*> list;
    list.reserve(mTracks.size());
    for (auto& entry : mTracks) list.push_back(entry.second);
    return list;
}

// The caller must hold mTracksMutex; a std::mutex cannot be locked twice by the same thread.
void ZKAudioManagerImpl::updateTrackDataLocked() {
    for (auto& entry : mTracks) {
        AudioTrackInfo info;
        // False means there is nothing to pass on, which spares the mixer an update for this
        // track.
        if (!entry.second->takeChanges(info)) continue;
        mapToEdit(entry.second, info);
        mTrackManager->updateTrackInfo(entry.first, info);
    }
}

void ZKAudioManagerImpl::updateTrackData() {
    std::lock_guard<std::mutex> lock(mTracksMutex);
    updateTrackDataLocked();
}

// ---- the mix ----

void ZKAudioManagerImpl::setDuration(double seconds) {
    if (!std::isfinite(seconds)) {
        androidLogE("audio setDuration: %f refused", seconds);
        return;
    }
    // Zero or less is stored as 0, which remainSamples reads as no length set; the mixer still
    // receives the value as given.
    mTotalLength = seconds > 0 ? seconds : 0.0;
    mTrackManager->setTotalLength(float(seconds));
}

double ZKAudioManagerImpl::duration() {
    // Pending track edits are passed on first, so that the length includes them.
    updateTrackData();
    return mTrackManager->getDuration();
}

double ZKAudioManagerImpl::maxTrackOutPoint() {
    updateTrackData();
    return mTrackManager->getMaxOutPoint();
}

void ZKAudioManagerImpl::seek(double seconds) {
    if (!std::isfinite(seconds)) {
        androidLogE("audio seek: %f refused", seconds);
        return;
    }
    mTrackManager->setPosition(float(seconds));
}

double ZKAudioManagerImpl::currentTime() { return mTrackManager->getCurrentPosition(); }

long ZKAudioManagerImpl::currentSamplePosition() {
    // Rounds to the nearest sample; a plain cast would cut a position just below a sample down to
    // the previous one.
    return long(std::llround(mTrackManager->getCurrentPosition() * kSampleRate));
}

long ZKAudioManagerImpl::remainSamples() {
    // Without a total length the mix is as long as its tracks; the engine's
    // unset length (-1) would make every remainder negative.
    const double total = mTotalLength.load() > 0 ? mTotalLength.load() : maxTrackOutPoint();
    // Negative once the position has passed the end. Since maxTrackOutPoint locks mTracksMutex,
    // this must not be called with that lock held.
    return long(std::llround(total * kSampleRate)) - currentSamplePosition();
}

void ZKAudioManagerImpl::start(int blockSize) {
    if (blockSize <= 0) {
        androidLogE("audio start: block size %d refused", blockSize);
        return;
    }
    // The mixer learns the block size and sample rate before it is started.
    mTrackManager->prepareToPlay(blockSize, outputSampleRate());
    mTrackManager->start();
}

void ZKAudioManagerImpl::stop() { mTrackManager->stop(); }

bool ZKAudioManagerImpl::isStreamFinished() { return mTrackManager->hasEndReached(); }

// Returns one malloc'ed array of n floats per channel; the caller owns them and must release each
// with std::free. n has to fit an int, as the buffer is sized with one.
std::vector<float*> ZKAudioManagerImpl::getNextBlock(unsigned long n) {
    updateTrackData();
    std::vector<float*> arrays;
    AudioBuffer<float> buffer(kChannels, int(n));
    // Samples the mixer does not write stay silent.
    buffer.clear();
    mTrackManager->getNextAudioBlock(AudioSourceChannelInfo(buffer));
    for (int c = 0; c < kChannels; ++c) {
        // Asks for at least one float, because malloc(0) may return null and would look like a
        // failure.
        auto* a = static_cast<float*>(std::malloc(std::max<unsigned long>(n, 1) * sizeof(float)));
        if (a == nullptr) {
            // The arrays of earlier channels have no owner yet, so they are freed before throwing.
            for (float* p : arrays) std::free(p);
            throw std::bad_alloc();
        }
        if (n > 0) std::memcpy(a, buffer.getReadPointer(c), n * sizeof(float));
        arrays.push_back(a);
    }
    return arrays;
}

} // namespace ZKEdit
