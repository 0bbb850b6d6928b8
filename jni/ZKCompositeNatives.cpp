// Natives of com.velmora.zkedit.ZKComposite. Most name the sub-composite by
// the edit-manager handle and its id and look it up on every call; the id
// natives, nTrack, nTracks and the hit tests take a composite handle.

#include "edit/ZKVEAudioTrack.h"
#include "edit/ZKVEComposite.h"
#include "edit/ZKVEEditManager.h"
#include "edit/ZKVEMediaTrack.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVEStickerTrack.h"
#include "edit/ZKVETextTrack.h"
#include "edit/ZKVETrackGroup.h"
#include "jni/ZKJNIConvert.h"

#include <jni.h>

using namespace ZKEdit;

namespace {

// The manager's sub-composite of that id; null for a manager of 0, a null id
// or an id no composite has.
ZKVEComposite* compositeOf(JNIEnv* env, jlong manager, jstring compositeId) {
    // The id is resolved afresh on each call, so Java can hold a manager handle and an id instead
    // of a composite pointer. An id that no longer names a composite then gives null, and the
    // natives below turn that into their fallback value.
    auto* m = zkjni::fromHandle<ZKVEEditManager>(manager);
    std::string id;
    // The manager is tested first: with a handle of 0 the string is not converted at all. id is
    // filled by toStdString, so it may be read only after that call has returned true.
    if (!m || !zkjni::toStdString(env, compositeId, &id)) return nullptr;
    return m->composite(id);
}

// The other way in, with no lookup: the number is taken as a composite pointer, so it must come
// from nComposite here or from ZKEditManager's nComposite or nCreateComposite, and the composite
// must still exist. Passing an edit-manager handle meant for compositeOf would be a type mix-up
// that the compiler can't see, as both are jlong.
ZKVEComposite* compositeHandle(jlong composite) {
    return zkjni::fromHandle<ZKVEComposite>(composite);
}

} // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_velmora_zkedit_ZKComposite_nEditManager(JNIEnv* env, jclass, jlong composite) {
    ZKVEComposite* c = compositeHandle(composite);
    return c ? zkjni::toJString(env, c->uuid()) : nullptr;
}

// Bridges the two ways of naming a composite: it takes manager and id and gives the handle that
// nTrack, nTracks and the hit tests expect.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKComposite_nComposite(JNIEnv* env, jclass, jlong manager,
                                                                      jstring compositeId) {
    return zkjni::toHandle(compositeOf(env, manager, compositeId));
}

JNIEXPORT jstring JNICALL Java_com_velmora_zkedit_ZKComposite_nCompositeId(JNIEnv* env, jclass, jlong composite) {
    ZKVEComposite* c = compositeHandle(composite);
    return c ? zkjni::toJString(env, c->uuid()) : nullptr;
}

// A composite that isn't found gives a null array, whereas ZKEditManager's nSize answers 0 by 0
// for a missing manager. Java needs a null test here.
JNIEXPORT jintArray JNICALL Java_com_velmora_zkedit_ZKComposite_nCompositeSize(JNIEnv* env, jclass, jlong manager,
                                                                              jstring compositeId) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    return c ? zkjni::toJSize(env, c->width(), c->height()) : nullptr;
}

// Falls back to 0.0, not to the 1.0 that ZKEditManager's nFps uses, so a caller that divides by
// the rate must check it first.
JNIEXPORT jdouble JNICALL Java_com_velmora_zkedit_ZKComposite_nFps(JNIEnv* env, jclass, jlong manager,
                                                                  jstring compositeId) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    return c ? static_cast<jdouble>(c->fps()) : 0.0;
}

JNIEXPORT jdouble JNICALL Java_com_velmora_zkedit_ZKComposite_nDuration(JNIEnv* env, jclass, jlong manager,
                                                                       jstring compositeId) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    return c ? c->duration() : 0.0;
}

