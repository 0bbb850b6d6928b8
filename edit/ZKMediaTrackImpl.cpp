/*
 * Shows a video, picture, sequence, texture or nested composite as a layer of a composite, with
 * speed, freeze, crop, mask and sound. Edits mostly store their values and raise a pending or
 * dirty flag; preparePropertyForFrame then takes them over in order: resource, content change,
 * time remapper, crop, mask. So there are two views of the content: mPackage is the newest one,
 * which edits and getters use, while mShownPackage and mMediaSource are what the frame draws until
 * the takeover. Separate mutexes guard the resource, speed curve, crop and mask handed between
 * threads. Changes of speed, timing, loop, group or enabling also go through updateAudio, so that
 * the sound follows the picture.
 */
#include "edit/ZKMediaTrackImpl.h"

#include "core/Log.h"
#include "core/RenderSettings.h"
#include "core/TimeRemapper.h"
#include "core/Unique.h"
#include "edit/ZKAudioManagerImpl.h"
#include "edit/ZKAudioTrackImpl.h"
#include "edit/ZKCompositeImpl.h"
#include "edit/ZKCompositePackage.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKMediaAudio.h"
#include "edit/ZKMediaFilePackage.h"
#include "edit/ZKPackage.h"
#include "edit/ZKTexturePackage.h"
#include "edit/ZKUtilTools.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVEShape.h"
#include "edit/ZKVideoSequenceDelegate.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLFrameBufferManager.h"
#include "engine/gl/GLRenderDestination.h"
#include "engine/gl/OpenGLSuite.h"
#include "engine/render/AEBlendPass.h"
#include "engine/render/MaskRender.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/ColorFormat.h"
#include "media/VideoSequenceData.h"
#include "shape/Path.h"
#include "shape/Shape.h"

#include <algorithm>
#include <cmath>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

// Callers may pass a null code when they do not want the reason, as the copy constructor does.
void setCode(ZKVE_ERROR_CODE* code, ZKVE_ERROR_CODE value) {
    if (code) *code = value;
}

} // namespace

// A refused resource still yields a track, one without content; the caller learns of it through
// code.
ZKMediaTrackImpl::ZKMediaTrackImpl(ZKCompositeImpl* composite, const ZKVEResource& resource, double duration,
                                   ZKVE_ERROR_CODE* code)
    : ZKRenderTrackImpl(composite, ZKVE_TRACK_MEDIA) {
    setResource(resource, duration, code);
    showAtOnce();
}

ZKMediaTrackImpl::ZKMediaTrackImpl(ZKCompositeImpl* composite, const rapidjson::Value& record)
    : ZKRenderTrackImpl(composite, ZKVE_TRACK_MEDIA) {
    loadTrackFromJson(record);
    showAtOnce();
}

// The order matters. setResource comes first because it resets the offset and the crop size, so
// times, speed and crop copied before it would be lost. Playback, loop, crop and mask follow once
// there is a source to apply them to.
ZKMediaTrackImpl::ZKMediaTrackImpl(ZKCompositeImpl* composite, ZKMediaTrackImpl* source)
    : ZKRenderTrackImpl(composite, source) {
    const ZKVEResource* from = source->resource();
    setResource(from ? ZKVEResource(*from) : ZKVEResource(), source->trackDuration(), nullptr);
    showAtOnce();
    if (source->mPlayback) setPlayback(true);
    // setResource placed the content at offset 0 for the source's shown
    // duration: the speed setters retime from the source's raw times instead
    // (a curve's average speed is taken over the raw duration).
    takeTimesOf(*source);
    if (source->hasSpeedCurve()) {
        setSpeedByCurve(source->speedCurvePath(), source->speedCurveRatio());
    } else {
        setSpeed(source->speed());
    }
    // The freeze comes after the speed because setFreezeTime multiplies its argument by mSpeed;
    // set earlier, it would be scaled by the wrong speed.
    if (source->hasFreeze()) setFreezeTime(std::max(0.0, source->freezeTime()));
    // The retimed start follows the in-point; a source placed by its start
    // may keep another one.
    takeTimesOf(*source);
    copyTransition(*source);
    ZKRenderTrackImpl::setLoop(source->loop());
    applyLoopToSource();
    if (source->hasCrop()) {
        uint32_t w = 0;
        uint32_t h = 0;
        Affine t;
        source->cropValues(w, h, t);
        std::lock_guard<std::mutex> lock(mCropMutex);
        if (mCropWidth != w || mCropHeight != h || mCropTransform != t) {
            mCropWidth = w;
            mCropHeight = h;
            mCropTransform = t;
            mCropSet = true;
        }
    }
    // Copied under the source's lock: an edit on another thread never frees it half-way.
    bool hasSourceMask = false;
    {
        std::lock_guard<std::mutex> lock(source->mMaskMutex);
        if (source->mMaskShape) {
            delete mMaskShape;
            mMaskShape = new ZKVEShape(*source->mMaskShape);
            mMaskShapeDirty = true;
            hasSourceMask = true;
        }
    }
    // Done after the source's lock is released: maskTransform() takes the same mutex, which is not
    // recursive, so calling it inside the block above would deadlock.
    if (hasSourceMask) {
        mMaskInverse = source->mMaskInverse;
        RenderAVLayer::setMaskShapeInverse(mMaskInverse);
        setMaskTransform(source->maskTransform());
    }
}

