/*
 * Keeps a render track's times, transform and keyframes, and carries them over to the layer the
 * track itself is. Times are guarded by the timing mutex, while transform and keyframe stores
 * share the keyframe mutex. Until a frame has seen the track, timing setters apply their values at
 * once; afterwards they leave them with a flag for the frame to take. On a frame, keyframe values
 * are first written into the static transform, which is then copied to the layer. Size, last
 * composition and last frame time are atomics, so other threads can ask for them without the
 * frame's locks.
 */
#include "edit/ZKRenderTrackImpl.h"

#include "core/Affine.h"
#include "core/Euler.h"
#include "core/Log.h"
#include "core/Mat4.h"
#include "core/Quaternion.h"
#include "core/Unique.h"
#include "core/VeSeconds.h"
#include "core/Vec3.h"
#include "edit/ZKCompositeImpl.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKUtilTools.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKKeyframeManagerImpl.h"
#include "engine/gl/Driver.h"
#include "engine/gl/OpenGLSuite.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

// Smaller changes than this do not mark the transform dirty, which saves writing the layer again
// for rounding noise.
constexpr float kChangeThreshold = 0.001f;
constexpr float kDegreesPerRadian = 57.29578f;
// One slot for each property that can be keyframed: opacity, rotation, position and scale. The
// type's value is the index into mKeyframes.
constexpr int kKeyframeSlots = 4;

// Must pass before a type is used as an index, since the enum value comes from the caller.
bool validKeyframeType(ZKVEKeyframeType type) { return type >= 0 && type < kKeyframeSlots; }

// Opacity and rotation take a single number, position and scale a pair. Refusing the wrong kind
// here keeps a store to one kind of value.
bool valueFits(ZKVEKeyframeType type, const ZKVEVariant& value) {
    if (!validKeyframeType(type)) return false;
    if (type == ZKVE_KEYFRAME_OPACITY || type == ZKVE_KEYFRAME_ROTATION) return value.isNumber();
    return value.isVec2();
}

} // namespace

// The track starts in the middle of the composite: in one of 1080x1920 its position is (540, 960).
// The composite must not be null, as it is used before the body runs.
ZKRenderTrackImpl::ZKRenderTrackImpl(ZKCompositeImpl* composite, ZKVETrackType type)
    : RenderAVLayer(composite->renderComp()),
      mTrackType(type),
      mComposite(composite),
      mKeyframes(kKeyframeSlots, nullptr),
      mPosition(composite->width() * 0.5f, composite->height() * 0.5f),
      mTrackId("track_" + Unique::GenerateID()) {}

// Copies the track's state into a new layer of the given composite, which may differ from the
// source's. The copy gets its own track id, effect lists and keyframe stores, and it does not join
// the source's group.
ZKRenderTrackImpl::ZKRenderTrackImpl(ZKCompositeImpl* composite, ZKRenderTrackImpl* source)
    : RenderAVLayer(composite->renderComp()),
      mTrackType(source->mTrackType),
      mComposite(composite),
      mKeyframes(kKeyframeSlots, nullptr),
      mPosition(source->mPosition),
      mScale(source->mScale),
      mRotation(source->mRotation),
      mOpacity(source->mOpacity),
      mVerticalFlip(source->mVerticalFlip),
      mHorizontalFlip(source->mHorizontalFlip),
      mTransformDirty(source->mTransformDirty),
      mTrackId("track_" + Unique::GenerateID()),
      mLoop(source->mLoop),
      mTrackEnabled(source->mTrackEnabled) {
    // The copy is still a plain render track here: speed 1 for the layer times.
    {
        // The three raw values are read under the source's lock so that they belong together, even
        // if a host is setting times on the source.
        std::lock_guard<std::mutex> lock(source->mTimingMutex);
        mStoredStart = source->mStoredStart;
        mRawOffset = source->mRawOffset;
        mRawDuration = source->mRawDuration;
    }
    // At speed 1 raw and shown times are equal. A stored start of 2 s with a raw offset of 1 s
    // gives an in point of 3 s.
    mShownStart = timeAt(mStoredStart);
    mShownInPoint = timeAt(mStoredStart + mRawOffset);
    mShownDuration = timeAt(mRawDuration);
    // The base setters are named on purpose: the shown times are stored already, and the effect
    // lists the overrides would update are copied only below.
    RenderLayer::setLayerStartTime(mShownStart);
    RenderLayer::setLayerInPoint(mShownInPoint);
    RenderLayer::setLayerDuration(mShownDuration);
    for (int k = 0; k < kTrackEffectKinds; ++k) {
        ZKTrackEffectKind kind = static_cast<ZKTrackEffectKind>(k);
        // Only lists the source has are copied. The other slots stay empty and are filled on first
        // use.
        if (source->mManagers[k]) mManagers[k] = ZKTrackEffectManager::copy(kind, this, source->mManagers[k]);
    }
    for (int i = 0; i < kKeyframeSlots; ++i) {
        if (source->mKeyframes[i]) mKeyframes[i] = new ZKKeyframeManagerImpl(this, *source->mKeyframes[i]);
    }
}

