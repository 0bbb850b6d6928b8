// The effect chain of a render track: the five effect lists, the drawing
// objects they share and the order they run in on a frame.

#include "core/Log.h"
#include "core/Unique.h"
#include "edit/ZKCompositeImpl.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "engine/gl/Driver.h"
#include "engine/gl/OpenGLSuite.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/ColorFormat.h"

#include <functional>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

// Layer type bits while an animation shows in the layer's place: an AV
// layer with a pre-composition source, collapsed.
constexpr long kAnimationLayerBits =
    RenderLayer::kTypeAV | RenderLayer::kTypePreCompSource | RenderLayer::kTypeCollapse;

// The error code is optional: callers may pass null.
void setCode(ZKVE_ERROR_CODE* code, ZKVE_ERROR_CODE value) {
    if (code) *code = value;
}

// Returns null both for a null effect and for one of another class, so the typed getters and
// adders below can pass a result straight through.
template <typename T>
T* asKind(ZKVETrackEffect* effect) {
    return effect ? dynamic_cast<T*>(effect) : nullptr;
}

} // namespace

// ---- the lists ----

ZKTrackEffectManager* ZKRenderTrackImpl::manager(ZKTrackEffectKind kind) {
    // A reference to the slot, so that the list made on the next line is kept in mManagers. Lists
    // are made on first use, and the per-frame code goes through existingManager(), which leaves
    // an unused kind empty.
    ZKTrackEffectManager*& slot = mManagers[static_cast<int>(kind)];
    if (!slot) slot = ZKTrackEffectManager::create(kind, this);
    return slot;
}

ZKTrackEffectManager* ZKRenderTrackImpl::filterManager() { return manager(ZKTrackEffectKind::Filter); }
ZKTrackEffectManager* ZKRenderTrackImpl::animationManager() { return manager(ZKTrackEffectKind::Animation); }
ZKTrackEffectManager* ZKRenderTrackImpl::videoEffectManager() { return manager(ZKTrackEffectKind::VideoEffect); }
ZKTrackEffectManager* ZKRenderTrackImpl::genericEffectManager() { return manager(ZKTrackEffectKind::Generic); }
ZKTrackEffectManager* ZKRenderTrackImpl::trackAnimationManager() {
    return manager(ZKTrackEffectKind::TrackAnimation);
}

// The common path of the five add methods. The checks run from the resource to the track and only
// then is the list touched, so a refused call leaves no empty list behind. A null resource, as
// generic effects pass, skips both resource checks.
ZKVETrackEffect* ZKRenderTrackImpl::addEffect(ZKTrackEffectKind kind, const ZKVEResource* resource,
                                              int requiredType, int genericKind, double duration, int index,
                                              ZKVE_ERROR_CODE* code) {
    if (resource) {
        if (!resource->isValid()) {
            setCode(code, ZKVE_ERROR_INVALID_RESOURCE);
            return nullptr;
        }
        if (resource->resourceType() != requiredType) {
            setCode(code, ZKVE_ERROR_RESOURCE_TYPE_MISMATCH);
            return nullptr;
        }
    }
    bool trackAnimation = kind == ZKTrackEffectKind::TrackAnimation;
    // Text tracks carry track animations only.
    if (!trackAnimation && mTrackType == ZKVE_TRACK_TEXT) {
        setCode(code, ZKVE_ERROR_EFFECT_TYPE_MISMATCH);
        return nullptr;
    }
    ZKTrackEffectManager* list = manager(kind);
    ZKVETrackEffect* effect = list ? list->addEffect(resource, genericKind, duration, index) : nullptr;
    if (!effect) {
        // By now the resource has passed its checks. For a track animation a failed add is still
        // reported as an invalid resource, for the other kinds as a general failure.
        setCode(code, trackAnimation ? ZKVE_ERROR_INVALID_RESOURCE : ZKVE_ERROR_FAILED);
        return nullptr;
    }
    setCode(code, ZKVE_ERROR_NONE);
    return effect;
}