ZKMediaTrackImpl::~ZKMediaTrackImpl() {
    // The sound goes first, while the composite and its audio manager can still be reached through
    // mComposite.
    dropAudio();
    {
        std::lock_guard<std::mutex> lock(mSpeedMutex);
        delete mSpeedCurve;
        mSpeedCurve = nullptr;
    }
    RenderManager* r = renderer();
    if (mHasPending) {
        // Never shown: its source goes now, before its delegate.
        if (r && mPending.source) r->removeSource(mPending.source->key(), true);
        delete mPending.delegate;
        delete mPending.package;
        mHasPending = false;
    }
    // A package still waiting for its first frame does not replace the
    // shown one until then: both are the track's.
    delete mShownPackage;
    mShownPackage = nullptr;
    mPackage = nullptr;
    if (mMediaSource) {
        // The layer lets go of the source before the renderer destroys it, so mSource does not
        // point at a freed object. If the layer shows the crop source instead, deleteCrop detaches
        // that one below.
        if (mSource == mMediaSource) RenderAVLayer::removeSource();
        if (r) r->removeSource(mMediaSource->key(), true);
        mMediaSource = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(mMaskMutex);
        delete mMaskShape;
        mMaskShape = nullptr;
    }
    deleteCrop();
    // The delegate was handed to the sequence source at creation, so it is deleted after that
    // source has been removed above.
    delete mSequenceDelegate;
    mSequenceDelegate = nullptr;
}

ZKRenderTrackImpl* ZKMediaTrackImpl::clone() { return new ZKMediaTrackImpl(mComposite, this); }

// ---- resource ----

double ZKMediaTrackImpl::contentDuration(const ZKPackage* package) const {
    // Length of the content on the timeline at the current speed: a 12 s video at speed 1.5 lasts
    // 8 s. A texture has a fixed length whatever the speed, and a composite is asked for its
    // present duration instead of the one in the resource data.
    const ZKResourceData* data = package->resourceData();
    double speed = mSpeed;
    switch (data->resourceType) {
    case ZKVE_RESOURCE_TEXTURE: return ZKTexturePackage::kTextureDuration;
    case ZKVE_RESOURCE_COMPOSITE: {
        ZKCompositeImpl* comp = static_cast<const ZKCompositePackage*>(package)->composite();
        double d = comp ? comp->duration() : 0;
        return speed == 1.0 ? d : d / speed;
    }
    default: return speed == 1.0 ? data->duration : data->duration / speed;
    }
}

// Replaces the content in two halves. This half checks the resource, builds the package and
// source, and leaves them in mPending; takePendingResource makes them the shown ones at the next
// prepare. Failures return before any member is changed. On success the offset becomes 0, the crop
// size is cleared, and a duration of 0 means the content's own length at the current speed.
bool ZKMediaTrackImpl::setResource(const ZKVEResource& resource, double duration, ZKVE_ERROR_CODE* code) {
    if (!resource.isValid()) {
        androidLogE("media track: the resource is not valid");
        setCode(code, ZKVE_ERROR_INVALID_RESOURCE);
        return false;
    }
    ZKVEResourceType type = resource.resourceType();
    if (type != ZKVE_RESOURCE_MEDIA_FILE && type != ZKVE_RESOURCE_TEXTURE && type != ZKVE_RESOURCE_COMPOSITE) {
        androidLogE("media track: resource type %d cannot be shown", static_cast<int>(type));
        setCode(code, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH);
        return false;
    }
    RenderManager* r = renderer();
    ZKPackage* package = ZKPackage::createPackageFromResource(resource, editManager());
    // A composite resource naming no composite of this edit has no
    // composition to show; refused before anything is replaced.
    if (!package || !package->isValid() || !r) {
        androidLogE("media track: no package for the resource");
        delete package;
        setCode(code, ZKVE_ERROR_INVALID_RESOURCE);
        return false;
    }

    // The new source is made before the old one is let go, so that a change
    // that fails leaves the track showing what it showed.
    std::string id = Unique::GenerateID();
    ZKVideoSequenceDelegate* delegate = nullptr;
    switch (type) {
    case ZKVE_RESOURCE_MEDIA_FILE: {
        auto* media = static_cast<ZKMediaFilePackage*>(package);
        if (package->resourceData()->fileType == ZKVE_MEDIA_FILE_VIDEO_SEQUENCE) {
            VideoSequenceData* sequence = media->videoSequenceData();
            if (package->resourceData()->sequenceDelegate) {
                delegate = new ZKVideoSequenceDelegate(package->resourceData()->sequenceDelegate);
            }
            // An empty id stands for failure in each branch of this switch, so that a sequence
            // whose text does not parse, or a composite without a render composition, ends in the
            // same clean-up below.
            id = sequence ? r->createVideoSequenceSource(*sequence, id, delegate) : std::string();
        } else {
            id = r->createAVFileSource(media->mediaFile(), id, 0, "");
        }
        break;
    }
    case ZKVE_RESOURCE_COMPOSITE: {
        ZKCompositeImpl* comp = static_cast<ZKCompositePackage*>(package)->composite();
        id = comp && comp->renderComp() ? r->createCompSource(comp->renderComp(), id, "") : std::string();
        break;
    }
    default: {
        auto* texture = static_cast<ZKTexturePackage*>(package);
        id = r->createTextureSource(GLTexture(texture->textureId(), texture->shouldFlip()), ColorFormat(2),
                                    package->resourceData()->width, package->resourceData()->height, id);
        break;
    }
    }
    AVSource* source = id.empty() ? nullptr : r->source(id);
    if (!source) {
        androidLogE("media track: the source of \"%s\" cannot be made; the track keeps its content",
                    resource.resourcePath().c_str());
        // An id without a source behind it is still given back to the renderer. The delegate and
        // package were not yet handed to the track, so they are freed here.
        if (!id.empty()) r->removeSource(id, true);
        delete delegate;
        delete package;
        setCode(code, ZKVE_ERROR_FAILED);
        return false;
    }

    // Loop is stored on the source, not just on the track, so a new source has to be given the
    // track's setting.
    setLoopOf(source, loop());
    // The frame may be drawing the shown source and the crop made from it:
    // the layer takes the new source at its next prepare, which lets them go.
    PendingResource unseen;
    bool replacedPending = false;
    {
        std::lock_guard<std::mutex> lock(mResourceMutex);
        replacedPending = mHasPending;
        unseen = mPending;
        mPending = PendingResource{package, delegate, source};
        mHasPending = true;
        // mPackage changes together with mPending, so getters and timing code see the new content
        // at once while the frame goes on with mShownPackage.
        mPackage = package;
    }
    // A second change before the next frame replaces one that was not shown. Its package can go
    // because mPackage no longer points to it.
    if (replacedPending) dropLater(unseen);
    {
        // The old crop was measured on the old picture. With size 0, trackWidth and trackHeight
        // fall back to the base track's size, and crop() shows the source uncropped.
        std::lock_guard<std::mutex> lock(mCropMutex);
        mCropWidth = 0;
        mCropHeight = 0;
    }

    if (duration == 0) duration = contentDuration(package);
    // The same timing writes nothing: the frame reads the layer's times.
    if (trackOffsetTime() != 0) setOffsetTime(0);
    if (trackDuration() != duration) setDuration(duration);

    // Runs after the offset and duration are set, since the new sound is created with
    // trackDuration() and takes its type from mPackage.
    registerAudio();
    markTrackContentChanged();
    setCode(code, ZKVE_ERROR_NONE);
    return true;
}