// Tears down from the outside in: the layer's source, the helper layers, the effect lists, the
// shared drawing objects, the keyframe stores. The composite must still be alive, because the
// renderer is reached through it.
ZKRenderTrackImpl::~ZKRenderTrackImpl() {
    if (!sourceID().empty()) RenderAVLayer::removeSource();
    ZKTrackEffectManager* trackAnimations = mManagers[static_cast<int>(ZKTrackEffectKind::TrackAnimation)];
    // The parent and animate layers are reached through the track animation list, which is deleted
    // just below, so they leave the composition first.
    if (trackAnimations && mParentComp) {
        if (RenderLayer* layer = trackAnimations->parentLayer()) mParentComp->removeLayer(layer);
        if (RenderLayer* layer = trackAnimations->animateLayer()) mParentComp->removeLayer(layer);
    }
    for (ZKTrackEffectManager*& m : mManagers) {
        delete m;
        m = nullptr;
    }
    // Comes after the effect lists, whose effects share these objects. It runs at once and not
    // queued, so a track has to be destroyed where GL calls are allowed.
    releaseDrawingObjects(true);
    for (ZKKeyframeManagerImpl*& store : mKeyframes) {
        delete store;
        store = nullptr;
    }
    // A layer still in a composition's list would be deleted a second time by it.
    if (mParentComp) mParentComp->removeLayer(this);
}

// ---- identity and helpers ----

ZKEditManagerInternal* ZKRenderTrackImpl::editManager() const { return mComposite->internalEditManager(); }

RenderManager* ZKRenderTrackImpl::renderer() const {
    ZKEditManagerInternal* manager = editManager();
    return manager ? manager->render() : nullptr;
}

ZKVEComposite* ZKRenderTrackImpl::composite() { return mComposite; }

void ZKRenderTrackImpl::setParentComp(RenderComp* comp) {
    RenderAVLayer::setParentComp(comp);
    // Null is not stored, so a track taken out of its composition still remembers the last one.
    // parentFps() and the hit test depend on that.
    if (comp) mLastComp.store(comp, std::memory_order_release);
}

// The last composition the track was in, or the composite's own one before it was in any. It reads
// the atomic and not mParentComp, so it can be asked off the GL thread.
RenderComp* ZKRenderTrackImpl::shownComp() const {
    RenderComp* comp = mLastComp.load(std::memory_order_acquire);
    return comp ? comp : (mComposite ? mComposite->renderComp() : nullptr);
}

double ZKRenderTrackImpl::parentFps() const {
    RenderComp* comp = shownComp();
    double fps = comp ? comp->frameRate() : 0;
    // Without a composition, or with a rate of 0, times are built at 30 frames per second, so that
    // TimeUnit is not given a zero rate.
    return fps > 0 ? fps : 30.0;
}

TimeUnit ZKRenderTrackImpl::timeAt(double seconds) const { return TimeUnit(seconds, parentFps()); }

// The timing setters multiply by this to get raw times and divide by it to get shown ones. At 1
// the two are the same.
double ZKRenderTrackImpl::averageSpeed() { return 1.0; }

// Without an edit manager the task runs right here on the calling thread.
void ZKRenderTrackImpl::runOnGLThread(const std::function<void()>& task) {
    ZKEditManagerInternal* manager = editManager();
    if (manager) {
        manager->addContextSafeTask(task);
    } else {
        task();
    }
}

// ---- timing ----

// The layer overrides run on the GL thread (or for a track no frame has
// seen yet); what they set is what the getters answer too.
void ZKRenderTrackImpl::setLayerStartTime(const TimeUnit& time) {
    {
        std::lock_guard<std::mutex> lock(mTimingMutex);
        mShownStart = time;
    }
    // Called after the lock is released, so that neither the base class nor the effect lists run
    // while mTimingMutex is held.
    RenderAVLayer::setLayerStartTime(time);
    updateTimeLine();
}

void ZKRenderTrackImpl::setLayerInPoint(const TimeUnit& time) {
    {
        std::lock_guard<std::mutex> lock(mTimingMutex);
        mShownInPoint = time;
    }
    RenderAVLayer::setLayerInPoint(time);
    updateTimeLine();
}

void ZKRenderTrackImpl::setLayerDuration(const TimeUnit& time) {
    {
        std::lock_guard<std::mutex> lock(mTimingMutex);
        mShownDuration = time;
    }
    RenderAVLayer::setLayerDuration(time);
    updateTimeLine();
}

