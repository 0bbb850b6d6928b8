/*
 * Holds a track's animations and a composition of its own that shows at most one of them per
 * frame. prepareForAnimation() drives the frame: it lets removed animations go, swaps the
 * composition if the track changed, prepares every animation and shows the last one in list order
 * that is in range. Removals and track changes are only recorded when they are asked for, under a
 * mutex or in an atomic flag, and carried out by later calls. Ranges are compared in content time,
 * which is track time scaled by the average speed.
 */
#include "edit/effects/ZKAnimationManager.h"

#include "core/Json.h"
#include "core/Unique.h"
#include "edit/ZKCompositeImpl.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/VeAnimationComp.h"
#include "edit/effects/ZKAnimationEffectImpl.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

// The composition the track is drawn into, or its composite's before it is.
RenderComp* parentCompOf(ZKRenderTrackImpl* track) { return track->shownComp(); }

} // namespace

ZKAnimationManager::ZKAnimationManager(ZKRenderTrackImpl* track) : ZKPackageEffectManager(track, "anims") {
    makeAnimationComp("a_man_");
}

ZKAnimationManager::ZKAnimationManager(ZKRenderTrackImpl* track, ZKAnimationManager* other)
    : ZKPackageEffectManager(track, "anims") {
    // Made before the copying, because copyEffect() hands this composition to each new animation.
    makeAnimationComp("a_man_");
    copyAll(other);
}

ZKAnimationManager::~ZKAnimationManager() { release(); }

void ZKAnimationManager::makeAnimationComp(const std::string& prefix) {
    RenderManager* r = mTrack->renderer();
    // Without a renderer there is no composition, so the other methods have to check
    // animationComp() for null.
    if (!r) return;
    auto* comp = new VeAnimationComp(r, prefix + Unique::getUniqueCounter());
    RenderComp* parent = parentCompOf(mTrack);
    if (parent) comp->setFrameRate(parent->frameRate());
    // The source is made at the track's size, which the track's layer takes
    // on when it shows it; the composition itself spans the composite, so a
    // motion may leave the track's frame.
    comp->setCompSize(mTrack->trackWidth(), mTrack->trackHeight());
    mCompSourceId = r->createCompSource(comp, prefix + Unique::getUniqueCounter(), "");
    if (parent) comp->setCompSize(parent->width(false), parent->height(false));
    // Stored last and with release order, so a thread that acquires the pointer finds the
    // composition already sized.
    mAnimationComp.store(comp, std::memory_order_release);
}

double ZKAnimationManager::contentTime(double seconds) const {
    const double a = mTrack->averageSpeed();
    // Two track seconds at an average speed of 1.5 are 3 content seconds.
    return a == 1.0 ? seconds : seconds * a;
}

void ZKAnimationManager::release() {
    // Deletes the removed animations right here and queues nothing, while the composition they
    // leave still exists.
    takeLeaving(true);
    VeAnimationComp* comp = animationComp();
    if (comp) comp->clearLayer();
    // The animations first: their layers leave the composition as they go.
    mEffects.clear();
    RenderManager* r = mTrack->renderer();
    if (r) {
        // The source goes before the composition it was made from, in the same order as in
        // replaceAnimationComp().
        if (!mCompSourceId.empty()) r->removeSource(mCompSourceId, true);
        if (comp) r->removeComp(comp->name(), true);
    }
    // Cleared so that a second release() finds nothing left to remove.
    mCompSourceId.clear();
    mAnimationComp = nullptr;
}

ZKAnimationEffectImpl* ZKAnimationManager::makeEffect() { return new ZKAnimationEffectImpl(mTrack, animationComp()); }

ZKAnimationEffectImpl* ZKAnimationManager::copyEffect(ZKAnimationEffectImpl* other) {
    return new ZKAnimationEffectImpl(mTrack, animationComp(), other);
}

ZKAnimationEffectImpl* ZKAnimationManager::effectFromRecord(const rapidjson::Value& record) {
    return new ZKAnimationEffectImpl(mTrack, animationComp(), record);
}

bool ZKAnimationManager::removeAnimation(const std::string& uuid) {
    // Its layer may be the one the composition holds since the last frame;
    // the next frame takes it out before drawing (takeLeaving).
    ZKAnimationEffectImpl* animation = mEffects.take(uuid);
    // An unknown uuid changes nothing. Otherwise ownership passes from the list to mLeaving, and
    // takeLeaving() does the deleting.
    if (!animation) return false;
    std::lock_guard<std::mutex> lock(mLeavingMutex);
    mLeaving.push_back(animation);
    return true;
}

void ZKAnimationManager::takeLeaving(bool now) {
    std::vector<ZKAnimationEffectImpl*> leaving;
    {
        std::lock_guard<std::mutex> lock(mLeavingMutex);
        // Swapped out under the lock, so that the engine calls and deletions below run without
        // holding it.
        leaving.swap(mLeaving);
    }
    ZKEditManagerInternal* edit = now ? nullptr : mTrack->editManager();
    for (ZKAnimationEffectImpl* animation : leaving) {
        // Done now even when the deletion is queued: by the time the task runs, the composition
        // may have been replaced.
        animation->leaveAnimationComp();
        if (edit) {
            edit->addContextSafeTask([animation]() { delete animation; });
        } else {
            delete animation;
        }
    }
}

