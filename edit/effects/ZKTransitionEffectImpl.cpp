/*
 * Plays a transition package over the end of a track, feeding it the outgoing and incoming
 * pictures. Setting a resource builds a package and a render (compositions, sources, placeholders)
 * off to the side, then swaps both in under the mutex. On the GL thread, draw first calls prepare,
 * which takes over the newest render and hands it the two textures, then places the main
 * composition in time and draws it through a layer. Renders that are replaced outside the GL
 * thread's own step are freed through the edit's task queue, so a frame in flight keeps what it
 * uses.
 */
#include "edit/effects/ZKTransitionEffectImpl.h"
#include "edit/effects/ZKPackageResource.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/Unique.h"
#include "edit/ZKEditComp.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKTransitionPackage.h"
#include "edit/ZKVEResource.h"
#include "engine/config/Config.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderComp.h"
#include "engine/render/RenderManager.h"
#include "media/AVSource.h"
#include "media/ColorFormat.h"

#include <rapidjson/document.h>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

constexpr long kTransitionLayerBits =
    RenderLayer::kTypeAV | RenderLayer::kTypePreCompSource | RenderLayer::kTypeCollapse;

// A texture source of the asset's size takes the asset's place, under its id.
AVSource* standInFor(RenderManager* renderer, const std::string& assetId) {
    // Null when the asset is unknown or no texture source could be made; the template's own asset
    // then stays in place. The texture is empty here and is filled in by prepare on each frame.
    AVSource* asset = renderer->source(assetId);
    if (!asset) return nullptr;
    const std::string id = renderer->createTextureSource(GLTexture(0, false), ColorFormat(2), asset->width(false),
                                                         asset->height(false), Unique::GenerateID());
    AVSource* stand = id.empty() ? nullptr : renderer->source(id);
    if (stand) renderer->replaceAVSource(asset, stand, nullptr);
    return stand;
}

} // namespace

ZKTransitionEffectImpl::ZKTransitionEffectImpl(ZKRenderTrackImpl* track)
    : ZKBaseEffectImpl(track, ZKVE_EFFECT_TRANSITION), mRenderer(track->renderer()) {
    setEffectFollowType(ZKVE_EFFECT_FOLLOW_TRACK_END);
    setEffectExtendType(ZKVE_EFFECT_EXTEND_STRETCH);
}

ZKTransitionEffectImpl::ZKTransitionEffectImpl(ZKRenderTrackImpl* track, ZKTransitionEffectImpl* other)
    : ZKBaseEffectImpl(track, *other), mRenderer(track->renderer()) {
    // Going through setResource gives the copy a package and render of its own, so either effect
    // can be deleted without touching the other's.
    if (ZKVEResource* theirs = other->resource()) setResource(ZKVEResource(*theirs), nullptr);
}

ZKTransitionEffectImpl::ZKTransitionEffectImpl(ZKRenderTrackImpl* track, const rapidjson::Value& record)
    : ZKBaseEffectImpl(track, ZKVE_EFFECT_TRANSITION), mRenderer(track->renderer()) {
    loadFromJson(record);
}

ZKTransitionEffectImpl::~ZKTransitionEffectImpl() {
    // Freed at once, not queued, so no frame may still be drawing this effect when it is
    // destroyed.
    deleteRender(mRenders.current);
    deleteRender(mRenders.pending);
    delete mPackage;
}

ZKPackage* ZKTransitionEffectImpl::package() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mPackage;
}

ZKVEResource* ZKTransitionEffectImpl::resource() {
    std::lock_guard<std::mutex> lock(mMutex);
    // Points into the package itself, so it is valid just until setResource or removeResource
    // deletes that package.
    return mPackage ? const_cast<ZKVEResource*>(&mPackage->resource()) : nullptr;
}

// Runs without the mutex, since the render is not yet visible to another thread. An unusable
// config gives null, while content that does not parse, or has no composition with the main name,
// still gives a render, one with a null mainComp. draw skips such a render and transitionDuration
// reports 0 for it.
ZKTransitionEffectImpl::RenderData* ZKTransitionEffectImpl::createRender(ZKTransitionPackage* package) {
    Config* config = package ? package->configObject() : nullptr;
    if (!config || !config->isValid() || config->folder().empty() || !mRenderer) {
        androidLogE("transition template error");
        return nullptr;
    }
    auto* render = new RenderData();
    render->mainWidth = config->mainCompWidth();
    render->mainHeight = config->mainCompHeight();
    std::string firstId;
    std::string secondId;
    rapidjson::Document doc;
    if (Json::parse(config->configContent(), doc) && doc.IsObject()) {
        const rapidjson::Value* comps = Json::member(doc, "comps");
        const size_t count = comps && comps->IsArray() ? comps->Size() : 0;
        for (size_t i = 0; i < count; ++i) {
            const rapidjson::Value& element = (*comps)[static_cast<rapidjson::SizeType>(i)];
            std::string name;
            if (!element.IsObject() || !Json::readString(element, "name", name)) continue;
            auto* comp = new RenderComp(mRenderer, name);
            comp->loadFromJson(element, config);
            // The main composition is also in comps, so mainComp is a second pointer to it and not
            // a separate object to free.
            if (name == config->mainCompName()) render->mainComp = comp;
            render->compNames.push_back(comp->name());
            render->comps.push_back(comp);
        }
        const rapidjson::Value* transition = Json::member(doc, "transition");
        std::string key;
        if (transition && Json::readString(*transition, "first", key)) firstId = config->prefix() + key;
        if (transition && Json::readString(*transition, "second", key)) secondId = config->prefix() + key;
    }
    render->sourceIds = RenderManager::loadTemplateAsset(mRenderer, config);
    for (const std::string& id : render->sourceIds) {
        if (!firstId.empty() && id == firstId && !render->firstSource) {
            render->firstSource = standInFor(mRenderer, id);
        } else if (!secondId.empty() && id == secondId && !render->secondSource) {
            render->secondSource = standInFor(mRenderer, id);
        }
    }
    for (RenderComp* comp : render->comps) {
        comp->setOITBlend((config->attrSettings() & 1) != 0);
        comp->contentLoaded();
    }
    return render;
}

