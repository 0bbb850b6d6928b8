/*
 * Presents a render composition as a composite of the edit: size, rate, length and current time
 * are read from and written to mComp, and without one the getters answer zero or an empty id. On
 * top of it stands an ordered list of track groups, guarded by mMutex. Changes of length pass
 * through setDurationInFrame(), which also brings the tracks' audio up to date. Copying and
 * loading both build the composition first, then the tracks, then the groups that refer to them.
 */
#include "edit/ZKCompositeImpl.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/TimeUnit.h"
#include "core/Unique.h"
#include "core/VeSeconds.h"
#include "edit/CompositeComp.h"
#include "edit/ZKEditManagerInternal.h"
#include "edit/ZKTrackGroupImpl.h"
#include "engine/gl/Driver.h"
#include "engine/render/RenderManager.h"

#include <cmath>

namespace ZKEdit {

using namespace ZKVideoEngine::Core;

// Creates no composition; setCurrentComp() can supply one later.
ZKCompositeImpl::ZKCompositeImpl(ZKEditManagerInternal* manager) : mManager(manager) {}

ZKCompositeImpl::ZKCompositeImpl(ZKEditManagerInternal* manager, int width, int height, double fps,
                                 long durationInFrames)
    : mManager(manager) {
    makeComp(width, height, fps, durationInFrames, Unique::GenerateID());
}

// Takes size and rate from the manager and is marked as following it, which makes needRescale()
// true.
ZKCompositeImpl::ZKCompositeImpl(ZKEditManagerInternal* manager, long durationInFrames)
    : mManager(manager), mFollow(true) {
    makeComp(manager->width(), manager->height(), manager->fps(), durationInFrames, Unique::GenerateID());
}

// A refused record leaves the object without a composition, tracks or groups.
ZKCompositeImpl::ZKCompositeImpl(ZKEditManagerInternal* manager, const rapidjson::Value& record) : mManager(manager) {
    loadFromJson(record);
}

ZKCompositeImpl::ZKCompositeImpl(ZKEditManagerInternal* manager, ZKCompositeImpl* source) : mManager(manager) {
    if (source == nullptr) return;
    mFollow = source->mFollow;
    if (source->mComp == nullptr) return;
    // Reads the composition's own rate, since fps() is rounded and would turn 29.97 into 30. The
    // copy gets a new id.
    makeComp(source->width(), source->height(), source->mComp->frameRate(), source->frames(), Unique::GenerateID());
    // Maps each source track to its copy, so the groups can be rebuilt from the copies. A track
    // that could not be cloned has no entry and is left out of its group.
    std::map<ZKVETrack*, ZKVETrack*> copies;
    for (auto& entry : source->mTracks) {
        ZKVETrack* copy = cloneTrack(entry.second);
        if (copy) copies[entry.second] = copy;
    }
    for (ZKVETrackGroup* sourceGroup : source->groups()) {
        ZKVETrackGroup* group = addGroupAtIndex(-1);
        for (ZKVETrack* track : sourceGroup->tracks()) {
            auto it = copies.find(track);
            if (it != copies.end()) group->addTrack(it->second, trackDisplayTimeOf(it->second));
        }
    }
}

ZKCompositeImpl::~ZKCompositeImpl() { clear(); }

// The rate is set before the length, because setDurationInFrame() reads the length back in seconds
// for the audio clip. A negative frame count becomes 0.
void ZKCompositeImpl::makeComp(int width, int height, double fps, long durationInFrames, const std::string& name) {
    const unsigned long count = durationInFrames > 0 ? static_cast<unsigned long>(durationInFrames) : 0;
    mComp = new CompositeComp(mManager->render(), this, width, height, count, name);
    mComp->setFrameRate(fps);
    setDurationInFrame(durationInFrames);
}

ZKVEEditManager* ZKCompositeImpl::editManager() { return mManager ? mManager->facade() : nullptr; }

int ZKCompositeImpl::width() { return mComp ? mComp->width(false) : 0; }
int ZKCompositeImpl::height() { return mComp ? mComp->height(false) : 0; }
// Rounded to a whole number, so 29.97 reads as 30; code that needs the exact rate asks mComp.
int ZKCompositeImpl::fps() { return mComp ? static_cast<int>(std::lround(mComp->frameRate())) : 0; }
long ZKCompositeImpl::frames() { return mComp ? static_cast<long>(mComp->durationFrame()) : 0; }
double ZKCompositeImpl::duration() { return mComp ? mComp->duration() : 0; }
std::string ZKCompositeImpl::uuid() { return mComp ? mComp->name() : std::string(); }
unsigned ZKCompositeImpl::outputTexture() { return mComp ? mComp->getOutputTexture().id : 0; }
void ZKCompositeImpl::unprepare() {
    if (mComp) mComp->unprepare();
}

// Tracks outside any group do not count, and no groups give 0. The lock is held during
// group->duration(), so that call must not come back to a method here that takes mMutex.
double ZKCompositeImpl::contentMaxTime(bool excludeAudio) {
    std::lock_guard<std::mutex> lock(mMutex);
    double longest = 0;
    for (ZKVETrackGroup* group : mGroups) longest = std::max(longest, group->duration(excludeAudio));
    return longest;
}

bool ZKCompositeImpl::isEditManager() { return mManager != nullptr && uuid() == mManager->uuid(); }
bool ZKCompositeImpl::needRescale() { return mFollow || isEditManager(); }

// ---- time ----

void ZKCompositeImpl::setDurationInFrame(long count) {
    if (mComp == nullptr) return;
    mComp->setCompDuration(count > 0 ? static_cast<unsigned long>(count) : 0UL);
    // The clip end follows the new length and must be set before the tracks' audio is updated, or
    // the update would work with the old end.
    mAudioExtraData.clipEnd = duration();
    updateTracksAudio(false);
}

void ZKCompositeImpl::setDuration(double seconds) {
    setDurationInFrame(static_cast<long>(VeSeconds2Frames(seconds, static_cast<double>(fps()), true)));
}

bool ZKCompositeImpl::setCurrentTime(double seconds) {
    if (mComp == nullptr) return false;
    return mComp->setCurrentCompTime(TimeUnit(seconds, mComp->frameRate()));
}

bool ZKCompositeImpl::setCurrentFrame(long frame) {
    if (mComp == nullptr) return false;
    // The cast selects the TimeUnit constructor that counts frames; a double would be taken as
    // seconds.
    return mComp->setCurrentCompTime(TimeUnit(static_cast<int64_t>(frame), mComp->frameRate()));
}

// Prefers the time noted for a frame; the flag is read with acquire before the time it announces.
// Until one is noted, only the edit's root can answer, from its frame counter: frame 45 at 30 fps
// gives 1.5. Others return 0.
double ZKCompositeImpl::shownTime() {
    if (mFrameTimeNoted.load(std::memory_order_acquire)) return mFrameTime.load(std::memory_order_relaxed);
    const bool root = mManager != nullptr && static_cast<ZKCompositeImpl*>(mManager) == this;
    if (!root || mComp == nullptr || !(mComp->frameRate() > 0)) return 0;
    return static_cast<double>(mManager->currentFrame()) / mComp->frameRate();
}

long ZKCompositeImpl::currentFrame() {
    return mComp ? static_cast<long>(mComp->currentLocalTime().frame(false)) : 0;
}

// Frames count from 0, so a composite of 300 frames ends at frame 299. An empty one is always at
// its end.
bool ZKCompositeImpl::isComeToEnd() { return currentFrame() >= frames() - 1; }

// The qualified name calls this class's own setCurrentFrame(), even where a subclass overrides it.
bool ZKCompositeImpl::stepForward() { return ZKCompositeImpl::setCurrentFrame(currentFrame() + 1); }

// ---- groups ----

ZKVETrackGroup* ZKCompositeImpl::addGroupAtIndex(int index) {
    std::lock_guard<std::mutex> lock(mMutex);
    ZKTrackGroupImpl* group = new ZKTrackGroupImpl(this);
    if (index < 0 || static_cast<size_t>(index) >= mGroups.size()) {
        mGroups.push_back(group);
    } else {
        mGroups.insert(mGroups.begin() + index, group);
    }
    return group;
}

ZKVETrackGroup* ZKCompositeImpl::group(const std::string& id) {
    std::lock_guard<std::mutex> lock(mMutex);
    for (ZKVETrackGroup* group : mGroups) {
        if (group->uuid() == id) return group;
    }
    return nullptr;
}

ZKVETrackGroup* ZKCompositeImpl::groupAtIndex(int index) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (index < 0 || static_cast<size_t>(index) >= mGroups.size()) return nullptr;
    return mGroups[static_cast<size_t>(index)];
}