// Copies an effect into this track's list of the same kind. checkText is true for the kinds a text
// track may not carry and false for track animations. A null effect ends as
// ZKVE_ERROR_INVALID_RESOURCE.
ZKVETrackEffect* ZKRenderTrackImpl::addEffectByCopy(ZKTrackEffectKind kind, ZKVETrackEffect* effect, int index,
                                                    bool checkText, ZKVE_ERROR_CODE* code) {
    if (checkText && mTrackType == ZKVE_TRACK_TEXT) {
        setCode(code, ZKVE_ERROR_EFFECT_TYPE_MISMATCH);
        return nullptr;
    }
    ZKTrackEffectManager* list = manager(kind);
    ZKVETrackEffect* copy = list && effect ? list->addEffectByCopy(effect, index) : nullptr;
    setCode(code, copy ? ZKVE_ERROR_NONE : ZKVE_ERROR_INVALID_RESOURCE);
    return copy;
}

// Appends to out without clearing it, so a caller that wants only this track's effects passes an
// empty vector. A kind without a list adds nothing.
template <typename T>
void ZKRenderTrackImpl::listEffects(ZKTrackEffectKind kind, std::vector<T*>& out) {
    ZKTrackEffectManager* list = existingManager(kind);
    if (!list) return;
    for (ZKVETrackEffect* effect : list->effects()) {
        if (T* typed = asKind<T>(effect)) out.push_back(typed);
    }
}

// With create set, looking up an id also makes the list when there is none. The result for an
// unknown id comes from the list either way.
ZKVETrackEffect* ZKRenderTrackImpl::findEffect(ZKTrackEffectKind kind, const std::string& id, bool create) {
    ZKTrackEffectManager* list = create ? manager(kind) : existingManager(kind);
    return list ? list->effect(id) : nullptr;
}

bool ZKRenderTrackImpl::removeEffectOf(ZKTrackEffectKind kind, const std::string& id, bool create) {
    ZKTrackEffectManager* list = create ? manager(kind) : existingManager(kind);
    return list ? list->removeEffect(id) : false;
}

// Counting does not make a list: a kind that was never used counts as 0.
size_t ZKRenderTrackImpl::countOf(ZKTrackEffectKind kind) const {
    ZKTrackEffectManager* list = existingManager(kind);
    return list ? list->numEffects() : 0;
}

ZKVEFilterEffect* ZKRenderTrackImpl::addFilter(const ZKVEResource& resource, double duration, int index,
                                               ZKVE_ERROR_CODE* code) {
    return asKind<ZKVEFilterEffect>(
        addEffect(ZKTrackEffectKind::Filter, &resource, ZKVE_RESOURCE_FILTER, 0, duration, index, code));
}
ZKVEFilterEffect* ZKRenderTrackImpl::addFilterByCopy(ZKVEFilterEffect* effect, int index, ZKVE_ERROR_CODE* code) {
    return asKind<ZKVEFilterEffect>(addEffectByCopy(ZKTrackEffectKind::Filter, effect, index, true, code));
}
bool ZKRenderTrackImpl::removeFilter(const std::string& id) {
    return removeEffectOf(ZKTrackEffectKind::Filter, id, true);
}
ZKVEFilterEffect* ZKRenderTrackImpl::getFilter(const std::string& id) {
    return asKind<ZKVEFilterEffect>(findEffect(ZKTrackEffectKind::Filter, id, true));
}
void ZKRenderTrackImpl::getFilters(std::vector<ZKVEFilterEffect*>& out) { listEffects(ZKTrackEffectKind::Filter, out); }
size_t ZKRenderTrackImpl::numFilters() { return countOf(ZKTrackEffectKind::Filter); }

