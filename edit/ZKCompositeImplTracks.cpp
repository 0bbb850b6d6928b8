// The composite's tracks: creation, copies, deletion through the GL thread's
// task queue, hit tests, source times and the audio placement of nested
// composites.

#include "edit/ZKCompositeImpl.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/TimeUnit.h"
#include "core/VeSeconds.h"
#include "edit/ZKAudioManagerImpl.h"
#include "edit/ZKAudioTrackImpl.h"
#include "edit/ZKCompositeTransition.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKRenderTrackImpl.h"
#include "edit/ZKStickerTrackImpl.h"
#include "edit/ZKTextTrackImpl.h"
#include "edit/ZKTrackGroupImpl.h"
#include "edit/ZKVEResource.h"
#include "engine/gl/Driver.h"
#include "engine/render/RenderManager.h"

#include <cmath>

namespace ZKEdit {

using namespace ZKVideoEngine::Core;

namespace {

// Composites shown inside composites deeper than this are not followed.
const int kMaxShowDepth = 64;

// Maps a track to the composite it shows. Null covers several plain cases: no manager, a track
// that is not a media track, a media track with no resource or with a file or texture, and an id
// the manager does not resolve. Callers take null as "nothing nested here" and go on.
ZKCompositeImpl* shownComposite(ZKEditManagerInternal* manager, ZKVETrack* track) {
    if (manager == nullptr || track == nullptr || track->trackType() != ZKVE_TRACK_MEDIA) return nullptr;
    auto* media = dynamic_cast<ZKMediaTrackImpl*>(track);
    const ZKVEResource* resource = media ? media->resource() : nullptr;
    if (resource == nullptr || resource->resourceType() != ZKVE_RESOURCE_COMPOSITE) return nullptr;
    return manager->composite(resource->compositeId());
}

// Depth-first search through the composites that the tracks show. Each level asks the manager for
// the composite by its id, so the answer reflects the tracks as they are at the time of the call.
bool showsWithin(ZKEditManagerInternal* manager, const std::map<std::string, ZKVETrack*>& tracks,
                 ZKCompositeImpl* other, int depth) {
    // Past the limit the answer is true, not false, so createMediaTrack refuses the track when the
    // nesting is too deep to search. The search starts at depth 0, so levels 0 to 64 are examined
    // and the call at 65 gives up. The limit also ends the recursion if the composites already
    // form a loop.
    if (depth > kMaxShowDepth) return true;
    for (auto& entry : tracks) {
        ZKCompositeImpl* shown = shownComposite(manager, entry.second);
        if (shown == nullptr) continue;
        if (shown == other) return true;
        if (showsWithin(manager, shown->tracks(), other, depth + 1)) return true;
    }
    return false;
}

} // namespace

// Null for a track that cannot hold a transition as well as for one that holds none. draw() relies
// on this when it decides between a plain layer and a hand-over to the next track of the lane.
ZKCompositeTransition* ZKCompositeImpl::transitionOf(ZKVETrack* track) {
    if (track == nullptr || track->trackType() != ZKVE_TRACK_MEDIA) return nullptr;
    auto* holder = dynamic_cast<ZKTransitionHolder*>(track);
    if (holder == nullptr || !holder->hasTransition()) return nullptr;
    return holder->compositeTransition();
}

double ZKCompositeImpl::transitionDurationOf(ZKVETrack* track) {
    ZKCompositeTransition* transition = transitionOf(track);
    return transition ? transition->transitionDuration() : 0.0;
}

// The map owns the track from here on. An entry with the same id would be overwritten and its
// track lost to the composite, so ids that come from a record are checked before this is called.
void ZKCompositeImpl::fileTrack(ZKVETrack* track) { mTracks[track->trackId()] = track; }

// The caller must have taken the track out of its group and out of the map first, or never have
// filed it: the pointer is dead as soon as the task runs, and that moment is not known here.
void ZKCompositeImpl::deleteLater(ZKVETrack* track) {
    if (track == nullptr) return;
    // With no manager there is no task queue to hand the track to, so it is deleted on the calling
    // thread.
    if (mManager == nullptr) {
        delete track;
        return;
    }
    mManager->addContextSafeTask([track]() { delete track; });
}

double ZKCompositeImpl::trackDisplayTimeOf(ZKVETrack* track) { return track ? track->trackDisplayTime() : 0; }

void ZKCompositeImpl::writeTracks(ZKJsonWriter& writer) {
    // The map keeps the ids in ascending order, the order of the record.
    for (auto& entry : mTracks) {
        ZKVETrack* track = entry.second;
        // The two kinds of track share no toJson through ZKVETrack, so each is cast to its own
        // class. A track that fits neither cast leaves no record.
        if (track->trackType() == ZKVE_TRACK_AUDIO) {
            if (auto* sound = dynamic_cast<ZKAudioTrackImpl*>(track)) sound->toJson(writer);
        } else if (auto* render = dynamic_cast<ZKRenderTrackImpl*>(track)) {
            render->toJson(writer);
        }
    }
}

// Looks only at what the tracks show, never at the composite itself: a->shows(a) is false unless a
// track leads back to it. Callers that must also rule out equality compare the pointers
// themselves.
bool ZKCompositeImpl::shows(ZKCompositeImpl* other) {
    if (other == nullptr) return false;
    return showsWithin(mManager, mTracks, other, 0);
}

// ---- creation ----

ZKVEMediaTrack* ZKCompositeImpl::createMediaTrack(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    // A duration of 0 stands for "none given"; the longer form accepts it and passes it to the
    // track.
    return createMediaTrack(resource, 0, code);
}

ZKVEMediaTrack* ZKCompositeImpl::createMediaTrack(const ZKVEResource& resource, double duration,
                                                  ZKVE_ERROR_CODE* code) {
    // mComp is null until a composition is set and again after clear(); tracks that draw cannot be
    // made in either state.
    if (mComp == nullptr) {
        androidLogE("createMediaTrack: the composite has no composition");
        if (code) *code = ZKVE_ERROR_FAILED;
        return nullptr;
    }
    if (!resource.isValid()) {
        androidLogE("createMediaTrack: invalid resource %s", resource.resourcePath().c_str());
        if (code) *code = ZKVE_ERROR_INVALID_RESOURCE;
        return nullptr;
    }
    const ZKVEResourceType type = resource.resourceType();
    if (type != ZKVE_RESOURCE_MEDIA_FILE && type != ZKVE_RESOURCE_TEXTURE && type != ZKVE_RESOURCE_COMPOSITE) {
        androidLogE("createMediaTrack: resource type %d is not a media resource", static_cast<int>(type));
        if (code) *code = ZKVE_ERROR_RESOURCE_TYPE_MISMATCH;
        return nullptr;
    }
    // The finite test is needed beside the comparison: NaN < 0 is false, so NaN would pass the
    // second test alone. Zero is allowed because the short form sends it.
    if (!std::isfinite(duration) || duration < 0) {
        androidLogE("createMediaTrack: duration %f refused", duration);
        if (code) *code = ZKVE_ERROR_FAILED;
        return nullptr;
    }
    if (type == ZKVE_RESOURCE_COMPOSITE) {
        // All refusals up to and including this block come before the track is constructed, so
        // they leave nothing to free.
        ZKCompositeImpl* shown = mManager ? mManager->composite(resource.compositeId()) : nullptr;
        if (shown == nullptr) {
            androidLogE("createMediaTrack: composite %s is not in this edit", resource.compositeId().c_str());
            if (code) *code = ZKVE_ERROR_INVALID_RESOURCE;
            return nullptr;
        }
        // Drawing a composite that shows itself would never end.
        if (shown == this || shown->shows(this)) {
            // Example: A already shows B, and a track showing A is asked for in B. Here this is B
            // and shown is A; A->shows(B) finds B among A's tracks, so the call is refused. The
            // pointer comparison covers the direct case of A in A, which shows() would miss.
            androidLogE("createMediaTrack: composite %s would contain itself", resource.compositeId().c_str());
            if (code) *code = ZKVE_ERROR_INVALID_RESOURCE;
            return nullptr;
        }
    }
    ZKVE_ERROR_CODE made = ZKVE_ERROR_NONE;
    auto* track = new ZKMediaTrackImpl(this, resource, duration, &made);
    // Construction cannot return a failure, so validity is asked afterwards. The rejected track
    // was never filed and goes through the same queue as any other picture track.
    if (!track->isValid()) {
        androidLogE("createMediaTrack: the track could not show %s", resource.resourcePath().c_str());
        deleteLater(track);
        // The constructor's own code wins; if it left none, a general one is reported, so a null
        // result is never paired with ZKVE_ERROR_NONE.
        if (code) *code = made != ZKVE_ERROR_NONE ? made : ZKVE_ERROR_INVALID_RESOURCE;
        return nullptr;
    }
    fileTrack(track);
    if (code) *code = ZKVE_ERROR_NONE;
    return track;
}

ZKVEStickerTrack* ZKCompositeImpl::createStickerTrack(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    return createStickerTrack(resource, 0, code);
}

ZKVEStickerTrack* ZKCompositeImpl::createStickerTrack(const ZKVEResource& resource, double duration,
                                                      ZKVE_ERROR_CODE* code) {
    if (mComp == nullptr) {
        androidLogE("createStickerTrack: the composite has no composition");
        if (code) *code = ZKVE_ERROR_FAILED;
        return nullptr;
    }
    ZKVE_ERROR_CODE made = ZKVE_ERROR_NONE;
    // The resource and duration are not examined here as they are for media tracks: the sticker
    // track's constructor and isValid() decide what is usable.
    auto* track = new ZKStickerTrackImpl(this, resource, duration, &made);
    if (!track->isValid()) {
        androidLogE("createStickerTrack: the track could not show %s", resource.resourcePath().c_str());
        deleteLater(track);
        if (code) *code = made != ZKVE_ERROR_NONE ? made : ZKVE_ERROR_INVALID_RESOURCE;
        return nullptr;
    }
    fileTrack(track);
    if (code) *code = ZKVE_ERROR_NONE;
    return track;
}

ZKVETextTrack* ZKCompositeImpl::createTextTrack(double duration, ZKVE_ERROR_CODE* code) {
    if (mComp == nullptr) {
        androidLogE("createTextTrack: the composite has no composition");
        if (code) *code = ZKVE_ERROR_FAILED;
        return nullptr;
    }
    auto* track = new ZKTextTrackImpl(this);
    track->setDuration(duration);
    fileTrack(track);
    if (code) *code = ZKVE_ERROR_NONE;
    return track;
}

ZKVEAudioTrack* ZKCompositeImpl::createAudioTrack(const ZKVEResource& resource, ZKVE_ERROR_CODE* code) {
    return createAudioTrack(resource, 0, code);
}

ZKVEAudioTrack* ZKCompositeImpl::createAudioTrack(const ZKVEResource& resource, double duration,
                                                  ZKVE_ERROR_CODE* code) {
    ZKAudioManagerImpl* audio = mManager ? mManager->audioManagerImpl() : nullptr;
    // Without an audio manager (audio off) there are no audio tracks.
    if (audio == nullptr) {
        if (code) *code = ZKVE_ERROR_AUDIO_DISABLED;
        return nullptr;
    }
    // The audio manager makes the track and receives the caller's code pointer. A null result is
    // passed on unfiled, and a track that was made is known both to the mix and to this composite.
    ZKAudioTrackImpl* track = audio->addAudioTrack(this, resource, duration, code);
    if (track != nullptr) fileTrack(track);
    return track;
}

ZKVETrack* ZKCompositeImpl::createTrackFromJson(const rapidjson::Value& record, ZKVE_ERROR_CODE* code) {
    // Failure is set up front, so every early return below reports it; only the paths that file a
    // track overwrite it.
    if (code) *code = ZKVE_ERROR_FAILED;
    int type = -1;
    if (!record.IsObject() || !Json::readInt(record, "type", type)) {
        androidLogE("createTrackFromJson: the record has no track type");
        return nullptr;
    }
    if (mComp == nullptr) {
        androidLogE("createTrackFromJson: the composite has no composition");
        return nullptr;
    }
    ZKVETrack* track = nullptr;
    switch (type) {
    case ZKVE_TRACK_MEDIA:
        track = new ZKMediaTrackImpl(this, record);
        break;
    case ZKVE_TRACK_STICKER:
        track = new ZKStickerTrackImpl(this, record);
        break;
    case ZKVE_TRACK_TEXT:
        track = new ZKTextTrackImpl(this, record);
        break;
    case ZKVE_TRACK_AUDIO: {
        ZKAudioManagerImpl* audio = mManager ? mManager->audioManagerImpl() : nullptr;
        if (audio == nullptr) {
            androidLogE("createTrackFromJson: audio is off, the audio track is skipped");
            return nullptr;
        }
        // Two tracks of one id would leave one of them unreachable, in the
        // composite and in the mix; checked before the mix takes the new one.
        std::string id;
        // An empty or absent id passes this test, as there is nothing to compare yet. The mix is
        // asked as well as the map because it also holds audio tracks made for other composites.
        if (Json::readString(record, "id", id) && !id.empty() && (mTracks.count(id) != 0 || audio->track(id))) {
            androidLogE("createTrackFromJson: track id %s is taken", id.c_str());
            return nullptr;
        }
        ZKAudioTrackImpl* sound = audio->addTrackFromJson(this, record, nullptr);
        if (sound == nullptr) return nullptr;
        fileTrack(sound);
        if (code) *code = ZKVE_ERROR_NONE;
        return sound;
    }
    default:
        androidLogE("createTrackFromJson: unknown track type %d", type);
        return nullptr;
    }
    if (!track->isValid()) {
        androidLogE("createTrackFromJson: the track of type %d has no usable content", type);
        deleteLater(track);
        return nullptr;
    }
    // Picture tracks are compared after construction, when trackId() gives the id the track really
    // carries. On a clash the track already filed stays and the new one is dropped.
    if (mTracks.count(track->trackId()) != 0) {
        androidLogE("createTrackFromJson: track id %s is taken", track->trackId().c_str());
        deleteLater(track);
        return nullptr;
    }
    fileTrack(track);
    if (code) *code = ZKVE_ERROR_NONE;
    return track;
}

void ZKCompositeImpl::dropAudioTrack(ZKVETrack* track) {
    ZKAudioManagerImpl* audio = mManager ? mManager->audioManagerImpl() : nullptr;
    // The mix must let go of the track before it is deleted, and the id is read from the track
    // while it still exists.
    if (audio != nullptr) audio->removeTrack(track->trackId());
    // No drawing reaches an audio track: it goes at once.
    delete track;
}

// ---- deletion and copies ----

void ZKCompositeImpl::deleteTrack(const std::string& id) {
    auto it = mTracks.find(id);
    if (it == mTracks.end()) return;
    ZKVETrack* doomed = it->second;
    // The group goes first: drawing finds tracks through the groups, not through the map, so once
    // the track has left its group no later frame collects it. Only then is it taken from the map
    // and handed over for deletion. A track in no group has an empty group id and skips this step.
    const std::string groupId = doomed->groupId();
    if (!groupId.empty()) {
        ZKVETrackGroup* owner = group(groupId);
        if (owner) owner->removeTrack(id);
    }
    mTracks.erase(it);
    if (doomed->trackType() == ZKVE_TRACK_AUDIO) {
        dropAudioTrack(doomed);
        return;
    }
    // The GL thread may be drawing it now; it goes before the next frame.
    deleteLater(doomed);
}

ZKVETrack* ZKCompositeImpl::cloneTrack(const std::string& id) {
    auto it = mTracks.find(id);
    if (it == mTracks.end()) return nullptr;
    // Audio copies must be registered with the mix, which the other overload does; picture tracks
    // copy themselves through clone().
    if (it->second->trackType() == ZKVE_TRACK_AUDIO) return cloneTrack(it->second);
    auto* render = dynamic_cast<ZKRenderTrackImpl*>(it->second);
    ZKRenderTrackImpl* copy = render ? render->clone() : nullptr;
    if (copy == nullptr) return nullptr;
    fileTrack(copy);
    return copy;
}

// The source may belong to another composite: each copy is constructed with this composite as its
// owner and filed here, which is what copying a whole composite needs. The copy joins no group.
ZKVETrack* ZKCompositeImpl::cloneTrack(ZKVETrack* source) {
    if (source == nullptr || mComp == nullptr) return nullptr;
    ZKVETrack* copy = nullptr;
    switch (source->trackType()) {
    case ZKVE_TRACK_MEDIA:
        if (auto* media = dynamic_cast<ZKMediaTrackImpl*>(source)) copy = new ZKMediaTrackImpl(this, media);
        break;
    case ZKVE_TRACK_STICKER:
        if (auto* sticker = dynamic_cast<ZKStickerTrackImpl*>(source)) copy = new ZKStickerTrackImpl(this, sticker);
        break;
    case ZKVE_TRACK_TEXT:
        if (auto* text = dynamic_cast<ZKTextTrackImpl*>(source)) copy = new ZKTextTrackImpl(this, text);
        break;
    case ZKVE_TRACK_AUDIO: {
        ZKAudioManagerImpl* audio = mManager ? mManager->audioManagerImpl() : nullptr;
        auto* sound = dynamic_cast<ZKAudioTrackImpl*>(source);
        // The audio manager makes the copy so that it enters the mix; with audio off, copy stays
        // null and the call returns null.
        if (audio != nullptr && sound != nullptr) copy = audio->addTrackByCopy(this, sound, nullptr);
        break;
    }
    default:
        break;
    }
    if (copy == nullptr) return nullptr;
    fileTrack(copy);
    return copy;
}

ZKVETrack* ZKCompositeImpl::track(const std::string& id) {
    auto it = mTracks.find(id);
    return it == mTracks.end() ? nullptr : it->second;
}

// Returned by value, so a caller can create or delete tracks while walking the result. The
// pointers still belong to the composite and die with deleteTrack().
std::map<std::string, ZKVETrack*> ZKCompositeImpl::tracks() { return mTracks; }

// ---- hit tests ----

std::vector<ZKVETrack*> ZKCompositeImpl::hitTracks(float x, float y, int type, bool all) {
    std::vector<ZKVETrack*> hits;
    if (type == ZKVE_TRACK_AUDIO) return hits;
    std::lock_guard<std::mutex> lock(mMutex);
    // Walks backwards because later groups, and later tracks within a group, are drawn over
    // earlier ones. With groups [1, 2] and [3] the order of testing is 3, 2, 1, so the first hit
    // is the topmost track.
    for (auto g = mGroups.rbegin(); g != mGroups.rend(); ++g) {
        const std::vector<ZKVETrack*> list = (*g)->tracks();
        for (auto t = list.rbegin(); t != list.rend(); ++t) {
            ZKVETrack* track = *t;
            if (track->trackType() == ZKVE_TRACK_AUDIO || !track->enabled()) continue;
            // A negative type means no filter; hitTest and hitTestEx without a type pass -1.
            if (type >= 0 && track->trackType() != type) continue;
            auto* render = dynamic_cast<ZKRenderTrackImpl*>(track);
            if (render == nullptr || !render->trackHitTest(x, y)) continue;
            hits.push_back(track);
            if (!all) return hits;
        }
    }
    return hits;
}

ZKVETrack* ZKCompositeImpl::hitTest(float x, float y) {
    std::vector<ZKVETrack*> hits = hitTracks(x, y, -1, false);
    return hits.empty() ? nullptr : hits.front();
}

ZKVETrack* ZKCompositeImpl::hitTest(float x, float y, ZKVETrackType type) {
    std::vector<ZKVETrack*> hits = hitTracks(x, y, type, false);
    return hits.empty() ? nullptr : hits.front();
}

std::vector<ZKVETrack*> ZKCompositeImpl::hitTestEx(float x, float y) { return hitTracks(x, y, -1, true); }

std::vector<ZKVETrack*> ZKCompositeImpl::hitTestEx(float x, float y, ZKVETrackType type) {
    return hitTracks(x, y, type, true);
}

// ---- what the drawing and the frame cache walk ----

std::vector<std::vector<ZKRenderTrackImpl*>> ZKCompositeImpl::visibleTracks() {
    std::vector<std::vector<ZKRenderTrackImpl*>> lanes;
    std::lock_guard<std::mutex> lock(mMutex);
    lanes.reserve(mGroups.size());
    for (ZKVETrackGroup* group : mGroups) {
        // A lane is added even when nothing in the group is visible. Keeping groups apart matters
        // to draw(), which pairs a track only with the next one of its own lane for a transition.
        lanes.emplace_back();
        for (ZKVETrack* track : group->tracks()) {
            if (track->trackType() == ZKVE_TRACK_AUDIO || !track->enabled()) continue;
            auto* render = dynamic_cast<ZKRenderTrackImpl*>(track);
            if (render && render->visibleAtCurrentTime()) lanes.back().push_back(render);
        }
    }
    // The pointers outlive the lock: draw() uses them after it is released. That is why
    // deleteTrack() queues picture tracks for the GL thread instead of deleting them at once.
    return lanes;
}

void ZKCompositeImpl::generateSourceTime(const TimeUnit& time, std::map<std::string, std::vector<double>>& sourceTimes) {
    std::vector<ZKRenderTrackImpl*> visible;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (ZKVETrackGroup* group : mGroups) {
            for (ZKVETrack* track : group->tracks()) {
                if (track->trackType() == ZKVE_TRACK_AUDIO || !track->visibleAtTime(time.seconds())) continue;
                if (auto* render = dynamic_cast<ZKRenderTrackImpl*>(track)) visible.push_back(render);
            }
        }
    }
    // Runs after the lock is released, so the tracks' own work, which may reach into other
    // composites, does not hold up this one's group list.
    for (ZKRenderTrackImpl* track : visible) track->generateSourceTime(time, sourceTimes);
}

