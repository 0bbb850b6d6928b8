// Natives of com.velmora.zkedit.ZKEditManager that build and query an edit:
// options to manager, the timeline, groups, the manager's own tracks, its
// sub-composites and the hit test.

#include "edit/ZKVEAudioManager.h"
#include "edit/ZKVEAudioTrack.h"
#include "edit/ZKVEEditManager.h"
#include "edit/ZKVEMediaTrack.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVEStickerTrack.h"
#include "edit/ZKVETextTrack.h"
#include "edit/ZKVETrackGroup.h"
#include "jni/ZKJNIConvert.h"
#include "jni/ZKPreviewNatives.h"

#include <jni.h>

using namespace ZKEdit;

namespace {

// Lets Java create an edit from an options handle, build and query it through the manager's
// handle, and destroy it. nCreateEditManager supplies the handle that the other natives turn back
// into a pointer with managerOf; it is valid until nDestroy. Missing managers, ids that don't
// convert and invalid resources end a call early with a fallback value instead of a Java
// exception. Groups, composites and the audio manager go out as plain handles and tracks through
// trackHandle, and all of them belong to the edit.
ZKVEEditManager* managerOf(jlong handle) {
    return zkjni::fromHandle<ZKVEEditManager>(handle);
}

// Keeps the order of the given list, so position i in the Java array is position i in the
// manager's list.
std::vector<jlong> groupHandles(const std::vector<ZKVETrackGroup*>& groups) {
    std::vector<jlong> handles;
    handles.reserve(groups.size());
    for (ZKVETrackGroup* g : groups) handles.push_back(zkjni::toHandle(g));
    return handles;
}

} // namespace

extern "C" {

// The new manager is owned through the returned handle, and nothing else here frees it, so Java
// must pair this call with nDestroy. An options handle of 0 gives 0 and creates nothing.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nCreateEditManager(JNIEnv*, jobject, jlong options) {
    auto* opts = zkjni::fromHandle<ZKVEOptions>(options);
    if (!opts) return 0;
    return zkjni::toHandle(new ZKVEEditManager(*opts, false, 0, 0));
}

// Goes through destroyEditManager, shared with the preview natives, instead of a bare delete.
// Afterwards the handle is dead, and so are handles borrowed from this manager, such as the one
// from nAudioManager.
JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKEditManager_nDestroy(JNIEnv*, jobject, jlong manager) {
    zkjni::destroyEditManager(managerOf(manager));
}

// Gives the same audio manager that nSetCurrentTime seeks. Java must not free it, and can use it
// no longer than the edit manager itself.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nAudioManager(JNIEnv*, jobject, jlong manager) {
    ZKVEEditManager* m = managerOf(manager);
    return m ? zkjni::toHandle(m->audioManager()) : 0;
}

// Three components and no alpha: colorFromRGB makes the colour from red, green and blue alone.
JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKEditManager_nSetBackgroundColor(JNIEnv*, jobject, jlong manager,
                                                                                jfloat r, jfloat g, jfloat b) {
    if (ZKVEEditManager* m = managerOf(manager)) m->setBackgroundColor(zkjni::colorFromRGB(r, g, b));
}

// Falls back to 1.0, not 0.0 as most getters here do, so a division by the rate stays finite even
// without a manager.
JNIEXPORT jdouble JNICALL Java_com_velmora_zkedit_ZKEditManager_nFps(JNIEnv*, jobject, jlong manager) {
    ZKVEEditManager* m = managerOf(manager);
    return m ? static_cast<jdouble>(m->fps()) : 1.0;
}

JNIEXPORT jintArray JNICALL Java_com_velmora_zkedit_ZKEditManager_nSize(JNIEnv* env, jobject, jlong manager) {
    ZKVEEditManager* m = managerOf(manager);
    // A missing manager gives an array of two zeros, not null, so Java can read both entries
    // without a test; ZKComposite's nCompositeSize returns null instead.
    if (!m) return zkjni::toJSize(env, 0, 0);
    return zkjni::toJSize(env, m->options()->width(false), m->options()->height(false));
}

