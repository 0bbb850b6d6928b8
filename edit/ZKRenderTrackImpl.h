#pragma once
// The base of every visual track. It is itself an AV layer of its
// composite's render composition, so the scene renderer draws it with the
// engine's own layer drawing; the track part keeps the editing state around
// the layer: identity, timing, the static transform with flips, one
// keyframe store per animated property, and the five effect lists with the
// drawing objects they share (an effect composition, a spare texture, a
// texture source and a composition source).
//
// Times: the stored start and the raw offset and duration are seconds; the
// raw pair is the content's time (timeline time × the average speed).
//
// Threads: GL thread, except the keyframe calls, which the keyframe mutex
// serialises against the per-frame evaluation, and the timing calls: their
// values (and a media track's stretch) are stored at once under the timing
// mutex (the getters answer them) and reach the layer at the next frame.

#include "core/Vec2.h"
#include "edit/ZKJsonWriter.h"
#include "edit/ZKVERenderTrack.h"
#include "edit/effects/ZKTrackEffectManager.h"
#include "engine/render/RenderAVLayer.h"

#include <rapidjson/document.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {
class AVSource;
class RenderComp;
class RenderManager;
} // namespace Core
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKCompositeImpl;
class ZKEditManagerInternal;
class ZKKeyframeManagerImpl;

class ZKRenderTrackImpl : public virtual ZKVERenderTrack, public ZKVideoEngine::Core::RenderAVLayer {
public:
    using TimeUnit = ZKVideoEngine::Core::TimeUnit;
    using SourceTimes = std::map<std::string, std::vector<double>>;

    ZKRenderTrackImpl(ZKCompositeImpl* composite, ZKVETrackType type);
    // For clone(): a new id, no group; the source's transform, timing,
    // effect lists and keyframes.
    ZKRenderTrackImpl(ZKCompositeImpl* composite, ZKRenderTrackImpl* source);
    // GL thread.
    ~ZKRenderTrackImpl() override;

    // ---- layer ----
    void unprepare() override;
    void preparePropertyForFrame(const TimeUnit& time) override;
    void setLayerStartTime(const TimeUnit& time) override;
    void setLayerInPoint(const TimeUnit& time) override;
    void setLayerDuration(const TimeUnit& time) override;
    bool visibleAtCurrentTime() override;
    void generateSourceTime(const TimeUnit& time, SourceTimes& times) override;
    // Also kept for host threads: the frame cuts the link and restores it.
    void setParentComp(ZKVideoEngine::Core::RenderComp* comp) override;
    // Any thread: the composition the track was last put into, else its
    // composite's (the layer's own link is the frame's).
    ZKVideoEngine::Core::RenderComp* shownComp() const;

    // ---- track ----
    // 1 here; a media track's speed.
    virtual double averageSpeed();
    // The source the layer shows when no effect takes over.
    virtual ZKVideoEngine::Core::AVSource* layerOriginSource() = 0;
    virtual ZKRenderTrackImpl* clone() = 0;
    // The content or its size may have changed: the next frame that prepares
    // the track checks the size and, when it changed, drops the shared
    // drawing objects (rebuilt at the new size on next use) and lays the
    // effect lists out again. Any thread.
    virtual void markTrackContentChanged();
    virtual ZKVideoEngine::Core::Vec2 trackAnchorPoint();
    virtual void updateTimeLine();
    virtual void updateTrackTransformToLayer();
    virtual void addToGroup(const std::string& id);
    virtual void removeFromGroup();

    // Puts the layer (and a track animation's layers) into comp's list.
    void addToCompToRendering(ZKVideoEngine::Core::RenderComp* comp);
    void removeFromRenderComp(ZKVideoEngine::Core::RenderComp* comp);
    ZKCompositeImpl* compositeImpl() const { return mComposite; }
    ZKEditManagerInternal* editManager() const;
    ZKVideoEngine::Core::RenderManager* renderer() const;
    // The frame's keyframed values go into the static properties.
    void updateKeyframeData(long localMs);
    bool transformDirty() const { return mTransformDirty; }

    // ---- the record (ZKRenderTrackImplRecord.cpp) ----
    // Writes "type" and "base" into the object the caller has started; a
    // track kind opens the object, calls this and adds its own key.
    virtual void toJson(ZKJsonWriter& writer);
    // Reads "type" and "base" from the track object, for a fresh track.
    // Positions and scales stored for another edit size are rescaled.
    virtual void loadTrackFromJson(const rapidjson::Value& record);