// Queues the destruction for the GL thread. The closure holds the key and raw pointers by value
// and does not use the track, so it may run after the track is gone. Nothing else may free these
// objects once they are passed in. The source is removed first, then the delegate it was made
// with, then the package.
void ZKMediaTrackImpl::dropLater(const PendingResource& dropped) {
    RenderManager* r = renderer();
    std::string key = dropped.source ? dropped.source->key() : std::string();
    ZKPackage* package = dropped.package;
    ZKVideoSequenceDelegate* delegate = dropped.delegate;
    runOnGLThread([r, key, package, delegate]() {
        if (r && !key.empty()) r->removeSource(key, true);
        delete delegate;
        delete package;
    });
}

// Second half of setResource, run by the frame or by a constructor. Without a pending change it
// returns at once. Otherwise it detaches the layer, drops the crop objects made from the old
// source, and installs the new package, delegate and source. mPackage is left alone, since
// setResource already set it.
void ZKMediaTrackImpl::takePendingResource() {
    PendingResource taken;
    {
        std::lock_guard<std::mutex> lock(mResourceMutex);
        if (!mHasPending) return;
        taken = mPending;
        mPending = PendingResource();
        mHasPending = false;
    }
    // The old source and its delegate leave after the frame in flight; the
    // old package is only the frame's.
    PendingResource old{mShownPackage, mSequenceDelegate, mMediaSource};
    if (mMediaSource && mSource == mMediaSource) RenderAVLayer::removeSource();
    dropCropObjects();
    {
        // mMediaSource is written under the lock because withNewestSource reads it from edit
        // calls; the package and delegate pointers set below are not read there.
        std::lock_guard<std::mutex> lock(mResourceMutex);
        mMediaSource = taken.source;
    }
    mShownPackage = taken.package;
    mSequenceDelegate = taken.delegate;
    delete old.package;
    old.package = nullptr;
    if (old.source || old.delegate) dropLater(old);
    setAVSource(taken.source);
    publishTrackSize();
}

// Used by the constructors, so that a new track has its source and size before its first frame.
// When the resource was refused there is nothing pending, and the track stays empty.
void ZKMediaTrackImpl::showAtOnce() {
    takePendingResource();
    takeTrackContentChange();
}

// Applies a source setting to the pending source if there is one, otherwise to the shown one, so a
// setting made between setResource and the next frame is not spent on a source about to leave. f
// runs with mResourceMutex held and must not call anything that takes it again.
template <typename F>
void ZKMediaTrackImpl::withNewestSource(F&& f) {
    std::lock_guard<std::mutex> lock(mResourceMutex);
    AVSource* source = mHasPending ? mPending.source : mMediaSource;
    if (source) f(source);
}

// ---- speed ----

bool ZKMediaTrackImpl::setSpeed(double s) {
    // 1 / s is the layer's stretch: 0, a negative or a non-number would break every time.
    if (!std::isfinite(s) || !(s > 0)) {
        androidLogE("media track: speed %f refused, it must be a positive number", s);
        return false;
    }
    // The in-point is read before the speed changes, because retimeForSpeed needs the place the
    // track had under the old speed.
    const double inPoint = trackDisplayTime();
    Path* dropped = nullptr;
    {
        // The frame uses the curve with this mutex held, so once the pointer is swapped out under
        // the lock it can be deleted outside it.
        std::lock_guard<std::mutex> lock(mSpeedMutex);
        dropped = mSpeedCurve;
        mSpeedCurve = nullptr;
        if (dropped != nullptr && mSpeedMode == 2) mCurveRatio = 1.0;
    }
    if (dropped != nullptr) {
        // The curve's remapper goes at the next frame; a freeze set with the
        // curve takes its place instead of the curve's lingering on.
        delete dropped;
        mRemapPending = true;
    }
    // mSpeedMode is a set of bits: 1 for a plain speed, 2 for a curve, 4 for a freeze.
    mSpeedMode |= 1;
    mSpeed = s;
    // The frame reads the stretch: it changes with the new times at the next one.
    setStretchAtNextFrame(1.0 / s);
    retimeForSpeed(inPoint);
    updateAudio();
    return true;
}