// ---- audio placement ----

void ZKCompositeImpl::updateTracksAudio(bool toNested) {
    for (auto& entry : mTracks) {
        ZKVETrack* track = entry.second;
        // Audio tracks take the new placement at the next push.
        if (auto* sound = dynamic_cast<ZKAudioTrackImpl*>(track)) sound->markDirty();
        ZKCompositeImpl* shown = shownComposite(mManager, track);
        if (shown == nullptr) continue;
        // Without toNested, the tracks that show composites only refresh their own time line; the
        // placement stored in the shown composites is not touched from here.
        if (!toNested) {
            if (auto* render = dynamic_cast<ZKRenderTrackImpl*>(track)) render->updateTimeLine();
            continue;
        }
        auto* render = dynamic_cast<ZKRenderTrackImpl*>(track);
        // A speed of 0 would divide by zero below, so 1 is used for the divisions.
        const double speed = mAudioExtraData.speed != 0 ? mAudioExtraData.speed : 1.0;
        ZKAudioExtraData nested;
        // Local times become root times as offset + time / speed. Example: offset 2, speed 2, and
        // a track with start time 4, display time 6 and duration 2. The nested offset is 2 + 4/2 =
        // 4, and the clip runs from 2 + 6/2 = 5 to 2 + 8/2 = 6.
        nested.offset = mAudioExtraData.offset + track->trackStartTime() / speed;
        // The clip is intersected with the one inherited from outside, so a nested composite is
        // never heard beyond the range of the composite that shows it.
        nested.clipStart = std::max(mAudioExtraData.clipStart, mAudioExtraData.offset + track->trackDisplayTime() / speed);
        nested.clipEnd = std::min(mAudioExtraData.clipEnd,
                                  mAudioExtraData.offset + (track->trackDisplayTime() + track->trackDuration()) / speed);
        // Speeds multiply down the nesting: an average speed of 1.5 inside a composite running at
        // 2 gives 3.
        nested.speed = static_cast<float>((render ? render->averageSpeed() : 1.0) * mAudioExtraData.speed);
        nested.enabled = mAudioExtraData.enabled && track->enabled();
        // Recurses through setAudioExtraData(), which calls this method again on the shown
        // composite, so one change reaches every level below it.
        shown->setAudioExtraData(nested);
    }
}

