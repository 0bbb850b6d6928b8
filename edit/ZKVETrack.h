#pragma once
// The public interface every track shares: whether it plays, whether it
// loops, and where it lies on its composite's timeline (seconds). A track
// belongs to the composite that made it and to at most one of its groups.

#include "edit/ZKVENoneCopyable.h"
#include "edit/ZKVETypes.h"

#include <string>

namespace ZKEdit {

class ZKVEComposite;

class ZKVETrack : public ZKVENoneCopyable {
public:
    ~ZKVETrack() override = default;

    virtual bool isValid() = 0;
    virtual bool enabled() = 0;
    virtual void setEnable(bool enable) = 0;
    virtual bool loop() = 0;
    virtual void setLoop(bool loop) = 0;

    // The first visible instant moves to time; the offset into the content stays.
    virtual void moveToTime(double time) = 0;
    virtual void setStartTime(double time) = 0;
    virtual void setOffsetTime(double offset) = 0;
    virtual void setDuration(double duration) = 0;
    // The timeline time of the content's start.
    virtual double trackStartTime() = 0;
    // The first visible instant on the timeline.
    virtual double trackDisplayTime() = 0;
    virtual double trackOffsetTime() = 0;
    virtual double trackDuration() = 0;
    // How long the content itself lasts; 0 for a still picture.
    virtual double trackSourceDuration() = 0;
    virtual bool visibleAtTime(double time) = 0;

    virtual ZKVETrackType trackType() = 0;
    virtual std::string trackId() = 0;
    // Empty while the track is in no group.
    virtual std::string groupId() = 0;
    virtual ZKVEComposite* composite() = 0;
};

} // namespace ZKEdit