// Tells the effects that the track's times have moved. Track animations are not in this walk.
void ZKRenderTrackImpl::updateTimeLine() {
    static const ZKTrackEffectKind kOrder[] = {ZKTrackEffectKind::Filter, ZKTrackEffectKind::Animation,
                                               ZKTrackEffectKind::VideoEffect, ZKTrackEffectKind::Generic};
    for (ZKTrackEffectKind kind : kOrder) {
        if (ZKTrackEffectManager* m = existingManager(kind)) m->updateTimeline();
    }
}

// The timing setters may come from a host thread while the frame reads the
// layer's times and the effects' timelines: they store the values under the
// timing mutex and the frame takes them over (takeTimingChange).
void ZKRenderTrackImpl::setStartTime(double time) {
    // Asked for before locking: the mutex is not recursive, and so nothing inside averageSpeed()
    // runs while it is held. The other timing setters do the same.
    const double v = averageSpeed();
    {
        std::lock_guard<std::mutex> lock(mTimingMutex);
        mStoredStart = time;
        mShownStart = timeAt(time);
        // The raw offset counts source time and shrinks with speed. With start 10, raw offset 4
        // and speed 2, the in point is 10 + 4 / 2 = 12.
        mShownInPoint = timeAt(time + mRawOffset / v);
    }
    timingChanged();
}

void ZKRenderTrackImpl::setOffsetTime(double offset) {
    const double v = averageSpeed();
    {
        std::lock_guard<std::mutex> lock(mTimingMutex);
        // The given offset is in shown time. At speed 2 an offset of 2 s skips 4 s of the source,
        // so the raw value is 4.
        mRawOffset = v * offset;
        mShownInPoint = timeAt(mShownStart.seconds() + offset);
    }
    timingChanged();
}

void ZKRenderTrackImpl::setDuration(double duration) {
    const double v = averageSpeed();
    {
        std::lock_guard<std::mutex> lock(mTimingMutex);
        // Likewise, 5 s on the timeline at speed 2 use up 10 s of the source, and the raw duration
        // becomes 10.
        mRawDuration = v * duration;
        mShownDuration = timeAt(duration);
    }
    timingChanged();
}

// Places the visible beginning at the given time and lets the start follow. For time 12, raw
// offset 4 and speed 2 the shown start is 10 and the stored start 8. A copy of the track, which
// begins at speed 1, adds the whole raw offset to 8 and so has its in point at 12 too.
void ZKRenderTrackImpl::moveToTime(double time) {
    const double v = averageSpeed();
    {
        std::lock_guard<std::mutex> lock(mTimingMutex);
        mStoredStart = time - mRawOffset;
        mShownStart = timeAt(time - mRawOffset / v);
        mShownInPoint = timeAt(time);
    }
    timingChanged();
}

void ZKRenderTrackImpl::timingChanged() {
    // Raised only after the values were stored. Whoever takes the flag then finds them in place.
    mTimingChanged.store(true, std::memory_order_release);
    // No frame has looked at the track yet, so none can be reading its layer times and the change
    // can be applied on this thread.
    if (!mFrameSeen.load(std::memory_order_acquire)) takeTimingChange();
    timingStored();
}

void ZKRenderTrackImpl::takeTimingChange() {
    // Lowered before the values are read. A setter that comes in later raises the flag again, so
    // its change waits for the next call and is not lost.
    if (!mTimingChanged.exchange(false, std::memory_order_acq_rel)) return;
    TimeUnit start;
    TimeUnit inPoint;
    TimeUnit duration;
    double stretch = 1.0;
    {
        // The four values are copied in one go, so the layer does not get the start of one change
        // with the duration of another.
        std::lock_guard<std::mutex> lock(mTimingMutex);
        start = mShownStart;
        inPoint = mShownInPoint;
        duration = mShownDuration;
        stretch = mShownStretch;
    }
    if (stretch != RenderAVLayer::stretch()) RenderAVLayer::setStretch(stretch);
    // The base setters: the overrides would store again what a host may
    // have replaced since.
    RenderAVLayer::setLayerStartTime(start);
    RenderAVLayer::setLayerInPoint(inPoint);
    RenderAVLayer::setLayerDuration(duration);
    updateTimeLine();
}

// Hands over the stretch like the other times but does not call timingStored().
void ZKRenderTrackImpl::setStretchAtNextFrame(double stretch) {
    {
        std::lock_guard<std::mutex> lock(mTimingMutex);
        mShownStretch = stretch;
    }
    mTimingChanged.store(true, std::memory_order_release);
    if (!mFrameSeen.load(std::memory_order_acquire)) takeTimingChange();
}

