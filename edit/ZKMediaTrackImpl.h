#pragma once
// The visual track that shows a resource: a media file (video, picture,
// GIF, video sequence), an application's GL texture or another composite of
// the edit. The resource becomes a package and an engine source that the
// layer shows; the track adds reverse playback, the blend mode, a crop
// (drawn through the engine's blend pass into a texture source) and a mask
// shape (the layer's own mask render).
//
// A new resource's package and source are made on the caller's thread; the
// layer takes the source at the next frame, which lets the old one go.
//
// Locks: the mask mutex guards the mask shape; the frame only tries it and
// puts the mask update off while it is held. The resource mutex guards the
// pending resource and the media source pointer as the host reads it; the
// frame's own package and sources are the GL thread's. Neither lock is
// taken inside the other. The speed mutex guards the speed curve and its
// ratio; the track's timing mutex may be taken inside it, never around it.

#include "core/Affine.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/effects/ZKTransitionSlot.h"
#include "edit/ZKVEMediaTrack.h"

#include <atomic>
#include <mutex>

namespace ZKVideoEngine {
namespace Core {
class AEBlendPass;
class GLRenderDestination;
class Path;
} // namespace Core
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKMediaAudio;
class ZKPackage;
class ZKVEShape;
class ZKVideoSequenceDelegate;

class ZKMediaTrackImpl : public virtual ZKVEMediaTrack, public ZKRenderTrackImpl, public ZKTransitionSlot {
public:
    // duration 0 takes the content's own. The track is not valid when the
    // resource was refused; code says why.
    ZKMediaTrackImpl(ZKCompositeImpl* composite, const ZKVEResource& resource, double duration,
                     ZKVE_ERROR_CODE* code = nullptr);
    // From its record in the project document; not valid when the record
    // names no content.
    ZKMediaTrackImpl(ZKCompositeImpl* composite, const rapidjson::Value& record);
    // For clone(): the source's resource, playback, loop, crop, mask and
    // transition.
    ZKMediaTrackImpl(ZKCompositeImpl* composite, ZKMediaTrackImpl* source);
    // GL thread.
    ~ZKMediaTrackImpl() override;

    // Refused: not valid (−201), not a media file, texture or composite
    // (−202), a composite this edit does not have (−201). A refused change,
    // or one whose source cannot be made, keeps the current resource. The
    // package (resource(), the timing, the sound) changes at once; the layer
    // shows the new source from the next frame on.
    bool setResource(const ZKVEResource& resource, double duration, ZKVE_ERROR_CODE* code);
    // The source the layer shows (GL thread).
    ZKVideoEngine::Core::AVSource* layerMediaSource() const { return mMediaSource; }
    ZKPackage* package() const { return mPackage; }
    // The crop falls back to the whole content.
    void deleteCrop();

    // ---- ZKVETrack ----
    bool isValid() override { return mPackage != nullptr; }
    void setEnable(bool enable) override;
    void setLoop(bool loop) override;
    double trackSourceDuration() override;

    // ---- ZKVERenderTrack ----
    int trackWidth() override;
    int trackHeight() override;

    // ---- ZKVEMediaTrack ----
    bool isStaticImage() override;
    const ZKVEResource* resource() override;
    bool replaceMediaResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) override;
    void setCropData(int width, int height, const ZKVEAffine& transform) override;
    ZKVEAffine cropTransform() override;
    bool hasCrop() override { return mCropWidth.load() != 0 && mCropHeight.load() != 0; }
    void setBlendMode(ZKVEBlendMode mode) override;
    ZKVEBlendMode blendMode() override;
    void setPlayback(bool backwards) override;
    bool isPlayback() override { return mPlayback; }
    void setMaskShape(const ZKVEShape& shape) override;
    ZKVEShape maskShape() override;
    void setMaskShapeInverse(bool inverse) override;
    bool hasMask() override;
    bool isMaskShapeInverse() override { return mMaskInverse; }
    void removeMaskShape() override;
    void setMaskTransform(const ZKVEAffine& transform) override;
    ZKVEAffine maskTransform() override;

    // ---- layer and render track ----
    void unprepare() override;
    void preparePropertyForFrame(const TimeUnit& time) override;
    ZKVideoEngine::Core::AVSource* layerOriginSource() override;
    void trackContentChanged() override;
    void updateTimeLine() override;
    // The sound follows a timing setter at once; the layer at the next frame.
    void timingStored() override;
    void generateSourceTime(const TimeUnit& time, SourceTimes& times) override;
    void addToGroup(const std::string& id) override;
    void removeFromGroup() override;
    ZKRenderTrackImpl* clone() override;
    double averageSpeed() override { return mSpeed; }
    // The track record with its "media" key (ZKMediaTrackImplRecord.cpp).
    void toJson(ZKJsonWriter& writer) override;
    void loadTrackFromJson(const rapidjson::Value& record) override;

