/*
 * Keeps an effect's time range in content seconds and converts it at the public edge: setters
 * multiply by the track's average speed, getters divide by it. rawStartTime() and rawDuration()
 * turn the follow type into a place on the track, and visibleAtTime() tests against that place.
 * The setters that change the timing end in updateTimeLine(), so a kind can re-time its own
 * content. Records hold the stored content values unconverted, and loading writes them straight
 * back without calling updateTimeLine().
 */
#include "edit/effects/ZKBaseEffectImpl.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/Unique.h"
#include "core/VeSeconds.h"
#include "edit/ZKPackage.h"
#include "edit/ZKRenderTrackImpl.h"

#include <cmath>

using namespace ZKVideoEngine::Core;

namespace ZKEdit {

namespace {

bool isOne(double a) { return a == 1.0; }

} // namespace

ZKBaseEffectImpl::ZKBaseEffectImpl(ZKRenderTrackImpl* track, ZKVEEffectType type)
    : mTrack(track), mType(type), mUuid("effect_" + Unique::GenerateID()) {}

// Content seconds are copied as they are, so the public times differ when the new track has
// another speed: a content start of 4 reads as 4 at speed 1 and as 2 at speed 2.
ZKBaseEffectImpl::ZKBaseEffectImpl(ZKRenderTrackImpl* track, const ZKBaseEffectImpl& other)
    : mTrack(track), mType(other.mType), mUuid("effect_" + Unique::GenerateID()), mTiming(other.mTiming) {}

// Without a track the speed counts as 1, which makes public and content seconds the same.
double ZKBaseEffectImpl::averageSpeed() const { return mTrack ? mTrack->averageSpeed() : 1.0; }

// A content start of 6 on a track of average speed 2 reads as 3. An effect that follows the whole
// track reports 0, whatever start is stored.
double ZKBaseEffectImpl::startTime() const {
    if (mTiming.follow == ZKVE_EFFECT_FOLLOW_WHOLE_TRACK) return 0;
    double a = averageSpeed();
    return isOne(a) ? mTiming.start : mTiming.start / a;
}

double ZKBaseEffectImpl::duration() const {
    if (mTiming.follow == ZKVE_EFFECT_FOLLOW_WHOLE_TRACK) return mTrack ? mTrack->trackDuration() : 0;
    double a = averageSpeed();
    return isOne(a) ? mTiming.duration : mTiming.duration / a;
}

// The inverse of startTime(): 3 at speed 2 is stored as 6. Under the whole-track follow type the
// value is still stored, but stays without effect until another follow type is set.
void ZKBaseEffectImpl::setStartTime(double seconds) {
    if (!std::isfinite(seconds)) {
        androidLogW("effect start %f ignored", seconds);
        return;
    }
    double a = averageSpeed();
    mTiming.start = isOne(a) ? seconds : seconds * a;
    updateTimeLine();
}

void ZKBaseEffectImpl::setDuration(double seconds) {
    // A range without a number for its end would compare false everywhere.
    if (!std::isfinite(seconds)) {
        androidLogW("effect duration %f ignored", seconds);
        return;
    }
    double a = averageSpeed();
    switch (mTiming.follow) {
    case ZKVE_EFFECT_FOLLOW_ABSOLUTE:
    case ZKVE_EFFECT_FOLLOW_TRACK_START:
    case ZKVE_EFFECT_FOLLOW_TRACK_END:
        mTiming.duration = isOne(a) ? seconds : seconds * a;
        break;
    case ZKVE_EFFECT_FOLLOW_WHOLE_TRACK:
        // The seconds asked for are ignored here. The track's present length is stored, while
        // duration() and rawDuration() ask the track afresh, so this copy shows only in records or
        // after a change of follow type.
        mTiming.duration = mTrack ? mTrack->trackDuration() * a : 0;
        break;
    default:
        mTiming.duration = 0;
        break;
    }
    updateTimeLine();
}

// Start and duration are not converted. The same start of 2 means 2 after the track's start under
// one type and ending 2 before the track's end under another.
void ZKBaseEffectImpl::setEffectFollowType(ZKVEEffectTimeFollowType type) {
    mTiming.follow = type;
    updateTimeLine();
}

void ZKBaseEffectImpl::setEffectExtendType(ZKVEEffectTimeExtendType type) {
    mTiming.extend = type;
    updateTimeLine();
}

void ZKBaseEffectImpl::setSpeed(float speed) {
    // A speed of 0 (or one that is not a number) would divide the cycle by 0.
    if (!(speed != 0.0f) || !std::isfinite(speed)) {
        androidLogW("effect speed %f ignored", static_cast<double>(speed));
        return;
    }
    mTiming.speed = speed;
    updateTimeLine();
}

// A package of 4 s at effect speed 2 takes 2 content seconds, which is 1 timeline second on a
// track of speed 2.
double ZKBaseEffectImpl::durationOfOneCycle() {
    ZKPackage* p = package();
    if (!p) return 0;
    double a = averageSpeed();
    double cycle = p->resource().duration() / mTiming.speed;
    return isOne(a) ? cycle : cycle / a;
}

void ZKBaseEffectImpl::setDurationOfOneCycle(double seconds) {
    ZKPackage* p = package();
    if (!p) return;
    // A cycle of 0 or below has no speed that plays it.
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        androidLogW("effect cycle %f ignored", seconds);
        return;
    }
    double a = averageSpeed();
    // Worked backwards: a cycle of 1 s on a track of speed 2 is 2 content seconds, so a 4 s
    // package needs speed 2. Going through setSpeed() also refuses a result of 0, as from a
    // package without length, and keeps the old speed.
    setSpeed(static_cast<float>(p->resource().duration() / (isOne(a) ? seconds : seconds * a)));
}

