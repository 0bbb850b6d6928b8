/*
 * Keeps a track's placement and levels in two forms at once: the stored start, offset and
 * duration, whose offset and duration count seconds of the file, and the engine description, whose
 * points are seconds of the composite's timeline. Setters first compare with the current value,
 * then change both forms inside edit(), which marks the description dirty until takeChanges()
 * hands a copy over. The engine's enabled flag is derived from the user's switch and the group
 * membership together. Loading applies a record's times at speed 1 and its speed last, then marks
 * the track changed.
 */
#include "edit/ZKAudioTrackImpl.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/Unique.h"
#include "core/VeSeconds.h"
#include "edit/ZKCompositeImpl.h"
#include "edit/ZKMediaFilePackage.h"
#include "edit/ZKPackagePath.h"
#include "media/VideoSequenceData.h"

#include <cmath>

namespace ZKEdit {

using ZKVideoEngine::Audio::AudioData;
using ZKVideoEngine::Audio::AudioTrackInfo;
namespace Json = ZKVideoEngine::Core::Json;

namespace {

// Compares as floats because the description holds floats: a double that rounds to the stored
// value counts as unchanged and causes no push. From 16 up, neighbouring floats lie more than 1e-6
// apart, so there only values rounding to the same float match.
bool sameFloat(double a, double b) { return std::fabs(float(a) - float(b)) <= 1e-6f; }

// Speed is a divisor in every retiming, so zero must not get through; the isfinite() test also
// stops NaN and infinity.
bool usableSpeed(float speed, const char* what) {
    if (std::isfinite(speed) && speed > 0) return true;
    androidLogE("%s: speed %f refused, it must be a positive number", what, speed);
    return false;
}

// sameFloat() is false for NaN, so without this check a NaN would pass the setters' comparison and
// end up in the points. Negative times are accepted.
bool finiteTime(double t, const char* what) {
    if (std::isfinite(t)) return true;
    androidLogE("%s: time %f refused, it is not a number", what, t);
    return false;
}

} // namespace

// No lock is taken, since no other thread can know the object yet. A duration within 1e-6 of zero
// is replaced by the resource's own length.
ZKAudioTrackImpl::ZKAudioTrackImpl(ZKCompositeImpl* composite, const ZKVEResource& resource, double duration)
    : mComposite(composite), mInfo(new AudioTrackInfo()) {
    mInfo->id = ZKVideoEngine::Core::Unique::GenerateID();
    mInfo->enabled = false;
    setResourceAndSequence(resource);
    const double d = std::fabs(duration) <= 1e-6 ? resource.duration() : duration;
    if (!sameFloat(d, mInfo->outPoint - mInfo->inPoint)) {
        // The duration given is timeline time, while the stored one counts seconds of the file,
        // hence the factor.
        mDurationFile = d * mInfo->speed;
        mInfo->outPoint = float(mInfo->inPoint + d);
        mDirty = true;
    }
}

// The group id and the internal switch are not copied, so the copy belongs to no group and
// setEnable(true) alone does not turn it on in the engine; addToGroup() does. The other track must
// not be null.
ZKAudioTrackImpl::ZKAudioTrackImpl(ZKCompositeImpl* composite, ZKAudioTrackImpl* other)
    : mComposite(composite), mInfo(new AudioTrackInfo()) {
    mStart = other->mStart;
    mOffset = other->mOffset;
    mDurationFile = other->mDurationFile;
    mResource = other->mResource;
    mEnabled = other->mEnabled;
    *mInfo = other->audioTrackInfo();
    mInfo->id = ZKVideoEngine::Core::Unique::GenerateID();
    mInfo->enabled = false;
}

ZKAudioTrackImpl::ZKAudioTrackImpl(ZKCompositeImpl* composite, const rapidjson::Value& record)
    : mComposite(composite), mInfo(new AudioTrackInfo()) {
    // Generated before loading, so a record without an id still gives a track that has one.
    mInfo->id = ZKVideoEngine::Core::Unique::GenerateID();
    loadFromJson(record);
    std::lock_guard<std::mutex> lock(mInfoMutex);
    mInfo->enabled = false;
}

ZKAudioTrackImpl::~ZKAudioTrackImpl() { delete mInfo; }

// Takes no lock and sets no dirty mark: outside a constructor the caller must hold mInfoMutex and
// mark the track itself, as loadFromJson() does.
void ZKAudioTrackImpl::setResourceAndSequence(const ZKVEResource& resource) {
    mResource = resource;
    AudioTrackInfo& info = *mInfo;
    // Emptied first, so a track that changes from a sequence to a plain file keeps none of the old
    // items.
    info.sequence = ZKVideoEngine::Audio::AudioSequenceData();
    // A resource that cannot be opened leaves an empty path, which the mixer refuses.
    info.path = resource.isValid() ? resource.resourcePath() : std::string();
    info.sourceDuration = float(resource.duration());
    if (resource.fileType() != ZKVE_MEDIA_FILE_VIDEO_SEQUENCE) return;
    ZKMediaFilePackage package(resource.resourcePath(), resource.videoSequenceDelegate());
    const ZKVideoEngine::Core::VideoSequenceData* seq = package.videoSequenceData();
    if (seq == nullptr) return;
    info.sequence.sampleRate = double(seq->sampleRate);
    info.sequence.channels = seq->channels;
    for (const auto& item : seq->items) {
        AudioData data;
        data.duration = item.duration;
        data.path = item.path;
        info.sequence.items.push_back(data);
    }
}

// ---- switches ----

bool ZKAudioTrackImpl::isValid() { return mResource.isValid(); }
// Answers with the user's switch, which can be on while the engine's flag is off because the track
// is in no group.
bool ZKAudioTrackImpl::enabled() { return mEnabled; }

// The engine plays the track only when both switches are on: one the user turned off stays silent
// when it joins a group. An unchanged result leaves the dirty mark alone, so it causes no push.
void ZKAudioTrackImpl::applyEnabled() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    const bool on = mEnabled && mInternalEnabled;
    if (mInfo->enabled == on) return;
    mInfo->enabled = on;
    mDirty = true;
}