// Moves the track and fits its shown length to the current speed without touching how much source
// it uses. With 10 s of raw duration at speed 2.5, it is shown for 4 s.
void ZKRenderTrackImpl::retimeForSpeed(double inPoint) {
    // Read first, because setDuration() below overwrites the raw duration.
    const double raw = rawTrackDuration();
    moveToTime(inPoint);
    setDuration(raw / averageSpeed());
    std::lock_guard<std::mutex> lock(mTimingMutex);
    // Put back as it was. speed * (raw / speed) can differ from raw in the last digits, and that
    // error would add up over repeated speed changes.
    mRawDuration = raw;
}

// Like the three getters after it, this answers from the stored times, so a host reads back what
// it has just set even before a frame has applied it.
double ZKRenderTrackImpl::trackStartTime() {
    std::lock_guard<std::mutex> lock(mTimingMutex);
    return mShownStart.seconds();
}

double ZKRenderTrackImpl::trackDisplayTime() {
    std::lock_guard<std::mutex> lock(mTimingMutex);
    return mShownInPoint.seconds();
}

double ZKRenderTrackImpl::trackOffsetTime() {
    std::lock_guard<std::mutex> lock(mTimingMutex);
    // The offset in shown time: with start 10 and in point 12 it is 2, although the raw offset may
    // be 4 at speed 2.
    return mShownInPoint.seconds() - mShownStart.seconds();
}

double ZKRenderTrackImpl::trackDuration() {
    std::lock_guard<std::mutex> lock(mTimingMutex);
    return mShownDuration.seconds();
}

bool ZKRenderTrackImpl::visibleAtTime(double time) { return storedTimesCover(timeAt(time).seconds()); }

// RenderLayer::visibleAt over the stored times, for callers on any thread.
bool ZKRenderTrackImpl::storedTimesCover(double t) {
    double a;
    double b;
    {
        std::lock_guard<std::mutex> lock(mTimingMutex);
        // A stretch of practically zero leaves nothing to show at any time.
        if (static_cast<float>(std::fabs(mShownStretch)) <= 1e-6f) return false;
        a = mShownInPoint.seconds();
        b = a + mShownDuration.seconds();
    }
    // The smaller end comes first, so a negative duration works as well: in point 5 with duration
    // -2 covers 3 up to 5. The later end is left out, so two tracks back to back do not both cover
    // the moment they meet.
    return VeSecondsGEqualThan(t, std::min(a, b), true) && VeSecondsLessThan(t, std::max(a, b), true);
}

// ---- transform ----

// The static transform is read by the GL thread under the keyframe lock; the
// public setters take it, the internal ones run with it already held.
void ZKRenderTrackImpl::setTrackOpacity(float opacity) {
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    storeOpacity(opacity);
}

void ZKRenderTrackImpl::setTrackRotation(float degrees) {
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    storeRotation(degrees);
}

void ZKRenderTrackImpl::setTrackPosition(float x, float y) {
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    storePosition(x, y);
}

void ZKRenderTrackImpl::setTrackScale(float x, float y) {
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    storeScale(x, y);
}

void ZKRenderTrackImpl::storeOpacity(float opacity) {
    // Compared with the stored value, which stays when a change is ignored, so slow drift is not
    // lost. From 0.5, a step to 0.5004 is dropped, and a following 0.5012 is stored.
    if (std::fabs(opacity - mOpacity) <= kChangeThreshold) return;
    mOpacity = opacity;
    mTransformDirty = true;
}

void ZKRenderTrackImpl::storeRotation(float degrees) {
    if (std::fabs(degrees - mRotation) <= kChangeThreshold) return;
    mRotation = degrees;
    mTransformDirty = true;
}

void ZKRenderTrackImpl::storePosition(float x, float y) {
    // Dropped only when both axes stand still. A move along one axis stores the pair.
    if (std::fabs(x - mPosition.x) <= kChangeThreshold && std::fabs(y - mPosition.y) <= kChangeThreshold) return;
    mPosition = Vec2(x, y);
    mTransformDirty = true;
}

void ZKRenderTrackImpl::storeScale(float x, float y) {
    if (std::fabs(x - mScale.x) <= kChangeThreshold && std::fabs(y - mScale.y) <= kChangeThreshold) return;
    mScale = Vec2(x, y);
    mTransformDirty = true;
}

void ZKRenderTrackImpl::setTrackVerticalFlip(bool flip) {
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    mVerticalFlip = flip;
    mTransformDirty = true;
}

void ZKRenderTrackImpl::setTrackHorizontalFlip(bool flip) {
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    mHorizontalFlip = flip;
    mTransformDirty = true;
}

// Maps points measured from the track's centre into the composite, because the anchor given is (0,
// 0). Callers subtract trackAnchorPoint() first, as trackHitTest does. The flips are not part of
// the result.
ZKVEAffine ZKRenderTrackImpl::trackTransform() {
    Affine a;
    a.set(Vec2(0, 0), mPosition, mScale, mRotation);
    return ZKUtilTools::ConvertVeAffineToZKAffine(a);
}

