#pragma once
// The edit's audio track: an audio file, or the sound of a video sequence,
// placed on its composite's timeline. It plays nothing itself: it keeps the
// engine description of itself, marked dirty on every change, which the edit
// audio manager pushes to the mixer before each pull.
//
// Threads: every operation runs on the GL thread; the pulling thread only
// takes a copy of the description through takeChanges(). The description
// lock guards the description and the dirty mark, so a copy never sees a
// half-changed description and no change is lost.
//
// Times: S (start), O (offset) and D (duration) are what the record keeps;
// O and D are seconds of the file, and S is always the in point minus O, so
// a record reads back to the same times at any speed.

#include "audio/AudioTrackInfo.h"
#include "edit/ZKJsonWriter.h"
#include "edit/ZKVEAudioTrack.h"
#include "edit/ZKVEResource.h"

#include <rapidjson/document.h>

#include <mutex>
#include <string>

namespace ZKEdit {

class ZKCompositeImpl;

class ZKAudioTrackImpl : public ZKVEAudioTrack {
public:
    // Of an audio file or a video sequence resource; duration 0 plays the
    // whole resource.
    ZKAudioTrackImpl(ZKCompositeImpl* composite, const ZKVEResource& resource, double duration);
    // A copy with a new id, disabled in the engine until its owner enables it.
    ZKAudioTrackImpl(ZKCompositeImpl* composite, ZKAudioTrackImpl* other);
    ZKAudioTrackImpl(ZKCompositeImpl* composite, const rapidjson::Value& record);
    ~ZKAudioTrackImpl() override;

    bool isValid() override;
    bool enabled() override;
    void setEnable(bool enable) override;
    bool loop() override;
    void setLoop(bool loop) override;
    void moveToTime(double time) override;
    void setStartTime(double time) override;
    void setOffsetTime(double offset) override;
    void setDuration(double duration) override;
    double trackStartTime() override;
    double trackDisplayTime() override;
    double trackOffsetTime() override;
    double trackDuration() override;
    double trackSourceDuration() override;
    bool visibleAtTime(double time) override;
    ZKVETrackType trackType() override { return ZKVE_TRACK_AUDIO; }
    std::string trackId() override;
    std::string groupId() override { return mGroupId; }
    ZKVEComposite* composite() override;

    void setFadeInDuration(double seconds) override;
    void setFadeOutDuration(double seconds) override;
    void setVolume(float volume) override;
    void setPitch(float pitch) override;
    void setSpeed(float speed) override;
    double fadeInDuration() override;
    double fadeOutDuration() override;
    float volume() override;
    float pitch() override;
    float speed() override;
    const ZKVEResource* resource() override { return &mResource; }

    // A copy of the description, taken under its lock.
    ZKVideoEngine::Audio::AudioTrackInfo audioTrackInfo();
    void setInternalEnable(bool enable);
    ZKAudioTrackImpl* clone();

    void setSpeedInternal(float speed, bool retime);
    void addToGroup(const std::string& groupId);
    void removeFromGroup();
    // Takes the given description's times, levels, speed, loop, enabled and
    // sequence, keeping id, path and source duration; not marked dirty.
    void setByInfo(const ZKVideoEngine::Audio::AudioTrackInfo& info);
    // The engine's id once it has accepted the track.
    void setEngineId(const std::string& id);
    // Marks the description changed, as a move of its composite does.
    void markDirty();
    bool isDirty();
    // Pulling thread: when dirty, copies the description into out and clears
    // the mark; false when nothing changed.
    bool takeChanges(ZKVideoEngine::Audio::AudioTrackInfo& out);

    ZKCompositeImpl* internalComposite() const { return mComposite; }
    double storedStart() const { return mStart; }
    double storedOffset() const { return mOffset; }
    double storedDuration() const { return mDurationFile; }

    void toJson(ZKJsonWriter& writer);
    void loadFromJson(const rapidjson::Value& record);

private:
    // Runs f on the description under its lock and marks it dirty.
    template <typename F>
    void edit(F&& f) {
        std::lock_guard<std::mutex> lock(mInfoMutex);
        f(*mInfo);
        mDirty = true;
    }
    void setResourceAndSequence(const ZKVEResource& resource);
    void applyEnabled();

    double mStart = 0;
    double mOffset = 0;
    double mDurationFile = 0;
    ZKCompositeImpl* mComposite;
    bool mEnabled = true;
    bool mInternalEnabled = false;
    bool mDirty = true;
    std::string mGroupId;
    ZKVideoEngine::Audio::AudioTrackInfo* mInfo;
    ZKVEResource mResource;
    std::mutex mInfoMutex;
};

} // namespace ZKEdit
