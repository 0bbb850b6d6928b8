/*
 * Makes, copies, loads and empties a media track's transition. The effect object comes into being
 * through effect() when a transition is first set, and removal takes away its package, not the
 * object. A non-null pointer therefore does not prove there is a transition; hasTransition() also
 * asks for the package.
 */
#include "edit/effects/ZKTransitionSlot.h"

#include "core/Log.h"
#include "edit/ZKPackage.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKTransitionPackage.h"
#include "edit/effects/ZKTransitionEffectImpl.h"

#include <cmath>

namespace ZKEdit {

ZKTransitionSlot::~ZKTransitionSlot() { delete mTransition; }

// The slot is a base of the media track itself.
ZKRenderTrackImpl* ZKTransitionSlot::ownTrack() { return dynamic_cast<ZKRenderTrackImpl*>(this); }

ZKTransitionEffectImpl* ZKTransitionSlot::effect() {
    if (!mTransition) {
        if (ZKRenderTrackImpl* track = ownTrack()) mTransition = new ZKTransitionEffectImpl(track);
    }
    return mTransition;
}

void ZKTransitionSlot::copyTransition(ZKTransitionSlot& other) {
    ZKRenderTrackImpl* track = ownTrack();
    // A source slot without an effect leaves this slot's own transition in place. Otherwise the
    // copy is bound to this track, not to the source's.
    if (!other.mTransition || !track) return;
    delete mTransition;
    mTransition = new ZKTransitionEffectImpl(track, other.mTransition);
}

bool ZKTransitionSlot::setTransition(const ZKVEResource& resource, double duration, ZKVE_ERROR_CODE* code) {
    ZKTransitionEffectImpl* e = effect();
    if (!e) {
        if (code) *code = ZKVE_ERROR_FAILED;
        return false;
    }
    // A refused resource ends here with the length unchanged, though an effect object made above
    // stays in the slot.
    if (!e->setResource(resource, code)) return false;
    e->setDuration(duration);
    return true;
}

bool ZKTransitionSlot::setTransitionFromJson(const rapidjson::Value& record) {
    ZKTransitionEffectImpl* e = effect();
    if (!e) return false;
    e->loadFromJson(record);
    return e->isValid();
}

void ZKTransitionSlot::removeTransition() {
    if (mTransition) mTransition->removeResource();
}

bool ZKTransitionSlot::hasTransition() { return mTransition && mTransition->package(); }

ZKTransitionPackage* ZKTransitionSlot::transitionPackage() {
    return mTransition ? dynamic_cast<ZKTransitionPackage*>(mTransition->package()) : nullptr;
}

void ZKTransitionSlot::setTransitionDuration(double duration) {
    if (!mTransition) return;
    // Negated so that NaN, for which duration > 0 is false, is refused too; positive infinity
    // passes this half and is caught by isfinite().
    if (!(duration > 0) || !std::isfinite(duration)) {
        androidLogW("transition duration %f ignored", duration);
        return;
    }
    mTransition->setDuration(duration);
}

double ZKTransitionSlot::transitionDuration() { return mTransition ? mTransition->duration() : 0; }

ZKVEResource* ZKTransitionSlot::transitionResource() { return hasTransition() ? mTransition->resource() : nullptr; }

ZKCompositeTransition* ZKTransitionSlot::compositeTransition() { return hasTransition() ? mTransition : nullptr; }

} // namespace ZKEdit