// Splits the matrix into position, rotation and scale. Only the turn about the z axis and the x
// and y parts are kept. The values are stored without the change threshold, and the transform is
// always marked dirty.
void ZKRenderTrackImpl::setTrackTransform(const ZKVEAffine& transform) {
    Mat4 m;
    m.setWithAffine(ZKUtilTools::ConvertZKAffineToVeAffine(transform));
    Vec3 position;
    Vec3 scale;
    Quaternion q;
    m.decompose(position, q, scale);
    Euler euler;
    euler.setWithQuaternion(q, 0);
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    mPosition = Vec2(position.x, position.y);
    mScale = Vec2(scale.x, scale.y);
    // Track rotation is kept in degrees: an angle of 1.5708 radians is stored as about 90.
    mRotation = euler.z * kDegreesPerRadian;
    mTransformDirty = true;
}

Vec2 ZKRenderTrackImpl::trackAnchorPoint() { return Vec2(trackWidth() * 0.5f, trackHeight() * 0.5f); }

// Answers with the size last published, so it can be called from any thread but may be as old as
// the last publishTrackSize().
int ZKRenderTrackImpl::trackWidth() { return mShownWidth.load(std::memory_order_relaxed); }
int ZKRenderTrackImpl::trackHeight() { return mShownHeight.load(std::memory_order_relaxed); }

void ZKRenderTrackImpl::publishTrackSize() {
    mShownWidth.store(width(false), std::memory_order_relaxed);
    mShownHeight.store(height(false), std::memory_order_relaxed);
}

// Centres the track, clears its rotation and scales both axes alike. For a track of 1920x1080 in a
// composition of 1080x1920 without margin, the ratios are 0.5625 and 1.7778: fitting takes the
// smaller and shows all of it, filling takes the larger and lets the sides run over.
void ZKRenderTrackImpl::fitToComposite(bool fill, int margin) {
    RenderComp* comp = mComposite->renderComp();
    float w = comp ? static_cast<float>(comp->width(false)) : static_cast<float>(mComposite->width());
    float h = comp ? static_cast<float>(comp->height(false)) : static_cast<float>(mComposite->height());
    int tw = trackWidth();
    int th = trackHeight();
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    mPosition = Vec2(w * 0.5f, h * 0.5f);
    mRotation = 0;
    // A track whose size is not known yet keeps its scale, as there is nothing to divide by.
    if (tw > 0 && th > 0) {
        // The margin counts on both sides: 40 leaves 1000 of 1080, a ratio of about 0.5208.
        float a = (w - 2.0f * margin) / tw;
        float b = (h - 2.0f * margin) / th;
        float k = fill ? std::max(a, b) : std::min(a, b);
        mScale = Vec2(k, k);
    }
    mTransformDirty = true;
}

// Not visibleAtCurrentTime(): that is the frame's step (it takes the layer
// back from an animation). The stored times at the time of the last frame
// that looked at the track, or, before any frame has, at the composite's
// shown time: the composition's own time is the frame's to rewrite.
bool ZKRenderTrackImpl::visibleForHitTest() {
    // A track never put into a composition is not shown.
    if (!mLastComp.load(std::memory_order_acquire)) return false;
    double now = 0;
    // The acquire load pairs with the release store in visibleAtCurrentTime(), so the relaxed
    // frame time read after it has been set.
    if (mFrameSeen.load(std::memory_order_acquire)) now = mFrameTime.load(std::memory_order_relaxed);
    else if (mComposite) now = mComposite->shownTime();
    return storedTimesCover(now);
}

// Turns the four corners into composite coordinates and tests the point against that
// quadrilateral, so rotated and scaled tracks are hit by their true outline. A 100x50 track at
// (200, 200), unscaled and unrotated, covers x from 150 to 250 and y from 175 to 225.
bool ZKRenderTrackImpl::trackHitTest(float x, float y) {
    if (!visibleForHitTest()) return false;
    float w = static_cast<float>(trackWidth());
    float h = static_cast<float>(trackHeight());
    Vec2 anchor = trackAnchorPoint();
    ZKVEAffine t = trackTransform();
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    Vec2 c[4];
    for (int i = 0; i < 4; ++i) {
        // Measured from the centre, as trackTransform() expects.
        float px = corners[i][0] - anchor.x;
        float py = corners[i][1] - anchor.y;
        c[i] = Vec2(t.m00 * px + t.m01 * py + t.m02, t.m10 * px + t.m11 * py + t.m12);
    }
    // Even-odd crossings over the edges (c0,c3), (c1,c0), (c2,c1), (c3,c2).
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        const Vec2& a = c[i];
        const Vec2& b = c[j];
        // The first test is false for an edge whose ends are on the same side of y. That takes in
        // horizontal edges, so the division by b.y - a.y cannot be by zero.
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
    }
    return inside;
}

