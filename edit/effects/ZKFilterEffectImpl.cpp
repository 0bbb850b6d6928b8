#include "edit/effects/ZKFilterEffectImpl.h"
#include "edit/effects/ZKPackageResource.h"

#include "core/Json.h"
#include "core/VeSeconds.h"
#include "edit/ZKFilterPackage.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/effects/ZKPackageRender.h"
#include "engine/render/RenderAVLayer.h"
#include "engine/render/RenderManager.h"

#include <algorithm>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

// Shared by the three composition classes of the package kinds.
bool packageCompTime(RenderComp* comp, ZKBaseEffectImpl* owner, const TimeUnit& time, TimeUnit& out) {
    const double s = time.seconds();
    const double C = comp->duration();
    const double fps = comp->frameRate();
    switch (owner ? owner->extendType() : ZKVE_EFFECT_EXTEND_UNCHANGED) {
    case ZKVE_EFFECT_EXTEND_LOOP_WITH_SPEED:
        out = TimeUnit(VeSecondsMod(s * owner->speed(), C, true), fps);
        return true;
    case ZKVE_EFFECT_EXTEND_LOOP:
        out = TimeUnit(VeSecondsMod(s, C, true), fps);
        return true;
    case ZKVE_EFFECT_EXTEND_STRETCH: {
        // s is content time, so is the length it is spread over: the public
        // duration (content over the track's speed) played a track of speed 2
        // out by half its range. An effect without length has nothing to
        // stretch over.
        const double d = owner->rawDuration();
        out = TimeUnit(d > 0 ? s * C / d : 0, fps);
        return true;
    }
    case ZKVE_EFFECT_EXTEND_UNCHANGED:
        out = time;
        return true;
    default:
        return false;
    }
}

bool ZKFilterEffectComp::setCurrentCompTime(const TimeUnit& time) {
    TimeUnit mapped = time;
    return packageCompTime(this, mOwner, time, mapped) && RenderComp::setCurrentCompTime(mapped);
}

ZKFilterEffectImpl::ZKFilterEffectImpl(ZKRenderTrackImpl* track)
    : ZKBaseEffectImpl(track, ZKVE_EFFECT_FILTER), mRenderer(track->renderer()) {}

ZKFilterEffectImpl::ZKFilterEffectImpl(ZKRenderTrackImpl* track, ZKFilterEffectImpl* other)
    : ZKBaseEffectImpl(track, *other), mRenderer(track->renderer()) {
    setAlpha(other->getAlpha());
    ZKVEResource* theirs = other->resource();
    setResource(theirs ? ZKVEResource(*theirs) : ZKVEResource(), nullptr);
}

ZKFilterEffectImpl::ZKFilterEffectImpl(ZKRenderTrackImpl* track, const rapidjson::Value& record)
    : ZKBaseEffectImpl(track, ZKVE_EFFECT_FILTER), mRenderer(track->renderer()) {
    loadFromJson(record);
}

ZKFilterEffectImpl::~ZKFilterEffectImpl() {
    deleteRender(mRenders.current);
    deleteRender(mRenders.pending);
    delete mPackage;
}

void ZKFilterEffectImpl::setAlpha(float alpha) {
    mAlpha = alpha < 0 ? 0 : std::min(alpha, 1.0f);
    // Not a number compares false both ways: no opacity at all.
    if (!(mAlpha == mAlpha)) mAlpha = 0;
}

ZKPackage* ZKFilterEffectImpl::package() {
    std::lock_guard<std::mutex> lock(mRenderMutex);
    return mPackage;
}

ZKVEResource* ZKFilterEffectImpl::resource() {
    std::lock_guard<std::mutex> lock(mRenderMutex);
    return mPackage ? const_cast<ZKVEResource*>(&mPackage->resource()) : nullptr;
}

bool ZKFilterEffectImpl::visibleAtTime(const double& t) { return ZKBaseEffectImpl::visibleAtTime(t) && mAlpha > 0; }

ZKPackageRender* ZKFilterEffectImpl::createRender(ZKFilterPackage* package) {
    ZKPackageRenderKind kind;
    kind.errorLine = "filter template error";
    kind.makeMainComp = [this](RenderComp* parent, const std::string& name) -> RenderComp* {
        return new ZKFilterEffectComp(this, parent, name);
    };
    // The track's effect composition is the GL thread's: prepare() places the
    // layer there when it takes the render over.
    kind.layerParent = nullptr;
    kind.scale = [](float W, float H, float w, float h) { return Vec3(w / W, h / H, 1); };
    return createPackageRender(package, mRenderer, mTrack->trackWidth(), mTrack->trackHeight(), kind);
}

void ZKFilterEffectImpl::deleteRender(ZKPackageRender* render) { deletePackageRender(render, mRenderer); }