void ZKTransitionEffectImpl::freeRender(RenderManager* renderer, RenderData* render) {
    if (!render) return;
    releasePackageRender(render, renderer);
    delete render;
}

void ZKTransitionEffectImpl::deleteRender(RenderData* render) { freeRender(mRenderer, render); }

void ZKTransitionEffectImpl::deleteRenderLater(RenderData* render) {
    if (!render) return;
    ZKEditManagerInternal* edit = mTrack->editManager();
    RenderManager* renderer = mRenderer;
    if (edit) {
        // The task captures the renderer and the render but not this, so it can still run after
        // the effect is gone. That is why freeRender is static.
        edit->addContextSafeTask([renderer, render]() { freeRender(renderer, render); });
    } else {
        deleteRender(render);
    }
}

// A resource that gives no package returns false before anything is swapped, so the earlier
// transition stays. A package whose template fails still counts as set and returns true, with a
// null render offered.
bool ZKTransitionEffectImpl::setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    auto* package = packageOfType<ZKTransitionPackage>(resource, ZKVE_RESOURCE_TRANSITION, code);
    if (!package) return false;
    RenderData* render = createRender(package);
    RenderData* unused = nullptr;
    ZKTransitionPackage* old = nullptr;
    {
        // Loading the template is done by now, so the GL thread waits on this lock for a few
        // pointer swaps and not for the load.
        std::lock_guard<std::mutex> lock(mMutex);
        old = mPackage;
        mPackage = package;
        unused = mRenders.offer(render);
    }
    // The GL thread may be using it already; it goes after the frame in flight.
    deleteRenderLater(unused);
    delete old;
    setCode(code, ZKVE_ERROR_NONE);
    return true;
}

void ZKTransitionEffectImpl::removeResource() {
    RenderData* pending = nullptr;
    RenderData* current = nullptr;
    ZKTransitionPackage* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        old = mPackage;
        mPackage = nullptr;
        pending = mRenders.offer(nullptr);
        // No transition is drawn without a package, so no prepare would come
        // to free the current render: it goes now, after the frame in flight.
        current = mRenders.current;
        mRenders.current = nullptr;
    }
    deleteRenderLater(pending);
    delete old;
    deleteRenderLater(current);
    // With length 0, localTime refuses to place a frame.
    ZKBaseEffectImpl::setDuration(0);
}

void ZKTransitionEffectImpl::prepare() {
    RenderData* replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        replaced = mRenders.takeOver(mPackage != nullptr);
    }
    // Freed directly because prepare runs on the GL thread before this frame draws; null is fine
    // here. The current render is used below without the lock.
    deleteRender(replaced);
    if (!mRenders.current) return;
    // Set again on each frame, because the composite's setters just store the textures and a
    // render taken over a moment ago has not received them yet.
    if (mRenders.current->firstSource) mRenders.current->firstSource->setMainTexture(mFirstTexture);
    if (mRenders.current->secondSource) mRenders.current->secondSource->setMainTexture(mSecondTexture);
}

bool ZKTransitionEffectImpl::localTime(double t, double d, double compDuration, double& local) const {
    // A transition without length has no progress to compute.
    if (!(d > 0)) return false;
    // Stretches the composition over the last d seconds before the layer's out point. With out 10,
    // d 2 and a 4 second composition, t = 8 gives 0, t = 9 gives 2 and t = 10 gives 4. Nothing is
    // clamped: t = 7 gives -2.
    const double out = mTrack->layerOutPoint().seconds();
    local = (1.0 - (out - t) / d) * compDuration;
    return true;
}