    // ---- the effect lists; each is made on first use, null when its kind
    // has no maker ----
    ZKTrackEffectManager* filterManager();
    ZKTrackEffectManager* animationManager();
    ZKTrackEffectManager* videoEffectManager();
    ZKTrackEffectManager* genericEffectManager();
    ZKTrackEffectManager* trackAnimationManager();
    ZKTrackEffectManager* existingManager(ZKTrackEffectKind kind) const { return mManagers[static_cast<int>(kind)]; }

    // ---- drawing objects lent to the effect lists ----
    ZKVideoEngine::Core::RenderComp* getEffectComp();
    ZKVideoEngine::Core::GLTexture getEffectTempTexture();
    // The finished result leaves the effect composition for the spare
    // texture; the composition goes on with a fresh one.
    void swapEffectTempTexture();
    ZKVideoEngine::Core::AVSource* getTextureSource();
    ZKVideoEngine::Core::AVSource* getEffectCompSource();

    // ---- ZKVETrack ----
    bool enabled() override { return mTrackEnabled; }
    void setEnable(bool enable) override { mTrackEnabled = enable; }
    bool loop() override { return mLoop; }
    void setLoop(bool loop) override { mLoop = loop; }
    void moveToTime(double time) override;
    void setStartTime(double time) override;
    void setOffsetTime(double offset) override;
    void setDuration(double duration) override;
    double trackStartTime() override;
    double trackDisplayTime() override;
    double trackOffsetTime() override;
    double trackDuration() override;
    bool visibleAtTime(double time) override;
    ZKVETrackType trackType() override { return mTrackType; }
    std::string trackId() override { return mTrackId; }
    std::string groupId() override { return mGroupId; }
    ZKVEComposite* composite() override;

    // ---- ZKVERenderTrack ----
    ZKVEVec2 trackPosition() override { return {mPosition.x, mPosition.y}; }
    ZKVEVec2 trackScale() override { return {mScale.x, mScale.y}; }
    float trackRotation() override { return mRotation; }
    float trackOpacity() override { return mOpacity; }
    ZKVEAffine trackTransform() override;
    void setTrackOpacity(float opacity) override;
    void setTrackPosition(float x, float y) override;
    void setTrackScale(float x, float y) override;
    void setTrackRotation(float degrees) override;
    void setTrackTransform(const ZKVEAffine& transform) override;
    void fitToComposite(bool fill, int margin) override;

    bool addKeyframeData(ZKVEKeyframeType type, long time, const ZKVEVariant& value,
                         ZKVEProgressInterpolatorType easing) override;
    bool addKeyframeData(ZKVEKeyframeType type, long time, const ZKVEVariant& value,
                         const ZKVESegmentPath& path) override;
    bool setKeyframeData(ZKVEKeyframeType type, long time, const ZKVEVariant& value) override;
    bool setKeyframeInterpolator(ZKVEKeyframeType type, long key, ZKVEProgressInterpolatorType easing) override;
    bool setKeyframeInterpolator(ZKVEKeyframeType type, long key, const ZKVESegmentPath& path) override;
    double keyframeInterpolateRatio(ZKVEKeyframeType type, long key, ZKVEVariant& from, ZKVEVariant& to) override;
    void removeKeyframeData(ZKVEKeyframeType type, long time) override;
    size_t keyframeSize(ZKVEKeyframeType type) override;
    std::map<long, ZKVEKeyFrameData> keyframes(ZKVEKeyframeType type) override;
    void clearKeyFrames(ZKVEKeyframeType type) override;

    bool verticalFlippedTrack() override { return mVerticalFlip; }
    bool horizontalFlippedTrack() override { return mHorizontalFlip; }
    void setTrackVerticalFlip(bool flip) override;
    void setTrackHorizontalFlip(bool flip) override;
    int trackWidth() override;
    int trackHeight() override;
    bool trackHitTest(float x, float y) override;

    ZKVEFilterEffect* addFilter(const ZKVEResource& resource, double duration, int index,
                                ZKVE_ERROR_CODE* code) override;
    ZKVEFilterEffect* addFilterByCopy(ZKVEFilterEffect* effect, int index, ZKVE_ERROR_CODE* code) override;
    bool removeFilter(const std::string& id) override;
    ZKVEFilterEffect* getFilter(const std::string& id) override;
    void getFilters(std::vector<ZKVEFilterEffect*>& out) override;
    size_t numFilters() override;

