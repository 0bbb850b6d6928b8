#pragma once
// The ordered video effects of one visual track. Each frame the visible ones
// draw one after the other, each a pass of the track's effect composition
// over the previous one's result, fed through its placeholder.
//
// Lock: the list mutex guards the list; an effect's own render mutex is
// taken inside it, never the other way round. Removed effects die on the GL
// thread through the edit's context-safe task queue.

#include "edit/ZKJsonWriter.h"
#include "edit/effects/ZKEffectList.h"
#include "edit/effects/ZKTrackEffectManager.h"

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace ZKEdit {

class ZKVideoEffectImpl;

class ZKVideoEffectManager : public ZKTrackEffectManager {
public:
    explicit ZKVideoEffectManager(ZKRenderTrackImpl* track);
    ZKVideoEffectManager(ZKRenderTrackImpl* track, ZKVideoEffectManager* other);
    ~ZKVideoEffectManager() override;

    // Index rule as every effect list: 0 first, 0 < i < count before the
    // entry at i, otherwise appended. Null when the effect has no package.
    ZKVideoEffectImpl* addVideoEffect(const ZKVEResource& resource, int index);
    ZKVideoEffectImpl* addVideoEffectByCopy(ZKVideoEffectImpl* effect, int index);
    ZKVideoEffectImpl* addVideoEffectFromJson(const rapidjson::Value& record, int index);
    bool removeVideoEffect(const std::string& uuid);
    bool removeVideoEffect(ZKVideoEffectImpl* effect);
    ZKVideoEffectImpl* getVideoEffect(const std::string& uuid);
    // Emptied first.
    void getVideoEffects(std::vector<ZKVideoEffectImpl*>& out);
    size_t numVideoEffects();
    // Deletes every effect, now.
    void release();

    // {"v_effs": [records]}.
    void loadFromJson(const rapidjson::Value& record) override;
    void toJson(ZKJsonWriter& writer) override;

    // ---- ZKTrackEffectManager ----
    ZKVETrackEffect* addEffect(const ZKVEResource* resource, int genericKind, double duration, int index) override;
    ZKVETrackEffect* addEffectByCopy(ZKVETrackEffect* effect, int index) override;
    ZKVETrackEffect* effect(const std::string& id) override;
    bool removeEffect(const std::string& id) override { return removeVideoEffect(id); }
    std::vector<ZKVETrackEffect*> effects() override;
    size_t numEffects() override { return numVideoEffects(); }
    void updateTimeline() override;
    void markTrackContentChanged() override;
    void unprepare() override;
    void generateSourceTime(const ZKVideoEngine::Core::TimeUnit& local, SourceTimes& times) override;
    void draw(const ZKVideoEngine::Core::TimeUnit& local) override;
    ZKVideoEngine::Core::GLTexture getOutputTexture() override { return mOutputTexture; }

private:
    ZKVideoEngine::Core::GLTexture mOutputTexture;
    ZKEffectList<ZKVideoEffectImpl> mEffects;
};

} // namespace ZKEdit
