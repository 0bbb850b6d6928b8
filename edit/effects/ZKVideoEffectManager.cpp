#include "edit/effects/ZKVideoEffectManager.h"

#include "core/Json.h"
#include "core/Unique.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKVideoEffectImpl.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/ColorFormat.h"

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

ZKVideoEffectManager::ZKVideoEffectManager(ZKRenderTrackImpl* track) : ZKTrackEffectManager(track) {}

ZKVideoEffectManager::ZKVideoEffectManager(ZKRenderTrackImpl* track, ZKVideoEffectManager* other) : ZKTrackEffectManager(track) {
    std::vector<ZKVideoEffectImpl*> theirs;
    other->getVideoEffects(theirs);
    for (ZKVideoEffectImpl* fx : theirs) addVideoEffectByCopy(fx, -1);
}

ZKVideoEffectManager::~ZKVideoEffectManager() { release(); }

void ZKVideoEffectManager::release() {
    mEffects.clear();
}

ZKVideoEffectImpl* ZKVideoEffectManager::addVideoEffect(const ZKVEResource& resource, int index) {
    auto* fx = new ZKVideoEffectImpl(mTrack);
    fx->setResource(resource, nullptr);
    return mEffects.insert(fx, index);
}

ZKVideoEffectImpl* ZKVideoEffectManager::addVideoEffectByCopy(ZKVideoEffectImpl* fx, int index) {
    return fx ? mEffects.insert(new ZKVideoEffectImpl(mTrack, fx), index) : nullptr;
}

ZKVideoEffectImpl* ZKVideoEffectManager::addVideoEffectFromJson(const rapidjson::Value& record, int index) {
    return mEffects.insert(new ZKVideoEffectImpl(mTrack, record), index);
}

bool ZKVideoEffectManager::removeVideoEffect(const std::string& uuid) {
    return mEffects.remove(uuid, mTrack->editManager());
}

bool ZKVideoEffectManager::removeVideoEffect(ZKVideoEffectImpl* fx) { return fx && removeVideoEffect(fx->uuid()); }

ZKVideoEffectImpl* ZKVideoEffectManager::getVideoEffect(const std::string& uuid) { return mEffects.find(uuid); }

void ZKVideoEffectManager::getVideoEffects(std::vector<ZKVideoEffectImpl*>& out) { out = mEffects.snapshot(); }

size_t ZKVideoEffectManager::numVideoEffects() { return mEffects.size(); }

ZKVETrackEffect* ZKVideoEffectManager::addEffect(const ZKVEResource* resource, int, double duration, int index) {
    if (!resource) return nullptr;
    ZKVideoEffectImpl* fx = addVideoEffect(*resource, index);
    if (!fx) return nullptr;
    fx->setDuration(duration);
    return static_cast<ZKVEVideoEffect*>(fx);
}

ZKVETrackEffect* ZKVideoEffectManager::addEffectByCopy(ZKVETrackEffect* effect, int index) {
    ZKVideoEffectImpl* copy = addVideoEffectByCopy(dynamic_cast<ZKVideoEffectImpl*>(effect), index);
    return copy ? static_cast<ZKVEVideoEffect*>(copy) : nullptr;
}

ZKVETrackEffect* ZKVideoEffectManager::effect(const std::string& id) {
    ZKVideoEffectImpl* found = getVideoEffect(id);
    return found ? static_cast<ZKVEVideoEffect*>(found) : nullptr;
}

std::vector<ZKVETrackEffect*> ZKVideoEffectManager::effects() {
    std::vector<ZKVideoEffectImpl*> list;
    getVideoEffects(list);
    std::vector<ZKVETrackEffect*> out;
    for (ZKVideoEffectImpl* f : list) out.push_back(static_cast<ZKVEVideoEffect*>(f));
    return out;
}

void ZKVideoEffectManager::updateTimeline() {
    mEffects.forEach([&](ZKVideoEffectImpl* fx) { fx->updateTimeLine(); });
}

void ZKVideoEffectManager::unprepare() {
    mEffects.forEach([&](ZKVideoEffectImpl* fx) { fx->unprepare(); });
}

void ZKVideoEffectManager::generateSourceTime(const TimeUnit& local, SourceTimes& times) {
    const double t = local.seconds() * mTrack->averageSpeed();
    mEffects.forEach([&](ZKVideoEffectImpl* fx) { fx->generateSourceTime(t, times); });
}

void ZKVideoEffectManager::draw(const TimeUnit& local) {
    mOutputTexture = mSourceTexture;
    RenderComp* comp = mTrack->getEffectComp();
    if (!comp) return;
    const double a = mTrack->averageSpeed();
    const double t = a == 1.0 ? local.seconds() : local.seconds() * a;
    const TimeUnit at(t, local.fps());
    std::vector<ZKVideoEffectImpl*> visible;
    mEffects.forEach([&](ZKVideoEffectImpl* fx) {
        if (fx->duration() > 0 && fx->visibleAtTime(t)) visible.push_back(fx);
    });
    GLTexture current = mSourceTexture;
    int passes = 0;
    for (ZKVideoEffectImpl* fx : visible) {
        fx->setSourceTexture(current);
        fx->prepare();
        RenderLayer* layer = fx->package() ? fx->getRenderLayer() : nullptr;
        if (!layer) continue;
        if (passes == 0) {
            const double end = (mTrack->trackOffsetTime() + mTrack->trackDuration()) * a;
            comp->setCompDuration(TimeUnit(end, local.fps()));
            comp->setCurrentCompTime(at);
        }
        const double fps = comp->frameRate();
        layer->setLayerStartTime(TimeUnit(fx->rawStartTime(), fps));
        layer->setLayerInPoint(TimeUnit(fx->rawStartTime(), fps));
        layer->setLayerDuration(TimeUnit(fx->rawDuration(), fps));
        comp->addLayer(layer, false, LayerGroupNormal);
        comp->draw(GLTexture(0, false), at);
        comp->clearLayer();
        mTrack->swapEffectTempTexture();
        current = mTrack->getEffectTempTexture();
        ++passes;
    }
    mOutputTexture = current;
}

void ZKVideoEffectManager::markTrackContentChanged() {
    mEffects.forEach([](ZKVideoEffectImpl* fx) { fx->markTrackContentChanged(); });
}

void ZKVideoEffectManager::loadFromJson(const rapidjson::Value& record) {
    const rapidjson::Value* fxs = Json::member(record, "v_effs");
    if (!fxs || !fxs->IsArray()) return;
    for (rapidjson::SizeType i = 0; i < fxs->Size(); ++i) addVideoEffectFromJson((*fxs)[i], -1);
}

void ZKVideoEffectManager::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    writer.Key("v_effs");
    writer.StartArray();
    std::vector<ZKVideoEffectImpl*> list;
    getVideoEffects(list);
    for (ZKVideoEffectImpl* fx : list) fx->toJson(writer);
    writer.EndArray();
    writer.EndObject();
}

} // namespace ZKEdit