// Changes the speed without touching the curve or mSpeedMode. With retime false the track's times
// stay as they are, for a caller that sets them itself. The sound is updated only when its own
// speed differs by more than 0.000001.
bool ZKMediaTrackImpl::setSpeedInternal(double s, bool retime) {
    if (!std::isfinite(s) || !(s > 0)) {
        androidLogE("media track: speed %f refused, it must be a positive number", s);
        return false;
    }
    const double inPoint = trackDisplayTime();
    mSpeed = s;
    setStretchAtNextFrame(1.0 / s);
    if (retime) retimeForSpeed(inPoint);
    if (mMediaAudio != nullptr && std::fabs(mMediaAudio->audioTrack()->speed() - float(s)) > 1e-6f) updateAudio();
    return true;
}

// Falls back to 30 frames per second when there is no composition or its rate is not positive, so
// the remapper is not built on a rate of zero.
double ZKMediaTrackImpl::frameRateForRemap() const {
    RenderComp* comp = mComposite ? mComposite->renderComp() : nullptr;
    const double fps = comp ? comp->frameRate() : 0;
    return fps > 0 ? fps : 30.0;
}

// Plays the content along a curve and stores the average speed in mSpeed, so code that only knows
// one speed still gets the right length. If 10 s of raw content plays in 4 s under the curve,
// mSpeed is 2.5 and the stretch 0.4. The checks come before any change, so a refused curve leaves
// the old speed in force.
bool ZKMediaTrackImpl::setSpeedByCurve(const ZKVESegmentPath& curve, double ratio) {
    if (curve.empty() || mPackage == nullptr || !std::isfinite(ratio)) {
        androidLogE("media track: speed curve refused (empty, no content or ratio %f)", ratio);
        return false;
    }
    Path* path = ZKUtilTools::ConvertZKPathToVePath(curve);
    const double raw = rawTrackDuration();
    const double m = path ? TimeRemapper::MapDurationWithStretchCurve(path, ratio, raw, frameRateForRemap()) : 0;
    // A curve under which the content lasts no time would make its average speed 0/0.
    if (!(raw > 0) || !(m > 0) || !std::isfinite(m)) {
        androidLogE("media track: speed curve refused, the content would play in %f s", m);
        delete path;
        return false;
    }
    const double inPoint = trackDisplayTime();
    Path* dropped = nullptr;
    {
        std::lock_guard<std::mutex> lock(mSpeedMutex);
        dropped = mSpeedCurve;
        mSpeedCurve = path;
        mCurveRatio = ratio;
    }
    delete dropped;
    // Keeps the freeze bit and replaces the plain speed bit with the curve bit: 5 becomes 6, and 1
    // becomes 2.
    mSpeedMode = (mSpeedMode & 4) | 2;
    mSpeed = raw / m;
    setStretchAtNextFrame(1.0 / mSpeed);
    retimeForSpeed(inPoint);
    updateAudio();
    // Raised after the curve and speed are stored: updateSpeedCurveData clears the flag before
    // reading them, so raising it earlier could let a frame build the remapper from old values.
    mRemapPending = true;
    return true;
}

ZKVESegmentPath ZKMediaTrackImpl::speedCurvePath() const {
    std::lock_guard<std::mutex> lock(mSpeedMutex);
    return mSpeedCurve ? ZKUtilTools::ConvertVePathToZKPath(*mSpeedCurve) : ZKVESegmentPath();
}

bool ZKMediaTrackImpl::setFreezeTime(double t) {
    if (!(t >= 0) || !std::isfinite(t) || mPackage == nullptr) {
        androidLogE("media track: freeze time %f refused", t);
        return false;
    }
    mRemapPending = true;
    mSpeedMode |= 4;
    // t is in track time and mFreezeTime in content time, capped at the content's end. At speed 2,
    // freezing at 3 s holds the content at 6 s; if the content lasts 5 s, it holds at 5 s.
    mFreezeTime = std::min(mSpeed * t, mPackage->resourceData()->duration);
    updateAudio();
    return true;
}

void ZKMediaTrackImpl::cancelFreeze() {
    mRemapPending = true;
    mFreezeTime = -1.0;
    // Clears only the freeze bit, so 6 goes back to 2 and the curve or plain speed stays in force.
    mSpeedMode &= ~4;
    updateAudio();
}

void ZKMediaTrackImpl::updateSpeedCurveData() {
    // Reading and clearing in one step means that a change arriving during the rebuild raises the
    // flag again and is handled by the next call. It also makes the second call within a frame
    // cheap.
    if (!mRemapPending.exchange(false)) return;
    // The layer keeps its own copy of what it is given.
    TimeRemapper remapper(frameRateForRemap());
    std::lock_guard<std::mutex> lock(mSpeedMutex);
    // A curve takes precedence over a freeze, and with neither the layer's remapper is removed.
    // The lock is held throughout so that an edit cannot delete the curve while it is read.
    if (mSpeedCurve != nullptr) {
        const double duration = mShownPackage ? mShownPackage->resourceData()->duration : 0;
        // Track times are multiplied by the average speed to get content times: 4 s on the track
        // at 2.5 is 10 s of content. The content length comes from the shown package, as the
        // remapper serves the source being drawn.
        remapper.updateTimeStretchCurve(*mSpeedCurve, mCurveRatio, trackDuration() * mSpeed,
                                        trackOffsetTime() * mSpeed, duration);
        setTimeReMapper(&remapper);
    } else if (hasFreeze()) {
        remapper.freezeFrame(mFreezeTime);
        setTimeReMapper(&remapper);
    } else {
        setTimeReMapper(nullptr);
    }
}