// Writes the static transform to the layer in one of two ways. Normally the layer holds all of it.
// While a track animation runs, the layer is linked to the animate layer, and position and scale
// move to the parent layer, so the animation's own motion is combined with them.
void ZKRenderTrackImpl::updateTrackTransformToLayer() {
    ZKTrackEffectManager* trackAnimations = existingManager(ZKTrackEffectKind::TrackAnimation);
    const bool linkedMode = trackAnimations && mTrackAnimationActive;
    // A keyframe store cleared on another thread writes its value into the
    // static properties under the keyframe lock: read them under it too.
    Vec2 position;
    Vec2 scale;
    float rotation;
    float opacity;
    bool hFlip;
    bool vFlip;
    bool dirty;
    {
        std::lock_guard<std::mutex> lock(mKeyframeMutex);
        position = mPosition;
        scale = mScale;
        rotation = mRotation;
        opacity = mOpacity;
        hFlip = mHorizontalFlip;
        vFlip = mVerticalFlip;
        dirty = mTransformDirty;
        // Cleared under the lock the values were read with. A setter that comes afterwards marks
        // the transform again for the next frame.
        mTransformDirty = false;
    }
    const Vec2 anchor = trackAnchorPoint();
    // Moves the track's centre to the origin and mirrors it there, so a flip does not shift the
    // picture. This is why the anchors below are (0, 0, 0).
    auto localMatrix = [&]() {
        Mat4 m = Mat4::identity();
        m.translate(-anchor.x, -anchor.y, 0);
        if (hFlip || vFlip) {
            Mat4 s = Mat4::identity();
            s.scale(hFlip ? -1.f : 1.f, vFlip ? -1.f : 1.f, 1.f);
            m = s * m;
        }
        setLayerLocalAETransform(m);
    };
    if (!linkedMode) {
        // The first frame after a track animation writes everything, dirty or not, because linked
        // mode left the layer with position 0 and scale 1.
        if (mLinked) {
            setLinkedLayerID("");
            mLinked = false;
        } else if (!dirty) {
            return;
        }
        localMatrix();
        setAnchorAtTime(Vec3(0, 0, 0), 0);
        setPositionAtTime(Vec3(position.x, position.y, 0), 0);
        setScaleAtTime(Vec3(scale.x, scale.y, 1), 0);
        setRotationAtTime(Vec3(0, 0, rotation), 0);
        setAlphaAtTime(opacity, 0);
        return;
    }
    RenderLayer* animate = trackAnimations->animateLayer();
    RenderLayer* parent = trackAnimations->parentLayer();
    // Entering linked mode forces a full write for the same reason: the layer still holds the
    // complete transform, which would otherwise count twice with the parent's.
    if (!mLinked) {
        setLinkedLayerID(animate ? animate->layerID() : std::string());
        mLinked = true;
        dirty = true;
    }
    if (dirty) {
        localMatrix();
        setAnchorAtTime(Vec3(0, 0, 0), 0);
        setPositionAtTime(Vec3(0, 0, 0), 0);
        setRotationAtTime(Vec3(0, 0, rotation), 0);
        setScaleAtTime(Vec3(1, 1, 1), 0);
        // Rotation stays on the track's layer, while position and scale go to the parent.
        if (parent) {
            parent->setAnchorAtTime(Vec3(0, 0, 0), 0);
            parent->setScaleAtTime(Vec3(scale.x, scale.y, 1), 0);
            parent->setPositionAtTime(Vec3(position.x, position.y, 0), 0);
        }
    }
    // The animated alpha can change while the track's own values rest, so this runs on every
    // linked frame, outside the dirty check. A track opacity of 0.8 with an animated 0.5 gives
    // 0.4.
    const float a = opacity * (animate ? animate->getAlpha(0) : 1.f);
    if (std::fabs(a - getAlpha(0)) > kChangeThreshold) setAlphaAtTime(a, 0);
}

// ---- keyframes ----

long ZKRenderTrackImpl::keyOf(long localMs) {
    // Saturates at the ends of the 64-bit range instead of an undefined cast.
    double key = averageSpeed() * static_cast<double>(localMs) + 0.001;
    // Only NaN differs from itself. It becomes key 0, as it would pass both range checks below.
    if (!(key == key)) return 0;
    if (key >= 9.2233720368547758e18) return std::numeric_limits<long>::max();
    if (key <= -9.2233720368547758e18) return std::numeric_limits<long>::min();
    // The cast cuts towards zero. The 0.001 added above lifts a product such as 2999.9999, which
    // stands for 3000, so that it does not end up as 2999.
    return static_cast<long>(key);
}

