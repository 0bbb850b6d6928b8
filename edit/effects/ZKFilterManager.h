#pragma once
// The ordered filters of one visual track. Each frame the track's picture
// goes into the track's effect composition as an input layer, the layers of
// the visible filters go over it in list order, and the composition is
// drawn once for all of them.
//
// Lock: the list's mutex guards the list; a filter's own render mutex is
// taken inside it, never the other way round. Removed filters and a replaced input
// layer die on the GL thread through the edit's context-safe task queue. A
// relayout for the track's size may come from any thread: the input layer
// is the frame's, and the next draw() replaces it.

#include "edit/effects/ZKFilterEffectImpl.h"
#include "edit/effects/ZKPackageEffectManager.h"

#include <atomic>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {
class RenderAVLayer;
}
} // namespace ZKVideoEngine

namespace ZKEdit {

class ZKFilterManager : public ZKPackageEffectManager<ZKFilterEffectImpl, ZKVEFilterEffect> {
public:
    explicit ZKFilterManager(ZKRenderTrackImpl* track);
    ZKFilterManager(ZKRenderTrackImpl* track, ZKFilterManager* other);
    ~ZKFilterManager() override;

    // Index rule as every effect list: 0 first, 0 < i < count before the
    // entry at i, otherwise appended. Null when the filter has no package.
    ZKFilterEffectImpl* addFilter(const ZKVEResource& resource, int index) { return addPackageEffect(resource, index); }
    ZKFilterEffectImpl* addFilterByCopy(ZKFilterEffectImpl* filter, int index) { return addCopy(filter, index); }
    ZKFilterEffectImpl* addFilterFromJson(const rapidjson::Value& record, int index) {
        return addFromRecord(record, index);
    }
    bool removeFilter(const std::string& uuid) { return removeEffect(uuid); }
    bool removeFilter(ZKFilterEffectImpl* filter) { return filter && removeFilter(filter->uuid()); }
    ZKFilterEffectImpl* getFilter(const std::string& uuid) { return mEffects.find(uuid); }
    // Emptied first.
    void getFilters(std::vector<ZKFilterEffectImpl*>& out) { out = mEffects.snapshot(); }
    size_t numFilters() { return mEffects.size(); }
    // Deletes every filter and the input layer and source, now.
    void release();

    // {"filters": [records]}.
    void loadFromJson(const rapidjson::Value& record) override { readList(record); }
    void toJson(ZKJsonWriter& writer) override { writeList(writer); }

    // ---- ZKTrackEffectManager ----
    void markTrackContentChanged() override;
    void generateSourceTime(const ZKVideoEngine::Core::TimeUnit& local, SourceTimes& times) override;
    void draw(const ZKVideoEngine::Core::TimeUnit& local) override;
    ZKVideoEngine::Core::GLTexture getOutputTexture() override { return mOutputTexture; }

private:
    ZKFilterEffectImpl* makeEffect() override { return new ZKFilterEffectImpl(mTrack); }
    ZKFilterEffectImpl* copyEffect(ZKFilterEffectImpl* other) override { return new ZKFilterEffectImpl(mTrack, other); }
    ZKFilterEffectImpl* effectFromRecord(const rapidjson::Value& record) override {
        return new ZKFilterEffectImpl(mTrack, record);
    }
    void makeInputLayer();
    // GL thread: the old input layer and source go after the frame in
    // flight; a new pair is made at the track's present size.
    void replaceInputLayer();

    // Raised by markTrackContentChanged, taken by draw().
    std::atomic<bool> mRelayoutInput{false};
    ZKVideoEngine::Core::RenderAVLayer* mInputLayer = nullptr;
    std::string mInputSourceId;
    ZKVideoEngine::Core::GLTexture mOutputTexture;
};

} // namespace ZKEdit
