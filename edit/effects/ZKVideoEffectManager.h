#pragma once
// The ordered video effects of one visual track. Each frame the visible ones
// draw one after the other, each a pass of the track's effect composition
// over the previous one's result, fed through its placeholder.
//
// Lock: the list mutex guards the list; an effect's own render mutex is
// taken inside it, never the other way round. Removed effects die on the GL
// thread through the edit's context-safe task queue.

#include "edit/effects/ZKPackageEffectManager.h"
#include "edit/effects/ZKVideoEffectImpl.h"

#include <string>
#include <vector>

namespace ZKEdit {

class ZKVideoEffectManager : public ZKPackageEffectManager<ZKVideoEffectImpl, ZKVEVideoEffect> {
public:
    explicit ZKVideoEffectManager(ZKRenderTrackImpl* track);
    ZKVideoEffectManager(ZKRenderTrackImpl* track, ZKVideoEffectManager* other);
    ~ZKVideoEffectManager() override;

    // Index rule as every effect list: 0 first, 0 < i < count before the
    // entry at i, otherwise appended. Null when the effect has no package.
    ZKVideoEffectImpl* addVideoEffect(const ZKVEResource& resource, int index) {
        return addPackageEffect(resource, index);
    }
    ZKVideoEffectImpl* addVideoEffectByCopy(ZKVideoEffectImpl* effect, int index) { return addCopy(effect, index); }
    ZKVideoEffectImpl* addVideoEffectFromJson(const rapidjson::Value& record, int index) {
        return addFromRecord(record, index);
    }
    bool removeVideoEffect(const std::string& uuid) { return removeEffect(uuid); }
    bool removeVideoEffect(ZKVideoEffectImpl* effect) { return effect && removeVideoEffect(effect->uuid()); }
    ZKVideoEffectImpl* getVideoEffect(const std::string& uuid) { return mEffects.find(uuid); }
    // Emptied first.
    void getVideoEffects(std::vector<ZKVideoEffectImpl*>& out) { out = mEffects.snapshot(); }
    size_t numVideoEffects() { return mEffects.size(); }
    // Deletes every effect, now.
    void release() { mEffects.clear(); }

    // {"v_effs": [records]}.
    void loadFromJson(const rapidjson::Value& record) override { readList(record); }
    void toJson(ZKJsonWriter& writer) override { writeList(writer); }

    // ---- ZKTrackEffectManager ----
    void markTrackContentChanged() override;
    void generateSourceTime(const ZKVideoEngine::Core::TimeUnit& local, SourceTimes& times) override;
    void draw(const ZKVideoEngine::Core::TimeUnit& local) override;
    ZKVideoEngine::Core::GLTexture getOutputTexture() override { return mOutputTexture; }

private:
    ZKVideoEffectImpl* makeEffect() override { return new ZKVideoEffectImpl(mTrack); }
    ZKVideoEffectImpl* copyEffect(ZKVideoEffectImpl* other) override { return new ZKVideoEffectImpl(mTrack, other); }
    ZKVideoEffectImpl* effectFromRecord(const rapidjson::Value& record) override {
        return new ZKVideoEffectImpl(mTrack, record);
    }

    ZKVideoEngine::Core::GLTexture mOutputTexture;
};

} // namespace ZKEdit