void ZKCompositeImpl::moveGroupTo(const std::string& id, int index) {
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = std::find_if(mGroups.begin(), mGroups.end(), [&id](ZKVETrackGroup* g) { return g->uuid() == id; });
    if (it == mGroups.end()) return;
    ZKVETrackGroup* group = *it;
    // The index applies to the list after the removal, so it is the group's final position: moving
    // A to 2 in A, B, C, D gives B, C, A, D. Values below 1 mean the front, those past the end the
    // back.
    mGroups.erase(it);
    if (index < 1) {
        mGroups.insert(mGroups.begin(), group);
    } else if (static_cast<size_t>(index) < mGroups.size()) {
        mGroups.insert(mGroups.begin() + index, group);
    } else {
        mGroups.push_back(group);
    }
}

void ZKCompositeImpl::deleteGroup(const std::string& id) {
    // The group is taken off the list under the lock but deleted after its release, so its
    // destructor may call methods here that take mMutex without deadlocking.
    ZKVETrackGroup* doomed = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        auto it =
            std::find_if(mGroups.begin(), mGroups.end(), [&id](ZKVETrackGroup* g) { return g->uuid() == id; });
        if (it == mGroups.end()) return;
        doomed = *it;
        mGroups.erase(it);
    }
    // Its tracks leave it and stay in the composite.
    delete doomed;
}