// The slots are read and set under the keyframe mutex, so a keyframe added
// or cleared on another thread never meets the frame's evaluation half-way;
// each store's own lock is taken after it.
ZKKeyframeManagerImpl* ZKRenderTrackImpl::storeFor(ZKVEKeyframeType type) {
    // Returns the store for a property and makes it when missing. The type must have been checked
    // already, and the caller must not hold mKeyframeMutex, which is taken twice here.
    ZKKeyframeManagerImpl* store = nullptr;
    {
        std::lock_guard<std::mutex> lock(mKeyframeMutex);
        store = mKeyframes[type];
    }
    if (store) return store;
    // Made outside the lock, published under it.
    auto* made = new ZKKeyframeManagerImpl(this);
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    // Two threads may both have found the slot empty. The first to get here puts its store in; the
    // other deletes its own and uses the one in place.
    if (!mKeyframes[type]) {
        mKeyframes[type] = made;
        return made;
    }
    delete made;
    return mKeyframes[type];
}

bool ZKRenderTrackImpl::addKeyframeData(ZKVEKeyframeType type, long time, const ZKVEVariant& value,
                                        ZKVEProgressInterpolatorType easing) {
    // Path easing needs the path itself, so it is refused here and goes through the overload that
    // takes one.
    if (easing == ZKVE_INTERPOLATOR_PATH || !valueFits(type, value)) return false;
    // Track time becomes source time by the speed: at speed 2, a keyframe at 1500 ms gets key
    // 3000. It is worked out before the lock, so averageSpeed() does not run under it.
    const long key = keyOf(time);
    storeFor(type);
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    // The slot is looked at again under the lock, because another thread may have cleared the
    // store since storeFor() returned.
    if (mKeyframes[type]) mKeyframes[type]->addKeyframe(key, value, easing);
    return true;
}

bool ZKRenderTrackImpl::addKeyframeData(ZKVEKeyframeType type, long time, const ZKVEVariant& value,
                                        const ZKVESegmentPath& path) {
    if (!valueFits(type, value)) return false;
    const long key = keyOf(time);
    storeFor(type);
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    if (mKeyframes[type]) mKeyframes[type]->addKeyframe(key, value, path);
    return true;
}

// Changes an existing keyframe only: no store is made here, and a property without one answers
// false.
bool ZKRenderTrackImpl::setKeyframeData(ZKVEKeyframeType type, long time, const ZKVEVariant& value) {
    if (!valueFits(type, value)) return false;
    const long key = keyOf(time);
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    return mKeyframes[type] ? mKeyframes[type]->setKeyframeData(key, value) : false;
}

// Takes the key as the store holds it, not a track time, so keyOf() is not applied. At speed 2 the
// keyframe added at 1500 ms is addressed as 3000, the key keyframes() lists it under.
bool ZKRenderTrackImpl::setKeyframeInterpolator(ZKVEKeyframeType type, long key,
                                                ZKVEProgressInterpolatorType easing) {
    if (!validKeyframeType(type) || easing == ZKVE_INTERPOLATOR_PATH) return false;
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    return mKeyframes[type] ? mKeyframes[type]->setKeyframeInterpolator(key, easing) : false;
}

bool ZKRenderTrackImpl::setKeyframeInterpolator(ZKVEKeyframeType type, long key, const ZKVESegmentPath& path) {
    if (!validKeyframeType(type)) return false;
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    return mKeyframes[type] ? mKeyframes[type]->setKeyframeInterpolator(key, path) : false;
}

// Also addressed by stored key. Without a store the ratio is 0 and from and to are left as they
// were passed in.
double ZKRenderTrackImpl::keyframeInterpolateRatio(ZKVEKeyframeType type, long key, ZKVEVariant& from,
                                                   ZKVEVariant& to) {
    if (!validKeyframeType(type)) return 0;
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    return mKeyframes[type] ? mKeyframes[type]->keyframeInterpolateRatio(key, from, to) : 0;
}

void ZKRenderTrackImpl::removeKeyframeData(ZKVEKeyframeType type, long time) {
    if (!validKeyframeType(type)) return;
    const long key = keyOf(time);
    bool last = false;
    {
        std::lock_guard<std::mutex> lock(mKeyframeMutex);
        ZKKeyframeManagerImpl* store = mKeyframes[type];
        if (!store) return;
        // Only noted under the lock: clearKeyFrames() takes the same non-recursive mutex and would
        // hang if called in this block.
        last = store->keyframeSize() == 1 && store->hasKeyframe(key);
        if (!last) store->removeKeyframe(key);
    }
    // The only keyframe goes with its store; its value stays as the static one.
    if (last) clearKeyFrames(type);
}