double ZKBaseEffectImpl::rawStartTime() {
    double a = averageSpeed();
    switch (mTiming.follow) {
    case ZKVE_EFFECT_FOLLOW_ABSOLUTE:
        return mTiming.start;
    case ZKVE_EFFECT_FOLLOW_TRACK_START:
        return mTrack->trackOffsetTime() * a + mTiming.start;
    case ZKVE_EFFECT_FOLLOW_TRACK_END:
        // Offset and track length are timeline seconds and are scaled first. Offset 1, length 10,
        // speed 2, start 3 and duration 4 give 22 - 3 - 4 = 15, so the range 15 to 19 ends 3
        // before the track does.
        return (mTrack->trackOffsetTime() + mTrack->trackDuration()) * a - mTiming.start - mTiming.duration;
    case ZKVE_EFFECT_FOLLOW_WHOLE_TRACK:
        return mTrack->trackOffsetTime() * a;
    default:
        return 0;
    }
}

double ZKBaseEffectImpl::rawDuration() {
    switch (mTiming.follow) {
    case ZKVE_EFFECT_FOLLOW_ABSOLUTE:
    case ZKVE_EFFECT_FOLLOW_TRACK_START:
    case ZKVE_EFFECT_FOLLOW_TRACK_END:
        return mTiming.duration;
    case ZKVE_EFFECT_FOLLOW_WHOLE_TRACK:
        return mTrack->trackDuration() * averageSpeed();
    default:
        return 0;
    }
}

// t must already be multiplied by the average speed. With start 2 and duration 3, 2 is inside and
// 5 is not.
bool ZKBaseEffectImpl::visibleAtTime(const double& t) {
    const double s = rawStartTime();
    const double e = s + rawDuration();
    return VeSecondsGEqualThan(t, s, true) && VeSecondsLessThan(t, e, true);
}

void ZKBaseEffectImpl::toJson(ZKJsonWriter& writer) {
    writer.Key("base");
    writer.StartObject();
    writer.Key("uuid");
    writer.String(mUuid.c_str());
    writer.Key("type");
    // The enums are saved as plain integers, so renumbering their values would change the meaning
    // of saved records.
    writer.Int(mType);
    writer.Key("start");
    writer.Double(mTiming.start);
    writer.Key("dur");
    writer.Double(mTiming.duration);
    writer.Key("fo_type");
    writer.Int(mTiming.follow);
    writer.Key("ext_type");
    writer.Int(mTiming.extend);
    writer.Key("speed");
    writer.Double(static_cast<double>(mTiming.speed));
    writer.EndObject();
}

void ZKBaseEffectImpl::loadFromJson(const rapidjson::Value& record) {
    const rapidjson::Value* base = Json::member(record, "base");
    if (!base || !base->IsObject() || base->MemberCount() == 0) return;
    // The recorded uuid replaces the one generated by the constructor, so look-ups by the saved id
    // find the loaded effect.
    Json::readString(*base, "uuid", mUuid);
    int value = 0;
    if (Json::readInt(*base, "type", value)) mType = static_cast<ZKVEEffectType>(value);
    if (Json::readInt(*base, "fo_type", value)) mTiming.follow = static_cast<ZKVEEffectTimeFollowType>(value);
    if (Json::readInt(*base, "ext_type", value)) mTiming.extend = static_cast<ZKVEEffectTimeExtendType>(value);
    Json::readDouble(*base, "start", mTiming.start);
    Json::readDouble(*base, "dur", mTiming.duration);
    float speed = 0;
    // A saved speed of 0 is kept out, as setSpeed keeps it out.
    if (Json::readFloat(*base, "speed", speed) && speed != 0.0f) mTiming.speed = speed;
}

} // namespace ZKEdit
