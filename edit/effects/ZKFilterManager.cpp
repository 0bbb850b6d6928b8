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
    std::list<ZKFilterEffectImpl*> filters;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        filters.swap(mFilters);
    }
    for (ZKFilterEffectImpl* filter : filters) delete filter;
    delete mInputLayer;
    mInputLayer = nullptr;
    if (!mInputSourceId.empty()) {
        if (RenderManager* r = mTrack->renderer()) r->removeSource(mInputSourceId, true);
        mInputSourceId.clear();
    }
}

ZKFilterEffectImpl* ZKFilterManager::insert(ZKFilterEffectImpl* filter, int index) {
    if (!filter) return nullptr;
    if (!filter->isValid()) {
        delete filter;
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    if (index < 0 || index >= static_cast<int>(mFilters.size())) {
        mFilters.push_back(filter);
    } else {
        auto at = mFilters.begin();
        std::advance(at, index);
        mFilters.insert(at, filter);
    }
    return filter;
}

ZKFilterEffectImpl* ZKFilterManager::addFilter(const ZKVEResource& resource, int index) {
    auto* filter = new ZKFilterEffectImpl(mTrack);
    filter->setResource(resource, nullptr);
    return insert(filter, index);
}

ZKFilterEffectImpl* ZKFilterManager::addFilterByCopy(ZKFilterEffectImpl* filter, int index) {
    return filter ? insert(new ZKFilterEffectImpl(mTrack, filter), index) : nullptr;
}

ZKFilterEffectImpl* ZKFilterManager::addFilterFromJson(const rapidjson::Value& record, int index) {
    return insert(new ZKFilterEffectImpl(mTrack, record), index);
}

bool ZKFilterManager::removeFilter(const std::string& uuid) {
    ZKFilterEffectImpl* removed = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (auto it = mFilters.begin(); it != mFilters.end(); ++it) {
            if ((*it)->uuid() != uuid) continue;
            removed = *it;
            mFilters.erase(it);
            break;
        }
    }
    if (!removed) return false;
    ZKEditManagerInternal* edit = mTrack->editManager();
    if (edit) {
        edit->addContextSafeTask([removed]() { delete removed; });
    } else {
        delete removed;
    }
    return true;
}

bool ZKFilterManager::removeFilter(ZKFilterEffectImpl* filter) { return filter && removeFilter(filter->uuid()); }

ZKFilterEffectImpl* ZKFilterManager::getFilter(const std::string& uuid) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (ZKFilterEffectImpl* filter : mFilters) {
        if (filter->uuid() == uuid) return filter;
    }
    return nullptr;
}

void ZKFilterManager::getFilters(std::vector<ZKFilterEffectImpl*>& out) {
    std::lock_guard<std::mutex> lock(mMutex);
    out.assign(mFilters.begin(), mFilters.end());
}

size_t ZKFilterManager::numFilters() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mFilters.size();
}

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
    std::lock_guard<std::mutex> lock(mMutex);
    for (ZKFilterEffectImpl* filter : mFilters) filter->updateTimeLine();
}

void ZKFilterManager::unprepare() {
    std::lock_guard<std::mutex> lock(mMutex);
    for (ZKFilterEffectImpl* filter : mFilters) filter->unprepare();
}

void ZKFilterManager::generateSourceTime(const TimeUnit& local, SourceTimes& times) {
    const double t = local.seconds() * mTrack->averageSpeed();
    std::lock_guard<std::mutex> lock(mMutex);
    for (ZKFilterEffectImpl* filter : mFilters) filter->generateSourceTime(t, times);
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
    mOutputTexture = mSourceTexture;
    RenderComp* comp = mTrack->getEffectComp();
    if (!comp) return;
    const double a = mTrack->averageSpeed();
    const double t = a == 1.0 ? local.seconds() : local.seconds() * a;
    const double fps = comp->frameRate();
    int added = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (ZKFilterEffectImpl* filter : mFilters) {
            filter->prepare();
            if (!filter->package() || !(filter->duration() > 0) || !filter->visibleAtTime(t)) continue;
            RenderLayer* layer = filter->getRenderLayer();
            if (!layer) continue;
            layer->setLayerStartTime(TimeUnit(filter->rawStartTime(), fps));
            layer->setLayerInPoint(TimeUnit(filter->rawStartTime(), fps));
            layer->setLayerDuration(TimeUnit(filter->rawDuration(), fps));
            comp->addLayer(layer, false, LayerGroupNormal);
            ++added;
        }
    }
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
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (ZKFilterEffectImpl* filter : mFilters) filter->markTrackContentChanged();
    }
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