// The length as a frame count; nDuration gives it in seconds. 0 also stands for a composite that
// wasn't found.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKComposite_nDurationInFrame(JNIEnv* env, jclass, jlong manager,
                                                                            jstring compositeId) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    return c ? static_cast<jlong>(c->frames()) : 0;
}

// jboolean is an 8-bit integer, so the flag is compared with JNI_FALSE and any nonzero value
// counts as true.
JNIEXPORT jdouble JNICALL Java_com_velmora_zkedit_ZKComposite_nContentMaxTime(JNIEnv* env, jclass, jlong manager,
                                                                             jstring compositeId,
                                                                             jboolean excludeAudio) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    return c ? c->contentMaxTime(excludeAudio != JNI_FALSE) : 0.0;
}

// ---- groups ----

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKComposite_nGroup(JNIEnv* env, jclass, jlong manager,
                                                                  jstring compositeId, jstring groupId) {
    // Both ids must convert before the group is looked up: first the composite's inside
    // compositeOf, then the group's. The handle points at the composite's own group, and Java gets
    // no ownership with it.
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    std::string id;
    if (!c || !zkjni::toStdString(env, groupId, &id)) return 0;
    return zkjni::toHandle(c->group(id));
}

// Shares addGroupAtIndex with nAddGroupAt and passes -1 in place of a position, so nAddGroupAt
// with an index of -1 does exactly the same.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKComposite_nAddNewGroup(JNIEnv* env, jclass, jlong manager,
                                                                        jstring compositeId) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    return c ? zkjni::toHandle(c->addGroupAtIndex(-1)) : 0;
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKComposite_nAddGroupAt(JNIEnv* env, jclass, jlong manager,
                                                                       jstring compositeId, jint index) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    return c ? zkjni::toHandle(c->addGroupAtIndex(index)) : 0;
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKComposite_nMoveGroupTo(JNIEnv* env, jclass, jlong manager,
                                                                       jstring compositeId, jstring groupId,
                                                                       jint index) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    std::string id;
    if (!c || !zkjni::toStdString(env, groupId, &id)) return;
    // The group must exist before the move is made, so an unknown id ends here. The index is not
    // checked at this level; ZKEditManager's nMoveGroupTo leaves the id to moveGroupTo as well.
    if (c->group(id)) c->moveGroupTo(id, index);
}

// Nothing is returned, so Java can't tell a deleted group from an id that failed to convert or a
// composite that wasn't found.
JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKComposite_nDeleteGroup(JNIEnv* env, jclass, jlong manager,
                                                                       jstring compositeId, jstring groupId) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    std::string id;
    if (c && zkjni::toStdString(env, groupId, &id)) c->deleteGroup(id);
}

JNIEXPORT jlongArray JNICALL Java_com_velmora_zkedit_ZKComposite_nGroups(JNIEnv* env, jclass, jlong manager,
                                                                        jstring compositeId) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    // Null means that the composite is missing. A composite without groups still goes on to
    // toJLongArray with an empty list, unlike nTracks, which answers null in that case.
    if (!c) return nullptr;
    std::vector<jlong> handles;
    for (ZKVETrackGroup* g : c->groups()) handles.push_back(zkjni::toHandle(g));
    return zkjni::toJLongArray(env, handles);
}