ZKVEAnimationEffect* ZKRenderTrackImpl::addAnimation(const ZKVEResource& resource, double duration, int index,
                                                     ZKVE_ERROR_CODE* code) {
    return asKind<ZKVEAnimationEffect>(
        addEffect(ZKTrackEffectKind::Animation, &resource, ZKVE_RESOURCE_ANIMATION, 0, duration, index, code));
}
ZKVEAnimationEffect* ZKRenderTrackImpl::addAnimationByCopy(ZKVEAnimationEffect* effect, int index,
                                                           ZKVE_ERROR_CODE* code) {
    return asKind<ZKVEAnimationEffect>(addEffectByCopy(ZKTrackEffectKind::Animation, effect, index, true, code));
}
bool ZKRenderTrackImpl::removeAnimation(const std::string& id) {
    return removeEffectOf(ZKTrackEffectKind::Animation, id, true);
}
ZKVEAnimationEffect* ZKRenderTrackImpl::getAnimation(const std::string& id) {
    return asKind<ZKVEAnimationEffect>(findEffect(ZKTrackEffectKind::Animation, id, true));
}
void ZKRenderTrackImpl::getAnimations(std::vector<ZKVEAnimationEffect*>& out) {
    listEffects(ZKTrackEffectKind::Animation, out);
}
size_t ZKRenderTrackImpl::numAnimations() { return countOf(ZKTrackEffectKind::Animation); }

ZKVEVideoEffect* ZKRenderTrackImpl::addVideoEffect(const ZKVEResource& resource, double duration, int index,
                                                   ZKVE_ERROR_CODE* code) {
    return asKind<ZKVEVideoEffect>(addEffect(ZKTrackEffectKind::VideoEffect, &resource, ZKVE_RESOURCE_VIDEO_EFFECT,
                                             0, duration, index, code));
}
ZKVEVideoEffect* ZKRenderTrackImpl::addVideoEffectByCopy(ZKVEVideoEffect* effect, int index,
                                                         ZKVE_ERROR_CODE* code) {
    return asKind<ZKVEVideoEffect>(addEffectByCopy(ZKTrackEffectKind::VideoEffect, effect, index, true, code));
}
bool ZKRenderTrackImpl::removeVideoEffect(const std::string& id) {
    return removeEffectOf(ZKTrackEffectKind::VideoEffect, id, true);
}
ZKVEVideoEffect* ZKRenderTrackImpl::getVideoEffect(const std::string& id) {
    return asKind<ZKVEVideoEffect>(findEffect(ZKTrackEffectKind::VideoEffect, id, true));
}
void ZKRenderTrackImpl::getVideoEffects(std::vector<ZKVEVideoEffect*>& out) {
    listEffects(ZKTrackEffectKind::VideoEffect, out);
}
size_t ZKRenderTrackImpl::numVideoEffects() { return countOf(ZKTrackEffectKind::VideoEffect); }

ZKVEGenericEffect* ZKRenderTrackImpl::addGenericEffect(ZKVEGenericEffectType type, double duration, int index,
                                                       ZKVE_ERROR_CODE* code) {
    // A generic effect has no resource. Its type travels in genericKind instead, and the required
    // resource type 0 is not looked at.
    return asKind<ZKVEGenericEffect>(
        addEffect(ZKTrackEffectKind::Generic, nullptr, 0, static_cast<int>(type), duration, index, code));
}
ZKVEGenericEffect* ZKRenderTrackImpl::addGenericEffectByCopy(ZKVEGenericEffect* effect, int index,
                                                             ZKVE_ERROR_CODE* code) {
    return asKind<ZKVEGenericEffect>(addEffectByCopy(ZKTrackEffectKind::Generic, effect, index, true, code));
}
bool ZKRenderTrackImpl::removeGenericEffect(const std::string& id) {
    return removeEffectOf(ZKTrackEffectKind::Generic, id, true);
}
ZKVEGenericEffect* ZKRenderTrackImpl::getGenericEffect(const std::string& id) {
    return asKind<ZKVEGenericEffect>(findEffect(ZKTrackEffectKind::Generic, id, false));
}
void ZKRenderTrackImpl::getGenericEffects(std::vector<ZKVEGenericEffect*>& out) {
    listEffects(ZKTrackEffectKind::Generic, out);
}
size_t ZKRenderTrackImpl::numGenericEffects() { return countOf(ZKTrackEffectKind::Generic); }