// ---- the sound ----

void ZKMediaTrackImpl::dropAudio() {
    if (mMediaAudio == nullptr) return;
    ZKEditManagerInternal* edit = mComposite ? mComposite->internalEditManager() : nullptr;
    ZKAudioManagerImpl* audio = edit ? edit->audioManagerImpl() : nullptr;
    // The track id is read through mMediaAudio, so the manager is told before that object is
    // deleted.
    if (audio) audio->removeTrack(mMediaAudio->audioTrack()->trackId());
    delete mMediaAudio;
    mMediaAudio = nullptr;
}

// Rebuilds the sound from mPackage. Dropping the old one first keeps at most one media sound per
// track. Only videos and video sequences get one; other content leaves mMediaAudio null, which the
// rest of the code takes as having no sound.
void ZKMediaTrackImpl::registerAudio() {
    dropAudio();
    ZKEditManagerInternal* edit = mComposite ? mComposite->internalEditManager() : nullptr;
    ZKAudioManagerImpl* audio = edit ? edit->audioManagerImpl() : nullptr;
    if (audio == nullptr || mPackage == nullptr) return;
    const ZKVEResource& resource = mPackage->resource();
    ZKAudioTrackImpl* sound = nullptr;
    if (resource.fileType() == ZKVE_MEDIA_FILE_VIDEO) {
        const ZKVEResource file(ZKVE_RESOURCE_AUDIO_FILE, resource.resourcePath());
        // A video without sound has no audio resource: no media audio, and no error line.
        if (file.isValid()) sound = audio->addAudioTrack(mComposite, file, trackDuration(), nullptr);
    } else if (resource.fileType() == ZKVE_MEDIA_FILE_VIDEO_SEQUENCE) {
        sound = audio->addAudioTrack(mComposite, resource, trackDuration(), nullptr);
    }
    if (sound == nullptr) return;
    // An unusable sound is taken off the manager's list before it is deleted, so the list does not
    // keep a dangling pointer.
    if (!sound->isValid()) {
        audio->removeTrack(sound->trackId());
        delete sound;
        return;
    }
    mMediaAudio = new ZKMediaAudio(sound);
    updateAudio();
}

// Copies the track's whole state to its sound instead of just what changed, so it can be called
// after any edit and repeated calls end in the same state. Without a sound it does nothing.
void ZKMediaTrackImpl::updateAudio() {
    if (mMediaAudio == nullptr) return;
    ZKAudioTrackImpl* sound = mMediaAudio->audioTrack();
    // A frozen track, one outside any group and a disabled one are silent.
    sound->setInternalEnable(!hasFreeze() && !groupId().empty() && enabled());
    sound->setSpeedInternal(float(mSpeed), false);
    sound->setLoop(loop());
    sound->setStartTime(trackStartTime());
    sound->setOffsetTime(trackOffsetTime());
    sound->setDuration(trackDuration());
}

bool ZKMediaTrackImpl::replaceMediaResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    // The replacement keeps the track's length unless the new content is shorter at the current
    // average speed. On a 5 s track at speed 2, a 20 s clip would last 10 s and is held to 5 s,
    // while an 8 s clip gives 4 s. A result of 0 makes setResource use the content's own length.
    double v = averageSpeed();
    double d = v == 1.0 ? resource.duration() : resource.duration() / v;
    return setResource(resource, std::min(trackDuration(), d), code);
}

const ZKVEResource* ZKMediaTrackImpl::resource() { return mPackage ? &mPackage->resource() : nullptr; }

bool ZKMediaTrackImpl::isStaticImage() { return staticImage(mPackage); }

// A missing package counts as static, which keeps callers from asking it for a duration. Videos,
// sequences and composites are not static.
bool ZKMediaTrackImpl::staticImage(const ZKPackage* package) {
    if (!package) return true;
    const ZKResourceData* data = package->resourceData();
    if (data->resourceType == ZKVE_RESOURCE_TEXTURE) return true;
    return data->resourceType == ZKVE_RESOURCE_MEDIA_FILE && data->fileType == ZKVE_MEDIA_FILE_PICTURE;
}

double ZKMediaTrackImpl::trackSourceDuration() {
    if (!mPackage || isStaticImage()) return 0;
    return mPackage->resourceData()->duration / averageSpeed();
}

// The crop source, once made, stands in for the media source; the two are not shown together.
AVSource* ZKMediaTrackImpl::layerOriginSource() { return mCropSource ? mCropSource : mMediaSource; }

// The size comes from the crop as the host gave it, before preview scaling, and 0 means no crop.
// Code that needs a width, height and transform belonging together should use cropValues, which
// reads them under one lock.
int ZKMediaTrackImpl::trackWidth() {
    const uint32_t w = mCropWidth.load();
    return w > 0 ? static_cast<int>(w) : ZKRenderTrackImpl::trackWidth();
}

int ZKMediaTrackImpl::trackHeight() {
    const uint32_t h = mCropHeight.load();
    return h > 0 ? static_cast<int>(h) : ZKRenderTrackImpl::trackHeight();
}