void ZKAudioTrackImpl::setEnable(bool enable) {
    mEnabled = enable;
    applyEnabled();
}

void ZKAudioTrackImpl::setInternalEnable(bool enable) {
    mInternalEnabled = enable;
    applyEnabled();
}

void ZKAudioTrackImpl::addToGroup(const std::string& groupId) {
    mGroupId = groupId;
    setInternalEnable(true);
}

void ZKAudioTrackImpl::removeFromGroup() {
    mGroupId.clear();
    setInternalEnable(false);
}

bool ZKAudioTrackImpl::loop() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    return mInfo->loop;
}

void ZKAudioTrackImpl::setLoop(bool loop) {
    // The getter takes and releases the lock before edit() takes it again. The mutex is not
    // recursive, so calling a getter inside the edit() function would deadlock; the other setters
    // follow the same order.
    if (this->loop() == loop) return;
    edit([&](AudioTrackInfo& i) { i.loop = loop; });
}

// ---- timing ----

void ZKAudioTrackImpl::setStartTime(double t) {
    if (!finiteTime(t, "setStartTime") || sameFloat(t, trackStartTime())) return;
    // The start is where the file's first second would fall, so the offset and duration are
    // divided by the speed to reach the timeline. With offset 4, duration 6 and speed 2, a start
    // of 10 gives in point 12, out point 15 and stored start 8.
    edit([&](AudioTrackInfo& i) {
        const double v = i.speed;
        i.startTime = float(t);
        i.inPoint = float(t + mOffset / v);
        i.outPoint = float(t + (mOffset + mDurationFile) / v);
        mStart = double(i.inPoint) - mOffset;
    });
}

