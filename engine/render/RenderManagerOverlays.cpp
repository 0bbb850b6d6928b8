// Overlays laid over the whole scene by the host: a picture or a picture
// sequence shown for a time span as a layer of the root's overlay group.

#include "engine/render/RenderManager.h"

#include "core/Unique.h"
#include "core/VeSeconds.h"
#include "engine/render/LayerGroupType.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/TransformManager.h"
#include "media/AVSource.h"

namespace ZKVideoEngine {
namespace Core {

std::string RenderManager::addWatermark(const std::string& path, Vec2 position, Vec2 timeSpan, Vec2 scale) {
    return addWatermark(std::vector<std::string>{path}, position, timeSpan, scale);
}

std::string RenderManager::addWatermark(const std::vector<std::string>& paths, Vec2 position, Vec2 timeSpan,
                                        Vec2 scale) {
    if (paths.empty()) return "";
    std::string id = Unique::GenerateID();
    id = paths.size() == 1 ? createAVFileSource(paths.front(), id, 0, "")
                           : createImageSequenceSource(paths, id, 0, "");
    // No source, no layer: an overlay layer without one would only wait to be
    // removed by an id nobody has.
    if (id.empty()) return "";

    RenderAVLayer* layer = new RenderAVLayer(this);
    layer->setSourceID(id, true);
    const double fps = frameRate();
    if (timeSpan.y <= 0.001f) {
        layer->setLayerInPoint(TimeUnit(int64_t(0), fps));
        layer->setLayerDuration(TimeUnit(static_cast<int64_t>(durationFrame()), fps));
    } else {
        // Rounded up as composition lengths are, with their tolerance: the
        // span arrives in single precision, and 0.2 s must stay frame 5 at
        // 25 fps rather than become 5.0000001 and frame 6.
        const double start = timeSpan.x < 0 ? 0.0 : timeSpan.x;
        layer->setLayerInPoint(TimeUnit(VeSeconds2Frames(start, fps, true), fps));
        layer->setLayerDuration(TimeUnit(VeSeconds2Frames(timeSpan.y, fps, true), fps));
    }
    TransformManager::TransformData* placement = layer->transformManager()->createDataAtTime(0);
    placement->setScale(Vec3(scale.x, scale.y, 1));
    placement->setPosition(Vec3(position.x, position.y, 0));
    addLayer(layer, false, LayerGroupOverlay);
    layer->contentLoaded();
    return id;
}

void RenderManager::removeWatermark(const std::string& sourceId) {
    if (sourceId.empty()) return;
    RenderAVLayer* found = nullptr;
    for (RenderLayer* layer : layers()) {
        if ((layer->layerType() & kTypeAV) == 0) continue;
        RenderAVLayer* av = dynamic_cast<RenderAVLayer*>(layer);
        if (av && av->sourceID() == sourceId) {
            found = av;
            break;
        }
    }
    if (!found || !removeLayer(found)) return;
    // The layer goes first: it un-uses its source as it is deleted. A source
    // another layer still shows stays.
    delete found;
    AVSource* shown = source(sourceId);
    if (shown && shown->noneUseThisSource()) removeSource(sourceId, true);
}

} // namespace Core
} // namespace ZKVideoEngine