void ZKMediaTrackImpl::setPlayback(bool backwards) {
    mPlayback = backwards;
    withNewestSource([backwards](AVSource* source) { source->setPlayback(backwards); });
}

void ZKMediaTrackImpl::setBlendMode(ZKVEBlendMode mode) {
    int m = static_cast<int>(mode);
    // A mode outside the engine's range is ignored and the current one stays.
    if (m < BlendModeNormal || m > BlendModeLuminosity) return;
    RenderAVLayer::setBlendMode(static_cast<BlendMode>(m));
}

ZKVEBlendMode ZKMediaTrackImpl::blendMode() { return static_cast<ZKVEBlendMode>(RenderAVLayer::blendMode()); }

// ---- reactions to the render-track operations ----

void ZKMediaTrackImpl::setLoopOf(AVSource* source, bool looped) {
    // The whole attribute record is read, changed and written back, so its other fields survive a
    // change of loop.
    VeReplaceableAssetInfo info = source->sourceExtraAttribute();
    info.loop = looped ? 1 : 0;
    source->setSourceExtraAttribute(info);
}

void ZKMediaTrackImpl::applyLoopToSource() {
    const bool looped = loop();
    withNewestSource([looped](AVSource* source) { setLoopOf(source, looped); });
}

void ZKMediaTrackImpl::setEnable(bool enable) {
    ZKRenderTrackImpl::setEnable(enable);
    // A composite has no media audio of its own here: updateTimeLine passes the new state on
    // through placeNestedAudio. Other content has its sound updated directly.
    if (mPackage && mPackage->resourceData()->resourceType == ZKVE_RESOURCE_COMPOSITE) updateTimeLine();
    else updateAudio();
}

void ZKMediaTrackImpl::setLoop(bool loop) {
    ZKRenderTrackImpl::setLoop(loop);
    applyLoopToSource();
    updateAudio();
}

void ZKMediaTrackImpl::addToGroup(const std::string& id) {
    ZKRenderTrackImpl::addToGroup(id);
    // updateAudio keeps a track outside any group silent, so joining or leaving a group can switch
    // the sound.
    updateAudio();
}

void ZKMediaTrackImpl::removeFromGroup() {
    ZKRenderTrackImpl::removeFromGroup();
    updateAudio();
}

void ZKMediaTrackImpl::updateTimeLine() {
    ZKRenderTrackImpl::updateTimeLine();
    placeNestedAudio();
    // The curve's remapper is built from the track's duration and offset, so a change of timeline
    // makes the present one stale.
    if (hasSpeedCurve()) mRemapPending = true;
    updateAudio();
}

void ZKMediaTrackImpl::timingStored() {
    placeNestedAudio();
    updateAudio();
}

void ZKMediaTrackImpl::placeNestedAudio() {
    if (mPackage == nullptr || mPackage->resourceData()->resourceType != ZKVE_RESOURCE_COMPOSITE) return;
    ZKEditManagerInternal* edit = mComposite ? mComposite->internalEditManager() : nullptr;
    ZKCompositeImpl* shown = edit ? edit->composite(mPackage->resourceData()->compositeId) : nullptr;
    // A track showing its own composite is left out, as it would overwrite the placement it is
    // calculated from.
    if (shown == nullptr || shown == mComposite) return;
    // The shown composite's sound sits where this track shows it, on the
    // root timeline, at this track's speed times its owner's.
    const ZKCompositeImpl::ZKAudioExtraData& owner = mComposite->audioExtraData();
    const double k = owner.speed > 0 ? owner.speed : 1.0;
    ZKCompositeImpl::ZKAudioExtraData place;
    // Track times are divided by the owner's speed to reach root time. With an owner at offset 10
    // and speed 2, a track starting at 4, shown from 6 for 8 s, gives offset 12 and a clip from 13
    // to 17, cut to the owner's clip. A track speed of 1.5 gives a total speed of 3.
    place.offset = owner.offset + trackStartTime() / k;
    place.clipStart = std::max(owner.clipStart, owner.offset + trackDisplayTime() / k);
    place.clipEnd = std::min(owner.clipEnd, owner.offset + (trackDisplayTime() + trackDuration()) / k);
    place.speed = float(mSpeed * owner.speed);
    place.enabled = owner.enabled && enabled();
    shown->setAudioExtraData(place);
}
void ZKMediaTrackImpl::unprepare() { ZKRenderTrackImpl::unprepare(); }

void ZKMediaTrackImpl::trackContentChanged() {
    ZKRenderTrackImpl::trackContentChanged();
    // Called from the frame too, which only tries the mask lock: while an edit
    // holds it, the mask is rebuilt anyway.
    std::unique_lock<std::mutex> lock(mMaskMutex, std::try_to_lock);
    if (!lock.owns_lock() || mMaskShape) {
        removeMaskRender();
        mMaskShapeDirty = true;
    }
}

// ---- crop ----

void ZKMediaTrackImpl::setCropData(int width, int height, const ZKVEAffine& transform) {
    Affine t = ZKUtilTools::ConvertZKAffineToVeAffine(transform);
    // A negative size is stored as 0, which crop() takes as no crop.
    uint32_t w = width > 0 ? static_cast<uint32_t>(width) : 0;
    uint32_t h = height > 0 ? static_cast<uint32_t>(height) : 0;
    // The frame reads the transform while a host thread may set it.
    std::lock_guard<std::mutex> lock(mCropMutex);
    if (w == mCropWidth && h == mCropHeight && t == mCropTransform) return;
    mCropWidth = w;
    mCropHeight = h;
    mCropTransform = t;
    mCropSet = true;
}