    // A constant speed: the in-point, raw offset and raw duration stay, the
    // timeline shows raw duration / s. Refused (logged, nothing changed)
    // unless s is a positive finite number.
    // The speed getters answer at once; the layer takes its stretch with the
    // new times at the next frame.
    bool setSpeed(double s);
    double speed() const { return mSpeed; }
    // speed = s and (at the next frame) the layer's stretch 1 / s, leaving
    // the curve, its ratio and the speed mode alone; with retime the in-point
    // stays and the timeline shows raw duration / s. Refused as setSpeed
    // refuses.
    bool setSpeedInternal(double s, bool retime);
    // A speed that follows the curve (y: the speed along the content, with
    // speeds above 1 scaled by ratio); the average speed becomes the track's.
    // Refused (logged, nothing changed) for an empty curve, a track without
    // content, or a curve under which the content plays in no time.
    bool setSpeedByCurve(const ZKVESegmentPath& curve, double ratio);
    bool hasSpeedCurve() const {
        std::lock_guard<std::mutex> lock(mSpeedMutex);
        return mSpeedCurve != nullptr;
    }
    ZKVESegmentPath speedCurvePath() const;
    double speedCurveRatio() const {
        std::lock_guard<std::mutex> lock(mSpeedMutex);
        return mCurveRatio;
    }
    // Shows one source instant (t timeline seconds into the content) for the
    // whole track, silencing its sound; refused for t < 0 or without content.
    bool setFreezeTime(double t);
    void cancelFreeze();
    bool hasFreeze() const { return mFreezeTime >= -1e-6; }
    // Timeline seconds; -1 without a freeze.
    double freezeTime() const { return hasFreeze() ? mFreezeTime / mSpeed : -1.0; }
    // GL thread, before a frame: installs the layer's time remapper for the
    // curve, else the freeze, else none, when one of them changed.
    void updateSpeedCurveData();

    // The sound of a video or a video sequence, registered with the edit's
    // audio manager; null without sound or with audio off.
    ZKMediaAudio* mediaAudio() const { return mMediaAudio; }
    // Pushes the track's timing, speed, loop and switches into its sound:
    // silent while frozen, outside any group or disabled.
    void updateAudio();

private:
    // A package with the source made from it, waiting for the frame.
    struct PendingResource {
        ZKPackage* package = nullptr;
        ZKVideoSequenceDelegate* delegate = nullptr;
        ZKVideoEngine::Core::AVSource* source = nullptr;
    };
    // GL thread (or a track no frame has seen yet): the layer takes the
    // pending source over; the old source and its delegate go after the
    // frame in flight, the old package at once.
    void takePendingResource();
    // For the constructors: no frame has seen the track yet, so its first
    // resource and content change are taken over on the caller's thread,
    // and its size is known from the start.
    void showAtOnce();
    // Queued: the source leaves the renderer, then its delegate and package go.
    void dropLater(const PendingResource& dropped);
    // The crop's pass, destination and source; the crop size stays.
    void dropCropObjects();
    // The source a host call changes: the pending one, else the shown one.
    template <typename F>
    void withNewestSource(F&& f);
    static bool staticImage(const ZKPackage* package);
    static void setLoopOf(ZKVideoEngine::Core::AVSource* source, bool looped);
    void readMediaMembers(const rapidjson::Value& media);
    void registerAudio();
    // Hands a shown composite the place of its sound on the root timeline.
    void placeNestedAudio();
    double frameRateForRemap() const;
    void dropAudio();
    void crop();
    void applyLoopToSource();
    // The content's duration on the timeline.
    double contentDuration(const ZKPackage* package) const;

    // The host's package: the pending one's, or the shown one when none is pending.
    ZKPackage* mPackage = nullptr;
    // The frame's package, the one mMediaSource was made from.
    ZKPackage* mShownPackage = nullptr;
    std::mutex mResourceMutex;
    PendingResource mPending;  // under mResourceMutex
    bool mHasPending = false;  // under mResourceMutex
    ZKMediaAudio* mMediaAudio = nullptr;
    ZKVideoSequenceDelegate* mSequenceDelegate = nullptr;
    // Set by the host, read by the frame's effect timing as well.
    std::atomic<double> mSpeed{1.0};
    // The curve and its ratio, replaced by the host while the frame builds
    // its remapper from them. Taken before the timing mutex.
    mutable std::mutex mSpeedMutex;
    double mCurveRatio = 1.0;                          // under mSpeedMutex
    ZKVideoEngine::Core::Path* mSpeedCurve = nullptr;  // under mSpeedMutex
    std::atomic<bool> mRemapPending{false};
    // 1 constant speed, 2 speed curve, 4 freeze. The host's.
    int mSpeedMode = 1;
    // Source seconds; -1: none.
    std::atomic<double> mFreezeTime{-1.0};
    bool mPlayback = false;
    std::atomic<bool> mCropSet{false};
    ZKVideoEngine::Core::AEBlendPass* mCropPass = nullptr;
    ZKVideoEngine::Core::GLRenderDestination* mCropDestination = nullptr;
    // Set by the host, read by the frame: the size is atomic for the size
    // getters, and the three are written and read together under the crop mutex.
    mutable std::mutex mCropMutex;
    std::atomic<uint32_t> mCropWidth{0};
    std::atomic<uint32_t> mCropHeight{0};
    ZKVideoEngine::Core::Affine mCropTransform;
    // A crop source drawn from the crop exists (the frame's), under the crop
    // mutex for the host's record writer.
    bool mCropShown = false;
    // One coherent reading of the crop's size and transform, and whether a
    // crop is shown.
    void cropValues(uint32_t& width, uint32_t& height, ZKVideoEngine::Core::Affine& transform,
                    bool* shown = nullptr) const;
    // GL thread: the crop source, with the shown flag the host reads.
    void setCropSource(ZKVideoEngine::Core::AVSource* source);
    std::mutex mMaskMutex;
    ZKVEShape* mMaskShape = nullptr;
    ZKVEAffine mMaskTransform;  // under mMaskMutex
    std::atomic<bool> mMaskTransformDirty{false};
    // Raised by a mask edit on any thread, read by the frame without the lock.
    std::atomic<bool> mMaskShapeDirty{false};
    bool mMaskInverse = false;
    ZKVideoEngine::Core::AVSource* mMediaSource = nullptr;
    ZKVideoEngine::Core::AVSource* mCropSource = nullptr;
};

} // namespace ZKEdit