ZKVETrackAnimationEffect* ZKRenderTrackImpl::addTrackAnimation(const ZKVEResource& resource, double duration,
                                                               int index, ZKVE_ERROR_CODE* code) {
    return asKind<ZKVETrackAnimationEffect>(addEffect(ZKTrackEffectKind::TrackAnimation, &resource,
                                                      ZKVE_RESOURCE_TRACK_ANIMATION, 0, duration, index, code));
}
ZKVETrackAnimationEffect* ZKRenderTrackImpl::addTrackAnimationByCopy(ZKVETrackAnimationEffect* effect, int index,
                                                                     ZKVE_ERROR_CODE* code) {
    // The text check is off here because track animations are the one kind a text track accepts.
    return asKind<ZKVETrackAnimationEffect>(
        addEffectByCopy(ZKTrackEffectKind::TrackAnimation, effect, index, false, code));
}
ZKVETrackAnimationEffect* ZKRenderTrackImpl::getTrackAnimation(const std::string& id) {
    return asKind<ZKVETrackAnimationEffect>(findEffect(ZKTrackEffectKind::TrackAnimation, id, false));
}
bool ZKRenderTrackImpl::removeTrackAnimation(const std::string& id) {
    return removeEffectOf(ZKTrackEffectKind::TrackAnimation, id, false);
}
void ZKRenderTrackImpl::getTrackAnimations(std::vector<ZKVETrackAnimationEffect*>& out) {
    listEffects(ZKTrackEffectKind::TrackAnimation, out);
}
size_t ZKRenderTrackImpl::numTrackAnimationEffects() { return countOf(ZKTrackEffectKind::TrackAnimation); }

// ---- shared drawing objects ----

RenderComp* ZKRenderTrackImpl::getEffectComp() {
    // Made once and then reused until releaseDrawingObjects drops it.
    if (mEffectComp) {
        // An unprepared composition has given its textures up.
        lendEffectTextures();
        return mEffectComp;
    }
    RenderManager* r = renderer();
    // Nothing is stored without a renderer, so a later call tries again.
    if (!r) return nullptr;
    // The counter makes the name unique. releaseDrawingObjects removes the composition by this
    // name, perhaps later on the GL thread, when a new one for the same track may already exist.
    mEffectComp = new RenderComp(r, trackWidth(), trackHeight(), 1, "track_effect_" + Unique::getUniqueCounter());
    mEffectComp->setFrameRate(parentFps());
    mEffectComp->contentLoaded();
    lendEffectTextures();
    return mEffectComp;
}

namespace {

// An RGBA texture of the track's drawn size, or 0 for an empty track.
GLuint makeEffectTexture(RenderManager* r, int w, int h) {
    // The track size is scaled by the renderer's resolution setting first. Without a renderer the
    // size is used as it is.
    if (r) {
        w = r->getSettings()->convertByResolutionRatio(w);
        h = r->getSettings()->convertByResolutionRatio(h);
    }
    // Checked after the scaling, so a size that scales down to 0 also gives no texture.
    if (w <= 0 || h <= 0) return 0;
    OpenGLSuite* gl = Driver::GL();
    GLuint id = 0;
    gl->glGenTextures(1, &id);
    gl->glBindTexture(GL_TEXTURE_2D, id);
    // The default minifying filter expects mipmaps. This texture has a single level, so it would
    // be incomplete and sample as black without a plain filter.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Null pixels reserve the storage only. The content is undefined until something has been
    // drawn into it.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Unbound again so that later texture calls do not change this texture by accident.
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return id;
}

} // namespace

