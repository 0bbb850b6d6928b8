// The part of a visual track's record that every visual track shares:
// identity, switches, times, flips, the transform, the effect lists and the
// keyframe stores.

#include "edit/ZKRenderTrackImpl.h"

#include "core/Json.h"
#include "core/Log.h"
#include "edit/ZKCompositeImpl.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/effects/ZKKeyframeManagerImpl.h"
#include "engine/render/RenderComp.h"

#include <cmath>
#include <cstring>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

// Slot count of mKeyframes, and the length of the "keyframe" array in a record. The array index is
// the slot number, so toJson writes four entries each time and loading ignores a fifth or later
// one.
constexpr int kKeyframeSlots = 4;
// A track time past this many seconds (about 31 years) is no edit's: such a
// record is hostile, and sums of its times would lose the smaller ones.
constexpr double kMaxRecordSeconds = 1e9;

// The caller may use d only when this returns true. The limit is on the magnitude, so negative
// times pass: -5 and 1e9 are accepted, 2e9 is logged and ignored.
bool recordTime(const rapidjson::Value& v, double& d) {
    if (!Json::takeDouble(v, d) || !std::isfinite(d)) return false;
    if (std::fabs(d) <= kMaxRecordSeconds) return true;
    androidLogW("track record: a time of %g s is out of range, ignored", d);
    return false;
}

// The record keys of the effect lists, by ZKTrackEffectKind.
const char* const kListKeys[kTrackEffectKinds] = {"g_eff", "f_eff", "v_eff", "va_eff", "ta_eff"};

// Compares the length first, so "t_off" does not match a longer name that begins with it, and a
// name holding a zero byte is compared in full.
bool isKey(const rapidjson::Value& name, const char* key) {
    return name.GetStringLength() == std::strlen(key) && std::memcmp(name.GetString(), key, name.GetStringLength()) == 0;
}

// A stored number that is no finite float is left out rather than turned
// into an infinite position or scale.
bool finiteAt(const rapidjson::Value& array, size_t i, float& out) {
    const rapidjson::Value* v = Json::at(array, i);
    double d = 0;
    // The bound lies just under the largest float, about 3.4e38, so the cast below cannot
    // overflow. On false, out is left untouched.
    if (v == nullptr || !Json::takeDouble(*v, d) || !std::isfinite(d) || std::fabs(d) > 3.0e38) return false;
    out = static_cast<float>(d);
    return true;
}

} // namespace

// Gives the ratios from the document's stored size to the composite's present size. A document of
// 1080x1920 in a composite of 540x1920 gives sx 0.5 and sy 1. Both are 1 on each path that returns
// false, so a caller may multiply by them either way.
bool ZKRenderTrackImpl::documentRescale(float& sx, float& sy) {
    sx = sy = 1.f;
    ZKEditManagerInternal* manager = editManager();
    if (manager == nullptr || !mComposite->needRescale()) return false;
    const int w0 = manager->documentWidth();
    const int h0 = manager->documentHeight();
    // A document whose options carry no size has nothing to rescale from.
    if (w0 <= 0 || h0 <= 0) return false;
    RenderComp* parent = shownComp();
    const int pw = parent ? parent->width(false) : mComposite->width();
    const int ph = parent ? parent->height(false) : mComposite->height();
    if (pw == w0 && ph == h0) return false;
    sx = static_cast<float>(mComposite->width()) / static_cast<float>(w0);
    sy = static_cast<float>(mComposite->height()) / static_cast<float>(h0);
    return true;
}

