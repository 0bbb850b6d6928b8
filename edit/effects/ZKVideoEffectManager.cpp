/*
 * Runs a track's picture through its visible video effects, one pass of the shared effect
 * composition per effect. The texture is handed along the chain: each drawn pass leaves its result
 * in the track's temporary texture, which is the source of the next, and the last one becomes the
 * output.
 */
#include "edit/effects/ZKVideoEffectManager.h"

#include "core/Json.h"
#include "core/Unique.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKVideoEffectImpl.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/ColorFormat.h"

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

ZKVideoEffectManager::ZKVideoEffectManager(ZKRenderTrackImpl* track) : ZKPackageEffectManager(track, "v_effs") {}

ZKVideoEffectManager::ZKVideoEffectManager(ZKRenderTrackImpl* track, ZKVideoEffectManager* other)
    : ZKPackageEffectManager(track, "v_effs") {
    copyAll(other);
}

ZKVideoEffectManager::~ZKVideoEffectManager() { release(); }

void ZKVideoEffectManager::generateSourceTime(const TimeUnit& local, SourceTimes& times) {
    const double t = local.seconds() * mTrack->averageSpeed();
    mEffects.forEach([&](ZKVideoEffectImpl* fx) { fx->generateSourceTime(t, times); });
}

void ZKVideoEffectManager::draw(const TimeUnit& local) {
    // Stands as the result when there is no composition or no effect draws, so the picture then
    // passes through unchanged.
    mOutputTexture = mSourceTexture;
    RenderComp* comp = mTrack->getEffectComp();
    if (!comp) return;
    const double a = mTrack->averageSpeed();
    // Effects are placed in time scaled by the track's speed: 2 s local at speed 2 is looked up at
    // 4 s.
    const double t = a == 1.0 ? local.seconds() : local.seconds() * a;
    const TimeUnit at(t, local.fps());
    std::vector<ZKVideoEffectImpl*> visible;
    mEffects.forEach([&](ZKVideoEffectImpl* fx) {
        if (fx->duration() > 0 && fx->visibleAtTime(t)) visible.push_back(fx);
    });
    GLTexture current = mSourceTexture;
    int passes = 0;
    for (ZKVideoEffectImpl* fx : visible) {
        fx->setSourceTexture(current);
        // Must precede the layer lookup, since it may take over a new render. An effect still
        // without a layer is skipped and the next one receives the same picture.
        fx->prepare();
        RenderLayer* layer = fx->package() ? fx->getRenderLayer() : nullptr;
        if (!layer) continue;
        if (passes == 0) {
            const double end = (mTrack->trackOffsetTime() + mTrack->trackDuration()) * a;
            comp->setCompDuration(TimeUnit(end, local.fps()));
            comp->setCurrentCompTime(at);
        }
        const double fps = comp->frameRate();
        layer->setLayerStartTime(TimeUnit(fx->rawStartTime(), fps));
        layer->setLayerInPoint(TimeUnit(fx->rawStartTime(), fps));
        layer->setLayerDuration(TimeUnit(fx->rawDuration(), fps));
        comp->addLayer(layer, false, LayerGroupNormal);
        comp->draw(GLTexture(0, false), at);
        // Empties the shared composition, so the next pass draws its own layer alone.
        comp->clearLayer();
        mTrack->swapEffectTempTexture();
        current = mTrack->getEffectTempTexture();
        ++passes;
    }
    mOutputTexture = current;
}

void ZKVideoEffectManager::markTrackContentChanged() {
    mEffects.forEach([](ZKVideoEffectImpl* fx) { fx->markTrackContentChanged(); });
}

} // namespace ZKEdit
