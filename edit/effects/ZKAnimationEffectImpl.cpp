/*
 * Builds, places and deletes the renders of one track's animation package. Installing a resource
 * leads to createRender(), which swaps the package's placeholder asset for an empty texture
 * source; prepare() later takes the render over and feeds it the track's picture, so
 * setSourceTexture() has to come first in each frame. A move to another manager composition is
 * only noted by markTrackContentChanged() and carried out in placeRender(). The render mutex
 * guards the render slots and the noted composition.
 */
#include "edit/effects/ZKAnimationEffectImpl.h"
#include "edit/effects/ZKPackageResource.h"

#include "core/Json.h"
#include "core/Unique.h"
#include "edit/ZKAnimationPackage.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKPackageRender.h"
#include "engine/config/Config.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/ColorFormat.h"

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

// Each axis gets its own ratio, so the aspect is not kept: W 720, H 1280 against w 1080, h 1080
// gives 1.5 and 0.84375. W and H must not be zero.
Vec3 stretchOverTrack(float W, float H, float w, float h) { return Vec3(w / W, h / H, 1); }

} // namespace

bool ZKAnimationEffectComp::setCurrentCompTime(const TimeUnit& time) {
    TimeUnit mapped = time;
    // When packageCompTime() returns false the base is not called, and the composition stays at
    // its former time.
    return packageCompTime(this, mOwner, time, mapped) && RenderComp::setCurrentCompTime(mapped);
}

ZKAnimationEffectImpl::ZKAnimationEffectImpl(ZKRenderTrackImpl* track, RenderComp* comp)
    : ZKPackageEffect(track, ZKVE_EFFECT_ANIMATION), mAnimationComp(comp) {}

ZKAnimationEffectImpl::ZKAnimationEffectImpl(ZKRenderTrackImpl* track, RenderComp* comp,
                                             ZKAnimationEffectImpl* other)
    : ZKPackageEffect(track, *other), mAnimationComp(comp) {
    ZKVEResource* theirs = other->resource();
    // The copy installs the package anew and so shares no render with the other effect. Without a
    // resource there it starts empty.
    if (theirs) setResource(ZKVEResource(*theirs), nullptr);
}

ZKAnimationEffectImpl::ZKAnimationEffectImpl(ZKRenderTrackImpl* track, RenderComp* comp,
                                             const rapidjson::Value& record)
    : ZKPackageEffect(track, ZKVE_EFFECT_ANIMATION), mAnimationComp(comp) {
    loadFromJson(record);
}

// Has to happen here: deleteRender() is overridden in this class, and a call from the base
// destructor would no longer reach the override.
ZKAnimationEffectImpl::~ZKAnimationEffectImpl() { releaseRenders(); }

void ZKAnimationEffectImpl::replacePlaceholder(ZKPackageRender* render, const std::string& placeholder) {
    if (placeholder.empty() || !mRenderer) return;
    for (const std::string& id : render->sourceIds) {
        if (id != placeholder) continue;
        AVSource* asset = mRenderer->source(id);
        if (!asset) return;
        const std::string made = mRenderer->createTextureSource(GLTexture(0, false), ColorFormat(2),
                                                                asset->width(false), asset->height(false),
                                                                Unique::GenerateID());
        AVSource* picture = made.empty() ? nullptr : mRenderer->source(made);
        if (!picture) return;
        // The picture takes the asset's id, so the render's asset ids remove it.
        mRenderer->replaceAVSource(asset, picture, nullptr);
        render->pictureSource = picture;
        return;
    }
}

ZKPackageRender* ZKAnimationEffectImpl::createRender(ZKAnimationPackage* package) {
    // Both callbacks below hold this local by reference, so they may run only before this function
    // returns, and readKeys must run first: an empty name makes replacePlaceholder() do nothing.
    std::string placeholder;
    ZKPackageRenderKind kind;
    kind.errorLine = "animation template error";
    kind.makeMainComp = [this](RenderComp* parent, const std::string& name) -> RenderComp* {
        return new ZKAnimationEffectComp(this, parent, name);
    };
    // The manager's composition is the GL thread's: prepare() places the
    // layer there when it takes the render over.
    kind.layerParent = nullptr;
    kind.scale = stretchOverTrack;
    kind.readKeys = [&placeholder](const rapidjson::Value& root, Config* config) {
        const rapidjson::Value* keys = Json::member(root, "videoanim");
        std::string asset;
        // Source ids carry the config's prefix, so the name is built the same way to match: prefix
        // "p_" and asset "img" give "p_img".
        if (keys && keys->IsObject() && Json::readString(*keys, "asset", asset)) placeholder = config->prefix() + asset;
    };
    kind.replacePlaceholder = [this, &placeholder](ZKPackageRender* render) { replacePlaceholder(render, placeholder); };
    return createPackageRender(package, mRenderer, mTrack->trackWidth(), mTrack->trackHeight(), kind);
}

