#pragma once
// What the lists of package effects (filters, video effects, animations)
// share: the locked list, adding by the effect lists' index rule, copying,
// look-up, removal through the edit's context-safe task queue, and the
// list's record, an object holding one array of the effects' records. A
// kind supplies how it makes an effect and what it does on a frame.
//
// Lock: the list's mutex (ZKEffectList.h); an effect's own render mutex is
// taken inside it, never the other way round.

#include "core/Json.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKJsonWriter.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKEffectList.h"
#include "edit/effects/ZKTrackEffectManager.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace ZKEdit {

// Effect is the kind's implementation, Interface its public effect type.
template <class Effect, class Interface>
class ZKPackageEffectManager : public ZKTrackEffectManager {
public:
    // ---- ZKTrackEffectManager ----
    ZKVETrackEffect* addEffect(const ZKVEResource* resource, int, double duration, int index) override {
        if (!resource) return nullptr;
        Effect* effect = addPackageEffect(*resource, index, &duration);
        return effect ? static_cast<Interface*>(effect) : nullptr;
    }
    ZKVETrackEffect* addEffectByCopy(ZKVETrackEffect* effect, int index) override {
        Effect* copy = addCopy(dynamic_cast<Effect*>(effect), index);
        return copy ? static_cast<Interface*>(copy) : nullptr;
    }
    ZKVETrackEffect* effect(const std::string& id) override {
        Effect* found = mEffects.find(id);
        return found ? static_cast<Interface*>(found) : nullptr;
    }
    bool removeEffect(const std::string& id) override { return mEffects.remove(id, mTrack->editManager()); }
    std::vector<ZKVETrackEffect*> effects() override {
        std::vector<ZKVETrackEffect*> out;
        for (Effect* effect : mEffects.snapshot()) out.push_back(static_cast<Interface*>(effect));
        return out;
    }
    size_t numEffects() override { return mEffects.size(); }
    void updateTimeline() override {
        mEffects.forEach([](Effect* effect) { effect->updateTimeLine(); });
    }
    void unprepare() override {
        mEffects.forEach([](Effect* effect) { effect->unprepare(); });
    }

protected:
    // key: the record's member that holds the array of effect records.
    ZKPackageEffectManager(ZKRenderTrackImpl* track, const char* key) : ZKTrackEffectManager(track), mKey(key) {}

    // The kind's effect for the track, not yet in the list.
    virtual Effect* makeEffect() = 0;
    virtual Effect* copyEffect(Effect* other) = 0;
    virtual Effect* effectFromRecord(const rapidjson::Value& record) = 0;

    // Index rule as every effect list: 0 first, 0 < i < count before the
    // entry at i, otherwise appended. Null when the effect has no package.
    // A duration given is set before the list holds the effect: from then on
    // the frame reads its times.
    Effect* addPackageEffect(const ZKVEResource& resource, int index, const double* duration = nullptr) {
        Effect* effect = makeEffect();
        effect->setResource(resource, nullptr);
        if (duration) effect->setDuration(*duration);
        return mEffects.insert(effect, index);
    }
    Effect* addCopy(Effect* other, int index) { return other ? mEffects.insert(copyEffect(other), index) : nullptr; }
    Effect* addFromRecord(const rapidjson::Value& record, int index) {
        return mEffects.insert(effectFromRecord(record), index);
    }
    // Every effect of other, in list order, for a cloned track.
    void copyAll(ZKPackageEffectManager* other) {
        for (Effect* effect : other->mEffects.snapshot()) addCopy(effect, -1);
    }

    // {key: [records]}; elements that make no effect are skipped.
    void readList(const rapidjson::Value& record) {
        const rapidjson::Value* list = ZKVideoEngine::Core::Json::member(record, mKey);
        if (!list || !list->IsArray()) return;
        for (rapidjson::SizeType i = 0; i < list->Size(); ++i) addFromRecord((*list)[i], -1);
    }
    void writeList(ZKJsonWriter& writer) {
        writer.StartObject();
        writer.Key(mKey);
        writer.StartArray();
        for (Effect* effect : mEffects.snapshot()) effect->toJson(writer);
        writer.EndArray();
        writer.EndObject();
    }

    ZKEffectList<Effect> mEffects;

private:
    const char* mKey;
};

} // namespace ZKEdit
