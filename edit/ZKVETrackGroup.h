#pragma once
// The public interface of a track group: one lane of a composite, an ordered
// list of the composite's tracks. Only tracks in a group are drawn and hit;
// the order is the lane's drawing order.

#include "edit/ZKVENoneCopyable.h"

#include <string>
#include <vector>

namespace ZKEdit {

class ZKVETrack;

class ZKVETrackGroup : public ZKVENoneCopyable {
public:
    ~ZKVETrackGroup() override = default;

    // The track of that id in the group's composite, placed at time seconds.
    virtual bool addTrack(const std::string& id, double time) = 0;
    virtual bool addTrack(ZKVETrack* track, double time) = 0;
    virtual bool removeTrack(const std::string& id) = 0;
    virtual void clearTracks() = 0;
    // Index < 0 or past the end appends.
    virtual bool moveTrackTo(const std::string& id, int index) = 0;
    virtual ZKVETrack* findNextTrack(const std::string& id) = 0;
    virtual ZKVETrack* findPreviousTrack(const std::string& id) = 0;
    virtual ZKVETrack* track(const std::string& id) = 0;
    // Splits at seconds after the track's display start; the later part is
    // a new track placed right after it. Null when at is not inside it.
    virtual ZKVETrack* splitTrack(const std::string& id, double at) = 0;
    // A copy of the list, in order.
    virtual std::vector<ZKVETrack*> tracks() = 0;
    virtual double duration(bool excludeAudio) = 0;
    virtual std::string uuid() = 0;
    // Sorts by display time and lays the picture tracks end to end from 0.
    virtual void arrangeTracks(bool withTransitions) = 0;
};

} // namespace ZKEdit