// Writes only members, so the caller must have an object open and must close it. A sticker track
// adds its own key beside "base" in that same object.
void ZKRenderTrackImpl::toJson(ZKJsonWriter& writer) {
    writer.Key("type");
    writer.Int(static_cast<int>(mTrackType));
    writer.Key("base");
    writer.StartObject();
    writer.Key("id");
    writer.String(mTrackId.c_str(), static_cast<rapidjson::SizeType>(mTrackId.size()));
    writer.Key("enable");
    writer.Bool(enabled());
    writer.Key("loop");
    writer.Bool(loop());
    double storedStart;
    double rawOffset;
    double rawDuration;
    {
        // The three times are copied under one lock, so they belong to the same moment, and are
        // written after it is released.
        std::lock_guard<std::mutex> lock(mTimingMutex);
        storedStart = mStoredStart;
        rawOffset = mRawOffset;
        rawDuration = mRawDuration;
    }
    writer.Key("t_sta");
    writer.Double(storedStart);
    writer.Key("t_off");
    writer.Double(rawOffset);
    writer.Key("t_dur");
    writer.Double(rawDuration);
    Vec2 position;
    Vec2 scale;
    float rotation;
    float opacity;
    bool hFlip;
    bool vFlip;
    {
        // The transform and flips share the keyframe lock. It is let go before the effect lists
        // are written and taken again for the stores, as a std::mutex cannot be locked twice by
        // one thread.
        std::lock_guard<std::mutex> lock(mKeyframeMutex);
        position = mPosition;
        scale = mScale;
        rotation = mRotation;
        opacity = mOpacity;
        hFlip = mHorizontalFlip;
        vFlip = mVerticalFlip;
    }
    writer.Key("h_flip");
    writer.Bool(hFlip);
    writer.Key("v_flip");
    writer.Bool(vFlip);
    writer.Key("mat");
    writer.StartArray();
    // This order is the format: loadTrackFromJson reads position from 0 and 1, scale from 2 and 3,
    // rotation from 4 and opacity from 5.
    for (float v : {position.x, position.y, scale.x, scale.y, rotation, opacity}) writer.Double(v);
    writer.EndArray();
    for (int k = 0; k < kTrackEffectKinds; ++k) {
        ZKTrackEffectManager* list = mManagers[k];
        // A kind without effects leaves no key, so loading does not ask for a list of that kind.
        if (list == nullptr || list->numEffects() == 0) continue;
        writer.Key(kListKeys[k]);
        list->toJson(writer);
    }
    writer.Key("keyframe");
    writer.StartArray();
    {
        // The stores are written under the keyframe lock, each store's own taken inside it.
        std::lock_guard<std::mutex> lock(mKeyframeMutex);
        for (int i = 0; i < kKeyframeSlots; ++i) {
            if (mKeyframes[i]) {
                mKeyframes[i]->toJson(writer);
            } else {
                // The null holds the place. With a store only in slot 2 the array is null, null,
                // object, null, and loading puts the store back in slot 2.
                writer.Null();
            }
        }
    }
    writer.EndArray();
    writer.EndObject();
}

