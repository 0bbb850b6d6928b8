/*
 * Keeps one chroma key effect for one layer: setup creates it, attach and detach move it in and
 * out of the layer's chain without losing its values, and the destructor frees it.
 */
#include "replace/LayerColorKeySetting.h"

#include "effects/basic/ChromaKeyEffect.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderEffectManager.h"

namespace ZKVideoEngine {
namespace Core {

LayerColorKeySetting::~LayerColorKeySetting() {
    if (!mEffect) return;
    // Out of the chain before the delete, or the layer would keep a dangling pointer.
    if (mLayer) mLayer->removeEffect(mEffect, false);
    delete mEffect;
}

void LayerColorKeySetting::setup(RenderAVLayer* layer) {
    mLayer = layer;
    // A second setup creates no second effect.
    if (!layer || mEffect) return;
    RenderEffect* made = RenderEffectManager::createEffect("VE_Chroma_Key", layer);
    mEffect = dynamic_cast<ChromaKeyEffect*>(made);
    if (!mEffect) {
        // An effect of another type is no use here and is freed at once.
        delete made;
        return;
    }
    layer->insertEffectAt(mEffect, 0);
    apply(keyColor, similarity, smoothness, spillReduce);
}

void LayerColorKeySetting::attach() {
    if (mEffect && mLayer) mLayer->insertEffectAt(mEffect, 0);
}

void LayerColorKeySetting::detach() {
    if (mEffect && mLayer) mLayer->removeEffect(mEffect, false);
}

void LayerColorKeySetting::apply(const Color& color, float similarityValue, float smoothnessValue, float spill) {
    if (!mEffect) return;
    mEffect->setKeyColor(color);
    mEffect->setSimilarity(similarityValue);
    mEffect->setSmoothness(smoothnessValue);
    mEffect->setSpillReduce(spill);
}

} // namespace Core
} // namespace ZKVideoEngine
