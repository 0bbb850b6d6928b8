#pragma once
// A lane of a composite. The list holds tracks the composite owns; a track
// records the id of the group it is in. The group mutex guards the list;
// where the composite's mutex is taken too, the composite's comes first.

#include "edit/ZKVETrackGroup.h"
#include "edit/ZKJsonWriter.h"

#include <rapidjson/document.h>

#include <list>
#include <mutex>

namespace ZKEdit {

class ZKCompositeImpl;

class ZKTrackGroupImpl : public ZKVETrackGroup {
public:
    explicit ZKTrackGroupImpl(ZKCompositeImpl* composite);
    ~ZKTrackGroupImpl() override;

    bool addTrack(const std::string& id, double time) override;
    bool addTrack(ZKVETrack* track, double time) override;
    bool removeTrack(const std::string& id) override;
    void clearTracks() override;
    bool moveTrackTo(const std::string& id, int index) override;
    ZKVETrack* findNextTrack(const std::string& id) override;
    ZKVETrack* findPreviousTrack(const std::string& id) override;
    ZKVETrack* track(const std::string& id) override;
    ZKVETrack* splitTrack(const std::string& id, double at) override;
    std::vector<ZKVETrack*> tracks() override;
    double duration(bool excludeAudio) override;
    std::string uuid() override { return mId; }
    void arrangeTracks(bool withTransitions) override;

    ZKCompositeImpl* composite() const { return mComposite; }
    // The group record: its id and its track ids in order.
    void toJson(ZKJsonWriter& writer);
    void loadFromJson(const rapidjson::Value& record);

private:
    std::list<ZKVETrack*>::iterator find(const std::string& id);

    ZKCompositeImpl* mComposite;
    std::string mId;
    std::list<ZKVETrack*> mTracks;
    std::mutex mMutex;
};

} // namespace ZKEdit