void ZKAnimationManager::unprepare() {
    takeLeaving(false);
    if (VeAnimationComp* comp = animationComp()) comp->unprepare();
    mEffects.forEach([](ZKAnimationEffectImpl* animation) { animation->unprepare(); });
}

bool ZKAnimationManager::visibleAtTime(double t) {
    const double T = contentTime(t);
    bool visible = false;
    mEffects.forEach([&](ZKAnimationEffectImpl* animation) {
        // The walk cannot be broken off, so the flag skips the remaining tests once one animation
        // is visible.
        if (!visible && animation->package() && animation->visibleAtTime(T)) visible = true;
    });
    return visible;
}

// Takes content time, so callers convert first. Where ranges overlap, the later animation in the
// list wins, as it does in prepareForAnimation().
ZKAnimationEffectImpl* ZKAnimationManager::lastShownAt(double t) {
    ZKAnimationEffectImpl* last = nullptr;
    mEffects.forEach([&](ZKAnimationEffectImpl* animation) {
        if (animation->package() && animation->duration() > 0 && animation->visibleAtTime(t)) last = animation;
    });
    return last;
}

bool ZKAnimationManager::prepareForAnimation(const TimeUnit& local) {
    takeLeaving(false);
    // The exchange reads and clears the flag in one step, so a change reported during the
    // replacement is kept for the next frame. The composition is read only afterwards, because
    // this call may swap it.
    if (mRelayout.exchange(false, std::memory_order_acq_rel)) replaceAnimationComp();
    VeAnimationComp* comp = animationComp();
    const double T = contentTime(local.seconds());
    ZKAnimationEffectImpl* chosen = nullptr;
    RenderLayer* layer = nullptr;
    mEffects.forEach([&](ZKAnimationEffectImpl* animation) {
        // After a replacement, and for an animation added while it happened.
        if (comp && animation->animationComp() != comp) animation->markTrackContentChanged(comp);
        animation->setSourceTexture(mSourceTexture);
        // Runs for animations out of range as well, so that their pending renders are taken over
        // and their layers follow a new composition.
        animation->prepare();
        // Written as a negated comparison, which also turns away a duration that is not a number.
        if (!animation->package() || !(animation->duration() > 0) || !animation->visibleAtTime(T)) return;
        RenderLayer* candidate = animation->getRenderLayer();
        // An animation without a layer does not displace an earlier one already chosen.
        if (!candidate) return;
        chosen = animation;
        layer = candidate;
    });
    // On this path the composition's layer, duration and time are left as they were.
    if (!chosen || !comp) return false;
    comp->clearLayer();
    const double fps = comp->frameRate();
    layer->setLayerStartTime(TimeUnit(chosen->rawStartTime(), fps));
    layer->setLayerInPoint(TimeUnit(chosen->rawStartTime(), fps));
    layer->setLayerDuration(TimeUnit(chosen->rawDuration(), fps));
    comp->addLayer(layer, false, LayerGroupNormal);
    // The end is in content time like the animation time: offset 1, duration 4 and speed 2 give 10
    // seconds.
    const double end = contentTime(mTrack->trackOffsetTime() + mTrack->trackDuration());
    comp->setCompDuration(TimeUnit(end, local.fps()));
    // Needed for every frame, since the composition ignores whatever time it is reached with.
    comp->setAnimationTime(TimeUnit(T, fps));
    return true;
}

void ZKAnimationManager::clearLayer() {
    if (VeAnimationComp* comp = animationComp()) comp->clearLayer();
}

void ZKAnimationManager::generateSourceTime(const TimeUnit& local, SourceTimes& times) {
    const double T = contentTime(local.seconds());
    if (ZKAnimationEffectImpl* shown = lastShownAt(T)) shown->generateSourceTime(T, times);
}

// Only raises the flag; several changes before the next frame lead to a single replacement.
void ZKAnimationManager::markTrackContentChanged() { mRelayout.store(true, std::memory_order_release); }

void ZKAnimationManager::replaceAnimationComp() {
    RenderManager* r = mTrack->renderer();
    if (VeAnimationComp* old = animationComp()) {
        old->clearLayer();
        // The track's layer lets go of the old source before the task below
        // deletes it: it would otherwise give it up at the next frame, freed.
        if (!mCompSourceId.empty() && mTrack->sourceID() == mCompSourceId) mTrack->removeSource();
        // The name and id are copied because the members are reset below, possibly before the task
        // runs. The task captures no manager pointer, so it does not depend on the manager still
        // existing.
        const std::string name = old->name();
        const std::string id = mCompSourceId;
        auto drop = [r, name, id]() {
            if (!r) return;
            if (!id.empty()) r->removeSource(id, true);
            r->removeComp(name, true);
        };
        if (ZKEditManagerInternal* edit = mTrack->editManager()) {
            edit->addContextSafeTask(drop);
        } else {
            drop();
        }
        mCompSourceId.clear();
        // Set to null before the new one is made, since makeAnimationComp() stores nothing when
        // there is no renderer.
        mAnimationComp.store(nullptr, std::memory_order_release);
    }
    makeAnimationComp("anim_manager_");
    // prepareForAnimation() moves every animation into the new composition.
}

} // namespace ZKEdit
