/*
 * Keeps an ordered list of the composite's tracks and keeps each track's own group id in step with
 * it. A track comes in through addTrack, which checks its composite, takes it out of any earlier
 * group, stamps it with this group's id and lists it; removeTrack and clearTracks undo this. List
 * order and display time are separate: moveTrackTo changes only the order, while arrangeTracks
 * sorts by time and then closes the gaps. The mutex is not recursive, so methods that lock it must
 * not call one another while holding it.
 */
#include "edit/ZKTrackGroupImpl.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/Unique.h"
#include "core/VeSeconds.h"
#include "edit/ZKAudioTrackImpl.h"
#include "edit/ZKCompositeImpl.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKVETrack.h"

#include <algorithm>

namespace ZKEdit {

using namespace ZKVideoEngine::Core;

namespace {

// The group id is set through the implementation classes, hence the casts; a track of neither
// class is left as it is.
void joinGroup(ZKVETrack* track, const std::string& id) {
    if (auto* render = dynamic_cast<ZKRenderTrackImpl*>(track)) render->addToGroup(id);
    if (auto* sound = dynamic_cast<ZKAudioTrackImpl*>(track)) sound->addToGroup(id);
}

void leaveGroup(ZKVETrack* track) {
    if (auto* render = dynamic_cast<ZKRenderTrackImpl*>(track)) render->removeFromGroup();
    if (auto* sound = dynamic_cast<ZKAudioTrackImpl*>(track)) sound->removeFromGroup();
}

} // namespace

ZKTrackGroupImpl::ZKTrackGroupImpl(ZKCompositeImpl* composite) : mComposite(composite), mId(Unique::GenerateID()) {}

// Takes the group id off the listed tracks, which therefore still have to exist at this point.
ZKTrackGroupImpl::~ZKTrackGroupImpl() { clearTracks(); }

// The caller holds mMutex, and uses the iterator only while it does.
std::list<ZKVETrack*>::iterator ZKTrackGroupImpl::find(const std::string& id) {
    return std::find_if(mTracks.begin(), mTracks.end(), [&id](ZKVETrack* t) { return t->trackId() == id; });
}

bool ZKTrackGroupImpl::addTrack(const std::string& id, double time) {
    ZKVETrack* found = mComposite ? mComposite->track(id) : nullptr;
    if (found == nullptr) return false;
    return addTrack(found, time);
}

bool ZKTrackGroupImpl::addTrack(ZKVETrack* track, double time) {
    if (track == nullptr) return false;
    ZKVEComposite* owner = track->composite();
    // Composites are compared by uuid; a track of another composite, or of none, is refused.
    if (owner == nullptr || mComposite == nullptr || owner->uuid() != mComposite->uuid()) {
        androidLogW("This track is not found in the composition where this group is located");
        return false;
    }
    const std::string current = track->groupId();
    // A track already in this group is only moved in time; its place in the list stays.
    if (current == mId) {
        track->moveToTime(time);
        return true;
    }
    if (!current.empty()) {
        ZKVETrackGroup* other = mComposite->group(current);
        // Leaving the other group comes before joining this one: removeTrack clears the track's
        // group id and would otherwise wipe the new one.
        if (other) other->removeTrack(track->trackId());
    }
    joinGroup(track, mId);
    track->moveToTime(time);
    std::lock_guard<std::mutex> lock(mMutex);
    mTracks.push_back(track);
    return true;
}

bool ZKTrackGroupImpl::removeTrack(const std::string& id) {
    ZKVETrack* gone = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it = find(id);
        if (it == mTracks.end()) return false;
        gone = *it;
        mTracks.erase(it);
    }
    // The track is told after the lock is released, so no track code runs under the group mutex.
    leaveGroup(gone);
    return true;
}

void ZKTrackGroupImpl::clearTracks() {
    std::list<ZKVETrack*> gone;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        gone.swap(mTracks);
    }
    for (ZKVETrack* track : gone) leaveGroup(track);
}

// The index counts positions after the track has been taken out. Moving A to 2 in A B C D leaves B
// C D and gives B C A D. A negative index, or one at or past the end, puts the track last.
bool ZKTrackGroupImpl::moveTrackTo(const std::string& id, int index) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = find(id);
    if (it == mTracks.end()) return false;
    ZKVETrack* moved = *it;
    mTracks.erase(it);
    const int count = static_cast<int>(mTracks.size());
    if (index < 0 || index >= count) {
        mTracks.push_back(moved);
    } else {
        mTracks.insert(std::next(mTracks.begin(), index), moved);
    }
    return true;
}

ZKVETrack* ZKTrackGroupImpl::findNextTrack(const std::string& id) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = find(id);
    if (it == mTracks.end() || std::next(it) == mTracks.end()) return nullptr;
    return *std::next(it);
}

ZKVETrack* ZKTrackGroupImpl::findPreviousTrack(const std::string& id) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = find(id);
    if (it == mTracks.end() || it == mTracks.begin()) return nullptr;
    return *std::prev(it);
}

ZKVETrack* ZKTrackGroupImpl::track(const std::string& id) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = find(id);
    return it == mTracks.end() ? nullptr : *it;
}

// Returns a copy of the list, so callers can walk it without the lock; the tracks still belong to
// the composite.
std::vector<ZKVETrack*> ZKTrackGroupImpl::tracks() {
    std::lock_guard<std::mutex> lock(mMutex);
    return std::vector<ZKVETrack*>(mTracks.begin(), mTracks.end());
}

