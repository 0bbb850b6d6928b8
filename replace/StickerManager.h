#pragma once

#include "core/Mat4.h"
#include "core/TimeUnit.h"
#include "core/Vec2.h"
#include "core/Vec3.h"

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class AVSource;
class Config;
class RenderAVLayer;
class RenderComp;
class RenderContext;
class StickerMainComp;

// Sticker templates laid over the scene of a template renderer: each
// sticker is one layer of the root composition's sticker group showing the
// sticker's main composition. A sticker is named by its main composition
// name. Removal hides a sticker at once and frees it at the next frame start.
//
// Locks, always in this order: the renderer's draw lock, then mMutex.
// - The draw lock guards the root layer list and whatever a frame draws:
//   every change of the list (placing, swap, the frame-start clean-up),
//   every replacement and every change of a sticker layer (shown, hidden,
//   moved, removed) holds it for its whole run, so no frame reads a layer
//   halfway changed and no record or layer is freed while in use. A
//   replacement's picture decode check touches no scene and runs before it.
// - mMutex guards the sticker map, the removal queue, the unload list and
//   the records' fields. It is never held while the draw lock is taken.
//   The time mapping runs inside the draw (draw lock held by the GL thread)
//   and takes mMutex only, so nothing here re-enters it.
// The layer pointers the public getters return stay valid until the
// sticker's removal takes effect at a frame start: use them on the GL thread.
class StickerManager {
public:
    struct StickerRenderData {
        RenderAVLayer* layer = nullptr;
        StickerMainComp* mainComp = nullptr;
        Config* config = nullptr; // the caller's
        std::vector<RenderComp*> comps;
        std::vector<std::string> sourceIds;
        std::map<int, std::vector<RenderAVLayer*>> replaceableLayers;
        std::map<int, RenderAVLayer*> cropLayers;
        std::map<int, std::string> replacedPaths;
        std::map<int, std::string> continuingSources;
        // Timing state.
        long startFrame = 0;
        bool paused = false;
        Vec2 defaultAnchor;
        int64_t lastFrame = -1;
        int64_t loopIndex = 0;
        int remainingLoops = 0;
    };

    explicit StickerManager(RenderContext* renderer);
    ~StickerManager();
    StickerManager(const StickerManager&) = delete;
    StickerManager& operator=(const StickerManager&) = delete;

    // Placing; each returns the sticker name, "" when nothing was placed.
    std::string add(Config* config, long startFrame, bool atGroupStart);
    std::string insertAt(Config* config, long startFrame, unsigned long index);
    std::string insertAbove(Config* config, long startFrame, std::string other);
    std::string insertBelow(Config* config, long startFrame, std::string other);
    RenderAVLayer* createStickerMainLayer(Config* config, long startFrame);
    StickerMainComp* loadStickerTemplate(Config* config);
    Vec2 calculateDefaultAnchor(Config* config);

    void remove(const std::string& name);
    void removeAll();
    void clearRemovedSticker(bool all);
    void swap(const std::string& a, const std::string& b);

    RenderAVLayer* layer(const std::string& name);
    void setEnable(const std::string& name, bool enabled);
    void setTranslate(const std::string& name, float x, float y);
    void setAnchor(const std::string& name, float x, float y);
    void setScale(const std::string& name, float x, float y);
    void setRotation(const std::string& name, float degrees);
    Vec3 position(const std::string& name);
    Vec3 anchor(const std::string& name);
    Vec3 rotation(const std::string& name);
    Vec3 scale(const std::string& name);
    void resetTransform(const std::string& name);
    void moveToCenter(const std::string& name);

    void restart(const std::string& name);
    void pause(const std::string& name);
    void resume(const std::string& name);
    bool paused(const std::string& name);
    bool setStickerCurrentTime(RenderComp* comp, const TimeUnit& time);

    bool replaceSource(const std::string& name, std::string path, int index, bool continueAcrossLoops);
    bool replaceSourceWithNoCrop(const std::string& name, std::string path, int index);
    std::string getStickerAtPoint(float x, float y);
    RenderAVLayer* getCropLayer(const std::string& name, int index);
    bool getCropLayerTransform(const std::string& name, int index, Mat4& local, Mat4& world);
    bool setCropLayerTransform(const std::string& name, int index, Mat4 local);
    std::map<int, std::string> getReplacedSourcePaths(const std::string& name);
    int getReplaceableAssetCount(const std::string& name);

    // Names queued for removal, for the frame start (tests).
    size_t pendingRemovals();
    bool contains(const std::string& name);

private:
    StickerRenderData* find(const std::string& name);
    // Loads the template and readies its layer; the caller holds the draw lock.
    RenderAVLayer* prepareLayer(Config* config, long startFrame);
    void removeLocked(const std::string& name);
    void release(StickerRenderData* data);
    // The layer transform of creation: default anchor on the position.
    void placeLayer(StickerRenderData* data);
    Vec2 scenePosition(const Config* config) const;
    // Builds the layer and puts it into the list with put, all under the
    // draw lock; with other, put also gets that sticker's layer ("" when
    // other is unknown).
    std::string place(Config* config, long startFrame, const std::string* other,
                      const std::function<void(RenderAVLayer*, RenderAVLayer*)>& put);
    // Makes the slot's new file source; pixelsDecode is the picture decode
    // check, done by the caller before taking either lock.
    bool prepareReplacement(StickerRenderData* data, const std::string& path, bool pixelsDecode, int index,
                            AVSource*& old, std::string& fileId);

    RenderContext* mRenderer;
    std::map<std::string, StickerRenderData*> mStickers;
    std::deque<std::string> mRemovals;
    std::vector<std::string> mSourcesToUnload;
    std::mutex mMutex;
};

} // namespace Core
} // namespace ZKVideoEngine