// The composition draws into two textures of the track's: the finished
// picture changes hands every frame, and a texture the composition owned
// would be deleted by it as it leaves.
void ZKRenderTrackImpl::lendEffectTextures() {
    // getEffectComp calls this every time. Once both textures are in place it returns here and
    // allocates nothing.
    if (!mEffectComp || (mEffectComp->readTexture() != 0 && mEffectComp->writeTexture() != 0)) return;
    GLuint read = makeEffectTexture(renderer(), trackWidth(), trackHeight());
    GLuint write = makeEffectTexture(renderer(), trackWidth(), trackHeight());
    // The composition needs the pair. When just one could be made it is deleted again, and the
    // next getEffectComp() makes another attempt.
    if (read == 0 || write == 0) {
        for (GLuint id : {read, write})
            if (id != 0) Driver::GL()->glDeleteTextures(1, &id);
        return;
    }
    mEffectComp->setDistTextures(read, write);
}

// The lent textures are deleted here: the composition keeps no count of them.
void ZKRenderTrackImpl::takeBackEffectTextures(bool now) {
    // Pass true for now only where the GL context is current. With false the deletes are handed to
    // runOnGLThread.
    if (!mEffectComp) return;
    // The ids are read before the composition is told to forget them, as they could not be found
    // afterwards.
    GLuint ids[2] = {mEffectComp->readTexture(), mEffectComp->writeTexture()};
    mEffectComp->setDistTextures(0, 0);
    for (GLuint id : ids) {
        if (id == 0) continue;
        if (now) {
            Driver::GL()->glDeleteTextures(1, &id);
        } else {
            // The id is captured by value because the task may run after this method has returned.
            runOnGLThread([id]() { Driver::GL()->glDeleteTextures(1, &id); });
        }
    }
}

// The spare texture that swapEffectTempTexture trades with the composition. It is made on first
// need, and an id of 0 means it could not be made, for example while the track has no size.
GLTexture ZKRenderTrackImpl::getEffectTempTexture() {
    if (mTempTexture.id != 0) return mTempTexture;
    GLuint id = makeEffectTexture(renderer(), trackWidth(), trackHeight());
    if (id != 0) mTempTexture = GLTexture(id, false);
    return mTempTexture;
}

// Takes the finished picture out of the composition without copying pixels. With read 5, write 6
// and spare 7, the composition goes on with read 7 and write 6, and mTempTexture becomes 5. The
// number of textures stays the same, and each still has one holder that deletes it.
void ZKRenderTrackImpl::swapEffectTempTexture() {
    if (!mEffectComp) return;
    // Must be read before setDistTextures replaces it.
    unsigned finished = mEffectComp->readTexture();
    GLTexture spare = getEffectTempTexture();
    // Without a spare the exchange is dropped and the composition keeps its picture. Going on
    // would leave it with no read texture.
    if (spare.id == 0) return;
    mEffectComp->setDistTextures(spare.id, mEffectComp->writeTexture());
    mTempTexture = GLTexture(finished, false);
}

// The source that shows the chain's result when no animation does. It starts with texture 0, and
// prepareChainForFrame puts the current picture in on each frame that uses it.
AVSource* ZKRenderTrackImpl::getTextureSource() {
    if (mTextureSource) return mTextureSource;
    RenderManager* r = renderer();
    if (!r) return nullptr;
    std::string id = r->createTextureSource(GLTexture(0, false), ColorFormat(2), trackWidth(), trackHeight(),
                                            "t_texture_source_" + Unique::getUniqueCounter());
    mTextureSource = id.empty() ? nullptr : r->source(id);
    // The id is kept only together with a source that was found, since releaseDrawingObjects
    // removes whatever id is stored here.
    if (mTextureSource) mTextureSourceId = id;
    return mTextureSource;
}