void ZKAudioTrackImpl::setOffsetTime(double x) {
    if (!finiteTime(x, "setOffsetTime") || sameFloat(x, trackOffsetTime())) return;
    // The offset comes in as timeline seconds and the start stays put, so the in and out points
    // shift together and the length is kept. At speed 2 and start 10, an offset of 3 stores 6,
    // sets the in point to 13 and the stored start to 7.
    edit([&](AudioTrackInfo& i) {
        const double v = i.speed;
        mOffset = v * x;
        i.inPoint = float(i.startTime + x);
        i.outPoint = float(i.inPoint + mDurationFile / v);
        mStart = double(i.inPoint) - mOffset;
    });
}

void ZKAudioTrackImpl::setDuration(double x) {
    if (!finiteTime(x, "setDuration") || sameFloat(x, trackDuration())) return;
    // Only the out point moves. At speed 2, a length of 3 on the timeline is stored as 6 seconds
    // of the file.
    edit([&](AudioTrackInfo& i) {
        mDurationFile = i.speed * x;
        i.outPoint = float(i.inPoint + x);
    });
}

void ZKAudioTrackImpl::moveToTime(double t) {
    if (!finiteTime(t, "moveToTime") || sameFloat(t, trackDisplayTime())) return;
    // Moves the in point, what is heard first, rather than the start. Offset and duration are
    // kept, and the other points are recomputed around t.
    edit([&](AudioTrackInfo& i) {
        const double v = i.speed;
        mStart = t - mOffset;
        i.inPoint = float(t);
        i.startTime = float(t - mOffset / v);
        i.outPoint = float(t + mDurationFile / v);
    });
}

void ZKAudioTrackImpl::setSpeed(float w) {
    if (!usableSpeed(w, "setSpeed") || sameFloat(w, speed())) return;
    setSpeedInternal(w, true);
}

// With retime the in point is the fixed one. Stored start 8, offset 4 and duration 6 give in point
// 12 at any speed; start and out point are 8 and 18 at speed 1, 10 and 15 at speed 2. Without it
// the points stay as they were and fit the new speed only once the caller has set them again.
void ZKAudioTrackImpl::setSpeedInternal(float w, bool retime) {
    if (!usableSpeed(w, "setSpeedInternal")) return;
    edit([&](AudioTrackInfo& i) {
        i.speed = w;
        if (!retime) return;
        i.inPoint = float(mStart + mOffset);
        i.startTime = float(i.inPoint - mOffset / w);
        i.outPoint = float(i.inPoint + mDurationFile / w);
    });
}

double ZKAudioTrackImpl::trackStartTime() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    return mInfo->startTime;
}

double ZKAudioTrackImpl::trackDisplayTime() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    return mInfo->inPoint;
}

double ZKAudioTrackImpl::trackOffsetTime() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    // Timeline seconds: the stored offset divided by the speed, so 4 seconds of the file read as 2
    // at speed 2.
    return double(mInfo->inPoint) - double(mInfo->startTime);
}

double ZKAudioTrackImpl::trackDuration() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    return double(mInfo->outPoint) - double(mInfo->inPoint);
}

double ZKAudioTrackImpl::trackSourceDuration() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    // The file's whole length as it would last on the timeline: 10 seconds at speed 2 give 5.
    return double(mInfo->sourceDuration) / mInfo->speed;
}

bool ZKAudioTrackImpl::visibleAtTime(double t) {
    const double display = trackDisplayTime();
    using namespace ZKVideoEngine::Core;
    // The in point counts and the out point does not, so of two tracks that meet at 15 only the
    // later one is visible there.
    return VeSecondsGEqualThan(t, display, true) && VeSecondsLessThan(t, display + trackDuration(), true);
}

// ---- levels ----

void ZKAudioTrackImpl::setFadeInDuration(double seconds) {
    if (!finiteTime(seconds, "setFadeInDuration") || sameFloat(seconds, fadeInDuration())) return;
    edit([&](AudioTrackInfo& i) { i.fadeIn = float(seconds); });
}