// ---- timeline ----

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKComposite_nSetDurationInFrame(JNIEnv* env, jclass, jlong manager,
                                                                              jstring compositeId, jlong frames) {
    // long has 32 bits on 32-bit Android and 64 bits on 64-bit Android, so a count meant for both
    // must stay within 2147483647.
    if (ZKVEComposite* c = compositeOf(env, manager, compositeId)) c->setDurationInFrame(static_cast<long>(frames));
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKComposite_nSetDuration(JNIEnv* env, jclass, jlong manager,
                                                                       jstring compositeId, jdouble seconds) {
    if (ZKVEComposite* c = compositeOf(env, manager, compositeId)) c->setDuration(seconds);
}

// Takes seconds, while nCurrentTime below answers in frames, so the value read there can't be
// passed back here unconverted. No audio is sought either, unlike in ZKEditManager's native of the
// same name.
JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKComposite_nSetCurrentTime(JNIEnv* env, jclass, jlong manager,
                                                                          jstring compositeId, jdouble seconds) {
    if (ZKVEComposite* c = compositeOf(env, manager, compositeId)) c->setCurrentTime(seconds);
}

// A missing composite reads as not at its end. A loop that waits for true alone would not finish
// with a bad id; nStepForward's false covers that case.
JNIEXPORT jboolean JNICALL Java_com_velmora_zkedit_ZKComposite_nIsComeToEnd(JNIEnv* env, jclass, jlong manager,
                                                                           jstring compositeId) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    return (c && c->isComeToEnd()) ? JNI_TRUE : JNI_FALSE;
}

// False has two meanings: the composite reported that it did not step, or it wasn't found. In both
// cases a loop driven by this result stops.
JNIEXPORT jboolean JNICALL Java_com_velmora_zkedit_ZKComposite_nStepForward(JNIEnv* env, jclass, jlong manager,
                                                                           jstring compositeId) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    return (c && c->stepForward()) ? JNI_TRUE : JNI_FALSE;
}

// Despite the name this is the current frame's number and not a time in seconds, which is why it
// is a jlong. Dividing it by nFps, once that is known not to be 0, gives seconds: frame 45 at 30
// frames a second is 1.5.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKComposite_nCurrentTime(JNIEnv* env, jclass, jlong manager,
                                                                        jstring compositeId) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    return c ? static_cast<jlong>(c->currentFrame()) : 0;
}

// Runs on the calling thread and returns nothing; a composite that isn't found is skipped without
// an error.
JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKComposite_nDraw(JNIEnv* env, jclass, jlong manager,
                                                                jstring compositeId) {
    if (ZKVEComposite* c = compositeOf(env, manager, compositeId)) c->draw();
}

// The texture name passes through int before it is widened, so its sign is carried along: 7 stays
// 7, while an unsigned 4294967295 would arrive in Java as -1. 0 means that there is no composite.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKComposite_nOutputTexture(JNIEnv* env, jclass, jlong manager,
                                                                          jstring compositeId) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    return c ? static_cast<jlong>(static_cast<int>(c->outputTexture())) : 0;
}

