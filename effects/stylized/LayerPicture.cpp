/*
 * Resolves a layer id to a texture by starting from the manager's default texture and replacing it
 * only when a later step succeeds. A layer that is found but has no source picture is still
 * returned, together with that default.
 */
#include "effects/stylized/LayerPicture.h"

#include "effects/stylized/GeneralEffectBase.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"

namespace ZKVideoEngine {
namespace Core {

LayerPicture::Result LayerPicture::find(GeneralEffectBase& effect, const std::string& layerId, GLTexture input,
                                        const TimeUnit& time) {
    Result result;
    RenderManager* manager = effect.manager();
    if (manager) result.texture = manager->defaultTexture();
    if (effect.isStandalone()) return result;
    RenderLayer* layer = effect.getLayerFromParam(layerId, time);
    if (!layer) return result;
    result.layer = layer;
    if (layer == effect.parent() && layer->isAdjustmentLayer()) {
        result.texture = input;
        return result;
    }
    auto* av = dynamic_cast<RenderAVLayer*>(layer);
    if (!av) return result;
    // Prepared first, so that the source texture is taken for the requested time.
    av->prepareForFrame(time);
    result.texture = av->getPureSourceTexture();
    return result;
}

} // namespace Core
} // namespace ZKVideoEngine
