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
RenderComp* parentCompOf(ZKRenderTrackImpl* track) {
    if (RenderComp* comp = track->parentComp()) return comp;
    ZKCompositeImpl* composite = track->compositeImpl();
    return composite ? composite->renderComp() : nullptr;
}

} // namespace

ZKAnimationManager::ZKAnimationManager(ZKRenderTrackImpl* track) : ZKTrackEffectManager(track) {
    makeAnimationComp("a_man_");
}

ZKAnimationManager::ZKAnimationManager(ZKRenderTrackImpl* track, ZKAnimationManager* other)
    : ZKTrackEffectManager(track) {
    makeAnimationComp("a_man_");
    std::vector<ZKAnimationEffectImpl*> theirs;
    other->getAnimations(theirs);
    for (ZKAnimationEffectImpl* animation : theirs) addAnimationByCopy(animation, -1);
}

ZKAnimationManager::~ZKAnimationManager() { release(); }

void ZKAnimationManager::makeAnimationComp(const std::string& prefix) {
    RenderManager* r = mTrack->renderer();
    if (!r) return;
    mAnimationComp = new VeAnimationComp(r, prefix + Unique::getUniqueCounter());
    RenderComp* parent = parentCompOf(mTrack);
    if (parent) mAnimationComp->setFrameRate(parent->frameRate());
    // The source is made at the track's size, which the track's layer takes
    // on when it shows it; the composition itself spans the composite, so a
    // motion may leave the track's frame.
    mAnimationComp->setCompSize(mTrack->trackWidth(), mTrack->trackHeight());
    mCompSourceId = r->createCompSource(mAnimationComp, prefix + Unique::getUniqueCounter(), "");
    if (parent) mAnimationComp->setCompSize(parent->width(false), parent->height(false));
}

double ZKAnimationManager::contentTime(double seconds) const {
    const double a = mTrack->averageSpeed();
    return a == 1.0 ? seconds : seconds * a;
}

void ZKAnimationManager::release() {
    if (mAnimationComp) mAnimationComp->clearLayer();
    // The animations first: their layers leave the composition as they go.
    mAnimations.clear();
    RenderManager* r = mTrack->renderer();
    if (r) {
        if (!mCompSourceId.empty()) r->removeSource(mCompSourceId, true);
        if (mAnimationComp) r->removeComp(mAnimationComp->name(), true);
    }
    mCompSourceId.clear();
    mAnimationComp = nullptr;
}

ZKAnimationEffectImpl* ZKAnimationManager::addAnimation(const ZKVEResource& resource, int index) {
    auto* animation = new ZKAnimationEffectImpl(mTrack, mAnimationComp);
    animation->setResource(resource, nullptr);
    return mAnimations.insert(animation, index);
}

ZKAnimationEffectImpl* ZKAnimationManager::addAnimationByCopy(ZKAnimationEffectImpl* animation, int index) {
    if (!animation) return nullptr;
    return mAnimations.insert(new ZKAnimationEffectImpl(mTrack, mAnimationComp, animation), index);
}

ZKAnimationEffectImpl* ZKAnimationManager::addAnimationFromJson(const rapidjson::Value& record, int index) {
    return mAnimations.insert(new ZKAnimationEffectImpl(mTrack, mAnimationComp, record), index);
}

bool ZKAnimationManager::removeAnimation(const std::string& uuid) {
    // Its layer may be the one the composition holds since the last frame;
    // it must not stay there once the animation is deleted.
    if (ZKAnimationEffectImpl* animation = mAnimations.find(uuid)) animation->leaveAnimationComp();
    return mAnimations.remove(uuid, mTrack->editManager());
}

bool ZKAnimationManager::removeAnimation(ZKAnimationEffectImpl* animation) {
    return animation && removeAnimation(animation->uuid());
}

ZKAnimationEffectImpl* ZKAnimationManager::getAnimation(const std::string& uuid) { return mAnimations.find(uuid); }

void ZKAnimationManager::getAnimations(std::vector<ZKAnimationEffectImpl*>& out) { out = mAnimations.snapshot(); }

size_t ZKAnimationManager::numAnimations() { return mAnimations.size(); }

ZKVETrackEffect* ZKAnimationManager::addEffect(const ZKVEResource* resource, int, double duration, int index) {
    if (!resource) return nullptr;
    ZKAnimationEffectImpl* animation = addAnimation(*resource, index);
    if (!animation) return nullptr;
    animation->setDuration(duration);
    return static_cast<ZKVEAnimationEffect*>(animation);
}

ZKVETrackEffect* ZKAnimationManager::addEffectByCopy(ZKVETrackEffect* effect, int index) {
    ZKAnimationEffectImpl* copy = addAnimationByCopy(dynamic_cast<ZKAnimationEffectImpl*>(effect), index);
    return copy ? static_cast<ZKVEAnimationEffect*>(copy) : nullptr;
}