// Gives size and transform as one consistent set, so a frame does not mix the width of one edit
// with the transform of another. shown may be null; it tells whether a crop source is in use.
void ZKMediaTrackImpl::cropValues(uint32_t& width, uint32_t& height, Affine& transform, bool* shown) const {
    std::lock_guard<std::mutex> lock(mCropMutex);
    width = mCropWidth.load();
    height = mCropHeight.load();
    transform = mCropTransform;
    if (shown) *shown = mCropShown;
}

ZKVEAffine ZKMediaTrackImpl::cropTransform() {
    std::lock_guard<std::mutex> lock(mCropMutex);
    return ZKUtilTools::ConvertVeAffineToZKAffine(mCropTransform);
}

// Drops the crop objects at once, where setCropData with size 0 leaves that to the next crop()
// call.
void ZKMediaTrackImpl::deleteCrop() {
    {
        std::lock_guard<std::mutex> lock(mCropMutex);
        mCropWidth = 0;
        mCropHeight = 0;
    }
    dropCropObjects();
}

void ZKMediaTrackImpl::setCropSource(AVSource* source) {
    mCropSource = source;
    // mCropShown is a copy of the pointer's state that cropValues can read on other threads
    // without touching mCropSource, which belongs to the frame.
    std::lock_guard<std::mutex> lock(mCropMutex);
    mCropShown = source != nullptr;
}

void ZKMediaTrackImpl::dropCropObjects() {
    delete mCropPass;
    mCropPass = nullptr;
    delete mCropDestination;
    mCropDestination = nullptr;
    if (mCropSource) {
        if (mSource == mCropSource) RenderAVLayer::removeSource();
        if (RenderManager* r = renderer()) r->removeSource(mCropSource->key(), true);
        setCropSource(nullptr);
    }
}

// Draws the media source through a blend pass into an off-screen destination and wraps that
// texture as mCropSource, which the layer then shows. It needs the media source prepared for the
// current time beforehand, and a current GL context.
void ZKMediaTrackImpl::crop() {
    if (!mShownPackage || !mMediaSource) return;
    RenderManager* r = renderer();
    if (!r) return;
    // One reading of the crop the host may set for the whole step.
    uint32_t cropWidth = 0;
    uint32_t cropHeight = 0;
    Affine cropTransform;
    cropValues(cropWidth, cropHeight, cropTransform);
    // A crop of the full picture with no transform, such as 1920 by 1080 on a 1920 by 1080 source,
    // is treated as no crop and saves the extra pass.
    bool whole = static_cast<int>(cropWidth) == mMediaSource->width(false) &&
                 static_cast<int>(cropHeight) == mMediaSource->height(false) && cropTransform == Affine();
    if (cropWidth < 1 || cropHeight < 1 || whole) {
        if (mCropPass) {
            delete mCropPass;
            mCropPass = nullptr;
            trackContentChanged();
        }
        delete mCropDestination;
        mCropDestination = nullptr;
        if (mCropSource) {
            if (mSource == mCropSource) RenderAVLayer::removeSource();
            r->removeSource(mCropSource->key(), true);
            setCropSource(nullptr);
        }
        if (mSource != mMediaSource) setSourceID(mMediaSource->key(), true);
        return;
    }
    RenderSettings* settings = r->getSettings();
    // The destination is drawn at preview size while the crop source below is declared at the full
    // crop size, so the preview scale changes sharpness but not layout.
    int w = settings->convertByResolutionRatio(static_cast<int>(cropWidth));
    int h = settings->convertByResolutionRatio(static_cast<int>(cropHeight));
    if (w < 1 || h < 1) return;
    if (!mCropPass) mCropPass = new AEBlendPass(nullptr);
    // The crop source wraps the destination's texture: a new destination (the
    // preview scale changed the size) needs a new source too.
    bool rebuilt = false;
    if (!mCropDestination || mCropDestination->width() != w || mCropDestination->height() != h) {
        rebuilt = true;
        delete mCropDestination;
        mCropDestination = new GLRenderDestination(w, h, -1, true, -1);
        trackContentChanged();
    }
    mCropPass->setViewSize(w, h);
    mCropPass->setSourceTextureSize(mMediaSource->width(true), mMediaSource->height(true));
    mCropPass->setTransForm(settings->convertByResolutionRatio(cropTransform));
    GLFrameBufferManager* frameBuffers = r->frameBufferManager();
    frameBuffers->pushDestination(mCropDestination);
    // Areas the transformed picture does not cover would otherwise keep the previous frame's
    // pixels.
    Driver::GL()->glClear(GL_COLOR_BUFFER_BIT);
    mCropPass->draw(mMediaSource->glTexture(), TimeUnit(static_cast<int64_t>(0), parentFps()));
    frameBuffers->popDestination(false);

    // The draw above refreshed the texture that the source already wraps, so the source is kept.
    // The declared size is compared too, since different crop sizes may scale to the same
    // destination size.
    if (mCropSource && !rebuilt && mCropSource->width(false) == static_cast<int>(cropWidth) &&
        mCropSource->height(false) == static_cast<int>(cropHeight)) {
        return;
    }
    if (mCropSource) {
        if (mSource == mCropSource) RenderAVLayer::removeSource();
        r->removeSource(mCropSource->key(), true);
        setCropSource(nullptr);
    }
    std::string id = r->createTextureSource(GLTexture(mCropDestination->grabTextureForRead(false), false),
                                            ColorFormat(2), static_cast<int>(cropWidth),
                                            static_cast<int>(cropHeight), Unique::GenerateID());
    setCropSource(id.empty() ? nullptr : r->source(id));
}