JNIEXPORT jdouble JNICALL Java_com_velmora_zkedit_ZKEditManager_nDuration(JNIEnv*, jobject, jlong manager) {
    ZKVEEditManager* m = managerOf(manager);
    return m ? m->duration() : 0.0;
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKEditManager_nSetDuration(JNIEnv*, jobject, jlong manager,
                                                                         jdouble seconds) {
    if (ZKVEEditManager* m = managerOf(manager)) m->setDuration(seconds);
}

// With the flag set, audio is left out of the question of how far the content reaches. Any nonzero
// jboolean counts as set.
JNIEXPORT jdouble JNICALL Java_com_velmora_zkedit_ZKEditManager_nContentMaxTime(JNIEnv*, jobject, jlong manager,
                                                                               jboolean excludeAudio) {
    ZKVEEditManager* m = managerOf(manager);
    return m ? m->contentMaxTime(excludeAudio != JNI_FALSE) : 0.0;
}

// Makes the same call as nFrames below, so the two answers agree; a change to one belongs in the
// other too.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nDurationInFrame(JNIEnv*, jobject, jlong manager) {
    ZKVEEditManager* m = managerOf(manager);
    return m ? static_cast<jlong>(m->frames()) : 0;
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nFrames(JNIEnv*, jobject, jlong manager) {
    ZKVEEditManager* m = managerOf(manager);
    return m ? static_cast<jlong>(m->frames()) : 0;
}

// The cast to long narrows the count on 32-bit Android, where long has 32 bits, so 2147483647 is
// the largest count that arrives unchanged on every device.
JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKEditManager_nSetDurationInFrame(JNIEnv*, jobject, jlong manager,
                                                                                jlong frames) {
    if (ZKVEEditManager* m = managerOf(manager)) m->setDurationInFrame(static_cast<long>(frames));
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKEditManager_nSetCurrentTime(JNIEnv*, jobject, jlong manager,
                                                                            jdouble seconds) {
    ZKVEEditManager* m = managerOf(manager);
    if (!m) return;
    // Both clocks get the same value in seconds: first the edit's time, then the audio position.
    // With this line alone the picture would jump while the mix went on from its old place. A
    // manager without an audio manager skips the second step.
    m->setCurrentTime(seconds);
    // The next audio block starts at the new time.
    if (ZKVEAudioManager* audio = m->audioManager()) audio->seek(seconds);
}

// False also covers a missing manager, so a render loop should watch nStepForward as well, which
// answers false in that case too.
JNIEXPORT jboolean JNICALL Java_com_velmora_zkedit_ZKEditManager_nIsComeToEnd(JNIEnv*, jobject, jlong manager) {
    ZKVEEditManager* m = managerOf(manager);
    return (m && m->isComeToEnd()) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_velmora_zkedit_ZKEditManager_nStepForward(JNIEnv*, jobject, jlong manager) {
    ZKVEEditManager* m = managerOf(manager);
    return (m && m->stepForward()) ? JNI_TRUE : JNI_FALSE;
}

// A frame number, whereas nSetCurrentTime takes seconds. Frame 60 at 30 frames a second has to go
// back in as 2.0.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nCurrentFrame(JNIEnv*, jobject, jlong manager) {
    ZKVEEditManager* m = managerOf(manager);
    return m ? static_cast<jlong>(m->currentFrame()) : 0;
}

// ---- groups ----

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nGroup(JNIEnv* env, jobject, jlong manager,
                                                                    jstring groupId) {
    // id is filled only when toStdString succeeds, so the test comes before the lookup. A missing
    // manager ends the test before the string is touched.
    ZKVEEditManager* m = managerOf(manager);
    std::string id;
    if (!m || !zkjni::toStdString(env, groupId, &id)) return 0;
    return zkjni::toHandle(m->group(id));
}

// The -1 takes the place of a position; nAddGroupAt reaches the same call with the index that Java
// gives.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nAddNewGroup(JNIEnv*, jobject, jlong manager) {
    ZKVEEditManager* m = managerOf(manager);
    return m ? zkjni::toHandle(m->addGroupAtIndex(-1)) : 0;
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nAddGroupAt(JNIEnv*, jobject, jlong manager,
                                                                         jint index) {
    ZKVEEditManager* m = managerOf(manager);
    return m ? zkjni::toHandle(m->addGroupAtIndex(index)) : 0;
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKEditManager_nMoveGroupTo(JNIEnv* env, jobject, jlong manager,
                                                                         jstring groupId, jint index) {
    ZKVEEditManager* m = managerOf(manager);
    std::string id;
    // The id goes to moveGroupTo without first checking that such a group exists, which
    // ZKComposite's version does. The index is passed on as it is.
    if (m && zkjni::toStdString(env, groupId, &id)) m->moveGroupTo(id, index);
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKEditManager_nDeleteGroup(JNIEnv* env, jobject, jlong manager,
                                                                         jstring groupId) {
    ZKVEEditManager* m = managerOf(manager);
    std::string id;
    if (m && zkjni::toStdString(env, groupId, &id)) m->deleteGroup(id);
}

JNIEXPORT jlongArray JNICALL Java_com_velmora_zkedit_ZKEditManager_nGroups(JNIEnv* env, jobject, jlong manager) {
    ZKVEEditManager* m = managerOf(manager);
    // Null is kept for a missing manager. A manager without groups still passes its empty list to
    // toJLongArray.
    if (!m) return nullptr;
    return zkjni::toJLongArray(env, groupHandles(m->groups()));
}

// ---- tracks ----

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nCreateMediaTrack(JNIEnv* env, jobject, jlong manager,
                                                                               jstring path) {
    ZKVEEditManager* m = managerOf(manager);
    std::string file;
    if (!m || !zkjni::toStdString(env, path, &file)) return 0;
    const ZKVEResource resource(ZKVE_RESOURCE_MEDIA_FILE, file);
    // Checked before the manager is asked for a track, so a path that makes no valid resource
    // leaves the edit as it was.
    if (!resource.isValid()) return 0;
    return zkjni::trackHandle(m->createMediaTrack(resource, nullptr));
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nCreateMediaTrackWithResource(JNIEnv*, jobject,
                                                                                           jlong manager,
                                                                                           jlong resource) {
    ZKVEEditManager* m = managerOf(manager);
    auto* r = zkjni::fromHandle<ZKVEResource>(resource);
    // The order matters: r must be known not to be null before isValid() is called through it. The
    // resource comes from a handle and is not deleted here, so whoever made it still has to
    // release it.
    if (!m || !r || !r->isValid()) return 0;
    return zkjni::trackHandle(m->createMediaTrack(*r, nullptr));
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nCreateStickerTrack(JNIEnv* env, jobject,
                                                                                 jlong manager, jstring path,
                                                                                 jdouble startTime) {
    ZKVEEditManager* m = managerOf(manager);
    std::string file;
    if (!m || !zkjni::toStdString(env, path, &file)) return 0;
    const ZKVEResource resource(ZKVE_RESOURCE_STICKER, file);
    if (!resource.isValid()) return 0;
    // The create operation takes a duration, not a start time: the track
    // takes its package's length, then moves to where it starts.
    ZKVEStickerTrack* track = m->createStickerTrack(resource, nullptr);
    // moveToTime below needs a real track. When creation fails the native returns 0 and nothing is
    // moved.
    if (!track) return 0;
    track->moveToTime(startTime);
    return zkjni::trackHandle(track);
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nCreateTextTrack(JNIEnv*, jobject, jlong manager,
                                                                              jdouble startTime) {
    ZKVEEditManager* m = managerOf(manager);
    // Text needs no file, so unlike the sticker and audio natives this one has no path to convert
    // and no resource to check.
    if (!m) return 0;
    // The create operation takes a duration: the track is made without one
    // (the application sets it) and moved to where it starts.
    ZKVETextTrack* track = m->createTextTrack(0, nullptr);
    if (!track) return 0;
    track->moveToTime(startTime);
    return zkjni::trackHandle(track);
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nCreateAudioTrack(JNIEnv* env, jobject, jlong manager,
                                                                               jstring path, jdouble startTime) {
    // Unlike ZKComposite's nCreateAudioTrack this one places the track as well. A start time of
    // 2.5 leaves the length alone and moves the track to 2.5 seconds.
    ZKVEEditManager* m = managerOf(manager);
    std::string file;
    if (!m || !zkjni::toStdString(env, path, &file)) return 0;
    const ZKVEResource resource(ZKVE_RESOURCE_AUDIO_FILE, file);
    if (!resource.isValid()) return 0;
    // The create operation takes a duration, not a start time: the track
    // takes its content's length, then moves to where it starts.
    ZKVEAudioTrack* track = m->createAudioTrack(resource, nullptr);
    if (!track) return 0;
    // Done before the handle is returned, so Java first sees the track at its requested start.
    track->moveToTime(startTime);
    return zkjni::trackHandle(track);
}

// Reports nothing back: an id that doesn't convert and a missing manager both leave the edit
// unchanged.
JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKEditManager_nDeleteTrack(JNIEnv* env, jobject, jlong manager,
                                                                         jstring trackId) {
    ZKVEEditManager* m = managerOf(manager);
    std::string id;
    if (m && zkjni::toStdString(env, trackId, &id)) m->deleteTrack(id);
}

// Takes the source track's id but returns a handle, so Java gets at the copy directly without
// looking it up by a new id.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nCloneTrack(JNIEnv* env, jobject, jlong manager,
                                                                         jstring trackId) {
    ZKVEEditManager* m = managerOf(manager);
    std::string id;
    if (!m || !zkjni::toStdString(env, trackId, &id)) return 0;
    return zkjni::trackHandle(m->cloneTrack(id));
}

// Searches by id in the manager itself; for a track of a sub-composite, Java uses ZKComposite's
// nTrack with that composite's handle.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nTrack(JNIEnv* env, jobject, jlong manager,
                                                                    jstring trackId) {
    ZKVEEditManager* m = managerOf(manager);
    std::string id;
    if (!m || !zkjni::toStdString(env, trackId, &id)) return 0;
    return zkjni::trackHandle(m->track(id));
}

// ---- sub-composites ----

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nCreateComposite(JNIEnv*, jobject, jlong manager,
                                                                              jint width, jint height,
                                                                              jlong durationInFrames) {
    ZKVEEditManager* m = managerOf(manager);
    // A width or height of 0 is refused before anything is created. The length is given in frames,
    // not seconds: 90 is three seconds at 30 frames a second.
    if (!m || width == 0 || height == 0) return 0;
    ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
    // The error code is written to a local and ends with this call, so Java receives the handle
    // and no reason for a failure.
    return zkjni::toHandle(m->createComposite(width, height, static_cast<long>(durationInFrames), &code));
}

// The returned handle is the kind that ZKComposite's nTrack, nTracks and hit tests take, while its
// other natives want the manager's handle and this same id.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nComposite(JNIEnv* env, jobject, jlong manager,
                                                                        jstring compositeId) {
    ZKVEEditManager* m = managerOf(manager);
    std::string id;
    if (!m || !zkjni::toStdString(env, compositeId, &id)) return 0;
    return zkjni::toHandle(m->composite(id));
}

// Handles to this composite that Java still holds must not be used after the deletion, because the
// natives that take a composite handle don't look it up again.
JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKEditManager_nDeleteComposite(JNIEnv* env, jobject, jlong manager,
                                                                             jstring compositeId) {
    ZKVEEditManager* m = managerOf(manager);
    std::string id;
    if (m && zkjni::toStdString(env, compositeId, &id)) m->deleteComposite(id);
}

// ---- hit test ----

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nHitTest__JFF(JNIEnv*, jobject, jlong manager, jfloat x,
                                                                           jfloat y) {
    // The point is passed on without conversion, so it must already be in the coordinates that the
    // manager's hitTest works in.
    ZKVEEditManager* m = managerOf(manager);
    return m ? zkjni::trackHandle(m->hitTest(x, y)) : 0;
}

// The endings JFF and JFFI tell the VM which Java overload is meant. This one narrows the test to
// one track type, and the int must match a ZKVETrackType value because the cast checks nothing.
JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKEditManager_nHitTest__JFFI(JNIEnv*, jobject, jlong manager,
                                                                            jfloat x, jfloat y, jint trackType) {
    ZKVEEditManager* m = managerOf(manager);
    return m ? zkjni::trackHandle(m->hitTest(x, y, static_cast<ZKVETrackType>(trackType))) : 0;
}

} // extern "C"
