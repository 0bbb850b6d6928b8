#pragma once
// The ordered track animations of one visual track and the two null layers
// the track hangs below while one of them runs: the animate layer, whose
// transform the chosen track animation writes each frame, and the parent
// layer beneath it, which carries the track's own position and scale.
// Later entries win where several are in range.
//
// Lock: the list's mutex, then a track animation's own mutex.

#include "edit/ZKJsonWriter.h"
#include "edit/effects/ZKTrackEffectManager.h"
#include "edit/effects/ZKVETrackEffect.h"

#include <rapidjson/document.h>

#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {
class RenderNullLayer;
}
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKTrackAnimationEffectImpl;

class ZKTrackAnimationManager : public ZKTrackEffectManager {
public:
    explicit ZKTrackAnimationManager(ZKRenderTrackImpl* track);
    ZKTrackAnimationManager(ZKRenderTrackImpl* track, ZKTrackAnimationManager* other);
    ~ZKTrackAnimationManager() override;

    // Index rule as every effect list: 0 first, 0 < i < count before the
    // entry at i, otherwise appended. Null when the effect has no package.
    ZKTrackAnimationEffectImpl* addTrackAnimation(const ZKVEResource& resource, double duration, int index);
    ZKTrackAnimationEffectImpl* addTrackAnimation(const ZKVEResource& resource, ZKVEEffectTimeFollowType follow,
                                                  double duration, int index);
    ZKTrackAnimationEffectImpl* addTrackAnimationByCopy(ZKTrackAnimationEffectImpl* effect, int index);
    // Kept even without package, so a project keeps what it saved; such an
    // entry never drives the layer.
    ZKTrackAnimationEffectImpl* addTrackAnimationFromJson(const rapidjson::Value& record, int index);
    // Deleted at once: nothing of it is drawn.
    bool removeTrackAnimation(const std::string& uuid);
    ZKTrackAnimationEffectImpl* getTrackAnimation(const std::string& uuid);
    // Emptied first.
    void getTrackAnimations(std::vector<ZKTrackAnimationEffectImpl*>& out);
    size_t numTrackAnimations();

    // {"t_anims": [records]}.
    void loadFromJson(const rapidjson::Value& record) override;
    void toJson(ZKJsonWriter& writer) override;

    // ---- ZKTrackEffectManager ----
    ZKVETrackEffect* addEffect(const ZKVEResource* resource, int genericKind, double duration, int index) override;
    ZKVETrackEffect* addEffectByCopy(ZKVETrackEffect* effect, int index) override;
    ZKVETrackEffect* effect(const std::string& id) override;
    bool removeEffect(const std::string& id) override { return removeTrackAnimation(id); }
    std::vector<ZKVETrackEffect*> effects() override;
    size_t numEffects() override { return numTrackAnimations(); }
    void updateTimeline() override;
    void markTrackContentChanged() override;
    void unprepare() override {}
    bool updateTrackAnimation(double localSeconds) override;
    ZKVideoEngine::Core::RenderLayer* parentLayer() override;
    ZKVideoEngine::Core::RenderLayer* animateLayer() override;

private:
    ZKTrackAnimationEffectImpl* insert(ZKTrackAnimationEffectImpl* effect, int index);

    std::mutex mMutex;
    std::list<ZKTrackAnimationEffectImpl*> mAnimations;
    ZKVideoEngine::Core::RenderNullLayer* mAnimateLayer = nullptr;
    ZKVideoEngine::Core::RenderNullLayer* mParentLayer = nullptr;
};

} // namespace ZKEdit
