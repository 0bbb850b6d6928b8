#pragma once
// The visual track that shows a sticker template package: the package's
// compositions are made in the edit's renderer, its assets become sources,
// and a composition source over its main composition is what the layer
// shows. The track's replaceable slots are filled from a replace
// description at the next frame.
//
// A render is built by setResource and waits as the pending render until
// the next frame takes it over as the current one.
//
// Locks: mLock guards the two renders and the package (setResource against
// the frame's take-over and source-time pass). Everything else: GL thread.

#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKVEStickerTrack.h"
#include "replace/ReplaceTextDrawCallback.h"

#include <rapidjson/document.h>

#include <mutex>
#include <string>
#include <vector>

namespace ZKEdit {

class ZKJsonWriter;
class ZKStickerPackage;

class ZKStickerTrackImpl : public virtual ZKVEStickerTrack, public ZKRenderTrackImpl {
public:
    struct RenderData {
        std::vector<std::string> compNames;
        // The sources of the package's assets, then the composition source.
        std::vector<std::string> sourceIds;
        ZKVideoEngine::Core::RenderComp* mainComp = nullptr;
        ZKVideoEngine::Core::AVSource* compSource = nullptr;
    };

    // Loop on, then setResource; code says why a resource was refused.
    ZKStickerTrackImpl(ZKCompositeImpl* composite, const ZKVEResource& resource, double duration,
                       ZKVE_ERROR_CODE* code = nullptr);
    // For clone(): the other's package resource and duration, loop on.
    ZKStickerTrackImpl(ZKCompositeImpl* composite, ZKStickerTrackImpl* other);
    // A track read from its record.
    ZKStickerTrackImpl(ZKCompositeImpl* composite, const rapidjson::Value& record);
    // GL thread.
    ~ZKStickerTrackImpl() override;

    // Refused: not valid (−201), not a sticker (−202). A duration of at most
    // 0 gives 3 s. The package is kept even when no render can be built.
    bool setResource(const ZKVEResource& resource, double duration, ZKVE_ERROR_CODE* code);

    // ---- ZKVETrack ----
    bool isValid() override;
    void setLoop(bool loop) override;
    double trackSourceDuration() override;

    // ---- ZKVEStickerTrack ----
    const ZKVEResource* resource() override;

    // ---- for the application ----
    // The pending render's main composition, else the current one's, else null.
    ZKVideoEngine::Core::RenderComp* getCurrentRender();
    // The JSON text of each replaceable asset record of the package.
    std::vector<std::string> getReplaceableAssets();
    // Kept (replacing earlier ones) for the next frame that has a render.
    void replaceWithJson(const std::string& json, const ZKVideoEngine::Core::ReplaceTextDrawCallback& callback);

    // ---- layer and render track ----
    void preparePropertyForFrame(const TimeUnit& time) override;
    void generateSourceTime(const TimeUnit& time, SourceTimes& times) override;
    ZKVideoEngine::Core::AVSource* layerOriginSource() override;
    ZKRenderTrackImpl* clone() override;

    // ---- the sticker record ----
    // The "sticker" key ({"pack": the package record}, "pack" left out
    // without a package), written after the common keys.
    void writeStickerRecord(ZKJsonWriter& writer);
    // "/sticker/pack" rebuilt into a resource and set with the track's
    // duration; a record without it leaves the track without a package.
    void readStickerRecord(const rapidjson::Value& record);
    // The common keys of the render track, then the sticker record.
    void toJson(ZKJsonWriter& writer) override;
    void loadTrackFromJson(const rapidjson::Value& record) override;

private:
    RenderData* createRender(ZKStickerPackage* package);
    void deleteRender(RenderData* render);
    void prepareRender();
    void bindLayerTo(RenderData* render);
    // Moves the layer off leaving's composition source, onto next's or none.
    void handOver(RenderData* leaving, RenderData* next);

    bool mRenderChanged = false;
    RenderData* mCurrentRender = nullptr;
    RenderData* mPendingRender = nullptr;
    std::mutex mLock;
    ZKStickerPackage* mPackage = nullptr;
    std::string mReplaceJson;
    ZKVideoEngine::Core::ReplaceTextDrawCallback mTextDrawCallback;
};

} // namespace ZKEdit
