/*
 * Stateless helpers that work out an effect's frame, sizes and scaling from its layer and
 * renderer. A missing layer or renderer is allowed: time is then taken as given and values stay
 * unscaled.
 */
#include "effects/basic/EffectFrame.h"

#include "core/RenderSettings.h"
#include "engine/render/LayerSizeExtendData.h"
#include "engine/render/RenderEffect.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/RenderManager.h"

namespace ZKVideoEngine {
namespace Core {

int64_t EffectFrame::sourceFrame(const RenderEffect& effect, const TimeUnit& time) {
    RenderLayer* layer = effect.parent();
    if (effect.isStandalone() || !layer) return time.frame(false);
    return layer->parentTimeToSourceTime(time).frame(false);
}

float EffectFrame::scaled(const RenderEffect& effect, float value) {
    RenderManager* manager = effect.manager();
    return manager ? manager->getSettings()->convertByResolutionRatio(value) : value;
}

Vec2 EffectFrame::scaled(const RenderEffect& effect, const Vec2& value) {
    RenderManager* manager = effect.manager();
    return manager ? manager->getSettings()->convertByResolutionRatio(value) : value;
}

Vec2i EffectFrame::fullSize(RenderEffect& effect) {
    RenderLayer* layer = effect.parent();
    Vec2i size;
    if (effect.isStandalone() || !layer) {
        size = Vec2i(effect.width(false), effect.height(false));
    } else {
        size = layer->layerSizeExtendData().size;
    }
    // A last resort for when both sides are 0; a size with just one side at 0 is returned as it
    // is.
    if (size.x == 0 && size.y == 0 && layer) size = Vec2i(layer->width(false), layer->height(false));
    return size;
}

Vec2i EffectFrame::drawSize(RenderEffect& effect) {
    // The size the destination was made at, within the grown-area bounds.
    const Vec2i granted = effect.grantedSize();
    // The granted size counts only while a destination exists. Otherwise the size is worked out
    // from fullSize and scaled, so the result can differ before and after the destination is made.
    if (granted.x > 0 && granted.y > 0 && effect.getDestination()) return granted;
    const Vec2i size = fullSize(effect);
    RenderManager* manager = effect.manager();
    return manager ? manager->getSettings()->convertByResolutionRatio(size) : size;
}

} // namespace Core
} // namespace ZKVideoEngine