void ZKAudioTrackImpl::setFadeOutDuration(double seconds) {
    if (!finiteTime(seconds, "setFadeOutDuration") || sameFloat(seconds, fadeOutDuration())) return;
    edit([&](AudioTrackInfo& i) { i.fadeOut = float(seconds); });
}

void ZKAudioTrackImpl::setVolume(float volume) {
    if (sameFloat(volume, this->volume())) return;
    edit([&](AudioTrackInfo& i) { i.volume = volume; });
}

void ZKAudioTrackImpl::setPitch(float pitch) {
    if (sameFloat(pitch, this->pitch())) return;
    edit([&](AudioTrackInfo& i) { i.pitch = pitch; });
}

double ZKAudioTrackImpl::fadeInDuration() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    return mInfo->fadeIn;
}

double ZKAudioTrackImpl::fadeOutDuration() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    return mInfo->fadeOut;
}

float ZKAudioTrackImpl::volume() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    return mInfo->volume;
}

float ZKAudioTrackImpl::pitch() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    return mInfo->pitch;
}

float ZKAudioTrackImpl::speed() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    return mInfo->speed;
}

// ---- identity and the engine side ----

std::string ZKAudioTrackImpl::trackId() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    return mInfo->id;
}

ZKVEComposite* ZKAudioTrackImpl::composite() { return mComposite; }

AudioTrackInfo ZKAudioTrackImpl::audioTrackInfo() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    return *mInfo;
}

// The caller owns the new track, which belongs to the same composite.
ZKAudioTrackImpl* ZKAudioTrackImpl::clone() { return new ZKAudioTrackImpl(mComposite, this); }

// The stored start, offset and file duration are not touched, so toJson() and the next retiming
// still work from the earlier ones.
void ZKAudioTrackImpl::setByInfo(const AudioTrackInfo& info) {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    AudioTrackInfo& i = *mInfo;
    i.startTime = info.startTime;
    i.inPoint = info.inPoint;
    i.outPoint = info.outPoint;
    i.clipStart = info.clipStart;
    i.clipEnd = info.clipEnd;
    i.volume = info.volume;
    i.fadeIn = info.fadeIn;
    i.fadeOut = info.fadeOut;
    i.speed = info.speed;
    i.pitch = info.pitch;
    i.loop = info.loop;
    i.enabled = info.enabled;
    i.sequence = info.sequence;
}

// Also restores the id saved in a record. The dirty mark is left alone, so a new id by itself
// causes no push.
void ZKAudioTrackImpl::setEngineId(const std::string& id) {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    mInfo->id = id;
}

void ZKAudioTrackImpl::markDirty() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    mDirty = true;
}

bool ZKAudioTrackImpl::isDirty() {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    return mDirty;
}

// The copy and the clearing share one lock: an edit made before is in the copy, one made after
// sets the mark again. When it returns false, out is untouched.
bool ZKAudioTrackImpl::takeChanges(AudioTrackInfo& out) {
    std::lock_guard<std::mutex> lock(mInfoMutex);
    if (!mDirty) return false;
    out = *mInfo;
    mDirty = false;
    return true;
}

// ---- the record ----

void ZKAudioTrackImpl::toJson(ZKJsonWriter& writer) {
    // One copy serves the whole record, so its levels belong to the same moment and the lock is
    // not held while writing.
    const AudioTrackInfo info = audioTrackInfo();
    writer.StartObject();
    writer.Key("type");
    writer.Int(ZKVE_TRACK_AUDIO);
    writer.Key("pack");
    writer.String(mResource.resourcePath().c_str());
    // A video sequence's "pack" is its description text, which only reads
    // back as a sequence when the record says what kind of resource it was.
    writer.Key("pack_type");
    writer.Int(mResource.resourceType());
    writer.Key("id");
    writer.String(info.id.c_str());
    // The user's switch is saved, not the engine's flag, which is also off for a track outside a
    // group.
    writer.Key("enable");
    writer.Bool(mEnabled);
    writer.Key("start");
    writer.Double(mStart);
    writer.Key("offset");
    writer.Double(mOffset);
    writer.Key("dur");
    writer.Double(mDurationFile);
    writer.Key("vol");
    writer.Double(info.volume);
    writer.Key("fade_in");
    writer.Double(info.fadeIn);
    writer.Key("fade_out");
    writer.Double(info.fadeOut);
    writer.Key("speed");
    writer.Double(info.speed);
    writer.Key("pitch");
    writer.Double(info.pitch);
    writer.Key("loop");
    writer.Bool(info.loop);
    writer.EndObject();
}

