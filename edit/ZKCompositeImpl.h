#pragma once
// A composite of the edit: a render composition of the edit's renderer with
// its size, frame rate and duration, the tracks that draw into it and its
// ordered groups. The edit manager is the root composite; sub-composites are
// made by the edit manager and can be shown by media tracks through
// composite resources, so composites nest.
//
// Locks: the composite mutex guards the group list; a group's own mutex its
// track list; where both are taken the composite's comes first. The track
// map is changed only on the thread that owns the edit.

#include "edit/ZKJsonWriter.h"
#include "edit/ZKVEComposite.h"
#include "engine/gl/GLTexture.h"

#include <rapidjson/document.h>

#include <atomic>
#include <cfloat>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {
class RenderAVLayer;
class RenderComp;
class TimeUnit;
} // namespace Core
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKCompositeTransition;
class ZKEditManagerInternal;
class ZKRenderTrackImpl;
class ZKTrackGroupImpl;

class ZKCompositeImpl : public ZKVEComposite {
public:
    // Where the composite's sound lies on the root timeline when a media
    // track of another composite shows it.
    struct ZKAudioExtraData {
        double offset = 0;
        double clipStart = 0;
        double clipEnd = DBL_MAX;
        float speed = 1.0f;
        bool enabled = true;
    };

    // The root part of the edit manager: no render composition until set.
    explicit ZKCompositeImpl(ZKEditManagerInternal* manager);
    // A sub-composite of its own size, frame rate and duration. The edit
    // manager checks the size before it makes one.
    ZKCompositeImpl(ZKEditManagerInternal* manager, int width, int height, double fps, long durationInFrames);
    // A sub-composite that follows the edit's size and frame rate.
    ZKCompositeImpl(ZKEditManagerInternal* manager, long durationInFrames);
    // From its record in the project document.
    ZKCompositeImpl(ZKEditManagerInternal* manager, const rapidjson::Value& record);
    // A copy with a new id: copies of the source's tracks, in groups like
    // the source's.
    ZKCompositeImpl(ZKEditManagerInternal* manager, ZKCompositeImpl* source);
    ~ZKCompositeImpl() override;

    ZKVEEditManager* editManager() override;
    int width() override;
    int height() override;
    // Rounded to the nearest integer.
    int fps() override;
    long frames() override;
    double duration() override;
    double contentMaxTime(bool excludeAudio) override;
    // The render composition's name; the root's is the edit's main composition name.
    std::string uuid() override;

    ZKVETrackGroup* addGroupAtIndex(int index) override;
    ZKVETrackGroup* group(const std::string& id) override;
    ZKVETrackGroup* groupAtIndex(int index) override;
    void moveGroupTo(const std::string& id, int index) override;
    void deleteGroup(const std::string& id) override;
    std::vector<ZKVETrackGroup*> groups() override;

    void setDurationInFrame(long frames) override;
    void setDuration(double seconds) override;
    bool setCurrentTime(double seconds) override;
    bool setCurrentFrame(long frame) override;
    bool isComeToEnd() override;
    bool stepForward() override;
    long currentFrame() override;
    // One frame of the groups into the render composition
    // (ZKCompositeImplDraw.cpp).
    void draw() override;
    unsigned outputTexture() override;

