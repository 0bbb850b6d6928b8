// Natives of com.velmora.zkedit.ZKAudioTrack: fades, volume, pitch and
// speed of an audio track. They serve audio tracks only.

#include "jni/ZKTrackNativeSupport.h"

using namespace ZKEdit;
using namespace zkjni;
using namespace zkjni::tracks;

// Reads and sets fades, volume, pitch and speed directly on an audio track, found anew on every
// call from owner handle, kind and id. The path is one step shorter than in the ZKAudio natives,
// since the track itself carries these settings and no separate sound object is fetched. A failed
// lookup turns a setter into a no-op and a getter into 0, without an error to Java.
#define ZK_AUDIO_TRACK_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_velmora_zkedit_ZKAudioTrack_##name

// The fade length is in seconds and reaches the track unchanged; it is not compared here with the
// track's length or with the other fade.
ZK_AUDIO_TRACK_NATIVE(void, nSetFadeInDuration)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                                jdouble seconds) {
    if (ZKVEAudioTrack* track = findAudioTrack(env, owner, kind, trackId)) {
        track->setFadeInDuration(seconds);
    }
}

ZK_AUDIO_TRACK_NATIVE(void, nSetFadeOutDuration)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                                 jdouble seconds) {
    if (ZKVEAudioTrack* track = findAudioTrack(env, owner, kind, trackId)) {
        track->setFadeOutDuration(seconds);
    }
}

ZK_AUDIO_TRACK_NATIVE(void, nSetVolume)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                        jfloat volume) {
    if (ZKVEAudioTrack* track = findAudioTrack(env, owner, kind, trackId)) {
        track->setVolume(volume);
    }
}

ZK_AUDIO_TRACK_NATIVE(void, nSetPitch)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jfloat pitch) {
    if (ZKVEAudioTrack* track = findAudioTrack(env, owner, kind, trackId)) {
        track->setPitch(pitch);
    }
}

// Speed can be set here because the audio track has its own; the ZKAudio natives have no such
// setter, as that sound follows its media track.
ZK_AUDIO_TRACK_NATIVE(void, nSetSpeed)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jfloat speed) {
    if (ZKVEAudioTrack* track = findAudioTrack(env, owner, kind, trackId)) {
        track->setSpeed(speed);
    }
}

ZK_AUDIO_TRACK_NATIVE(jdouble, nFadeInDuration)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEAudioTrack* track = findAudioTrack(env, owner, kind, trackId);
    return track ? track->fadeInDuration() : 0.0;
}

ZK_AUDIO_TRACK_NATIVE(jdouble, nFadeOutDuration)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEAudioTrack* track = findAudioTrack(env, owner, kind, trackId);
    return track ? track->fadeOutDuration() : 0.0;
}

ZK_AUDIO_TRACK_NATIVE(jfloat, nVolume)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEAudioTrack* track = findAudioTrack(env, owner, kind, trackId);
    return track ? track->volume() : 0.f;
}

ZK_AUDIO_TRACK_NATIVE(jfloat, nPitch)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEAudioTrack* track = findAudioTrack(env, owner, kind, trackId);
    return track ? track->pitch() : 0.f;
}

// 0 means that no audio track was found, or that the track itself reports 0. Code that divides a
// length by the speed must rule this value out first.
ZK_AUDIO_TRACK_NATIVE(jfloat, nSpeed)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEAudioTrack* track = findAudioTrack(env, owner, kind, trackId);
    return track ? track->speed() : 0.f;
}
