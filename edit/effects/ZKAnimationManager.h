#pragma once
// The ordered animations of one visual track. The manager owns one
// composition of its own and a composition source showing it; each frame it
// puts the layer of the last animation in range into that composition, and
// the track then shows the source in place of its plain picture. Every
// animation is prepared each frame (it is handed the track's picture), but
// at most one is drawn.
//
// Lock: the list's mutex guards the list; an animation's own render mutex
// is taken inside it, never the other way round. Removed animations and a
// replaced composition die on the GL thread through the edit's
// context-safe task queue. A relayout for the track's size may come from
// any thread: the composition is the frame's, and the next
// prepareForAnimation() replaces it and moves every animation into it.

#include "edit/effects/ZKAnimationEffectImpl.h"
#include "edit/effects/ZKPackageEffectManager.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace ZKEdit {

class VeAnimationComp;

class ZKAnimationManager : public ZKPackageEffectManager<ZKAnimationEffectImpl, ZKVEAnimationEffect> {
public:
    explicit ZKAnimationManager(ZKRenderTrackImpl* track);
    ZKAnimationManager(ZKRenderTrackImpl* track, ZKAnimationManager* other);
    ~ZKAnimationManager() override;

    // Index rule as every effect list: 0 first, 0 < i < count before the
    // entry at i, otherwise appended. Null when the animation has no package.
    ZKAnimationEffectImpl* addAnimation(const ZKVEResource& resource, int index) {
        return addPackageEffect(resource, index);
    }
    ZKAnimationEffectImpl* addAnimationByCopy(ZKAnimationEffectImpl* animation, int index) {
        return addCopy(animation, index);
    }
    ZKAnimationEffectImpl* addAnimationFromJson(const rapidjson::Value& record, int index) {
        return addFromRecord(record, index);
    }
    bool removeAnimation(const std::string& uuid);
    bool removeAnimation(ZKAnimationEffectImpl* animation) { return animation && removeAnimation(animation->uuid()); }
    ZKAnimationEffectImpl* getAnimation(const std::string& uuid) { return mEffects.find(uuid); }
    // Emptied first.
    void getAnimations(std::vector<ZKAnimationEffectImpl*>& out) { out = mEffects.snapshot(); }
    size_t numAnimations() { return mEffects.size(); }
    // t in timeline seconds of the track: some animation with a package is in range.
    bool visibleAtTime(double t);
    // Deletes every animation, the composition and its source, now.
    void release();

    VeAnimationComp* animationComp() const { return mAnimationComp.load(std::memory_order_acquire); }

    // {"anims": [records]}.
    void loadFromJson(const rapidjson::Value& record) override { readList(record); }
    void toJson(ZKJsonWriter& writer) override { writeList(writer); }

    // ---- ZKTrackEffectManager ----
    bool removeEffect(const std::string& id) override { return removeAnimation(id); }
    void markTrackContentChanged() override;
    void unprepare() override;
    void generateSourceTime(const ZKVideoEngine::Core::TimeUnit& local, SourceTimes& times) override;
    bool prepareForAnimation(const ZKVideoEngine::Core::TimeUnit& local) override;
    std::string compSourceId() override { return mCompSourceId; }
    void clearLayer() override;

private:
    // Each in the manager's present composition.
    ZKAnimationEffectImpl* makeEffect() override;
    ZKAnimationEffectImpl* copyEffect(ZKAnimationEffectImpl* other) override;
    ZKAnimationEffectImpl* effectFromRecord(const rapidjson::Value& record) override;
    // The composition and its source under names of prefix and two counter values.
    void makeAnimationComp(const std::string& prefix);
    // GL thread: the composition and its source go after the frame in
    // flight; new ones are made at the track's present size.
    void replaceAnimationComp();
    double contentTime(double seconds) const;
    // GL thread: removed animations leave the composition the frame draws and
    // are freed after the frame in flight (at once when now).
    void takeLeaving(bool now);
    // The last animation with a package, a length and in range at t.
    ZKAnimationEffectImpl* lastShownAt(double t);

    // Written by the GL thread (and the constructors); new animations made
    // on a host thread read it, and the frame moves any that missed a
    // replacement into the present one.
    std::atomic<VeAnimationComp*> mAnimationComp{nullptr};
    // Raised by markTrackContentChanged, taken by prepareForAnimation().
    std::atomic<bool> mRelayout{false};
    std::string mCompSourceId;
    // Removed on any thread, out of the list; their layers may still be in
    // the composition, which only the GL thread changes.
    std::mutex mLeavingMutex;
    std::vector<ZKAnimationEffectImpl*> mLeaving;
};

} // namespace ZKEdit
