/*
 * Draws a track's filters over its picture. Each draw() collects the layers of the visible filters
 * in the track's effect composition, adds an input layer showing the source texture, and renders
 * them into one output texture. With nothing to show, the output is the source texture itself. The
 * input layer is made on first need; markTrackContentChanged() only raises a flag, and the next
 * draw() replaces the layer.
 */
#include "edit/effects/ZKFilterManager.h"

#include "core/Json.h"
#include "core/Unique.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKFilterEffectImpl.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/ColorFormat.h"

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

ZKFilterManager::ZKFilterManager(ZKRenderTrackImpl* track) : ZKPackageEffectManager(track, "filters") {}

ZKFilterManager::ZKFilterManager(ZKRenderTrackImpl* track, ZKFilterManager* other)
    : ZKPackageEffectManager(track, "filters") {
    copyAll(other);
}

ZKFilterManager::~ZKFilterManager() { release(); }

// Frees at once, not through the task queue, so no frame may still be using these objects. The
// layer goes before the source it shows. A second call finds everything empty and does nothing.
void ZKFilterManager::release() {
    mEffects.clear();
    delete mInputLayer;
    mInputLayer = nullptr;
    if (!mInputSourceId.empty()) {
        if (RenderManager* r = mTrack->renderer()) r->removeSource(mInputSourceId, true);
        mInputSourceId.clear();
    }
}

void ZKFilterManager::generateSourceTime(const TimeUnit& local, SourceTimes& times) {
    const double t = local.seconds() * mTrack->averageSpeed();
    mEffects.forEach([&](ZKFilterEffectImpl* filter) { filter->generateSourceTime(t, times); });
}

void ZKFilterManager::makeInputLayer() {
    RenderManager* r = mTrack->renderer();
    RenderComp* comp = mTrack->getEffectComp();
    // mInputLayer stays null here, which draw() checks for.
    if (!r || !comp) return;
    mInputLayer = new RenderAVLayer(comp);
    // Texture 0 only holds the place, as draw() sets the real one each frame. The size is fixed
    // here, which is why a relayout needs a new source. The counter keeps its name apart from an
    // old source still waiting to be removed.
    mInputSourceId = r->createTextureSource(GLTexture(0, false), ColorFormat(2), mTrack->trackWidth(),
                                            mTrack->trackHeight(), "filter_manager_input_" + Unique::getUniqueCounter());
    mInputLayer->setSourceID(mInputSourceId, true);
}

void ZKFilterManager::draw(const TimeUnit& local) {
    // Taken before any drawing, so this frame already uses the new size; a mark raised later stays
    // for the next frame.
    if (mRelayoutInput.exchange(false, std::memory_order_acq_rel)) replaceInputLayer();
    // Set first, so that each early return below passes the picture on unfiltered.
    mOutputTexture = mSourceTexture;
    RenderComp* comp = mTrack->getEffectComp();
    if (!comp) return;
    const double a = mTrack->averageSpeed();
    const double t = a == 1.0 ? local.seconds() : local.seconds() * a;
    const double fps = comp->frameRate();
    int added = 0;
    mEffects.forEach([&](ZKFilterEffectImpl* filter) {
        // Runs for filters out of range too, so a pending render is taken over before its filter
        // shows. It must precede getRenderLayer(), which would otherwise miss that render.
        filter->prepare();
        if (!filter->package() || !(filter->duration() > 0) || !filter->visibleAtTime(t)) return;
        RenderLayer* layer = filter->getRenderLayer();
        if (!layer) return;
        // Set afresh each frame, since a change to the track or the follow type moves the range.
        layer->setLayerStartTime(TimeUnit(filter->rawStartTime(), fps));
        layer->setLayerInPoint(TimeUnit(filter->rawStartTime(), fps));
        layer->setLayerDuration(TimeUnit(filter->rawDuration(), fps));
        comp->addLayer(layer, false, LayerGroupNormal);
        ++added;
    });
    if (added == 0) return;
    if (!mInputLayer) makeInputLayer();
    if (!mInputLayer) {
        // The filter layers were already added and would otherwise stay in the composition.
        comp->clearLayer();
        return;
    }
    // The track's end in content seconds: offset 1, length 10 and speed 2 give 22.
    const double end = (mTrack->trackOffsetTime() + mTrack->trackDuration()) * a;
    if (AVSource* source = mInputLayer->layerSource()) source->setMainTexture(mSourceTexture);
    mInputLayer->setLayerDuration(TimeUnit(end, local.fps()));
    comp->addLayer(mInputLayer, true, LayerGroupNormal);
    comp->setCompDuration(TimeUnit(end, local.fps()));
    comp->setCurrentCompTime(TimeUnit(t, fps));
    comp->draw(GLTexture(0, false), TimeUnit(t, fps));
    comp->clearLayer();
    mTrack->swapEffectTempTexture();
    // Read after the swap, which makes the texture just drawn the current one.
    mOutputTexture = mTrack->getEffectTempTexture();
}

void ZKFilterManager::markTrackContentChanged() {
    mEffects.forEach([](ZKFilterEffectImpl* filter) { filter->markTrackContentChanged(); });
    mRelayoutInput.store(true, std::memory_order_release);
}

void ZKFilterManager::replaceInputLayer() {
    if (!mInputLayer) return;
    RenderAVLayer* oldLayer = mInputLayer;
    std::string oldId = mInputSourceId;
    RenderManager* r = mTrack->renderer();
    ZKEditManagerInternal* edit = mTrack->editManager();
    // The frame being drawn may still show the old input.
    auto drop = [oldLayer, oldId, r]() {
        delete oldLayer;
        if (r && !oldId.empty()) r->removeSource(oldId, true);
    };
    if (edit) {
        edit->addContextSafeTask(drop);
    } else {
        drop();
    }
    // Cleared before the new layer is made: if makeInputLayer() returns early, no pointer to the
    // old layer remains for release() to delete again.
    mInputLayer = nullptr;
    mInputSourceId.clear();
    makeInputLayer();
}

} // namespace ZKEdit