    ZKVEMediaTrack* createMediaTrack(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    ZKVEMediaTrack* createMediaTrack(const ZKVEResource& resource, double duration, ZKVE_ERROR_CODE* code) override;
    ZKVEStickerTrack* createStickerTrack(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    ZKVEStickerTrack* createStickerTrack(const ZKVEResource& resource, double duration,
                                         ZKVE_ERROR_CODE* code) override;
    ZKVETextTrack* createTextTrack(double duration, ZKVE_ERROR_CODE* code) override;
    ZKVEAudioTrack* createAudioTrack(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    ZKVEAudioTrack* createAudioTrack(const ZKVEResource& resource, double duration, ZKVE_ERROR_CODE* code) override;
    void deleteTrack(const std::string& id) override;
    ZKVETrack* cloneTrack(const std::string& id) override;
    ZKVETrack* cloneTrack(ZKVETrack* track) override;
    ZKVETrack* track(const std::string& id) override;
    std::map<std::string, ZKVETrack*> tracks() override;

    ZKVETrack* hitTest(float x, float y) override;
    ZKVETrack* hitTest(float x, float y, ZKVETrackType type) override;
    std::vector<ZKVETrack*> hitTestEx(float x, float y) override;
    std::vector<ZKVETrack*> hitTestEx(float x, float y, ZKVETrackType type) override;

    // The composite record of the project document.
    virtual void toJson(ZKJsonWriter& writer);
    virtual void loadFromJson(const rapidjson::Value& record);
    // A track from its record, filed here; null with −1 when the record or
    // the track it describes is not usable.
    ZKVETrack* createTrackFromJson(const rapidjson::Value& record, ZKVE_ERROR_CODE* code);

    ZKEditManagerInternal* internalEditManager() const { return mManager; }
    ZKVideoEngine::Core::RenderComp* renderComp() const { return mComp; }
    bool follow() const { return mFollow; }
    bool isEditManager();
    // Stored geometry of tracks is rescaled on load only then.
    bool needRescale();
    void unprepare();

    // Any thread: the local time of the last frame that looked at one of
    // the composite's tracks (the frame rewrites the composition's own
    // time); before any frame has, the edit's current frame as the host set
    // it for the root, the start for a sub-composite.
    double shownTime();
    // GL thread, from a track's visibility step.
    void noteFrameTime(double seconds) {
        mFrameTime.store(seconds, std::memory_order_relaxed);
        mFrameTimeNoted.store(true, std::memory_order_release);
    }

    const ZKAudioExtraData& audioExtraData() const { return mAudioExtraData; }
    void setAudioExtraData(const ZKAudioExtraData& data);

    // True when a media track of this composite, or of a composite it shows,
    // shows other: showing other here would make it contain itself.
    bool shows(ZKCompositeImpl* other);

    // Clears the composite first when it already had a composition.
    void setCurrentComp(ZKVideoEngine::Core::RenderComp* comp);
    // Deletes the groups and the tracks.
    void releaseTracks();
    // Deletes groups, tracks and transition objects, and removes the render
    // composition from the renderer unless it is the renderer's main one.
    void clear();

    // The source times the visible tracks of the groups need at time.
    void generateSourceTime(const ZKVideoEngine::Core::TimeUnit& time,
                            std::map<std::string, std::vector<double>>& sourceTimes);
    // With fresh, a new texture of the composite's size that the caller owns;
    // otherwise the composite's own, made on first use.
    unsigned getEffectTempTexture(bool fresh);

    // The transition a media track hands over with, or null; its length, 0
    // without one.
    static ZKCompositeTransition* transitionOf(ZKVETrack* track);
    static double transitionDurationOf(ZKVETrack* track);

protected:
    // The root part's manager is the object being destroyed: the base's
    // destructor must not reach it.
    void forgetManager() { mManager = nullptr; }
    // Visits the tracks after a change of duration or audio placement.
    void updateTracksAudio(bool toNested);

private:
    void makeComp(int width, int height, double fps, long durationInFrames, const std::string& name);
    // Files a new track; it joins no group.
    void fileTrack(ZKVETrack* track);
    // Takes an audio track out of the edit's mix and deletes it.
    void dropAudioTrack(ZKVETrack* track);
    // Frees a picture track on the GL thread, before its next frame.
    void deleteLater(ZKVETrack* track);
    std::vector<ZKVETrack*> hitTracks(float x, float y, int type, bool all);
    // The picture tracks of the groups that draw now, in drawing order.
    std::vector<std::vector<ZKRenderTrackImpl*>> visibleTracks();
    // The composition's own drawing, at its current time, then its layer
    // list is emptied.
    void drawComp();
    // A texture of the composition's size, added to the ones this composite
    // owns (they rotate with the composition's own once a transition draws).
    unsigned makeCompTexture();
    void dropCompTexture(unsigned texture);
    void releaseTransitionObjects();
    void writeTracks(ZKJsonWriter& writer);
    static double trackDisplayTimeOf(ZKVETrack* track);

    ZKAudioExtraData mAudioExtraData;
    ZKEditManagerInternal* mManager;
    ZKVideoEngine::Core::RenderComp* mComp = nullptr;
    bool mFollow = false;
    std::mutex mMutex;
    std::vector<ZKVETrackGroup*> mGroups;
    std::map<std::string, ZKVETrack*> mTracks;
    ZKVideoEngine::Core::GLTexture mTransitionTarget;
    ZKVideoEngine::Core::GLTexture mTempTexture;
    ZKVideoEngine::Core::RenderAVLayer* mTransitionLayer = nullptr;
    std::string mTransitionSourceId;
    // Every texture this composite made for the transitions, wherever it is
    // in the rotation (the composition's two included, once taken over).
    std::vector<unsigned> mOwnedTextures;
    std::atomic<double> mFrameTime{0};
    std::atomic<bool> mFrameTimeNoted{false};
};

} // namespace ZKEdit
