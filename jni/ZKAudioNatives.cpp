// Natives of com.velmora.zkedit.ZKAudio: the sound of a media track (its
// fades, volume and pitch; its speed follows the media track's).

#include "edit/ZKMediaAudio.h"
#include "edit/ZKMediaTrackImpl.h"
#include "jni/ZKTrackNativeSupport.h"

using namespace ZKEdit;
using namespace zkjni;
using namespace zkjni::tracks;

// Reads and sets the sound of a media track, which Java names by owner handle, track kind and
// track id. Every native repeats the lookup through findMediaAudio, so no pointer to the sound is
// kept between calls. When the lookup fails, a setter does nothing and a getter answers 0, and
// neither reports it to Java. Values pass on as they come, with no range check at this level.
#define ZK_AUDIO_NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_velmora_zkedit_ZKAudio_##name

namespace {

// Null for a media track without sound, like for any other failed lookup.
ZKVEAudio* findMediaAudio(JNIEnv* env, jlong owner, jint kind, jstring trackId) {
    // Two steps can fail: there may be no such media track, or the track may have no sound. The
    // test on track keeps mediaAudio() from being called through null.
    ZKMediaTrackImpl* track = findMediaTrackImpl(env, owner, kind, trackId);
    return track ? track->mediaAudio() : nullptr;
}

} // namespace

ZK_AUDIO_NATIVE(void, nSetFadeInDuration)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                          jdouble seconds) {
    if (ZKVEAudio* audio = findMediaAudio(env, owner, kind, trackId)) {
        audio->setFadeInDuration(seconds);
    }
}

ZK_AUDIO_NATIVE(void, nSetFadeOutDuration)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                           jdouble seconds) {
    if (ZKVEAudio* audio = findMediaAudio(env, owner, kind, trackId)) {
        audio->setFadeOutDuration(seconds);
    }
}

ZK_AUDIO_NATIVE(void, nSetVolume)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jfloat volume) {
    if (ZKVEAudio* audio = findMediaAudio(env, owner, kind, trackId)) {
        audio->setVolume(volume);
    }
}

ZK_AUDIO_NATIVE(void, nSetPitch)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jfloat pitch) {
    if (ZKVEAudio* audio = findMediaAudio(env, owner, kind, trackId)) {
        audio->setPitch(pitch);
    }
}

// 0.0 stands both for a sound without a fade and for a failed lookup, so the result can't tell
// Java whether the track exists.
ZK_AUDIO_NATIVE(jdouble, nFadeInDuration)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEAudio* audio = findMediaAudio(env, owner, kind, trackId);
    return audio ? audio->fadeInDuration() : 0.0;
}

ZK_AUDIO_NATIVE(jdouble, nFadeOutDuration)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEAudio* audio = findMediaAudio(env, owner, kind, trackId);
    return audio ? audio->fadeOutDuration() : 0.0;
}

// A volume of 0 is ambiguous in the same way: the sound may be silent, or there may be no sound at
// all.
ZK_AUDIO_NATIVE(jfloat, nVolume)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEAudio* audio = findMediaAudio(env, owner, kind, trackId);
    return audio ? audio->volume() : 0.f;
}

// The fallback is 0 and not a neutral pitch, so Java should not copy it to another track without
// knowing that the lookup succeeded.
ZK_AUDIO_NATIVE(jfloat, nPitch)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEAudio* audio = findMediaAudio(env, owner, kind, trackId);
    return audio ? audio->pitch() : 0.f;
}
