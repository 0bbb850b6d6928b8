/*
 * Holds each effect's named values in a map and passes every accepted write on to an engine effect
 * that is made when first needed. The static factories pick the subclass by kind, fill the map
 * from that subclass's table and then send the values through setAttribute, the same route that
 * callers' writes and saved records take. The map has to be filled first, because setAttribute
 * refuses a name it does not find there. Saving reads the map and never asks the engine effect.
 */
#include "edit/effects/ZKGenericEffectImpl.h"

#include "core/Color.h"
#include "core/Json.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/effects/ZKGenericEffectKinds.h"
#include "engine/render/RenderEffect.h"

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

ZKGenericEffectImpl::ZKGenericEffectImpl(ZKRenderTrackImpl* track, ZKVEGenericEffectType kind)
    : ZKBaseEffectImpl(track, ZKVE_EFFECT_GENERIC), mKind(kind) {}

// Takes over only the base state and the kind; copy() brings the attribute values across
// afterwards.
ZKGenericEffectImpl::ZKGenericEffectImpl(ZKRenderTrackImpl* track, ZKGenericEffectImpl* other)
    : ZKBaseEffectImpl(track, *other), mKind(other->mKind) {}

// The engine effect is owned here, and is still null if nothing ever asked for it.
ZKGenericEffectImpl::~ZKGenericEffectImpl() { delete mEffect; }

namespace {

// A non-null other selects the copying constructor and must be of the given kind, which copy()
// ensures by passing other's own kind. The kind is a plain int because fromJson hands in whatever
// number the record holds.
ZKGenericEffectImpl* makeKind(ZKRenderTrackImpl* track, int kind, ZKGenericEffectImpl* other) {
    switch (kind) {
    case ZKVE_GENERIC_COLOR_ADJUST:
        return other ? new ZKColorAdjustmentEffect(track, other) : new ZKColorAdjustmentEffect(track);
    case ZKVE_GENERIC_CHROMA_KEY:
        return other ? new ZKChromaKeyEffect(track, other) : new ZKChromaKeyEffect(track);
    case ZKVE_GENERIC_GAUSSIAN_BLUR:
        return other ? new ZKGaussianBlurEffect(track, other) : new ZKGaussianBlurEffect(track);
    case ZKVE_GENERIC_FACE_BEAUTY:
        return other ? new ZKFaceBeautyEffect(track, other) : new ZKFaceBeautyEffect(track);
    case ZKVE_GENERIC_MULTI_COLOR_KEY:
        return other ? new ZKMultipleColorKeyEffect(track, other) : new ZKMultipleColorKeyEffect(track);
    case ZKVE_GENERIC_TRACK_MATTE:
        return other ? new ZKTrackMatteEffect(track, other) : new ZKTrackMatteEffect(track);
    default:
        return nullptr;
    }
}

} // namespace

// The kinds' tables are reached through virtual calls, so the attributes
// are filled once the object is whole, not in the constructors.
ZKGenericEffectImpl* ZKGenericEffectImpl::create(ZKRenderTrackImpl* track, ZKVEGenericEffectType kind) {
    ZKGenericEffectImpl* effect = makeKind(track, kind, nullptr);
    if (effect) effect->resetAttributes();
    return effect;
}

ZKGenericEffectImpl* ZKGenericEffectImpl::copy(ZKRenderTrackImpl* track, ZKGenericEffectImpl* other) {
    if (!other) return nullptr;
    // Same kind means same table, so every name in other's map is also found in the new one.
    ZKGenericEffectImpl* effect = makeKind(track, other->mKind, other);
    if (!effect) return nullptr;
    effect->initAttributeData();
    for (const auto& entry : other->mAttributes) effect->setAttribute(entry.first, entry.second);
    return effect;
}

ZKGenericEffectImpl* ZKGenericEffectImpl::fromJson(ZKRenderTrackImpl* track, const rapidjson::Value& record) {
    const rapidjson::Value* gen = Json::member(record, "gen");
    // The -1 is never used as a kind: a failed read returns before makeKind is called.
    int kind = -1;
    if (!gen || !gen->IsObject() || !Json::readInt(*gen, "g_type", kind)) return nullptr;
    ZKGenericEffectImpl* effect = makeKind(track, kind, nullptr);
    if (!effect) return nullptr;
    // The names must be in the map before the load, since loadFromJson skips those it does not
    // find.
    effect->initAttributeData();
    effect->loadFromJson(record);
    return effect;
}