    ZKVEAnimationEffect* addAnimation(const ZKVEResource& resource, double duration, int index,
                                      ZKVE_ERROR_CODE* code) override;
    ZKVEAnimationEffect* addAnimationByCopy(ZKVEAnimationEffect* effect, int index, ZKVE_ERROR_CODE* code) override;
    bool removeAnimation(const std::string& id) override;
    ZKVEAnimationEffect* getAnimation(const std::string& id) override;
    void getAnimations(std::vector<ZKVEAnimationEffect*>& out) override;
    size_t numAnimations() override;

    ZKVEVideoEffect* addVideoEffect(const ZKVEResource& resource, double duration, int index,
                                    ZKVE_ERROR_CODE* code) override;
    ZKVEVideoEffect* addVideoEffectByCopy(ZKVEVideoEffect* effect, int index, ZKVE_ERROR_CODE* code) override;
    bool removeVideoEffect(const std::string& id) override;
    ZKVEVideoEffect* getVideoEffect(const std::string& id) override;
    void getVideoEffects(std::vector<ZKVEVideoEffect*>& out) override;
    size_t numVideoEffects() override;

    ZKVEGenericEffect* addGenericEffect(ZKVEGenericEffectType type, double duration, int index,
                                        ZKVE_ERROR_CODE* code) override;
    ZKVEGenericEffect* addGenericEffectByCopy(ZKVEGenericEffect* effect, int index, ZKVE_ERROR_CODE* code) override;
    bool removeGenericEffect(const std::string& id) override;
    ZKVEGenericEffect* getGenericEffect(const std::string& id) override;
    void getGenericEffects(std::vector<ZKVEGenericEffect*>& out) override;
    size_t numGenericEffects() override;

    ZKVETrackAnimationEffect* addTrackAnimation(const ZKVEResource& resource, double duration, int index,
                                                ZKVE_ERROR_CODE* code) override;
    ZKVETrackAnimationEffect* addTrackAnimationByCopy(ZKVETrackAnimationEffect* effect, int index,
                                                      ZKVE_ERROR_CODE* code) override;
    ZKVETrackAnimationEffect* getTrackAnimation(const std::string& id) override;
    bool removeTrackAnimation(const std::string& id) override;
    void getTrackAnimations(std::vector<ZKVETrackAnimationEffect*>& out) override;
    size_t numTrackAnimationEffects() override;

protected:
    // The transform goes to the layer again at the next frame (the content's
    // size or anchor may have moved).
    void markTransformDirty() {
        std::lock_guard<std::mutex> lock(mKeyframeMutex);
        mTransformDirty = true;
    }
    // Any thread: the layer's stretch, stored with the times and taken over
    // with them at the next frame (at once by a track no frame has seen).
    void setStretchAtNextFrame(double stretch);
    // Caller's thread, after a timing setter stored its values: what must
    // follow the new times at once (a media track's sound). Nothing here.
    virtual void timingStored() {}
    // Any thread: the stored times cover the time of the last frame that
    // looked at the track (before any has, the composite's shown time).
    bool visibleForHitTest();
    TimeUnit timeAt(double seconds) const;
    double parentFps() const;
    // The store's key of a local time in milliseconds.
    long keyOf(long localMs);
    // Queued on the edit's context-safe task queue (the GL thread may still
    // use what the task frees).
    void runOnGLThread(const std::function<void()>& task);
    // After a change of the average speed: the in-point stays, the layer's
    // start and duration follow the speed, and the raw offset and duration
    // are kept exactly (recomputing them from the layer would drift).
    void retimeForSpeed(double inPoint);
    double rawTrackDuration() const {
        std::lock_guard<std::mutex> lock(mTimingMutex);
        return mRawDuration;
    }
    // The layer's present size becomes the one trackWidth() and
    // trackHeight() answer; called where the layer's source or size changes.
    void publishTrackSize();
    // GL thread: the work of a content change, at once. A kind adds its own
    // after the track's; the frame calls it through takeTrackContentChange().
    virtual void trackContentChanged();
    // GL thread, once a frame before the chain runs: a change marked since
    // the last frame is acted on now, at the size just published.
    void takeTrackContentChange();
    // The frame's effect chain, keyframes and transform, without taking a
    // marked change over (preparePropertyForFrame takes it first).
    void prepareChainForFrame(const TimeUnit& time);
    // The width and height ratios from the loaded document's size to this
    // composite's; false when stored geometry is taken as it stands (no
    // rescale wanted, the same size, or a document without a size).
    bool documentRescale(float& sx, float& sy);

private:
    ZKKeyframeManagerImpl* storeFor(ZKVEKeyframeType type);
    ZKTrackEffectManager* manager(ZKTrackEffectKind kind);
    ZKVETrackEffect* addEffect(ZKTrackEffectKind kind, const ZKVEResource* resource, int requiredType,
                               int genericKind, double duration, int index, ZKVE_ERROR_CODE* code);
    ZKVETrackEffect* addEffectByCopy(ZKTrackEffectKind kind, ZKVETrackEffect* effect, int index, bool checkText,
                                     ZKVE_ERROR_CODE* code);
    template <typename T>
    void listEffects(ZKTrackEffectKind kind, std::vector<T*>& out);
    ZKVETrackEffect* findEffect(ZKTrackEffectKind kind, const std::string& id, bool create);
    bool removeEffectOf(ZKTrackEffectKind kind, const std::string& id, bool create);
    size_t countOf(ZKTrackEffectKind kind) const;
    // GL thread: times set since the last frame go to the layer and the
    // effect timelines. A track no frame has seen yet takes them at once.
    void takeTimingChange();
    void timingChanged();
    bool storedTimesCover(double t);
    void releaseDrawingObjects(bool now);
    void lendEffectTextures();
    void takeBackEffectTextures(bool now);