// ---- mask ----

void ZKMediaTrackImpl::setMaskShape(const ZKVEShape& shape) {
    std::lock_guard<std::mutex> lock(mMaskMutex);
    delete mMaskShape;
    mMaskShape = new ZKVEShape(shape);
    mMaskShapeDirty = true;
}

// A copy taken under the lock: the track's own shape may be replaced or
// removed on another thread as soon as the lock is dropped.
ZKVEShape ZKMediaTrackImpl::maskShape() {
    std::lock_guard<std::mutex> lock(mMaskMutex);
    return mMaskShape ? *mMaskShape : ZKVEShape();
}

bool ZKMediaTrackImpl::hasMask() {
    std::lock_guard<std::mutex> lock(mMaskMutex);
    return mMaskShape != nullptr;
}

void ZKMediaTrackImpl::setMaskShapeInverse(bool inverse) {
    mMaskInverse = inverse;
    RenderAVLayer::setMaskShapeInverse(inverse);
}

// Without a mask nothing changes. Otherwise the dirty flag with a null shape tells the next frame
// to give the layer an empty mask list.
void ZKMediaTrackImpl::removeMaskShape() {
    std::lock_guard<std::mutex> lock(mMaskMutex);
    if (!mMaskShape) return;
    mMaskTransform = ZKVEAffine();
    delete mMaskShape;
    mMaskShape = nullptr;
    mMaskShapeDirty = true;
}

void ZKMediaTrackImpl::setMaskTransform(const ZKVEAffine& transform) {
    std::lock_guard<std::mutex> lock(mMaskMutex);
    mMaskTransform = transform;
    // The flag stays raised until a frame has both the lock and a shape, so the transform may be
    // set before the shape.
    mMaskTransformDirty = true;
}

ZKVEAffine ZKMediaTrackImpl::maskTransform() {
    std::lock_guard<std::mutex> lock(mMaskMutex);
    return mMaskTransform;
}

// ---- per frame ----

void ZKMediaTrackImpl::preparePropertyForFrame(const TimeUnit& time) {
    // A resource or content change from another thread: taken over here,
    // before the crop and the mask (which may act on a change themselves).
    takePendingResource();
    takeTrackContentChange();
    updateSpeedCurveData();
    if (mShownPackage && mShownPackage->resourceData()->resourceType == ZKVE_RESOURCE_COMPOSITE) {
        ZKCompositeImpl* comp = static_cast<ZKCompositePackage*>(mShownPackage)->composite();
        if (comp && comp->renderComp()) comp->renderComp()->markContentDirty(true);
    }
    // The layer is first prepared with the original source, so that crop() draws from the picture
    // of this time. A still picture skips this until a crop has been set, as its content does not
    // change with time.
    if (mMediaSource && (!staticImage(mShownPackage) || mCropSet)) {
        setSourceID(mMediaSource->key(), true);
        RenderAVLayer::prepareForFrame(time);
        crop();
    }
    bool hasShape = false;
    if (mMaskShapeDirty) {
        // A mask edited on another thread waits for a later frame.
        std::unique_lock<std::mutex> lock(mMaskMutex, std::try_to_lock);
        if (lock.owns_lock()) {
            if (mMaskShape) {
                Shape* shape = ZKUtilTools::ConvertZKShapeToVeShape(*mMaskShape);
                setMaskShapeData(shape ? std::vector<Shape*>{shape} : std::vector<Shape*>{}, true);
                RenderAVLayer::setMaskShapeInverse(mMaskInverse);
            } else {
                setMaskShapeData({}, false);
            }
            // Cleared only when the lock was obtained, so a mask missed in this frame is tried
            // again in the next.
            mMaskShapeDirty = false;
        }
    }
    {
        // The transform is read under the same try: one set on another thread
        // while the lock is held waits, dirty, for a later frame.
        std::unique_lock<std::mutex> lock(mMaskMutex, std::try_to_lock);
        // When the lock is busy, an existing mask render is taken as the sign that there is a
        // mask, so the picture does not flash unmasked during an edit.
        hasShape = lock.owns_lock() ? mMaskShape != nullptr : getMaskRender() != nullptr;
        if (lock.owns_lock() && hasShape && mMaskTransformDirty) {
            RenderAVLayer::setMaskShapeTransform(ZKUtilTools::ConvertZKAffineToVeAffine(mMaskTransform));
            mMaskTransformDirty = false;
        }
    }
    // The layer now moves to the crop source if crop() made one, and is prepared again, this time
    // with the mask.
    if (AVSource* origin = layerOriginSource()) setSourceID(origin->key(), true);
    // Fetched only now, because crop() can remove the mask render through trackContentChanged and
    // the shape update above may change it.
    MaskRender* mask = getMaskRender();
    if (mask && hasShape) mask->setEnable(true);
    RenderAVLayer::prepareForFrameWithMask(time, true);
    // The change was taken over above: one arriving since waits for the next frame.
    prepareChainForFrame(time);
    if (mask && hasShape) mask->setEnable(false);
}

void ZKMediaTrackImpl::generateSourceTime(const TimeUnit& time, SourceTimes& times) {
    // Times may be asked for outside preparePropertyForFrame, so the remapper is brought up to
    // date before the time is mapped.
    updateSpeedCurveData();
    if (!mMediaSource) return;
    mMediaSource->generateSourceTime(this, parentTimeToSourceTime(time), times);
    ZKRenderTrackImpl::generateSourceTime(time, times);
}

} // namespace ZKEdit