// The source that shows the effect composition. It depends on getEffectComp(), so the composition
// exists, with its textures lent where possible, before the source refers to it.
AVSource* ZKRenderTrackImpl::getEffectCompSource() {
    RenderComp* comp = getEffectComp();
    RenderManager* r = renderer();
    if (!comp || !r) return nullptr;
    if (!mAnimationCompSource) {
        std::string id = r->createCompSource(comp, "anim_comp_source_" + Unique::getUniqueCounter(), "");
        comp->setFrameRate(parentFps());
        mAnimationCompSource = id.empty() ? nullptr : r->source(id);
        if (mAnimationCompSource) mAnimationCompSourceId = id;
    }
    // Set on every call and not just on creation, so that a reused composition follows the track's
    // present size.
    comp->setCompSize(trackWidth(), trackHeight());
    return mAnimationCompSource;
}

// Drops the sources, the composition and the spare texture. The members are emptied at once, even
// when the deletes are queued, so the next getter builds new objects under new names and the
// queued tasks touch only the old ones.
void ZKRenderTrackImpl::releaseDrawingObjects(bool now) {
    RenderManager* r = renderer();
    // The layer lets go of a source that is about to be deleted; the next
    // frame chooses what it shows again.
    if (mSource && (mSource == mTextureSource || mSource == mAnimationCompSource)) RenderAVLayer::removeSource();
    // Runs the task here, or queues it for the GL thread. Tasks therefore capture names and ids by
    // value, not the members that are being cleared.
    auto release = [this, now](std::function<void()> task) {
        if (now) {
            task();
        } else {
            runOnGLThread(task);
        }
    };
    // Sources before the composition one of them shows.
    for (std::string* id : {&mTextureSourceId, &mAnimationCompSourceId}) {
        if (id->empty()) continue;
        // Copied before the member is cleared, because the task needs the key when it runs.
        std::string key = *id;
        id->clear();
        if (r) release([r, key]() { r->removeSource(key, true); });
    }
    mTextureSource = nullptr;
    mAnimationCompSource = nullptr;
    if (mEffectComp) {
        // The name has to be taken while the pointer is still held: it is all the queued task uses
        // to find the composition.
        std::string name = mEffectComp->name();
        // The textures come back before the composition is removed, while their ids can still be
        // asked for.
        takeBackEffectTextures(now);
        mEffectComp->clearLayer();
        mEffectComp = nullptr;
        if (r) release([r, name]() { r->removeComp(name, true); });
    }
    if (mTempTexture.id != 0) {
        GLuint id = mTempTexture.id;
        // Emptied before the delete is issued, so that getEffectTempTexture() cannot hand out a
        // dead id.
        mTempTexture = GLTexture();
        release([id]() { Driver::GL()->glDeleteTextures(1, &id); });
    }
}

// Only raises a flag, so it can be called away from the GL thread. The work waits for
// takeTrackContentChange in the next frame.
void ZKRenderTrackImpl::markTrackContentChanged() { mContentChanged.store(true, std::memory_order_release); }

void ZKRenderTrackImpl::takeTrackContentChange() {
    // The flag is lowered before the work starts. A change marked while trackContentChanged() runs
    // raises it again and is handled in the next frame.
    if (mContentChanged.exchange(false, std::memory_order_acq_rel)) trackContentChanged();
}