// ---- tracks ----

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKComposite_nCreateMediaTrack(JNIEnv* env, jclass, jlong manager,
                                                                             jstring compositeId, jstring path) {
    // The composite, the path and the resource are checked in that order, and each failure returns
    // 0 before a track is made.
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    std::string file;
    if (!c || !zkjni::toStdString(env, path, &file)) return 0;
    const ZKVEResource resource(ZKVE_RESOURCE_MEDIA_FILE, file);
    if (!resource.isValid()) return 0;
    // No start time is taken and the track isn't moved, unlike in nCreateStickerTrack and
    // nCreateTextTrack.
    return zkjni::trackHandle(c->createMediaTrack(resource, nullptr));
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKComposite_nCreateStickerTrack(JNIEnv* env, jclass, jlong manager,
                                                                               jstring compositeId, jstring path,
                                                                               jdouble startTime) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    std::string file;
    if (!c || !zkjni::toStdString(env, path, &file)) return 0;
    const ZKVEResource resource(ZKVE_RESOURCE_STICKER, file);
    if (!resource.isValid()) return 0;
    // Made with its package's length, then moved: the start time is no duration.
    ZKVEStickerTrack* track = c->createStickerTrack(resource, nullptr);
    // Needed because moveToTime is called through the pointer next. The media and audio natives
    // have no such step and pass their result straight on.
    if (!track) return 0;
    track->moveToTime(startTime);
    return zkjni::trackHandle(track);
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKComposite_nCreateTextTrack(JNIEnv* env, jclass, jlong manager,
                                                                            jstring compositeId, jdouble startTime) {
    // There is no path or resource to validate for text, so the composite is all that can be
    // missing before the track is made.
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    if (!c) return 0;
    // Made without a duration and moved: the start time is no duration.
    ZKVETextTrack* track = c->createTextTrack(0, nullptr);
    if (!track) return 0;
    track->moveToTime(startTime);
    return zkjni::trackHandle(track);
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKComposite_nCreateAudioTrack(JNIEnv* env, jclass, jlong manager,
                                                                             jstring compositeId, jstring path) {
    // Takes no start time, though ZKEditManager's native of the same name does; a caller that
    // wants the track elsewhere has to move it afterwards.
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    std::string file;
    if (!c || !zkjni::toStdString(env, path, &file)) return 0;
    const ZKVEResource resource(ZKVE_RESOURCE_AUDIO_FILE, file);
    if (!resource.isValid()) return 0;
    return zkjni::trackHandle(c->createAudioTrack(resource, nullptr));
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKComposite_nDeleteTrack(JNIEnv* env, jclass, jlong manager,
                                                                       jstring compositeId, jstring trackId) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    std::string id;
    if (c && zkjni::toStdString(env, trackId, &id)) c->deleteTrack(id);
}

// The id names the track to copy, and the handle returned is that of the clone, so the two can be
// changed separately through their own handles.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKComposite_nCloneTrack(JNIEnv* env, jclass, jlong manager,
                                                                       jstring compositeId, jstring trackId) {
    ZKVEComposite* c = compositeOf(env, manager, compositeId);
    std::string id;
    if (!c || !zkjni::toStdString(env, trackId, &id)) return 0;
    return zkjni::trackHandle(c->cloneTrack(id));
}

// The hit tests run on the composite the handle names, like nTrack and nTracks.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKComposite_nHitTest__JFF(JNIEnv*, jclass, jlong composite, jfloat x,
                                                                         jfloat y) {
    // The __JFF ending is JNI's long name, needed because nHitTest is overloaded in Java: J is the
    // long handle and each F a float. Changing the Java parameters means changing this ending too.
    ZKVEComposite* c = compositeHandle(composite);
    return c ? zkjni::trackHandle(c->hitTest(x, y)) : 0;
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKComposite_nHitTest__JFFI(JNIEnv*, jclass, jlong composite, jfloat x,
                                                                          jfloat y, jint trackType) {
    ZKVEComposite* c = compositeHandle(composite);
    return c ? zkjni::trackHandle(c->hitTest(x, y, static_cast<ZKVETrackType>(trackType))) : 0;
}

// Takes the composite's handle and a track id, where nDeleteTrack and nCloneTrack take the
// manager's handle and the composite's id. Swapping the two kinds of handle compiles, since both
// are jlong.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKComposite_nTrack(JNIEnv* env, jclass, jlong composite,
                                                                  jstring trackId) {
    ZKVEComposite* c = compositeHandle(composite);
    std::string id;
    if (!c || !zkjni::toStdString(env, trackId, &id)) return 0;
    return zkjni::trackHandle(c->track(id));
}

JNIEXPORT jlongArray JNICALL Java_com_velmora_zkedit_ZKComposite_nTracks(JNIEnv* env, jclass, jlong composite) {
    ZKVEComposite* c = compositeHandle(composite);
    if (!c) return nullptr;
    // The map is held by value, so the loop below walks this native's own copy. It is keyed by id
    // and therefore sorted by id text: "10" comes before "9", and the order says nothing about
    // time or layering.
    const std::map<std::string, ZKVETrack*> tracks = c->tracks();
    if (tracks.empty()) return nullptr;
    std::vector<jlong> handles;
    handles.reserve(tracks.size());
    // Tracks leave through trackHandle and groups through toHandle. Keep that split, so that a
    // track's handle has the same form whichever native returned it.
    for (const auto& entry : tracks) handles.push_back(zkjni::trackHandle(entry.second));
    return zkjni::toJLongArray(env, handles);
}

} // extern "C"