// The pointer leads into the kind's static table, so it stays valid after the call.
const ZKGenericEffectImpl::AttributeRow* ZKGenericEffectImpl::row(const std::string& name) const {
    for (const AttributeRow& r : rows()) {
        if (name == r.name) return &r;
    }
    return nullptr;
}

// Touches the map only; resetAttributes is what also carries the defaults to the engine effect.
void ZKGenericEffectImpl::initAttributeData() {
    mAttributes.clear();
    for (const AttributeRow& r : rows()) mAttributes[r.name] = r.makeDefault();
}

void ZKGenericEffectImpl::resetAttributes() {
    initAttributeData();
    // The loop walks a snapshot while setAttribute writes into the live map.
    Attributes defaults = mAttributes;
    for (const auto& entry : defaults) setAttribute(entry.first, entry.second);
}

// An unknown name changes nothing and returns false. The variant's type is not checked here; the
// row's apply function decides how to read it.
bool ZKGenericEffectImpl::setAttribute(const std::string& name, ZKVEVariant value) {
    auto it = mAttributes.find(name);
    if (it == mAttributes.end()) return false;
    it->second = value;
    applyAttribute(name, value);
    return true;
}

bool ZKGenericEffectImpl::setAttributeFloat(const std::string& name, float value) {
    return setAttribute(name, ZKVEVariant(value));
}

bool ZKGenericEffectImpl::setAttributeColor(const std::string& name, const std::string& text) {
    Color c(text);
    return setAttribute(name, ZKVEVariant(ZKVEColor{c.r(), c.g(), c.b(), c.a()}));
}

// On an unknown name, out keeps its old value.
bool ZKGenericEffectImpl::attribute(const std::string& name, ZKVEVariant& out) {
    auto it = mAttributes.find(name);
    if (it == mAttributes.end()) return false;
    out = it->second;
    return true;
}

// The first attribute applied also creates the engine effect, through internalEffect.
void ZKGenericEffectImpl::applyAttribute(const std::string& name, const ZKVEVariant& value) {
    RenderEffect* effect = internalEffect();
    const AttributeRow* r = row(name);
    if (effect && r) r->apply(effect, value);
}

RenderEffect* ZKGenericEffectImpl::internalEffect() {
    if (!mEffect) {
        mEffect = createEffect(mTrack);
        if (mEffect) mEffect->setUseNewDestination(false);
    }
    return mEffect;
}

void ZKGenericEffectImpl::generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& times) {
    if (RenderEffect* effect = internalEffect()) effect->generateSourceTime(time, times);
}

// The base class writes its keys into the object opened here and "gen" follows beside them, giving
// for a blur {..., "gen": {"g_type": n, "attr": {"radius": "..."}}}.
void ZKGenericEffectImpl::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    ZKBaseEffectImpl::toJson(writer);
    writer.Key("gen");
    writer.StartObject();
    writer.Key("g_type");
    writer.Int(mKind);
    writer.Key("attr");
    writer.StartObject();
    for (const auto& entry : mAttributes) {
        writer.Key(entry.first.c_str());
        // The named string keeps the characters alive while the writer reads them.
        std::string text = entry.second.toJsonString();
        writer.String(text.c_str());
    }
    writer.EndObject();
    writer.EndObject();
    writer.EndObject();
}

// A record without "attr" still restores the base fields. Attributes the record does not name keep
// their present values.
void ZKGenericEffectImpl::loadFromJson(const rapidjson::Value& record) {
    ZKBaseEffectImpl::loadFromJson(record);
    const rapidjson::Value* gen = Json::member(record, "gen");
    const rapidjson::Value* attrs = gen ? Json::member(*gen, "attr") : nullptr;
    if (!attrs || !attrs->IsObject()) return;
    for (auto it = attrs->MemberBegin(); it != attrs->MemberEnd(); ++it) {
        std::string name(it->name.GetString(), it->name.GetStringLength());
        if (mAttributes.find(name) == mAttributes.end()) continue;
        // Every record this system writes holds strings here; anything
        // else is not a value and leaves the attribute as it is.
        std::string text;
        if (!Json::takeString(it->value, text)) continue;
        ZKVEVariant value;
        value.setFromJsonString(text);
        // Going through setAttribute updates the engine effect along with the map.
        setAttribute(name, value);
    }
}

} // namespace ZKEdit
