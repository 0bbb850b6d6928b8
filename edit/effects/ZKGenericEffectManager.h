#pragma once
// The ordered generic effects of one visual track. Each frame it runs the
// engine effects of those visible at the time one after the other, each on
// the previous one's result, through the two textures of the track's effect
// composition, and hands back the last picture.
//
// Lock: one mutex over the list. Removed effects leave the list at once and
// die on the GL thread through the edit's context-safe task queue.

#include "edit/ZKJsonWriter.h"
#include "edit/effects/ZKTrackEffectManager.h"
#include "edit/effects/ZKVETrackEffect.h"

#include <rapidjson/document.h>

#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace ZKEdit {

class ZKGenericEffectImpl;

class ZKGenericEffectManager : public ZKTrackEffectManager {
public:
    explicit ZKGenericEffectManager(ZKRenderTrackImpl* track);
    // For a cloned track: a copy of every effect, in order.
    ZKGenericEffectManager(ZKRenderTrackImpl* track, ZKGenericEffectManager* other);
    ~ZKGenericEffectManager() override;

    // Index 0 is the front, 0 < i < count goes before the entry at i, a
    // negative index or one at or past the end appends. Null for an
    // unknown kind.
    ZKGenericEffectImpl* addGenericEffect(ZKVEGenericEffectType kind, int index);
    ZKGenericEffectImpl* addGenericEffectByCopy(ZKGenericEffectImpl* effect, int index);
    ZKGenericEffectImpl* addGenericEffectFromJson(const rapidjson::Value& record, int index);
    bool removeGenericEffect(const std::string& uuid);
    bool removeGenericEffect(ZKGenericEffectImpl* effect);
    ZKGenericEffectImpl* getGenericEffect(const std::string& uuid);
    // Appends; out is not emptied first.
    void getGenericEffects(std::vector<ZKGenericEffectImpl*>& out);
    size_t numGenericEffects();

    // {"gens": [records]}.
    void loadFromJson(const rapidjson::Value& record) override;
    void toJson(ZKJsonWriter& writer) override;

    // ---- ZKTrackEffectManager ----
    ZKVETrackEffect* addEffect(const ZKVEResource* resource, int genericKind, double duration, int index) override;
    ZKVETrackEffect* addEffectByCopy(ZKVETrackEffect* effect, int index) override;
    ZKVETrackEffect* effect(const std::string& id) override;
    bool removeEffect(const std::string& id) override { return removeGenericEffect(id); }
    std::vector<ZKVETrackEffect*> effects() override;
    size_t numEffects() override { return numGenericEffects(); }
    void updateTimeline() override;
    void unprepare() override;
    void generateSourceTime(const ZKVideoEngine::Core::TimeUnit& local, SourceTimes& times) override;
    void draw(const ZKVideoEngine::Core::TimeUnit& local) override;
    ZKVideoEngine::Core::GLTexture getOutputTexture() override { return mOutputTexture; }

private:
    ZKGenericEffectImpl* insert(ZKGenericEffectImpl* effect, int index);
    bool removeWhere(const std::string& uuid, ZKGenericEffectImpl* match);

    ZKVideoEngine::Core::GLTexture mOutputTexture;
    std::mutex mMutex;
    std::list<ZKGenericEffectImpl*> mEffects;
};

} // namespace ZKEdit