void ZKFilterEffectImpl::deleteRenderLater(ZKPackageRender* render) {
    if (!render) return;
    ZKEditManagerInternal* edit = mTrack->editManager();
    RenderManager* renderer = mRenderer;
    if (edit) {
        edit->addContextSafeTask([render, renderer]() { deletePackageRender(render, renderer); });
    } else {
        deleteRender(render);
    }
}

bool ZKFilterEffectImpl::setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    auto* package = packageOfType<ZKFilterPackage>(resource, ZKVE_RESOURCE_FILTER, code);
    if (!package) return false;
    // Built outside the lock; a package whose template fails still installs,
    // so the project keeps its reference.
    ZKPackageRender* render = createRender(package);
    ZKPackageRender* unused = nullptr;
    ZKFilterPackage* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        old = mPackage;
        mPackage = package;
        unused = mRenders.offer(render);
    }
    // The GL thread may have seen it already; it goes after the frame in flight.
    deleteRenderLater(unused);
    delete old;
    updateTimeLine();
    setCode(code, ZKVE_ERROR_NONE);
    return true;
}

// GL thread, under the render mutex.
void ZKFilterEffectImpl::placeRender(ZKPackageRender* render) {
    if (!render || !render->layer || !mPackage) return;
    render->layer->setParentComp(mTrack->getEffectComp());
    ZKPackageRenderKind kind;
    kind.scale = [](float W, float H, float w, float h) { return Vec3(w / W, h / H, 1); };
    layOutPackageLayer(render, mPackage, mTrack->trackWidth(), mTrack->trackHeight(), kind);
    render->layer->setSourceID(render->compSourceId, true);
}

void ZKFilterEffectImpl::prepare() {
    ZKPackageRender* replaced = nullptr;
    {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        bool took = false;
        replaced = mRenders.takeOver(mPackage != nullptr, &took);
        if (took || mRelayout) placeRender(mRenders.current);
        mRelayout = false;
    }
    deleteRender(replaced);
    if (mRenders.current && mRenders.current->layer) mRenders.current->layer->setAlphaAtTime(mAlpha, 0);
}

void ZKFilterEffectImpl::unprepare() {
    if (mRenders.current && mRenders.current->layer) mRenders.current->layer->unprepare();
}

RenderLayer* ZKFilterEffectImpl::getRenderLayer() {
    // A pending render is not handed out: a later package may replace it
    // while the frame still draws it.
    std::lock_guard<std::mutex> lock(mRenderMutex);
    return mRenders.current ? mRenders.current->layer : nullptr;
}

RenderComp* ZKFilterEffectImpl::getCurrentRender() {
    std::lock_guard<std::mutex> lock(mRenderMutex);
    return mRenders.current ? mRenders.current->mainComp : nullptr;
}

void ZKFilterEffectImpl::generateSourceTime(double t, std::map<std::string, std::vector<double>>& times) {
    RenderComp* parent = mTrack->parentComp();
    const double fps = parent ? parent->frameRate() : 30.0;
    std::lock_guard<std::mutex> lock(mRenderMutex);
    if (!mPackage || !(duration() > 0) || !visibleAtTime(t)) return;
    ZKPackageRender* render = mRenders.latest();
    if (!render || !render->layer) return;
    render->layer->setLayerStartTime(TimeUnit(rawStartTime(), fps));
    render->layer->setLayerInPoint(TimeUnit(rawStartTime(), fps));
    render->layer->setLayerDuration(TimeUnit(rawDuration(), fps));
    render->layer->generateSourceTime(TimeUnit(t, fps), times);
}

// The current render's layer is the frame's: the next prepare() lays it out
// again, as it places a render it takes over.
void ZKFilterEffectImpl::markTrackContentChanged() {
    std::lock_guard<std::mutex> lock(mRenderMutex);
    mRelayout = true;
}

void ZKFilterEffectImpl::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    ZKBaseEffectImpl::toJson(writer);
    writer.Key("filter");
    writer.StartObject();
    writer.Key("alpha");
    writer.Double(static_cast<double>(mAlpha));
    writer.Key("pack");
    {
        std::lock_guard<std::mutex> lock(mRenderMutex);
        if (mPackage) {
            mPackage->toJson(writer);
        } else {
            writer.Null();
        }
    }
    writer.EndObject();
    writer.EndObject();
}

void ZKFilterEffectImpl::loadFromJson(const rapidjson::Value& record) {
    ZKBaseEffectImpl::loadFromJson(record);
    const rapidjson::Value* filter = Json::member(record, "filter");
    if (!filter || !filter->IsObject()) return;
    const rapidjson::Value* pack = Json::member(*filter, "pack");
    if (pack && pack->IsObject()) {
        ZKVEResource resource = ZKPackage::createResourceFromJson(*pack, nullptr);
        if (resource.isValid()) setResource(resource, nullptr);
    }
    float alpha = 1;
    if (Json::readFloat(*filter, "alpha", alpha)) setAlpha(alpha);
}

} // namespace ZKEdit
