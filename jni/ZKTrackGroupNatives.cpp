// Natives of com.velmora.zkedit.ZKTrackGroup: the group is named by (owner,
// kind, group id) and found anew on every call.

#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVETrack.h"
#include "edit/ZKVETrackGroup.h"
#include "jni/ZKJNIConvert.h"
#include "jni/ZKJNIInterface.h"

#include <jni.h>

using namespace ZKEdit;

namespace {

ZKVETrackGroup* groupOf(JNIEnv* env, jlong owner, jint kind, jstring groupId) {
    std::string id;
    if (!zkjni::toStdString(env, groupId, &id)) return nullptr;
    return ve_get_group(owner, kind, id);
}

// Group and track both found, or both null.
ZKGroupAndTrack groupAndTrackOf(JNIEnv* env, jlong owner, jint kind, jstring groupId, jstring trackId) {
    std::string group;
    std::string track;
    if (!zkjni::toStdString(env, groupId, &group) || !zkjni::toStdString(env, trackId, &track)) return {};
    ZKGroupAndTrack found = ve_get_group_and_track(owner, kind, group, track);
    if (!found.track) found.group = nullptr;
    return found;
}

// The group and the track id for the natives that pass the id on.
ZKVETrackGroup* groupAndId(JNIEnv* env, jlong owner, jint kind, jstring groupId, jstring trackId, std::string* id) {
    ZKVETrackGroup* group = groupOf(env, owner, kind, groupId);
    if (!group || !zkjni::toStdString(env, trackId, id)) return nullptr;
    return group;
}

jlongArray trackArray(JNIEnv* env, const std::vector<ZKVETrack*>& tracks) {
    if (tracks.empty()) return nullptr;
    std::vector<jlong> handles;
    handles.reserve(tracks.size());
    for (ZKVETrack* t : tracks) handles.push_back(zkjni::trackHandle(t));
    return zkjni::toJLongArray(env, handles);
}

} // namespace

extern "C" {

JNIEXPORT jstring JNICALL Java_com_velmora_zkedit_ZKTrackGroup_nGroupID(JNIEnv* env, jclass, jlong group) {
    auto* g = zkjni::fromHandle<ZKVETrackGroup>(group);
    return g ? zkjni::toJString(env, g->uuid()) : nullptr;
}

JNIEXPORT jboolean JNICALL Java_com_velmora_zkedit_ZKTrackGroup_nAddTrack(JNIEnv* env, jclass, jlong owner, jint kind,
                                                                         jstring groupId, jstring trackId,
                                                                         jdouble time) {
    if (kind < 1) return JNI_FALSE;
    ZKGroupAndTrack found = groupAndTrackOf(env, owner, kind, groupId, trackId);
    if (!found.group) return JNI_FALSE;
    return found.group->addTrack(found.track, time) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jboolean JNICALL Java_com_velmora_zkedit_ZKTrackGroup_nRemoveTrack(JNIEnv* env, jclass, jlong owner,
                                                                            jint kind, jstring groupId,
                                                                            jstring trackId) {
    if (kind < 1) return JNI_FALSE;
    std::string id;
    ZKVETrackGroup* group = groupAndId(env, owner, kind, groupId, trackId, &id);
    return (group && group->removeTrack(id)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKTrackGroup_nClearTracks(JNIEnv* env, jclass, jlong owner, jint kind,
                                                                        jstring groupId) {
    if (ZKVETrackGroup* group = groupOf(env, owner, kind, groupId)) group->clearTracks();
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKTrackGroup_nFindNextTrack(JNIEnv* env, jclass, jlong owner,
                                                                           jint kind, jstring groupId,
                                                                           jstring trackId) {
    if (kind < 1) return 0;
    ZKGroupAndTrack found = groupAndTrackOf(env, owner, kind, groupId, trackId);
    if (!found.group) return 0;
    return zkjni::trackHandle(found.group->findNextTrack(found.track->trackId()));
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKTrackGroup_nSplitTrack(JNIEnv* env, jclass, jlong owner, jint kind,
                                                                        jstring groupId, jstring trackId,
                                                                        jdouble time) {
    std::string id;
    ZKVETrackGroup* group = groupAndId(env, owner, kind, groupId, trackId, &id);
    return group ? zkjni::trackHandle(group->splitTrack(id, time)) : 0;
}

JNIEXPORT jdouble JNICALL Java_com_velmora_zkedit_ZKTrackGroup_nMediaTrackSpeed(JNIEnv* env, jclass, jlong owner,
                                                                               jint kind, jstring groupId,
                                                                               jstring trackId) {
    ZKGroupAndTrack found = groupAndTrackOf(env, owner, kind, groupId, trackId);
    if (!found.track || found.track->trackType() != ZKVE_TRACK_MEDIA) return 0.0;
    // The speed is the media track's own, not yet part of its public interface.
    auto* media = dynamic_cast<ZKMediaTrackImpl*>(found.track);
    return media ? media->speed() : 0.0;
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKTrackGroup_nFindPreviousTrack(JNIEnv* env, jclass, jlong owner,
                                                                               jint kind, jstring groupId,
                                                                               jstring trackId) {
    std::string id;
    ZKVETrackGroup* group = groupAndId(env, owner, kind, groupId, trackId, &id);
    return group ? zkjni::trackHandle(group->findPreviousTrack(id)) : 0;
}

JNIEXPORT jlong JNICALL Java_com_velmora_zkedit_ZKTrackGroup_nTrack(JNIEnv* env, jclass, jlong owner, jint kind,
                                                                   jstring groupId, jstring trackId) {
    std::string id;
    ZKVETrackGroup* group = groupAndId(env, owner, kind, groupId, trackId, &id);
    return group ? zkjni::trackHandle(group->track(id)) : 0;
}

JNIEXPORT jlongArray JNICALL Java_com_velmora_zkedit_ZKTrackGroup_nTracks(JNIEnv* env, jclass, jlong owner, jint kind,
                                                                         jstring groupId) {
    ZKVETrackGroup* group = groupOf(env, owner, kind, groupId);
    return group ? trackArray(env, group->tracks()) : nullptr;
}

JNIEXPORT jdouble JNICALL Java_com_velmora_zkedit_ZKTrackGroup_nDuration(JNIEnv* env, jclass, jlong owner, jint kind,
                                                                        jstring groupId, jboolean excludeAudio) {
    ZKVETrackGroup* group = groupOf(env, owner, kind, groupId);
    return group ? group->duration(excludeAudio != JNI_FALSE) : 0.0;
}

JNIEXPORT void JNICALL Java_com_velmora_zkedit_ZKTrackGroup_nArrangeTracks(JNIEnv* env, jclass, jlong owner,
                                                                          jint kind, jstring groupId,
                                                                          jboolean withTransitions) {
    if (ZKVETrackGroup* group = groupOf(env, owner, kind, groupId)) group->arrangeTracks(withTransitions != JNI_FALSE);
}

} // extern "C"
