// Placeholder until the track classes land.
#include "edit/ZKTrackGroupImpl.h"

#include "core/Unique.h"

namespace ZKEdit {

ZKTrackGroupImpl::ZKTrackGroupImpl(ZKCompositeImpl* composite)
    : mComposite(composite), mId(ZKVideoEngine::Core::Unique::GenerateID()) {}
ZKTrackGroupImpl::~ZKTrackGroupImpl() {}
bool ZKTrackGroupImpl::addTrack(const std::string&, double) { return false; }
bool ZKTrackGroupImpl::addTrack(ZKVETrack*, double) { return false; }
bool ZKTrackGroupImpl::removeTrack(const std::string&) { return false; }
void ZKTrackGroupImpl::clearTracks() {}
bool ZKTrackGroupImpl::moveTrackTo(const std::string&, int) { return false; }
ZKVETrack* ZKTrackGroupImpl::findNextTrack(const std::string&) { return nullptr; }
ZKVETrack* ZKTrackGroupImpl::findPreviousTrack(const std::string&) { return nullptr; }
ZKVETrack* ZKTrackGroupImpl::track(const std::string&) { return nullptr; }
ZKVETrack* ZKTrackGroupImpl::splitTrack(const std::string&, double) { return nullptr; }
std::vector<ZKVETrack*> ZKTrackGroupImpl::tracks() { return {}; }
double ZKTrackGroupImpl::duration(bool) { return 0; }
void ZKTrackGroupImpl::arrangeTracks(bool) {}
void ZKTrackGroupImpl::toJson(ZKJsonWriter& w) {
    w.StartObject();
    w.Key("id");
    w.String(mId.c_str());
    w.Key("tracks");
    w.StartArray();
    w.EndArray();
    w.EndObject();
}
void ZKTrackGroupImpl::loadFromJson(const rapidjson::Value& record) {
    if (record.IsObject() && record.HasMember("id") && record["id"].IsString()) mId = record["id"].GetString();
}
std::list<ZKVETrack*>::iterator ZKTrackGroupImpl::find(const std::string&) { return mTracks.end(); }

} // namespace ZKEdit
