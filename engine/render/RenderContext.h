#pragma once

#include "engine/render/DynamicConstructResult.h"
#include "engine/render/RenderManager.h"

#include <string>
#include <vector>

namespace ZKVideoEngine {
namespace Core {

class DynamicComp;
class DynamicEntranceComp;
class DynamicExitComp;
class DynamicSegmentComp;
class DynamicSourceComp;
class CameraTemplateManager;
class FilterManager;
class GLRenderDestination;
class StickerManager;

// The renderer of one template folder: a scene renderer that builds its
// compositions, layers and sources from the template's configuration when it
// is constructed. The host draws it once per frame on the GL thread and reads
// the picture back between beginReadContent and endReadContent.
//
// A dynamic template has no timeline of its own: the context reads its parts
// (entrance, segments, exit, background, foreground, source compositions)
// and assembles its timeline from copies of them around the user's files
// (RenderContextDynamic.cpp). The parts are owned by the composition map.
class RenderContext : public RenderManager {
public:
    RenderContext(Config* config, GLContext* context, bool flipVertically, unsigned customOutputTexture,
                  int customOutputFramebuffer);
    RenderContext(Config* config, bool flipVertically, unsigned customOutputTexture, int customOutputFramebuffer);
    ~RenderContext() override;

    // Called by both constructors.
    void loadTemplate();
    void loadNormalTemplate();

    // ---- dynamic templates (RenderContextDynamic.cpp) ----
    // A background or foreground repeated along the timeline gets at most
    // this many copies (and no more than the timeline has frames): beyond
    // that a frame would walk more layers than it could ever show.
    static constexpr size_t kMaxRepeatedCopies = 10000;
    void loadDynamicTemplate();
    // Lays the parts out around the files; true when a segment has slots.
    bool constructDynamicCompWithFiles(const std::vector<VeReplaceableAssetInfo>& files);
    // Places a copy of the segment holding the files at the cursor and
    // moves the cursor past it; the layer that shows the copy.
    RenderAVLayer* addNewSegmentLayer(TimeUnit& time, DynamicSegmentComp* segment,
                                      const std::vector<VeReplaceableAssetInfo>& files,
                                      std::vector<RenderAVLayer*>* layersOut);
    // The first segment with exactly n slots (not a random one), or null.
    DynamicSegmentComp* getRandomSegmentSupportNumOfSource(int n) const;
    DynamicEntranceComp* entranceComp() const { return mEntrance; }
    DynamicExitComp* exitComp() const { return mExit; }
    DynamicComp* foregroundComp() const { return mForeground; }
    DynamicComp* backgroundComp() const { return mBackground; }
    const std::vector<DynamicSegmentComp*>& segments() const { return mSegments; }
    // The placed parts that took files, in timeline order.
    const std::vector<DynamicSegmentComp*>& timelineParts() const { return mTimelineParts; }
    DynamicSourceComp* dynamicSourceComp(const std::string& name) const;
    DynamicSegmentComp* segmentThatUsesFile(const std::string& path) const;
    void segmentsThatUsesFile(const std::string& path, std::vector<DynamicSegmentComp*>& out) const;
    DynamicSourceComp* sourceCompThatUsesFile(const std::string& path) const;
    // The part that took the user file at index i; null outside the files.
    DynamicSegmentComp* segmentThatUsesFileAt(int i) const;

    DynamicConstructResult* dynamicConstructResult(unsigned long index) override;
    using RenderManager::draw;
    void draw(GLTexture target) override;
    // A dynamic template's description goes through the context itself.
    void handleConfigReplaceJson(ReplaceTextDrawCallback callback) override;

    // The overlay managers, made with the context and deleted with it.
    FilterManager* filterManager() const { return mFilterManager; }
    StickerManager* stickerManager() const { return mStickerManager; }
    CameraTemplateManager* cameraTemplateManager() const { return mCameraTemplateManager; }

    // Binds the frame's picture for reading (glReadPixels and the like).
    void beginReadContent();
    void endReadContent();

    // False (and logged) for a composition record that cannot be drawn: a
    // size no GL texture can have, or a frame rate that is negative or absurd.
    static bool usableCompRecord(const rapidjson::Value& record, const std::string& name);

private:
    void construct(bool withGLContext);
    // A composition that shows itself, directly or through others, would be
    // drawn without end: the layer closing each such loop loses its source.
    void cutNestingLoops();

    // A new layer of this context showing the part through a composition
    // source of its own; null when no source could be made.
    RenderAVLayer* newPartLayer(RenderComp* part);
    // Joins the layer to group 3 beneath the parts placed so far (style 1)
    // or over them.
    void addPartLayer(RenderAVLayer* layer, const DynamicComp* part);
    // Copies of the part back to back from 0 until they cover the duration.
    void repeatUnderTimeline(DynamicComp* part, bool beneath);
    // Spreads the video files[y] over copies of single-slot segments, from
    // segment k on; the number of copies placed.
    size_t spreadVideo(TimeUnit& time, const std::vector<VeReplaceableAssetInfo>& files, size_t y, size_t k);
    void recordFiles(const std::vector<VeReplaceableAssetInfo>& files, size_t from, size_t count,
                     DynamicSegmentComp* part, const std::vector<RenderAVLayer*>& layers);

    GLRenderDestination* mReadDestination = nullptr;
    FilterManager* mFilterManager = nullptr;
    StickerManager* mStickerManager = nullptr;
    CameraTemplateManager* mCameraTemplateManager = nullptr;
    DynamicEntranceComp* mEntrance = nullptr;
    DynamicExitComp* mExit = nullptr;
    DynamicComp* mForeground = nullptr;
    DynamicComp* mBackground = nullptr;
    std::vector<DynamicSourceComp*> mSourceComps;
    std::vector<DynamicSegmentComp*> mSegments;
    std::vector<DynamicSegmentComp*> mTimelineParts;
    std::vector<DynamicConstructResult> mResults;
};

} // namespace Core
} // namespace ZKVideoEngine