// Only a change of size has consequences here. New content of 1280x720 in place of 1280x720
// returns early, while 720x1280 rebuilds the drawing objects and tells the effect lists.
void ZKRenderTrackImpl::trackContentChanged() {
    publishTrackSize();
    int w = trackWidth();
    int h = trackHeight();
    if (w == mLastTrackWidth && h == mLastTrackHeight) return;
    androidLogD("Track size changed!");
    mLastTrackWidth = w;
    mLastTrackHeight = h;
    // These objects were made for the old size. They are let go before the lists are told, so a
    // list that asks for the composition again gets a new one.
    releaseDrawingObjects(false);
    static const ZKTrackEffectKind kOrder[] = {ZKTrackEffectKind::Filter, ZKTrackEffectKind::Generic,
                                               ZKTrackEffectKind::Animation, ZKTrackEffectKind::VideoEffect,
                                               ZKTrackEffectKind::TrackAnimation};
    for (ZKTrackEffectKind kind : kOrder) {
        if (ZKTrackEffectManager* m = existingManager(kind)) m->markTrackContentChanged();
    }
    // The anchor is half the track size, so a new size needs the transform written to the layer
    // again even though no property changed. The lock is taken late to keep it off the calls
    // above.
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    mTransformDirty = true;
}

// Gives up GL content but keeps the track and its effects. The textures are deleted directly, so
// the GL context must be current.
void ZKRenderTrackImpl::unprepare() {
    if (mEffectComp) {
        // The textures are taken back first and the composition object stays. getEffectComp()
        // lends it new ones when it is next used.
        takeBackEffectTextures(true);
        mEffectComp->unprepare();
    }
    if (mTempTexture.id != 0) {
        GLuint id = mTempTexture.id;
        Driver::GL()->glDeleteTextures(1, &id);
        mTempTexture = GLTexture();
    }
    static const ZKTrackEffectKind kOrder[] = {ZKTrackEffectKind::Filter, ZKTrackEffectKind::VideoEffect,
                                               ZKTrackEffectKind::Animation, ZKTrackEffectKind::Generic,
                                               ZKTrackEffectKind::TrackAnimation};
    for (ZKTrackEffectKind kind : kOrder) {
        if (ZKTrackEffectManager* m = existingManager(kind)) m->unprepare();
    }
    // The track's own source is unloaded whatever the layer shows at the moment, which may be the
    // texture source or an animation.
    if (AVSource* source = layerOriginSource()) source->unload(this);
    RenderAVLayer::unprepare();
}

// ---- per frame ----

bool ZKRenderTrackImpl::visibleAtCurrentTime() {
    // The frame asks this first of every enabled layer: times set since the
    // last frame are taken over before it decides.
    if (mParentComp) {
        const double now = mParentComp->currentLocalTime().seconds();
        // Stored before mFrameSeen is set with release order. A thread that sees the flag in
        // visibleForHitTest() therefore also sees a valid frame time.
        mFrameTime.store(now, std::memory_order_relaxed);
        if (mComposite) mComposite->noteFrameTime(now);
    }
    // From here on the timing setters no longer write to the layer themselves but leave their
    // values for the frame.
    mFrameSeen.store(true, std::memory_order_release);
    // Must come before the base check, which decides by the layer's times. Otherwise a track moved
    // since the last frame would be judged by its old place.
    takeTimingChange();
    if (!RenderAVLayer::visibleAtCurrentTime()) return false;
    ZKTrackEffectManager* animations = existingManager(ZKTrackEffectKind::Animation);
    // Restores the plain layer in order: the animation lets go, the type returns to AV, and the
    // original source is set again. The frame then starts from the track's own picture and not
    // from last frame's animation.
    if (animations && mAnimationActive) {
        // The previous frame handed the layer to an animation: take it back.
        animations->clearLayer();
        setLayerType(kTypeAV, false);
        AVSource* origin = layerOriginSource();
        // A track without an original source gets an empty id, so it does not go on showing the
        // animation's source.
        setSourceID(origin ? origin->key() : std::string(), true);
        mAnimationActive = false;
        publishTrackSize();
    }
    return true;
}

void ZKRenderTrackImpl::preparePropertyForFrame(const TimeUnit& time) {
    // A kind's own frame step has set its source by now.
    publishTrackSize();
    // Both pending changes are taken before the chain runs: the times place the local time and the
    // effects' timelines, and a new size replaces the drawing objects the chain is about to use.
    takeTimingChange();
    takeTrackContentChange();
    prepareChainForFrame(time);
}

