/*
 * Keeps a track's ordered list of animations and poses a null layer by the one that applies at a
 * given time. List order is priority: of the valid animations visible at that time the last wins,
 * without blending. An update picks it, maps track time to package time by its extend type and
 * lets the effect write the pose into the animate layer, which is linked to the parent layer. The
 * manager owns the effects, and pointers it hands out are borrowed.
 */
#include "edit/effects/ZKTrackAnimationManager.h"

#include "core/Json.h"
#include "core/VeSeconds.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKTrackAnimationPackage.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKTrackAnimationEffectImpl.h"
#include "engine/render/RenderManager.h"
#include "engine/render/RenderNullLayer.h"

#include <algorithm>
#include <iterator>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

ZKTrackAnimationManager::ZKTrackAnimationManager(ZKRenderTrackImpl* track) : ZKTrackEffectManager(track) {
    RenderComp* renderer = track->renderer();
    mAnimateLayer = new RenderNullLayer(renderer);
    mParentLayer = new RenderNullLayer(renderer);
    mAnimateLayer->setLinkedLayerID(mParentLayer->layerID());
}

ZKTrackAnimationManager::ZKTrackAnimationManager(ZKRenderTrackImpl* track, ZKTrackAnimationManager* other)
    : ZKTrackAnimationManager(track) {
    std::vector<ZKTrackAnimationEffectImpl*> theirs;
    other->getTrackAnimations(theirs);
    // Appending from a snapshot keeps the other's order, and with it the priority. An effect whose
    // copy is not valid is left out.
    for (ZKTrackAnimationEffectImpl* effect : theirs) addTrackAnimationByCopy(effect, -1);
}

ZKTrackAnimationManager::~ZKTrackAnimationManager() {
    // A composition that still lists the layers would delete them again.
    for (RenderLayer* layer : {static_cast<RenderLayer*>(mAnimateLayer), static_cast<RenderLayer*>(mParentLayer)}) {
        if (RenderComp* comp = layer->parentComp()) comp->removeLayer(layer);
        delete layer;
    }
    std::list<ZKTrackAnimationEffectImpl*> list;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Emptied under the lock, so the effects can be deleted without holding it.
        list.swap(mAnimations);
    }
    for (ZKTrackAnimationEffectImpl* effect : list) delete effect;
}

RenderLayer* ZKTrackAnimationManager::parentLayer() { return mParentLayer; }
RenderLayer* ZKTrackAnimationManager::animateLayer() { return mAnimateLayer; }

// Takes ownership of the effect. With A and B in the list, index 1 gives A, X, B, while -1 or 2
// appends. A later place overrides earlier ones when both are visible.
ZKTrackAnimationEffectImpl* ZKTrackAnimationManager::insert(ZKTrackAnimationEffectImpl* effect, int index) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (index < 0 || index >= static_cast<int>(mAnimations.size())) {
        mAnimations.push_back(effect);
    } else {
        auto at = mAnimations.begin();
        std::advance(at, index);
        mAnimations.insert(at, effect);
    }
    return effect;
}

ZKTrackAnimationEffectImpl* ZKTrackAnimationManager::addTrackAnimation(const ZKVEResource& resource, double duration,
                                                                       int index) {
    auto* effect = new ZKTrackAnimationEffectImpl(mTrack, resource, duration);
    // The constructor cannot return a failure, so validity is asked afterwards and a refused
    // effect never enters the list.
    if (!effect->isValid()) {
        delete effect;
        return nullptr;
    }
    return insert(effect, index);
}

ZKTrackAnimationEffectImpl* ZKTrackAnimationManager::addTrackAnimation(const ZKVEResource& resource,
                                                                       ZKVEEffectTimeFollowType follow,
                                                                       double duration, int index) {
    auto* effect = new ZKTrackAnimationEffectImpl(mTrack, resource, duration);
    // Set before the insert, so that an update cannot find the effect in the list without its
    // follow type.
    effect->setEffectFollowType(follow);
    if (!effect->isValid()) {
        delete effect;
        return nullptr;
    }
    return insert(effect, index);
}

ZKTrackAnimationEffectImpl* ZKTrackAnimationManager::addTrackAnimationByCopy(ZKTrackAnimationEffectImpl* effect,
                                                                             int index) {
    if (!effect) return nullptr;
    auto* copy = new ZKTrackAnimationEffectImpl(mTrack, effect);
    if (!copy->isValid()) {
        delete copy;
        return nullptr;
    }
    return insert(copy, index);
}

ZKTrackAnimationEffectImpl* ZKTrackAnimationManager::addTrackAnimationFromJson(const rapidjson::Value& record,
                                                                               int index) {
    // No validity check here, unlike the other ways to add: an effect whose package did not load
    // stays listed, and updateTrackAnimation passes over it.
    return insert(new ZKTrackAnimationEffectImpl(mTrack, record), index);
}

bool ZKTrackAnimationManager::removeTrackAnimation(const std::string& uuid) {
    ZKTrackAnimationEffectImpl* removed = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto it = mAnimations.begin(); it != mAnimations.end(); ++it) {
            if ((*it)->uuid() != uuid) continue;
            removed = *it;
            mAnimations.erase(it);
            break;
        }
    }
    // updateTrackAnimation holds the mutex for as long as it uses an effect, so one already erased
    // is no longer in use there. Pointers callers got earlier dangle from here on.
    delete removed;
    return removed != nullptr;
}

ZKTrackAnimationEffectImpl* ZKTrackAnimationManager::getTrackAnimation(const std::string& uuid) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (ZKTrackAnimationEffectImpl* effect : mAnimations) {
        if (effect->uuid() == uuid) return effect;
    }
    return nullptr;
}