void ZKTransitionEffectImpl::draw(const TimeUnit& time, RenderComp* comp) {
    prepare();
    RenderData* render = mRenders.current;
    if (!render || !render->mainComp || !comp || !mRenderer) return;
    const double fps = comp->frameRate();
    // The layer belongs to the render, so a new package gets a fresh one at its first draw, and
    // later frames just move it in time.
    if (!render->layer) {
        render->layer = new RenderAVLayer(comp);
        render->compSourceId = mRenderer->createCompSource(render->mainComp, Unique::GenerateID(), "");
        // Listed with the template's sources, so the render that goes to releasePackageRender
        // carries this id too.
        if (!render->compSourceId.empty()) render->sourceIds.push_back(render->compSourceId);
        render->layer->setLayerType(kTransitionLayerBits, true);
        render->layer->setSourceID(render->compSourceId, true);
        render->layer->setLayerDuration(TimeUnit(render->mainComp->duration(), fps));
        float W = static_cast<float>(render->mainWidth);
        float H = static_cast<float>(render->mainHeight);
        const float w = static_cast<float>(comp->width(false));
        const float h = static_cast<float>(comp->height(false));
        // A package that names no size is laid out at the composite's.
        if (W <= 0 || H <= 0) {
            W = w;
            H = h;
        }
        // Centres the main composition on the composite and stretches each axis by itself to fill
        // it: 1000 x 1000 on 1080 x 1920 scales by 1.08 and 1.92, so proportions may change.
        render->layer->setAnchorAtTime(Vec3(W / 2, H / 2, 0), 0);
        render->layer->setPositionAtTime(Vec3(w / 2, h / 2, 0), 0);
        render->layer->setScaleAtTime(Vec3(w / W, h / H, 1), 0);
    }
    const double t = time.seconds();
    const double dc = render->mainComp->duration();
    double local = 0;
    if (!localTime(t, duration(), dc, local)) return;
    // The start is recomputed per frame because the composition may run faster or slower than the
    // track. In the example of localTime, t = 9 with local 2 starts the layer at 7, and t = 10
    // with local 4 starts it at 6, so the layer's age equals local each time.
    const double start = t - local;
    render->layer->setLayerStartTime(TimeUnit(start, fps));
    render->layer->setLayerInPoint(TimeUnit(start, fps));
    // Added for this one draw and cleared from the composite afterwards; the render keeps the
    // layer for the next frame. The early return above must stay ahead of this, or the layer would
    // remain in the composite.
    comp->addLayer(render->layer, false, LayerGroupNormal);
    if (auto* own = dynamic_cast<ZKEditComp*>(comp)) {
        own->drawLayers();
    } else {
        // The qualified name calls RenderComp's own draw even if the composite's class overrides
        // it.
        comp->RenderComp::draw(GLTexture(0, false), time);
    }
    comp->clearLayer();
}

void ZKTransitionEffectImpl::unprepare() {
    if (mRenders.current && mRenders.current->layer) mRenders.current->layer->unprepare();
}

void ZKTransitionEffectImpl::generateSourceTime(const TimeUnit& time,
                                                std::map<std::string, std::vector<double>>& times) {
    // Held to the end, so setResource cannot swap the render while its times are collected.
    // duration() is called under it too, so it must not take mMutex, which is not recursive.
    std::lock_guard<std::mutex> lock(mMutex);
    RenderData* render = mRenders.latest();
    if (!render || !render->mainComp) return;
    double local = 0;
    if (!localTime(time.seconds(), duration(), render->mainComp->duration(), local)) return;
    // Uses the same localTime mapping as draw, so the source times asked for match the moment that
    // will be shown.
    render->mainComp->generateSourceTime(TimeUnit(local, render->mainComp->frameRate()), times);
}

double ZKTransitionEffectImpl::transitionDuration() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        RenderData* render = mRenders.latest();
        // A package whose template gave nothing to draw hands over at once
        // instead of showing an empty frame for the transition's length.
        if (!render || !render->mainComp) return 0;
    }
    return duration();
}

RenderComp* ZKTransitionEffectImpl::getCurrentRender() {
    // A pending render is not handed out: a later package may replace it
    // while the frame still draws it.
    std::lock_guard<std::mutex> lock(mMutex);
    // The lock covers the lookup alone. The pointer lasts until the current render is replaced or
    // removed.
    return mRenders.current ? mRenders.current->mainComp : nullptr;
}

void ZKTransitionEffectImpl::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    ZKBaseEffectImpl::toJson(writer);
    // Written even without a package, as an empty object; loadFromJson then finds no "pack" and
    // leaves the effect without a transition.
    writer.Key("tran");
    writer.StartObject();
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mPackage) {
            writer.Key("pack");
            mPackage->toJson(writer);
        }
    }
    writer.EndObject();
    writer.EndObject();
}

void ZKTransitionEffectImpl::loadFromJson(const rapidjson::Value& record) {
    ZKBaseEffectImpl::loadFromJson(record);
    const rapidjson::Value* tran = Json::member(record, "tran");
    const rapidjson::Value* pack = tran && tran->IsObject() ? Json::member(*tran, "pack") : nullptr;
    if (!pack || !pack->IsObject()) return;
    ZKVEResource resource = ZKPackage::createResourceFromJson(*pack, nullptr);
    // An unusable resource is dropped quietly: the effect keeps the base fields just read, and its
    // transitionDuration is 0 while it has no render.
    if (resource.isValid()) setResource(resource, nullptr);
}

} // namespace ZKEdit