size_t ZKRenderTrackImpl::keyframeSize(ZKVEKeyframeType type) {
    if (!validKeyframeType(type)) return 0;
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    return mKeyframes[type] ? mKeyframes[type]->keyframeSize() : 0;
}

// Returns the map by value, taken under the lock, so the caller can go through it while the frame
// or another thread changes the store.
std::map<long, ZKVEKeyFrameData> ZKRenderTrackImpl::keyframes(ZKVEKeyframeType type) {
    if (!validKeyframeType(type)) return {};
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    return mKeyframes[type] ? mKeyframes[type]->keyframes() : std::map<long, ZKVEKeyFrameData>();
}

// Deletes the store and keeps the value it hands back as the static property, so the track does
// not jump back to an older setting when its keyframes go.
void ZKRenderTrackImpl::clearKeyFrames(ZKVEKeyframeType type) {
    if (!validKeyframeType(type)) return;
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    ZKKeyframeManagerImpl* store = mKeyframes[type];
    if (!store) return;
    ZKVEVariant first = store->clearKeyframes();
    delete store;
    mKeyframes[type] = nullptr;
    switch (type) {
    case ZKVE_KEYFRAME_OPACITY:
        // The store functions are used and not the public setters, which would lock mKeyframeMutex
        // a second time. A value of another kind is ignored and the static one stays.
        if (first.isNumber()) storeOpacity(first.getFloat());
        break;
    case ZKVE_KEYFRAME_ROTATION:
        if (first.isNumber()) storeRotation(first.getFloat());
        break;
    case ZKVE_KEYFRAME_POSITION:
        if (first.isVec2()) storePosition(first.getVec2().x, first.getVec2().y);
        break;
    case ZKVE_KEYFRAME_SCALE:
        if (first.isVec2()) storeScale(first.getVec2().x, first.getVec2().y);
        break;
    }
}

// Evaluates each store at the frame's time and writes the result into the static properties, so
// hit tests and getters see the animated state. The store functions skip tiny changes, so a
// stretch where the value rests does not make the layer be written again.
void ZKRenderTrackImpl::updateKeyframeData(long localMs) {
    long key = keyOf(localMs);
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    if (ZKKeyframeManagerImpl* s = mKeyframes[ZKVE_KEYFRAME_OPACITY]) {
        // A result of the wrong kind leaves the property at its last value.
        ZKVEVariant v = s->getValue(key);
        if (v.isNumber()) storeOpacity(v.getFloat());
    }
    if (ZKKeyframeManagerImpl* s = mKeyframes[ZKVE_KEYFRAME_POSITION]) {
        ZKVEVariant v = s->getValue(key);
        if (v.isVec2()) storePosition(v.getVec2().x, v.getVec2().y);
    }
    if (ZKKeyframeManagerImpl* s = mKeyframes[ZKVE_KEYFRAME_SCALE]) {
        ZKVEVariant v = s->getValue(key);
        if (v.isVec2()) storeScale(v.getVec2().x, v.getVec2().y);
    }
    if (ZKKeyframeManagerImpl* s = mKeyframes[ZKVE_KEYFRAME_ROTATION]) {
        ZKVEVariant v = s->getValue(key);
        if (v.isNumber()) storeRotation(v.getFloat());
    }
}

// ---- groups and compositions ----

void ZKRenderTrackImpl::addToGroup(const std::string& id) { mGroupId = id; }
void ZKRenderTrackImpl::removeFromGroup() { mGroupId.clear(); }

void ZKRenderTrackImpl::addToCompToRendering(RenderComp* comp) {
    if (!comp) return;
    comp->addLayer(this, false, LayerGroupNormal);
    ZKTrackEffectManager* trackAnimations = existingManager(ZKTrackEffectKind::TrackAnimation);
    // The helper layers only join when there is a track animation to drive them, and
    // existingManager() avoids making a list just to ask.
    if (trackAnimations && trackAnimations->numEffects() != 0) {
        if (RenderLayer* layer = trackAnimations->parentLayer()) comp->addLayer(layer, false, LayerGroupNormal);
        if (RenderLayer* layer = trackAnimations->animateLayer()) comp->addLayer(layer, false, LayerGroupNormal);
    }
}

void ZKRenderTrackImpl::removeFromRenderComp(RenderComp* comp) {
    if (!comp) return;
    // The track leaves first and its helper layers follow, under the same condition they were
    // added with.
    comp->removeLayer(this);
    ZKTrackEffectManager* trackAnimations = existingManager(ZKTrackEffectKind::TrackAnimation);
    if (trackAnimations && trackAnimations->numEffects() != 0) {
        if (RenderLayer* layer = trackAnimations->parentLayer()) comp->removeLayer(layer);
        if (RenderLayer* layer = trackAnimations->animateLayer()) comp->removeLayer(layer);
    }
}

} // namespace ZKEdit