// Applies the members in the order they stand in the record. A key that is missing, unknown or of
// the wrong type changes nothing, so the track keeps the value it had.
void ZKRenderTrackImpl::loadTrackFromJson(const rapidjson::Value& record) {
    int type = 0;
    // A type outside the enum's range leaves the one the constructor gave.
    if (Json::readInt(record, "type", type) && type >= ZKVE_TRACK_MEDIA && type <= ZKVE_TRACK_TEXT) {
        mTrackType = static_cast<ZKVETrackType>(type);
    }
    const rapidjson::Value* base = Json::member(record, "base");
    if (base == nullptr || !base->IsObject() || base->MemberCount() == 0) {
        androidLogW("track record without \"base\": the track keeps its defaults");
        return;
    }
    float sx = 1.f;
    float sy = 1.f;
    const bool rescale = documentRescale(sx, sy);
    bool keyframesRead = false;
    for (auto m = base->MemberBegin(); m != base->MemberEnd(); ++m) {
        const rapidjson::Value& name = m->name;
        const rapidjson::Value& v = m->value;
        double d = 0;
        if (isKey(name, "id") && v.IsString()) {
            // An empty id would wipe the track's own, so it is passed over.
            if (v.GetStringLength() > 0) mTrackId.assign(v.GetString(), v.GetStringLength());
        } else if (isKey(name, "enable") && v.IsBool()) {
            setEnable(v.GetBool());
        } else if (isKey(name, "loop") && v.IsBool()) {
            setLoop(v.GetBool());
        } else if (isKey(name, "t_off") && recordTime(v, d)) {
            setOffsetTime(d);
        } else if (isKey(name, "t_dur") && recordTime(v, d)) {
            setDuration(d);
        } else if (isKey(name, "t_sta") && recordTime(v, d)) {
            setStartTime(d);
        } else if (isKey(name, "h_flip") && v.IsBool()) {
            setTrackHorizontalFlip(v.GetBool());
        } else if (isKey(name, "v_flip") && v.IsBool()) {
            setTrackVerticalFlip(v.GetBool());
        } else if (isKey(name, "mat") && v.IsArray() && v.Size() >= 6) {
            float mat[6];
            bool usable = true;
            // All six numbers are read before any is applied, so one bad value leaves the whole
            // transform as it was.
            for (int i = 0; i < 6; ++i) usable = usable && finiteAt(v, i, mat[i]);
            if (!usable) {
                androidLogW("track record: \"mat\" holds a value that is not a finite number, ignored");
                continue;
            }
            // Both scale components follow the width ratio, so a track keeps its shape.
            setTrackPosition(mat[0] * sx, mat[1] * sy);
            // With sx 0.5 and sy 1, position (100, 200) becomes (50, 200) and scale (2, 2) becomes
            // (1, 1).
            setTrackScale(mat[2] * sx, mat[3] * sx);
            setTrackRotation(mat[4]);
            setTrackOpacity(mat[5]);
        } else if (isKey(name, "keyframe") && v.IsArray()) {
            for (rapidjson::SizeType i = 0; i < v.Size() && i < kKeyframeSlots; ++i) {
                // A null entry leaves the slot's present store alone.
                if (!v[i].IsObject()) continue;
                // Made before the lock is taken, so the lock covers only the exchange. The track
                // owns its stores, hence the delete of the old one.
                auto* store = new ZKKeyframeManagerImpl(this, v[i]);
                std::lock_guard<std::mutex> lock(mKeyframeMutex);
                delete mKeyframes[i];
                mKeyframes[i] = store;
            }
            keyframesRead = true;
        } else if (v.IsObject()) {
            // Tried last, for values that are objects. A name that is in none of the list keys
            // falls through without effect.
            for (int k = 0; k < kTrackEffectKinds; ++k) {
                if (!isKey(name, kListKeys[k])) continue;
                ZKTrackEffectManager* list = manager(static_cast<ZKTrackEffectKind>(k));
                if (list == nullptr) {
                    androidLogW("track record: effects of \"%s\" cannot be made here, skipped", kListKeys[k]);
                } else {
                    list->loadFromJson(v);
                }
                break;
            }
        }
    }
    // Only stores read from this record are in the old document's measure, so without a "keyframe"
    // array nothing may be scaled.
    if (!rescale || !keyframesRead) return;
    std::lock_guard<std::mutex> lock(mKeyframeMutex);
    // Row and slot go together: position keys take sx and sy, scale keys sx twice, the same rule
    // as for "mat". A position key of (100, 200) with ratios 0.5 and 1 becomes (50, 200).
    const float ratios[2][2] = {{sx, sy}, {sx, sx}};
    const ZKVEKeyframeType slots[2] = {ZKVE_KEYFRAME_POSITION, ZKVE_KEYFRAME_SCALE};
    for (int s = 0; s < 2; ++s) {
        ZKKeyframeManagerImpl* store = mKeyframes[slots[s]];
        if (store == nullptr) continue;
        for (const auto& key : store->keyframes()) {
            if (!key.second.value.isVec2()) continue;
            const ZKVEVec2 p = key.second.value.getVec2();
            // Written back under the key's own time, so only the value changes.
            store->setKeyframeData(key.first, ZKVEVariant(ZKVEVec2{p.x * ratios[s][0], p.y * ratios[s][1]}));
        }
    }
}

} // namespace ZKEdit