// The latest end among the tracks, not the sum of their lengths: tracks at 0 to 4 and 6 to 9 give
// 9. An empty group gives 0.
double ZKTrackGroupImpl::duration(bool excludeAudio) {
    double longest = 0;
    for (ZKVETrack* t : tracks()) {
        if (excludeAudio && t->trackType() == ZKVE_TRACK_AUDIO) continue;
        const double end = t->trackDisplayTime() + t->trackDuration();
        if (VeSecondsGreaterThan(end, longest, false)) longest = end;
    }
    return longest;
}

// Cuts a track at a time counted from its own start. With display time 10, offset 2 and duration
// 8, a cut at 3 leaves the track 3 long and makes a copy at 13 with offset 5 and duration 5.
ZKVETrack* ZKTrackGroupImpl::splitTrack(const std::string& id, double at) {
    ZKVETrack* split = track(id);
    // The negated comparisons also refuse NaN; a cut at either end would leave an empty half.
    if (split == nullptr || !(at > 0) || !(at < split->trackDuration())) return nullptr;
    ZKVETrack* copy = mComposite->cloneTrack(split);
    if (copy == nullptr) return nullptr;
    const double display = split->trackDisplayTime();
    copy->setOffsetTime(split->trackOffsetTime() + at);
    // The copy's length has to be taken before the next line shortens the original.
    copy->setDuration(split->trackDuration() - at);
    split->setDuration(at);
    // Called before the lock below, because addTrack locks the same mutex.
    addTrack(copy, display + at);
    // The later half goes right after the earlier one (it used to be put
    // before it, so a lane played the halves out of order).
    std::lock_guard<std::mutex> lock(mMutex);
    auto copyAt = find(copy->trackId());
    // The copy is erased if addTrack listed it and then inserted in any case, so it ends up in the
    // list once.
    if (copyAt != mTracks.end()) mTracks.erase(copyAt);
    auto splitAt = find(id);
    // The original is looked up again because the lock was free in between; if it is gone, the
    // copy goes last.
    mTracks.insert(splitAt == mTracks.end() ? mTracks.end() : std::next(splitAt), copy);
    return copy;
}

// Puts the list in display order and lays the tracks end to end from 0. Audio tracks are sorted
// with the others but keep their times.
void ZKTrackGroupImpl::arrangeTracks(bool withTransitions) {
    std::vector<ZKVETrack*> order;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        order.assign(mTracks.begin(), mTracks.end());
        // A stable sort keeps tracks with equal display times in their present order.
        std::stable_sort(order.begin(), order.end(), [](ZKVETrack* a, ZKVETrack* b) {
            return a->trackDisplayTime() < b->trackDisplayTime();
        });
        mTracks.assign(order.begin(), order.end());
    }
    double t = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        ZKVETrack* current = order[i];
        if (current->trackType() == ZKVE_TRACK_AUDIO) continue;
        current->moveToTime(t);
        t += current->trackDuration();
        if (!withTransitions || i + 1 >= order.size()) continue;
        const double d = ZKCompositeImpl::transitionDurationOf(current);
        if (VeSecondsIsZero(d, false)) continue;
        // The next track starts early by the transition's length, so the two overlap: a 5 second
        // track with a 1 second transition puts the next one at 4. The overlap is capped by the
        // durations of this entry and the one after it, so t never falls below this track's start.
        t -= std::min(d, std::min(current->trackDuration(), order[i + 1]->trackDuration()));
    }
}

void ZKTrackGroupImpl::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    writer.Key("id");
    writer.String(mId.c_str());
    writer.Key("tracks");
    writer.StartArray();
    // The array order is the list order, which loadFromJson follows when it adds the tracks again.
    for (ZKVETrack* t : tracks()) writer.String(t->trackId().c_str());
    writer.EndArray();
    writer.EndObject();
}

// Takes the id first and the tracks second, since addTrack stamps each track with the id of that
// moment. The composite must already hold the tracks, as ids it does not know are skipped.
// Changing the id does not reach tracks that joined earlier, so the group should be empty.
void ZKTrackGroupImpl::loadFromJson(const rapidjson::Value& record) {
    if (!record.IsObject()) return;
    // Tracks find their group by its id: an empty id, or one another group
    // of the composite has, would leave a deleted track in this group's list.
    std::string id;
    if (Json::readString(record, "id", id) && !id.empty()) {
        ZKVETrackGroup* holder = mComposite ? mComposite->group(id) : nullptr;
        // The composite may already list this very group under the id, which is no conflict.
        if (holder == nullptr || holder == this) {
            mId = id;
        } else {
            androidLogE("track group %s: the id is taken; the group keeps %s", id.c_str(), mId.c_str());
        }
    }
    const rapidjson::Value* ids = Json::member(record, "tracks");
    if (ids == nullptr || !ids->IsArray()) return;
    for (rapidjson::SizeType i = 0; i < ids->Size(); ++i) {
        std::string id;
        if (!Json::takeString((*ids)[i], id)) continue;
        ZKVETrack* found = mComposite ? mComposite->track(id) : nullptr;
        // Passing the track's own display time keeps it where it is on the timeline.
        if (found) addTrack(found, found->trackDisplayTime());
    }
}

} // namespace ZKEdit
