#pragma once
// What every track effect shares: its identity ("effect_" + a unique id),
// its owning track, its kind, and its time range on the track's content
// time (seconds since the track layer's start × the track's average speed).
// Public times are timeline seconds, the content seconds over that speed.
// The base draws nothing: each kind asks it where its range lies.
//
// GL thread; no lock.

#include "edit/ZKJsonWriter.h"
#include "edit/effects/ZKVETrackEffect.h"

#include <rapidjson/document.h>

#include <string>

namespace ZKEdit {

class ZKPackage;
class ZKRenderTrackImpl;

class ZKBaseEffectImpl : public virtual ZKVEBaseEffect {
public:
    // The range and its playing, copied whole between effects.
    struct Timing {
        float speed = 1;
        double start = 0;     // content seconds
        double duration = 0;  // content seconds
        ZKVEEffectTimeFollowType follow = ZKVE_EFFECT_FOLLOW_TRACK_START;
        ZKVEEffectTimeExtendType extend = ZKVE_EFFECT_EXTEND_STRETCH;
    };

    ZKBaseEffectImpl(ZKRenderTrackImpl* track, ZKVEEffectType type);
    // A copy for another track: the other's kind and timing, a new uuid.
    ZKBaseEffectImpl(ZKRenderTrackImpl* track, const ZKBaseEffectImpl& other);
    ~ZKBaseEffectImpl() override = default;

    bool isValid() override { return package() != nullptr; }
    ZKVEEffectType type() override { return mType; }
    double startTime() const override;
    double duration() const override;
    ZKVEEffectTimeFollowType followType() override { return mTiming.follow; }
    ZKVEEffectTimeExtendType extendType() override { return mTiming.extend; }
    std::string uuid() override { return mUuid; }
    void setStartTime(double seconds) override;
    void setDuration(double seconds) override;
    void setEffectFollowType(ZKVEEffectTimeFollowType type) override;
    void setEffectExtendType(ZKVEEffectTimeExtendType type) override;
    void setSpeed(float speed) override;
    void setDurationOfOneCycle(double seconds) override;
    float speed() const override { return mTiming.speed; }
    double durationOfOneCycle() override;

    // Re-times the kind's own content after a timing change; nothing here.
    virtual void updateTimeLine() {}
    // t in content seconds: within [raw start, raw start + raw duration).
    virtual bool visibleAtTime(const double& t);
    // Reads the "base" member of an effect record.
    virtual void loadFromJson(const rapidjson::Value& record);
    // Writes "base" and its record into the object the kind has opened.
    virtual void toJson(ZKJsonWriter& writer);
    // The kind's package, or null for kinds without one.
    virtual ZKPackage* package() = 0;

    // Where the range lies on the content time.
    double rawStartTime();
    double rawDuration();

    ZKRenderTrackImpl* track() const { return mTrack; }
    const Timing& timing() const { return mTiming; }

protected:
    ZKRenderTrackImpl* mTrack;

private:
    double averageSpeed() const;

    ZKVEEffectType mType;
    std::string mUuid;
    Timing mTiming;
};

} // namespace ZKEdit