// Builds what the layer shows on this frame. The picture passes through the stages, then either an
// animation or the texture source is put in the layer, and last the keyframes and the transform
// are applied.
void ZKRenderTrackImpl::prepareChainForFrame(const TimeUnit& time) {
    publishTrackSize();
    // Time from the track's start. A frame at 5 s for a layer that starts at 2 s gives 3 s here,
    // and the keyframes below are asked for 3000 ms.
    TimeUnit local(time.seconds() - layerStartTime().seconds(), parentFps());
    if (ZKTrackEffectManager* m = existingManager(ZKTrackEffectKind::TrackAnimation)) {
        // Done first because updateTrackTransformToLayer, at the end of this method, uses the flag
        // to choose between the plain and the linked transform.
        mTrackAnimationActive = m->updateTrackAnimation(local.seconds());
    }
    if (mTrackType != ZKVE_TRACK_TEXT) {
        GLTexture texture = getSourceTexture();
        // The order is part of the look: generic effects first, filters over their result, video
        // effects last. Each stage draws the texture the one before it put out.
        static const ZKTrackEffectKind kPictureStages[] = {ZKTrackEffectKind::Generic, ZKTrackEffectKind::Filter,
                                                           ZKTrackEffectKind::VideoEffect};
        for (ZKTrackEffectKind kind : kPictureStages) {
            ZKTrackEffectManager* m = existingManager(kind);
            // A kind without a list is passed over and the texture goes on unchanged. With only a
            // filter list, the filter draws the source picture and its output goes straight to the
            // animation step.
            if (!m) continue;
            m->setSourceTexture(texture);
            m->draw(local);
            texture = m->getOutputTexture();
        }
        // Decided anew every frame. An animation that has run out thus leaves the layer to the
        // texture source.
        mAnimationActive = false;
        if (ZKTrackEffectManager* m = existingManager(ZKTrackEffectKind::Animation)) {
            m->setSourceTexture(texture);
            // False means there is nothing to animate at this time, so the picture falls through
            // to the texture source below.
            if (m->prepareForAnimation(local)) {
                mAnimationActive = true;
                setLayerType(kAnimationLayerBits, true);
                setSourceID(m->compSourceId(), true);
            }
        }
        if (!mAnimationActive) {
            // With no source to be had the layer keeps the one it has, and the frame goes on with
            // the transform.
            if (AVSource* shown = getTextureSource()) {
                setSourceID(shown->key(), true);
                shown->setMainTexture(texture);
            }
        }
    }
    // The layer may have been given another source above, so the size is published again before
    // the anchor is worked out from it.
    publishTrackSize();
    // Keyframes come before the transform: they write their values into the static properties,
    // which the next call copies to the layer. The other way round the track would lag a frame
    // behind. The cast drops part milliseconds, so 1.2345 s becomes 1234.
    updateKeyframeData(static_cast<long>(local.seconds() * 1000.0));
    updateTrackTransformToLayer();
}

// Lets the effects add the source times they need for this frame, in track-local time as in
// prepareChainForFrame. Track animations are not asked, and text tracks have no picture effects to
// ask.
void ZKRenderTrackImpl::generateSourceTime(const TimeUnit& time, SourceTimes& times) {
    if (mTrackType == ZKVE_TRACK_TEXT) return;
    TimeUnit local(time.seconds() - layerStartTime().seconds(), parentFps());
    static const ZKTrackEffectKind kOrder[] = {ZKTrackEffectKind::Filter, ZKTrackEffectKind::VideoEffect,
                                               ZKTrackEffectKind::Animation, ZKTrackEffectKind::Generic};
    for (ZKTrackEffectKind kind : kOrder) {
        if (ZKTrackEffectManager* m = existingManager(kind)) m->generateSourceTime(local, times);
    }
}

} // namespace ZKEdit
