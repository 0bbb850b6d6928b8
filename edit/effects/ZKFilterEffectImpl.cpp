/*
 * Plays a filter package over the track's picture. createRender() builds the package's layer and
 * main composition without a parent; prepare(), on the GL thread, takes a pending render over, and
 * placeRender() puts its layer into the track's effect composition. From then on
 * ZKFilterEffectComp maps each time it is given through packageCompTime(), by the owner's extend
 * type. The opacity is kept apart from the render and applied again on each prepare().
 */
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
    // Without an owner the time passes through unchanged. On a false return out has not been
    // written.
    switch (owner ? owner->extendType() : ZKVE_EFFECT_EXTEND_UNCHANGED) {
    case ZKVE_EFFECT_EXTEND_LOOP_WITH_SPEED:
        // With a 4 s composition and speed 2, s = 7 gives 14 mod 4 = 2; the plain loop below
        // ignores the effect's speed and gives 7 mod 4 = 3.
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
        // s = 3 in a range of 6 over a 4 s composition gives 2, so the package plays exactly once
        // over the range. Without a length it rests on time 0.
        out = TimeUnit(d > 0 ? s * C / d : 0, fps);
        return true;
    }
    case ZKVE_EFFECT_EXTEND_UNCHANGED:
        out = time;
        return true;
    default:
        // Reachable from a saved record, whose integer is cast to the extend type unchecked.
        return false;
    }
}

bool ZKFilterEffectComp::setCurrentCompTime(const TimeUnit& time) {
    TimeUnit mapped = time;
    // The base class sees only the mapped time; an unknown extend type fails before the
    // composition is touched.
    return packageCompTime(this, mOwner, time, mapped) && RenderComp::setCurrentCompTime(mapped);
}

ZKFilterEffectImpl::ZKFilterEffectImpl(ZKRenderTrackImpl* track) : ZKPackageEffect(track, ZKVE_EFFECT_FILTER) {}

ZKFilterEffectImpl::ZKFilterEffectImpl(ZKRenderTrackImpl* track, ZKFilterEffectImpl* other)
    : ZKPackageEffect(track, *other) {
    setAlpha(other->getAlpha());
    ZKVEResource* theirs = other->resource();
    // Done in this constructor's body because a virtual call from a base constructor would not yet
    // reach this class's createRender(). The resource is copied, and an empty one stands in when
    // the other filter has none.
    setResource(theirs ? ZKVEResource(*theirs) : ZKVEResource(), nullptr);
}

ZKFilterEffectImpl::ZKFilterEffectImpl(ZKRenderTrackImpl* track, const rapidjson::Value& record)
    : ZKPackageEffect(track, ZKVE_EFFECT_FILTER) {
    loadFromJson(record);
}

// The main composition holds a pointer to this effect, so the renders go while the effect is still
// whole.
ZKFilterEffectImpl::~ZKFilterEffectImpl() { releaseRenders(); }

void ZKFilterEffectImpl::setAlpha(float alpha) {
    // -0.5 becomes 0 and 1.7 becomes 1.
    mAlpha = alpha < 0 ? 0 : std::min(alpha, 1.0f);
    // Not a number compares false both ways: no opacity at all.
    if (!(mAlpha == mAlpha)) mAlpha = 0;
}

// A filter at opacity 0 counts as out of range, so the manager adds no layer for it and, with no
// other filter showing, skips the whole pass.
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
    // Width and height scale independently, so the aspect may change: W 100, H 200, w 200, h 200
    // gives (2, 1, 1). placeRender() must use the same rule, or the layer would change size when
    // it is placed.
    kind.scale = [](float W, float H, float w, float h) { return Vec3(w / W, h / H, 1); };
    return createPackageRender(package, mRenderer, mTrack->trackWidth(), mTrack->trackHeight(), kind);
}

bool ZKFilterEffectImpl::setResource(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    return installPackage(resource, ZKVE_RESOURCE_FILTER, code);
}

// GL thread, under the render mutex.
void ZKFilterEffectImpl::placeRender(ZKPackageRender* render) {
    if (!render || !render->layer || !mPackage) return;
    render->layer->setParentComp(mTrack->getEffectComp());
    ZKPackageRenderKind kind;
    kind.scale = [](float W, float H, float w, float h) { return Vec3(w / W, h / H, 1); };
    // Laid out again with the track's present size, which may have changed since createRender()
    // ran.
    layOutPackageLayer(render, mPackage, mTrack->trackWidth(), mTrack->trackHeight(), kind);
    render->layer->setSourceID(render->compSourceId, true);
}

void ZKFilterEffectImpl::prepare() {
    // Must come first: the alpha below has to reach the render just taken over, not the one it
    // replaced.
    deleteRender(takeOverRender());
    if (mRenders.current && mRenders.current->layer) mRenders.current->layer->setAlphaAtTime(mAlpha, 0);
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
        // The null test and the write share one lock, so both see the same package.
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
    // A record without this object leaves the package and the opacity as they were.
    if (!filter || !filter->IsObject()) return;
    readPackage(Json::member(*filter, "pack"), ZKVE_RESOURCE_FILTER);
    float alpha = 1;
    // A saved value passes the same clamp as a set one; a missing one keeps the present opacity.
    if (Json::readFloat(*filter, "alpha", alpha)) setAlpha(alpha);
}

} // namespace ZKEdit
