#pragma once
// The transition slot of a media track: at most one transition into the
// next media track of its group, made on first use and owned here. The
// composite reaches it through ZKTransitionHolder.

#include "edit/ZKCompositeTransition.h"
#include "edit/ZKVETypes.h"

#include <rapidjson/document.h>

namespace ZKEdit {

class ZKRenderTrackImpl;
class ZKTransitionEffectImpl;
class ZKTransitionPackage;
class ZKVEResource;

class ZKTransitionSlot : public ZKTransitionHolder {
public:
    ZKTransitionSlot() = default;
    ZKTransitionSlot(const ZKTransitionSlot&) = delete;
    ZKTransitionSlot& operator=(const ZKTransitionSlot&) = delete;
    ~ZKTransitionSlot() override;

    // The effect's length is set only when the package is taken.
    bool setTransition(const ZKVEResource& resource, double duration, ZKVE_ERROR_CODE* code);
    bool setTransitionFromJson(const rapidjson::Value& record);
    // Drops the package; the effect stays.
    void removeTransition();
    ZKTransitionPackage* transitionPackage();
    // A length of 0 or below (or no number) is refused, logged: it would
    // leave the transition without a length to place its picture in.
    void setTransitionDuration(double duration);
    double transitionDuration();
    ZKTransitionEffectImpl* transitionEffect() { return mTransition; }
    // Null without a transition.
    ZKVEResource* transitionResource();

    // ---- ZKTransitionHolder ----
    bool hasTransition() override;
    ZKCompositeTransition* compositeTransition() override;

protected:
    // Copies another slot's transition for a cloned track.
    void copyTransition(ZKTransitionSlot& other);

private:
    ZKTransitionEffectImpl* effect();
    ZKRenderTrackImpl* ownTrack();

    ZKTransitionEffectImpl* mTransition = nullptr;
};

} // namespace ZKEdit
