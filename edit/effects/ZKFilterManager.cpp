#include "edit/effects/ZKFilterManager.h"

#include "core/Json.h"
#include "core/Unique.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKFilterEffectImpl.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/ColorFormat.h"

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

ZKFilterManager::ZKFilterManager(ZKRenderTrackImpl* track) : ZKTrackEffectManager(track) {}

ZKFilterManager::ZKFilterManager(ZKRenderTrackImpl* track, ZKFilterManager* other) : ZKTrackEffectManager(track) {
    std::vector<ZKFilterEffectImpl*> theirs;
    other->getFilters(theirs);
    for (ZKFilterEffectImpl* filter : theirs) addFilterByCopy(filter, -1);
}

ZKFilterManager::~ZKFilterManager() { release(); }

void ZKFilterManager::release() {
    mFilters.clear();
    delete mInputLayer;
    mInputLayer = nullptr;
    if (!mInputSourceId.empty()) {
        if (RenderManager* r = mTrack->renderer()) r->removeSource(mInputSourceId, true);
        mInputSourceId.clear();
    }
}

ZKFilterEffectImpl* ZKFilterManager::addFilter(const ZKVEResource& resource, int index) {
    auto* filter = new ZKFilterEffectImpl(mTrack);
    filter->setResource(resource, nullptr);
    return mFilters.insert(filter, index);
}

ZKFilterEffectImpl* ZKFilterManager::addFilterByCopy(ZKFilterEffectImpl* filter, int index) {
    return filter ? mFilters.insert(new ZKFilterEffectImpl(mTrack, filter), index) : nullptr;
}

ZKFilterEffectImpl* ZKFilterManager::addFilterFromJson(const rapidjson::Value& record, int index) {
    return mFilters.insert(new ZKFilterEffectImpl(mTrack, record), index);
}

bool ZKFilterManager::removeFilter(const std::string& uuid) { return mFilters.remove(uuid, mTrack->editManager()); }

bool ZKFilterManager::removeFilter(ZKFilterEffectImpl* filter) { return filter && removeFilter(filter->uuid()); }

ZKFilterEffectImpl* ZKFilterManager::getFilter(const std::string& uuid) { return mFilters.find(uuid); }

void ZKFilterManager::getFilters(std::vector<ZKFilterEffectImpl*>& out) { out = mFilters.snapshot(); }

size_t ZKFilterManager::numFilters() { return mFilters.size(); }

ZKVETrackEffect* ZKFilterManager::addEffect(const ZKVEResource* resource, int, double duration, int index) {
    if (!resource) return nullptr;
    ZKFilterEffectImpl* filter = addFilter(*resource, index);
    if (!filter) return nullptr;
    filter->setDuration(duration);
    return static_cast<ZKVEFilterEffect*>(filter);
}

ZKVETrackEffect* ZKFilterManager::addEffectByCopy(ZKVETrackEffect* effect, int index) {
    ZKFilterEffectImpl* copy = addFilterByCopy(dynamic_cast<ZKFilterEffectImpl*>(effect), index);
    return copy ? static_cast<ZKVEFilterEffect*>(copy) : nullptr;
}

ZKVETrackEffect* ZKFilterManager::effect(const std::string& id) {
    ZKFilterEffectImpl* found = getFilter(id);
    return found ? static_cast<ZKVEFilterEffect*>(found) : nullptr;
}

std::vector<ZKVETrackEffect*> ZKFilterManager::effects() {
    std::vector<ZKFilterEffectImpl*> list;
    getFilters(list);
    std::vector<ZKVETrackEffect*> out;
    for (ZKFilterEffectImpl* f : list) out.push_back(static_cast<ZKVEFilterEffect*>(f));
    return out;
}

void ZKFilterManager::updateTimeline() {
    mFilters.forEach([](ZKFilterEffectImpl* filter) { filter->updateTimeLine(); });
}

void ZKFilterManager::unprepare() {
    mFilters.forEach([](ZKFilterEffectImpl* filter) { filter->unprepare(); });
}

void ZKFilterManager::generateSourceTime(const TimeUnit& local, SourceTimes& times) {
    const double t = local.seconds() * mTrack->averageSpeed();
    mFilters.forEach([&](ZKFilterEffectImpl* filter) { filter->generateSourceTime(t, times); });
}