// Returns a copy of the list, so callers such as toJson() can walk it without holding the lock.
// The groups themselves are not copied.
std::vector<ZKVETrackGroup*> ZKCompositeImpl::groups() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mGroups;
}

// ---- composition ----

void ZKCompositeImpl::setCurrentComp(RenderComp* comp) {
    // Runs while mComp still points to the old composition, so clear() can take that one down.
    if (mComp != nullptr) clear();
    mComp = comp;
}

// Needs a current GL context. The shared texture is made once and keeps its size until
// releaseTransitionObjects() drops it; a fresh one is made on each call and not recorded here, so
// the caller must keep its name to delete it. Returns 0 without a renderer or a composition.
unsigned ZKCompositeImpl::getEffectTempTexture(bool fresh) {
    if (!fresh && mTempTexture.id != 0) return mTempTexture.id;
    RenderManager* renderer = mManager ? mManager->render() : nullptr;
    if (renderer == nullptr || mComp == nullptr) return 0;
    const int w = renderer->getSettings()->convertByResolutionRatio(width());
    const int h = renderer->getSettings()->convertByResolutionRatio(height());
    OpenGLSuite* gl = Driver::GL();
    GLuint name = 0;
    gl->glGenTextures(1, &name);
    gl->glBindTexture(GL_TEXTURE_2D, name);
    // Null data reserves the storage but leaves the pixels undefined, so they must be drawn before
    // they are read.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects mipmaps, and with only level 0 present the texture
    // would be incomplete.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    if (fresh) return name;
    mTempTexture = GLTexture(name, false);
    return name;
}