void ZKCompositeImpl::setAudioExtraData(const ZKAudioExtraData& data) {
    const ZKAudioExtraData& now = mAudioExtraData;
    // An unchanged placement ends the walk here, so a whole branch of nested composites is skipped
    // and its audio tracks are not marked dirty for nothing.
    if (VeSecondsEqual(data.offset, now.offset, true) && VeSecondsEqual(data.clipStart, now.clipStart, true) &&
        VeSecondsEqual(data.clipEnd, now.clipEnd, true) && std::fabs(data.speed - now.speed) <= 1e-6f &&
        data.enabled == now.enabled)
        return;
    mAudioExtraData = data;
    updateTracksAudio(true);
}

// ---- clearing ----

void ZKCompositeImpl::releaseTracks() {
    std::vector<ZKVETrackGroup*> groups;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // The list is emptied under the lock and the groups are deleted outside it, so anyone who
        // takes the lock afterwards finds no groups rather than dying ones.
        groups.swap(mGroups);
    }
    for (ZKVETrackGroup* g : groups) delete g;
    std::map<std::string, ZKVETrack*> doomed;
    doomed.swap(mTracks);
    for (auto& entry : doomed) {
        // Unlike deleteTrack(), this deletes picture tracks on the calling thread at once, so no
        // frame of this composite may be in progress.
        if (entry.second->trackType() == ZKVE_TRACK_AUDIO)
            dropAudioTrack(entry.second);
        else
            delete entry.second;
    }
}

void ZKCompositeImpl::clear() {
    // Tracks and transition objects go while the composition still exists, since their layers are
    // linked to it.
    releaseTracks();
    releaseTransitionObjects();
    if (mComp == nullptr) return;
    if (!mComp->isMainComp()) {
        RenderManager* renderer = mManager ? mManager->render() : nullptr;
        if (renderer != nullptr) renderer->removeComp(mComp->name(), true);
    }
    // From here on draw() returns at once and creating picture tracks fails, until another
    // composition is set.
    mComp = nullptr;
}

} // namespace ZKEdit