// Null is accepted, so prepare() can pass on what takeOverRender() returns unchecked.
void ZKAnimationEffectImpl::deleteRender(ZKPackageRender* render) {
    if (!render) return;
    // The manager's composition keeps the layer of the last frame drawn.
    if (mAnimationComp && render->layer) mAnimationComp->removeLayer(render->layer);
    deletePackageRender(render, mRenderer);
}

void ZKAnimationEffectImpl::leaveAnimationComp() {
    std::lock_guard<std::mutex> lock(mRenderMutex);
    // Marked for a replacement: the old composition was cleared (and may be
    // gone) and the layer is not in the new one yet.
    if (mAnimationComp && !mRelayoutComp) {
        for (ZKPackageRender* render : {mRenders.current, mRenders.pending}) {
            if (render && render->layer) mAnimationComp->removeLayer(render->layer);
        }
    }
    // With no composition left, deleteRender() skips the layer removal, so the effect may be
    // deleted after the composition is gone.
    mAnimationComp = nullptr;
    mRelayoutComp = nullptr;
}

bool ZKAnimationEffectImpl::setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    return installPackage(resource, ZKVE_RESOURCE_ANIMATION, code);
}

// Under the render mutex; a relayout moves the layer even without a render.
void ZKAnimationEffectImpl::placeRender(ZKPackageRender* render) {
    // Adopted before the early return below, so that a render arriving later is placed in the new
    // composition too.
    if (mRelayoutComp) {
        mAnimationComp = mRelayoutComp;
        mRelayoutComp = nullptr;
    }
    if (!render || !render->layer || !mPackage) return;
    render->layer->setParentComp(mAnimationComp);
    ZKPackageRenderKind kind;
    // The same scale function as in createRender(); with another one a relayout would change the
    // layer's size.
    kind.scale = stretchOverTrack;
    layOutPackageLayer(render, mPackage, mTrack->trackWidth(), mTrack->trackHeight(), kind);
    render->layer->setSourceID(render->compSourceId, true);
}

void ZKAnimationEffectImpl::prepare() {
    // The takeover comes before the feeding, so the frame's texture does not go to a render about
    // to be deleted.
    deleteRender(takeOverRender());
    feedPicture(mSourceTexture);
}

RenderComp* ZKAnimationEffectImpl::getCurrentRender() {
    std::lock_guard<std::mutex> lock(mRenderMutex);
    ZKPackageRender* render = mRenders.latest();
    return render ? render->mainComp : nullptr;
}

AVSource* ZKAnimationEffectImpl::pictureSource() {
    std::lock_guard<std::mutex> lock(mRenderMutex);
    // Looks at the current render only, unlike getCurrentRender(): the source of a pending render
    // shows up after prepare() has taken it over.
    return mRenders.current ? mRenders.current->pictureSource : nullptr;
}

// The layer may be in the frame's composition now: the next prepare() moves
// it and lays it out again, as it places a render it takes over.
void ZKAnimationEffectImpl::markTrackContentChanged(RenderComp* comp) {
    std::lock_guard<std::mutex> lock(mRenderMutex);
    mRelayout = true;
    // A second call before prepare() overwrites the first, and the layer then moves straight to
    // the last composition.
    mRelayoutComp = comp;
}

RenderComp* ZKAnimationEffectImpl::animationComp() {
    std::lock_guard<std::mutex> lock(mRenderMutex);
    // Naming the move's target first keeps the manager from marking an effect again that is
    // already on its way there.
    return mRelayoutComp ? mRelayoutComp : mAnimationComp;
}

void ZKAnimationEffectImpl::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    // The base writes its keys into the object opened above, so they sit beside "anim" and not
    // inside it.
    ZKBaseEffectImpl::toJson(writer);
    writer.Key("anim");
    writer.StartObject();
    writePackage(writer);
    writer.EndObject();
    writer.EndObject();
}

void ZKAnimationEffectImpl::loadFromJson(const rapidjson::Value& record) {
    ZKBaseEffectImpl::loadFromJson(record);
    const rapidjson::Value* own = Json::member(record, "anim");
    // Without an "anim" object or its "pack" member, readPackage() is given null.
    readPackage(own && own->IsObject() ? Json::member(*own, "pack") : nullptr, ZKVE_RESOURCE_ANIMATION);
}

} // namespace ZKEdit