void ZKFilterManager::makeInputLayer() {
    RenderManager* r = mTrack->renderer();
    RenderComp* comp = mTrack->getEffectComp();
    if (!r || !comp) return;
    mInputLayer = new RenderAVLayer(comp);
    mInputSourceId = r->createTextureSource(GLTexture(0, false), ColorFormat(2), mTrack->trackWidth(),
                                            mTrack->trackHeight(), "filter_manager_input_" + Unique::getUniqueCounter());
    mInputLayer->setSourceID(mInputSourceId, true);
}

void ZKFilterManager::draw(const TimeUnit& local) {
    if (mRelayoutInput.exchange(false, std::memory_order_acq_rel)) replaceInputLayer();
    mOutputTexture = mSourceTexture;
    RenderComp* comp = mTrack->getEffectComp();
    if (!comp) return;
    const double a = mTrack->averageSpeed();
    const double t = a == 1.0 ? local.seconds() : local.seconds() * a;
    const double fps = comp->frameRate();
    int added = 0;
    mFilters.forEach([&](ZKFilterEffectImpl* filter) {
        filter->prepare();
        if (!filter->package() || !(filter->duration() > 0) || !filter->visibleAtTime(t)) return;
        RenderLayer* layer = filter->getRenderLayer();
        if (!layer) return;
        layer->setLayerStartTime(TimeUnit(filter->rawStartTime(), fps));
        layer->setLayerInPoint(TimeUnit(filter->rawStartTime(), fps));
        layer->setLayerDuration(TimeUnit(filter->rawDuration(), fps));
        comp->addLayer(layer, false, LayerGroupNormal);
        ++added;
    });
    if (added == 0) return;
    if (!mInputLayer) makeInputLayer();
    if (!mInputLayer) {
        comp->clearLayer();
        return;
    }
    const double end = (mTrack->trackOffsetTime() + mTrack->trackDuration()) * a;
    if (AVSource* source = mInputLayer->layerSource()) source->setMainTexture(mSourceTexture);
    mInputLayer->setLayerDuration(TimeUnit(end, local.fps()));
    comp->addLayer(mInputLayer, true, LayerGroupNormal);
    comp->setCompDuration(TimeUnit(end, local.fps()));
    comp->setCurrentCompTime(TimeUnit(t, fps));
    comp->draw(GLTexture(0, false), TimeUnit(t, fps));
    comp->clearLayer();
    mTrack->swapEffectTempTexture();
    mOutputTexture = mTrack->getEffectTempTexture();
}

void ZKFilterManager::markTrackContentChanged() {
    mFilters.forEach([](ZKFilterEffectImpl* filter) { filter->markTrackContentChanged(); });
    mRelayoutInput.store(true, std::memory_order_release);
}

void ZKFilterManager::replaceInputLayer() {
    if (!mInputLayer) return;
    RenderAVLayer* oldLayer = mInputLayer;
    std::string oldId = mInputSourceId;
    RenderManager* r = mTrack->renderer();
    ZKEditManagerInternal* edit = mTrack->editManager();
    // The frame being drawn may still show the old input.
    auto drop = [oldLayer, oldId, r]() {
        delete oldLayer;
        if (r && !oldId.empty()) r->removeSource(oldId, true);
    };
    if (edit) {
        edit->addContextSafeTask(drop);
    } else {
        drop();
    }
    mInputLayer = nullptr;
    mInputSourceId.clear();
    makeInputLayer();
}

void ZKFilterManager::loadFromJson(const rapidjson::Value& record) {
    const rapidjson::Value* filters = Json::member(record, "filters");
    if (!filters || !filters->IsArray()) return;
    for (rapidjson::SizeType i = 0; i < filters->Size(); ++i) addFilterFromJson((*filters)[i], -1);
}

void ZKFilterManager::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    writer.Key("filters");
    writer.StartArray();
    std::vector<ZKFilterEffectImpl*> list;
    getFilters(list);
    for (ZKFilterEffectImpl* filter : list) filter->toJson(writer);
    writer.EndArray();
    writer.EndObject();
}

} // namespace ZKEdit