void ZKTrackAnimationManager::getTrackAnimations(std::vector<ZKTrackAnimationEffectImpl*>& out) {
    std::lock_guard<std::mutex> lock(mMutex);
    // Replaces what out held. Each pointer is good only until its effect is removed.
    out.assign(mAnimations.begin(), mAnimations.end());
}

size_t ZKTrackAnimationManager::numTrackAnimations() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mAnimations.size();
}

ZKVETrackEffect* ZKTrackAnimationManager::addEffect(const ZKVEResource* resource, int, double duration, int index) {
    if (!resource) return nullptr;
    ZKTrackAnimationEffectImpl* effect = addTrackAnimation(*resource, duration, index);
    return effect ? static_cast<ZKVETrackAnimationEffect*>(effect) : nullptr;
}

ZKVETrackEffect* ZKTrackAnimationManager::addEffectByCopy(ZKVETrackEffect* effect, int index) {
    // An effect of another kind turns null in the dynamic_cast, and copying null gives null.
    ZKTrackAnimationEffectImpl* copy =
        addTrackAnimationByCopy(dynamic_cast<ZKTrackAnimationEffectImpl*>(effect), index);
    return copy ? static_cast<ZKVETrackAnimationEffect*>(copy) : nullptr;
}

ZKVETrackEffect* ZKTrackAnimationManager::effect(const std::string& id) {
    ZKTrackAnimationEffectImpl* found = getTrackAnimation(id);
    return found ? static_cast<ZKVETrackAnimationEffect*>(found) : nullptr;
}

std::vector<ZKVETrackEffect*> ZKTrackAnimationManager::effects() {
    std::vector<ZKTrackAnimationEffectImpl*> list;
    getTrackAnimations(list);
    std::vector<ZKVETrackEffect*> out;
    for (ZKTrackAnimationEffectImpl* effect : list) out.push_back(static_cast<ZKVETrackAnimationEffect*>(effect));
    return out;
}

void ZKTrackAnimationManager::updateTimeline() {
    std::lock_guard<std::mutex> lock(mMutex);
    for (ZKTrackAnimationEffectImpl* effect : mAnimations) effect->updateTimeLine();
}

// The rescaled keys depend on the track's width, so a size change has to reach this method. The
// package's own keys stay as read and are not parsed again. package() releases the effect's mutex
// before generateRescaleTransform takes it.
void ZKTrackAnimationManager::markTrackContentChanged() {
    std::lock_guard<std::mutex> lock(mMutex);
    for (ZKTrackAnimationEffectImpl* effect : mAnimations) {
        if (effect->package()) effect->generateRescaleTransform();
    }
}

bool ZKTrackAnimationManager::updateTrackAnimation(double localSeconds) {
    const double a = mTrack->averageSpeed();
    // Effects are timed before the track's speed is applied: at average speed 2, local second 2 is
    // second 4 for visibility, start and length.
    const double t = a == 1.0 ? localSeconds : localSeconds * a;
    std::lock_guard<std::mutex> lock(mMutex);
    ZKTrackAnimationEffectImpl* chosen = nullptr;
    for (ZKTrackAnimationEffectImpl* effect : mAnimations) {
        // There is no break, so a later match replaces an earlier one.
        if (effect->isValid() && effect->visibleAtTime(t)) chosen = effect;
    }
    if (!chosen) return false;
    ZKPackage* package = chosen->package();
    const double D = package ? package->resource().duration() : 0;
    const double start = chosen->rawStartTime();
    const double length = chosen->rawDuration();
    double tau = 0;
    // tau is the time inside a package of length D. Take D = 2 and a time 3 s after the start:
    // loop gives 3 mod 2 = 1, loop at speed 1.5 gives 4.5 mod 2 = 0.5, stretch over a length of 4
    // gives 3 / 4 * 2 = 1.5, and unchanged stops at 2, holding the end.
    switch (chosen->extendType()) {
    case ZKVE_EFFECT_EXTEND_LOOP_WITH_SPEED:
        tau = VeSecondsMod((t - start) * chosen->speed(), D, true);
        break;
    case ZKVE_EFFECT_EXTEND_LOOP:
        tau = VeSecondsMod(t - start, D, true);
        break;
    case ZKVE_EFFECT_EXTEND_STRETCH:
        // In range means a length above 0.
        tau = length > 0 ? (t - start) / length * D : 0;
        break;
    case ZKVE_EFFECT_EXTEND_UNCHANGED:
        tau = std::min(D, t - start);
        break;
    default:
        // Any other extend type counts as active but leaves the layer's pose as it was.
        return true;
    }
    chosen->processTransformData(tau, mAnimateLayer ? mAnimateLayer->transformManager() : nullptr);
    return true;
}

void ZKTrackAnimationManager::loadFromJson(const rapidjson::Value& record) {
    const rapidjson::Value* list = Json::member(record, "t_anims");
    if (!list || !list->IsArray()) return;
    // Appends to what the list already holds, in the record's order, so priority survives saving
    // and loading.
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i) addTrackAnimationFromJson((*list)[i], -1);
}

void ZKTrackAnimationManager::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    writer.Key("t_anims");
    writer.StartArray();
    std::vector<ZKTrackAnimationEffectImpl*> list;
    getTrackAnimations(list);
    // Written from a snapshot, without the manager's mutex; each effect locks its own for its
    // package.
    for (ZKTrackAnimationEffectImpl* effect : list) effect->toJson(writer);
    writer.EndArray();
    writer.EndObject();
}

} // namespace ZKEdit