void ZKCompositeImpl::releaseTransitionObjects() {
    OpenGLSuite* gl = Driver::GL();
    // The list may also hold the shared temporary texture or the transition target. Their handles
    // are reset here, so the deletes after the loop do not hit the same name twice.
    for (unsigned& texture : mOwnedTextures) {
        if (texture == mTempTexture.id) mTempTexture = GLTexture();
        if (texture == mTransitionTarget.id) mTransitionTarget = GLTexture();
        gl->glDeleteTextures(1, &texture);
    }
    mOwnedTextures.clear();
    if (mTransitionTarget.id != 0) gl->glDeleteTextures(1, &mTransitionTarget.id);
    if (mTempTexture.id != 0) gl->glDeleteTextures(1, &mTempTexture.id);
    mTransitionTarget = GLTexture();
    mTempTexture = GLTexture();
    delete mTransitionLayer;
    mTransitionLayer = nullptr;
    RenderManager* renderer = mManager ? mManager->render() : nullptr;
    if (renderer && !mTransitionSourceId.empty()) renderer->removeSource(mTransitionSourceId, true);
    // Everything released has been reset by now, so a second call finds nothing to release.
    mTransitionSourceId.clear();
}

// ---- the project document ----

void ZKCompositeImpl::toJson(ZKJsonWriter& writer) {
    writer.StartObject();
    writer.Key("name");
    writer.String(uuid().c_str());
    writer.Key("follow");
    writer.Bool(mFollow);
    writer.Key("width");
    writer.Int(width());
    writer.Key("height");
    writer.Int(height());
    writer.Key("dur_f");
    writer.Int64(frames());
    writer.Key("fps");
    // The exact rate, not the rounded fps(), so a fractional rate survives saving and loading.
    writer.Double(mComp ? mComp->frameRate() : 0.0);
    writer.Key("tracks");
    writer.StartArray();
    writeTracks(writer);
    writer.EndArray();
    writer.Key("groups");
    writer.StartArray();
    for (ZKVETrackGroup* group : groups()) static_cast<ZKTrackGroupImpl*>(group)->toJson(writer);
    writer.EndArray();
    writer.EndObject();
}

void ZKCompositeImpl::loadFromJson(const rapidjson::Value& record) {
    if (!record.IsObject()) return;
    // An empty name is no id: lookups by "" would reach it from anywhere.
    std::string id;
    if (!Json::readString(record, "name", id) || id.empty()) id = Unique::GenerateID();
    int64_t count = 0;
    Json::readInt64(record, "dur_f", count);
    if (count < 0) count = 0;
    // The manager is itself a composite whose composition already exists, so only the length is
    // taken from the record; its name, size and rate are not applied.
    if (mManager == this) {
        if (mManager->render() == nullptr) {
            androidLogE("ZKEditManger renderer not created");
            return;
        }
        setDurationInFrame(static_cast<long>(count));
    } else {
        bool follow = false;
        Json::readBool(record, "follow", follow);
        mFollow = follow;
        int w = mManager->width(), h = mManager->height();
        double rate = mManager->fps();
        if (!follow) {
            // Zeroed so that a missing member is refused below instead of silently taking the
            // manager's value.
            w = 0;
            h = 0;
            rate = 0;
            Json::readInt(record, "width", w);
            Json::readInt(record, "height", h);
            Json::readDouble(record, "fps", rate);
        }
        // Written as !(rate > 0) so that NaN is refused too. Returning here also skips the
        // record's tracks and groups.
        if (w <= 0 || h <= 0 || !RenderManager::sizeInRange(w, h) || !(rate > 0) || rate > 1000) {
            androidLogE("composite %s: size %d x %d at %f fps refused", id.c_str(), w, h, rate);
            return;
        }
        makeComp(w, h, rate, static_cast<long>(count), id);
    }
    // Tracks are created before the groups, so that a group being loaded can find its tracks in
    // the composite.
    const rapidjson::Value* trackList = Json::member(record, "tracks");
    if (trackList && trackList->IsArray()) {
        for (rapidjson::SizeType i = 0; i < trackList->Size(); ++i) createTrackFromJson((*trackList)[i], nullptr);
    }
    const rapidjson::Value* groupList = Json::member(record, "groups");
    if (groupList && groupList->IsArray()) {
        for (rapidjson::SizeType i = 0; i < groupList->Size(); ++i) {
            // Inserting at i keeps the record's order and places its groups ahead of any already
            // in the list.
            ZKVETrackGroup* group = addGroupAtIndex(static_cast<int>(i));
            static_cast<ZKTrackGroupImpl*>(group)->loadFromJson((*groupList)[i]);
        }
    }
}

} // namespace ZKEdit