void ZKAudioTrackImpl::loadFromJson(const rapidjson::Value& record) {
    if (!record.IsObject()) {
        androidLogE("audio track record refused: not an object");
        return;
    }
    std::string pack;
    if (Json::readString(record, "pack", pack) && ZKMediaFilePackage::isVideoSequenceText(pack)) {
        // A sequence text's own paths are checked by the sequence reader.
    } else if (!pack.empty() && ZKPackagePath::refuseRecordPath(pack)) {
        pack.clear();
    }
    if (!pack.empty()) {
        // Used when the record has no "pack_type". A sequence needs both the type and a text that
        // looks like one; otherwise the pack is taken as an audio file.
        int packType = ZKVE_RESOURCE_AUDIO_FILE;
        Json::readInt(record, "pack_type", packType);
        const bool sequence = packType == ZKVE_RESOURCE_MEDIA_FILE && ZKMediaFilePackage::isVideoSequenceText(pack);
        // Held only for this block, because the setters called below take the same lock.
        std::lock_guard<std::mutex> lock(mInfoMutex);
        setResourceAndSequence(sequence ? ZKVEResource(pack, nullptr) : ZKVEResource(ZKVE_RESOURCE_AUDIO_FILE, pack));
    }
    // Start, offset and duration are file-time values: applied at speed 1
    // they restore S, O and D; the saved speed then retimes them.
    setSpeedInternal(1.f, false);
    // Held back until the loop is done: setOffsetTime() and setDuration() multiply by the current
    // speed, so at speed 2 a saved offset of 4 would be stored as 8. At speed 1 the times also
    // come out the same in whatever order the members stand.
    float speed = 1.f;
    for (auto m = record.MemberBegin(); m != record.MemberEnd(); ++m) {
        const std::string key = m->name.GetString();
        const rapidjson::Value& v = m->value;
        float f = 0;
        bool b = false;
        if (key == "id" && v.IsString()) {
            setEngineId(v.GetString());
        } else if ((key == "enable" || key == "c_enable") && Json::takeBool(v, b)) {
            mEnabled = b;
        } else if (key == "loop" && Json::takeBool(v, b)) {
            setLoop(b);
        } else if (!v.IsNumber() || !Json::takeFloat(v, f) || !std::isfinite(f)) {
            continue;
        } else if (key == "start") {
            setStartTime(f);
        } else if (key == "offset") {
            setOffsetTime(f);
        } else if (key == "dur") {
            setDuration(f);
        } else if (key == "vol") {
            setVolume(f);
        } else if (key == "fade_in") {
            setFadeInDuration(f);
        } else if (key == "fade_out") {
            setFadeOutDuration(f);
        } else if (key == "pitch") {
            setPitch(f);
        } else if (key == "speed") {
            speed = f;
        }
    }
    if (std::isfinite(speed) && speed > 0) {
        setSpeedInternal(speed, true);
    } else {
        androidLogE("audio track record: speed %f refused, it plays at 1", speed);
    }
    // The loop wrote mEnabled directly, so the engine's flag is brought in line here.
    applyEnabled();
    // Replacing the resource sets no mark of its own, and the setters skip unchanged values, so
    // the push is asked for explicitly.
    markDirty();
}

} // namespace ZKEdit