    // Raised by markTrackContentChanged on any thread, taken by the frame.
    std::atomic<bool> mContentChanged{false};
    ZKVideoEngine::Core::RenderComp* mEffectComp = nullptr;
    ZKVideoEngine::Core::GLTexture mTempTexture;
    int mLastTrackWidth = 0;
    int mLastTrackHeight = 0;
    // The size host threads read: the GL thread sets the layer's source again
    // every frame, which rewrites the layer's own size as the host reads it.
    std::atomic<int> mShownWidth{0};
    std::atomic<int> mShownHeight{0};
    ZKVideoEngine::Core::AVSource* mAnimationCompSource = nullptr;
    ZKVideoEngine::Core::AVSource* mTextureSource = nullptr;
    std::string mAnimationCompSourceId;
    std::string mTextureSourceId;

protected:
    ZKVETrackType mTrackType;
    ZKCompositeImpl* mComposite;

private:
    ZKTrackEffectManager* mManagers[kTrackEffectKinds] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    bool mLinked = false;
    bool mTrackAnimationActive = false;
    bool mAnimationActive = false;
    // The setters' bodies, for callers that already hold mKeyframeMutex.
    void storeOpacity(float opacity);
    void storeRotation(float degrees);
    void storePosition(float x, float y);
    void storeScale(float x, float y);

    std::mutex mKeyframeMutex;
    std::vector<ZKKeyframeManagerImpl*> mKeyframes;
    ZKVideoEngine::Core::Vec2 mPosition;
    ZKVideoEngine::Core::Vec2 mScale{1, 1};
    float mRotation = 0;
    float mOpacity = 1;
    bool mVerticalFlip = false;
    bool mHorizontalFlip = false;
    bool mTransformDirty = true;
    std::string mTrackId;
    std::string mGroupId;
    bool mLoop = false;
    // The track's own switch; the layer's enabled flag is the group's business.
    bool mTrackEnabled = true;
    // The stored values and the layer times the getters answer; the layer's
    // own times are the frame's, written on the GL thread only.
    mutable std::mutex mTimingMutex;
    double mStoredStart = 0;
    double mRawOffset = 0;
    double mRawDuration = 0;
    TimeUnit mShownStart;
    TimeUnit mShownInPoint;
    TimeUnit mShownDuration;
    double mShownStretch = 1.0;
    std::atomic<bool> mTimingChanged{false};
    std::atomic<bool> mFrameSeen{false};
    // The parent's local time at the last frame that looked at the track.
    std::atomic<double> mFrameTime{0};
    // The last composition the layer was put into; never cleared.
    std::atomic<ZKVideoEngine::Core::RenderComp*> mLastComp{nullptr};
};

} // namespace ZKEdit