ZKVETrackEffect* ZKAnimationManager::effect(const std::string& id) {
    ZKAnimationEffectImpl* found = getAnimation(id);
    return found ? static_cast<ZKVEAnimationEffect*>(found) : nullptr;
}

std::vector<ZKVETrackEffect*> ZKAnimationManager::effects() {
    std::vector<ZKAnimationEffectImpl*> list;
    getAnimations(list);
    std::vector<ZKVETrackEffect*> out;
    for (ZKAnimationEffectImpl* a : list) out.push_back(static_cast<ZKVEAnimationEffect*>(a));
    return out;
}

void ZKAnimationManager::updateTimeline() {
    mAnimations.forEach([](ZKAnimationEffectImpl* animation) { animation->updateTimeLine(); });
}

void ZKAnimationManager::unprepare() {
    if (mAnimationComp) mAnimationComp->unprepare();
    mAnimations.forEach([](ZKAnimationEffectImpl* animation) { animation->unprepare(); });
}

bool ZKAnimationManager::visibleAtTime(double t) {
    const double T = contentTime(t);
    bool visible = false;
    mAnimations.forEach([&](ZKAnimationEffectImpl* animation) {
        if (!visible && animation->package() && animation->visibleAtTime(T)) visible = true;
    });
    return visible;
}

ZKAnimationEffectImpl* ZKAnimationManager::lastShownAt(double t) {
    ZKAnimationEffectImpl* last = nullptr;
    mAnimations.forEach([&](ZKAnimationEffectImpl* animation) {
        if (animation->package() && animation->duration() > 0 && animation->visibleAtTime(t)) last = animation;
    });
    return last;
}

bool ZKAnimationManager::prepareForAnimation(const TimeUnit& local) {
    const double T = contentTime(local.seconds());
    ZKAnimationEffectImpl* chosen = nullptr;
    RenderLayer* layer = nullptr;
    mAnimations.forEach([&](ZKAnimationEffectImpl* animation) {
        animation->setSourceTexture(mSourceTexture);
        animation->prepare();
        if (!animation->package() || !(animation->duration() > 0) || !animation->visibleAtTime(T)) return;
        RenderLayer* candidate = animation->getRenderLayer();
        if (!candidate) return;
        chosen = animation;
        layer = candidate;
    });
    if (!chosen || !mAnimationComp) return false;
    mAnimationComp->clearLayer();
    const double fps = mAnimationComp->frameRate();
    layer->setLayerStartTime(TimeUnit(chosen->rawStartTime(), fps));
    layer->setLayerInPoint(TimeUnit(chosen->rawStartTime(), fps));
    layer->setLayerDuration(TimeUnit(chosen->rawDuration(), fps));
    mAnimationComp->addLayer(layer, false, LayerGroupNormal);
    const double end = contentTime(mTrack->trackOffsetTime() + mTrack->trackDuration());
    mAnimationComp->setCompDuration(TimeUnit(end, local.fps()));
    mAnimationComp->setAnimationTime(TimeUnit(T, fps));
    return true;
}

void ZKAnimationManager::clearLayer() {
    if (mAnimationComp) mAnimationComp->clearLayer();
}

void ZKAnimationManager::generateSourceTime(const TimeUnit& local, SourceTimes& times) {
    const double T = contentTime(local.seconds());
    if (ZKAnimationEffectImpl* shown = lastShownAt(T)) shown->generateSourceTime(T, times);
}

void ZKAnimationManager::markTrackContentChanged() {
    RenderManager* r = mTrack->renderer();
    if (mAnimationComp) {
        mAnimationComp->clearLayer();
        // The track's layer lets go of the old source before the task below
        // deletes it: it would otherwise give it up at the next frame, freed.
        if (!mCompSourceId.empty() && mTrack->sourceID() == mCompSourceId) mTrack->removeSource();
        const std::string name = mAnimationComp->name();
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
        mAnimationComp = nullptr;
    }
    makeAnimationComp("anim_manager_");
    mAnimations.forEach([this](ZKAnimationEffectImpl* animation) { animation->markTrackContentChanged(mAnimationComp); });
}

void ZKAnimationManager::loadFromJson(const rapidjson::Value& record) {
    const rapidjson::Value* anims = Json::member(record, "anims");
    if (!anims || !anims->IsArray()) return;
    for (rapidjson::SizeType i = 0; i < anims->Size(); ++i) addAnimationFromJson((*anims)[i], -1);
}

void ZKAnimationManager::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    writer.Key("anims");
    writer.StartArray();
    std::vector<ZKAnimationEffectImpl*> list;
    getAnimations(list);
    for (ZKAnimationEffectImpl* animation : list) animation->toJson(writer);
    writer.EndArray();
    writer.EndObject();
}

} // namespace ZKEdit
