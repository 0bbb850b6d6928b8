// The layer form of the time remap reader: the one place the time remapper
// asks a layer and its composition for the span a table is cut to.

#include "core/TimeRemapper.h"

#include "engine/render/RenderComp.h"
#include "engine/render/RenderLayer.h"

namespace ZKVideoEngine {
namespace Core {

void TimeRemapper::updateAnimationData(const rapidjson::Value& data, RenderLayer* layer) {
    RenderComp* comp = layer ? layer->parentComp() : nullptr;
    if (!comp) {
        updateAnimationData(data, static_cast<const TimeRemapLayerSpan*>(nullptr));
        return;
    }
    const double fps = comp->frameRate();
    TimeRemapLayerSpan span;
    span.inFrame = layer->layerInPoint().frame(false);
    span.outFrame = layer->layerOutPoint().frame(false);
    span.durationFrames = static_cast<int64_t>(comp->durationFrame());
    span.reversed = layer->stretch() < 0;
    span.toLocalFrame = [layer, fps](int64_t frame) {
        return layer->parentTimeToLocalTime(TimeUnit(frame, fps)).frame(false);
    };
    updateAnimationData(data, &span);
}

} // namespace Core
} // namespace ZKVideoEngine
