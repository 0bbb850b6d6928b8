// Drawing one frame of a composite: the visible tracks of every group, in
// group order, as layers of the render composition; where a media track
// hands over to the next media track of its group, one layer showing the
// transition's result in place of both.
//
// Texture ownership: the first transition of a composite takes over the
// composition's two textures, so that the composition's pair, the temporary
// texture and the transition target can change roles between frames without
// the composition freeing any of them. The composite owns all four.

#include "edit/ZKCompositeImpl.h"

#include "core/TimeUnit.h"
#include "core/Unique.h"
#include "core/VeSeconds.h"
#include "edit/ZKCompositeTransition.h"
#include "edit/ZKEditComp.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKRenderTrackImpl.h"
#include "engine/gl/Driver.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"

#include <algorithm>
#include <map>

namespace ZKEdit {

using namespace ZKVideoEngine::Core;

namespace {

// One drawn place: a track, or the result of a transition.
struct Slot {
    ZKRenderTrackImpl* track = nullptr;
    bool transition = false;
};

const double kTransitionLayerSeconds = 10000000.0;

} // namespace

unsigned ZKCompositeImpl::makeCompTexture() {
    OpenGLSuite* gl = Driver::GL();
    GLuint name = 0;
    gl->glGenTextures(1, &name);
    gl->glBindTexture(GL_TEXTURE_2D, name);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, mComp->width(true), mComp->height(true), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    mOwnedTextures.push_back(name);
    return name;
}

void ZKCompositeImpl::dropCompTexture(unsigned texture) {
    auto it = std::find(mOwnedTextures.begin(), mOwnedTextures.end(), texture);
    if (it == mOwnedTextures.end()) return;
    mOwnedTextures.erase(it);
    Driver::GL()->glDeleteTextures(1, &texture);
}

void ZKCompositeImpl::drawComp() {
    if (auto* own = dynamic_cast<ZKEditComp*>(mComp)) {
        own->drawLayers();
    } else {
        mComp->RenderComp::draw(GLTexture(0), mComp->currentLocalTime());
    }
    // Emptying the list also cuts each layer's link to its composition, but
    // a track's layer lives in its composite's composition between frames
    // (its time and visibility are read from it): the link is restored.
    const std::vector<RenderLayer*> shown = mComp->layers();
    mComp->clearLayer();
    for (RenderLayer* layer : shown) layer->setParentComp(mComp);
}

void ZKCompositeImpl::draw() {
    if (mComp == nullptr) return;
    RenderComp* comp = mComp;
    const std::vector<std::vector<ZKRenderTrackImpl*>> lanes = visibleTracks();
    {
        const std::vector<RenderLayer*> left = comp->layers();
        comp->clearLayer();
        for (RenderLayer* layer : left) layer->setParentComp(comp);
    }

    ZKEditComp* own = dynamic_cast<ZKEditComp*>(comp);
    const bool finalPass = own ? own->finalPassSwitch() : false;
    if (own) own->setFinalPassSwitch(false);
    const double now = comp->currentLocalTime().seconds();

    std::map<int, Slot> slots;
    std::map<int, unsigned> results;
    int j = 0;
    bool firstTransition = true;
    for (const auto& lane : lanes) {
        for (size_t k = 0; k < lane.size(); ++k, ++j) {
            ZKRenderTrackImpl* m = lane[k];
            ZKRenderTrackImpl* n = k + 1 < lane.size() ? lane[k + 1] : nullptr;
            ZKCompositeTransition* transition =
                n && n->trackType() == ZKVE_TRACK_MEDIA ? transitionOf(m) : nullptr;
            const double d = transition ? transition->transitionDuration() : 0;
            const bool hands = transition && !VeSecondsIsZero(d, true) &&
                               VeSecondsGEqualThan(now, m->trackDisplayTime() + m->trackDuration() - d, true);
            if (!hands) {
                slots[j].track = m;
                continue;
            }
            if (mOwnedTextures.empty()) {
                // The composition's own pair would be freed by the first
                // exchange below; from now on the composite owns the pair.
                const unsigned read = makeCompTexture();
                const unsigned write = makeCompTexture();
                comp->setDistTextures(read, write);
            }
            m->addToCompToRendering(comp);
            drawComp();
            const unsigned first = comp->readTexture();
            unsigned temp = 0;
            if (firstTransition) {
                if (mTempTexture.id == 0) mTempTexture = GLTexture(makeCompTexture(), false);
                temp = mTempTexture.id;
            } else {
                temp = makeCompTexture();
            }
            comp->setDistTextures(temp, comp->writeTexture());
            n->addToCompToRendering(comp);
            drawComp();
            const unsigned second = comp->readTexture();
            transition->setFirstTexture(GLTexture(first, false));
            transition->setSecondTexture(GLTexture(second, false));
            if (mTransitionTarget.id == 0) mTransitionTarget = GLTexture(makeCompTexture(), false);
            comp->setDistTextures(mTransitionTarget.id, comp->writeTexture());
            transition->drawTransition(comp, comp->currentLocalTime());
            results[j] = comp->readTexture();
            comp->setDistTextures(second, comp->writeTexture());
            if (results.size() == 1) mTempTexture = GLTexture(results[j], false);
            mTransitionTarget = GLTexture(first, false);
            slots[j].transition = true;
            firstTransition = false;
            ++k;
        }
    }
    if (own) own->setFinalPassSwitch(finalPass);

    if (slots.size() == 1 && results.size() == 1 && !comp->shouldDrawFlipVerticalPass()) {
        // The transition's result is the whole frame.
        const unsigned result = results.begin()->second;
        mTempTexture = GLTexture(comp->readTexture(), false);
        comp->setDistTextures(result, comp->writeTexture());
        return;
    }

    RenderManager* renderer = mManager ? mManager->render() : nullptr;
    std::vector<RenderAVLayer*> frameLayers;
    std::vector<std::string> frameSources;
    bool firstResult = true;
    for (auto& entry : slots) {
        if (!entry.second.transition) {
            if (entry.second.track) entry.second.track->addToCompToRendering(comp);
            continue;
        }
        if (renderer == nullptr) continue;
        const unsigned result = results[entry.first];
        RenderAVLayer* layer = nullptr;
        std::string sourceId;
        if (firstResult && mTransitionLayer != nullptr) {
            layer = mTransitionLayer;
            sourceId = mTransitionSourceId;
        } else {
            sourceId = renderer->createTextureSource(GLTexture(result, false), ColorFormat::RGBA, width(), height(),
                                                     "transition_" + Unique::GenerateID());
            if (sourceId.empty()) continue;
            layer = new RenderAVLayer(comp);
            layer->setSourceID(sourceId, true);
            layer->setLayerDuration(TimeUnit(kTransitionLayerSeconds, comp->frameRate()));
            if (firstResult) {
                mTransitionLayer = layer;
                mTransitionSourceId = sourceId;
            } else {
                frameLayers.push_back(layer);
                frameSources.push_back(sourceId);
            }
        }
        if (AVSource* source = renderer->source(sourceId)) source->setMainTexture(GLTexture(result, false));
        comp->addLayer(layer, false, LayerGroupNormal);
        firstResult = false;
    }
    drawComp();

    // Only the first transition's textures stay for the next frame.
    bool kept = false;
    for (auto& entry : results) {
        if (!kept) {
            kept = true;
            continue;
        }
        dropCompTexture(entry.second);
    }
    for (RenderAVLayer* layer : frameLayers) delete layer;
    for (const std::string& id : frameSources) {
        if (renderer) renderer->removeSource(id, true);
    }
}

} // namespace ZKEdit
