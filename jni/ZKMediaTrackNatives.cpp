// Natives of com.velmora.zkedit.ZKMediaTrack: mask, blend mode, resource
// and sound, crop, reverse playback, freeze, speed and the transition into
// the next track. They serve media tracks only.

#include "edit/ZKMediaAudio.h"
#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVEShape.h"
#include "jni/ZKTrackNativeSupport.h"

using namespace ZKEdit;
using namespace zkjni;
using namespace zkjni::tracks;

// Exposes a media track's editing state to Java through stateless calls: each native finds its
// track anew from owner, kind and id, so no track pointer is kept between calls. The macro builds
// the exported symbol from package, class and method name, so a rename on either side breaks the
// binding. Mask, blend, crop and reverse playback go through the ZKVEMediaTrack interface; sound,
// freeze, speed and transition need ZKMediaTrackImpl. When the lookup fails, setters do nothing
// and getters give 0, null or false, except nIsStaticImage, which gives true.
#define ZK_MEDIA_NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_velmora_zkedit_ZKMediaTrack_##name

namespace {

// A null resource becomes handle 0, which is also what the callers return for a missing track, so
// Java cannot tell the two apart.
jlong resourceHandle(const ZKVEResource* resource) {
    // Borrowed: the track keeps the resource; Java never deletes this handle.
    return toHandle(resource);
}

} // namespace

// ---- mask ----

ZK_MEDIA_NATIVE(void, nSetMaskShape)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jlong shape) {
    ZKVEMediaTrack* track = findMediaTrack(env, owner, kind, trackId);
    // The handle is dereferenced below, so 0 has to be ruled out first. Passing 0 leaves the
    // present mask in place; nRemoveMaskShape is the call that takes it away.
    if (track && shape != 0) {
        track->setMaskShape(*fromHandle<ZKVEShape>(shape));
    }
}

// A new copy on every call, Java's to delete.
ZK_MEDIA_NATIVE(jlong, nMaskShape)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEMediaTrack* track = findMediaTrack(env, owner, kind, trackId);
    if (!track || !track->hasMask()) {
        return 0;
    }
    // Being a copy, it does not follow later changes to the track's mask. The handle holds a
    // ZKVEShape address, the type nSetMaskShape reads back, so Java can pass it to another track.
    return toHandle(new ZKVEShape(track->maskShape()));
}

ZK_MEDIA_NATIVE(jboolean, nIsInverseMaskShape)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEMediaTrack* track = findMediaTrack(env, owner, kind, trackId);
    return toJBoolean(track && track->isMaskShapeInverse());
}

ZK_MEDIA_NATIVE(void, nSetInverseMaskShape)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                            jboolean inverse) {
    if (ZKVEMediaTrack* track = findMediaTrack(env, owner, kind, trackId)) {
        // A jboolean is a byte, so comparing with JNI_FALSE turns each non-zero value into true.
        track->setMaskShapeInverse(inverse != JNI_FALSE);
    }
}

ZK_MEDIA_NATIVE(void, nRemoveMaskShape)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    if (ZKVEMediaTrack* track = findMediaTrack(env, owner, kind, trackId)) {
        track->removeMaskShape();
    }
}

ZK_MEDIA_NATIVE(void, nSetMaskTransform)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                         jfloatArray matrix) {
    ZKVEMediaTrack* track = findMediaTrack(env, owner, kind, trackId);
    ZKVEAffine transform;
    // A null or short matrix leaves the old transform untouched: five elements are refused, while
    // six or the nine that nMaskTransform returns are accepted, the last row being ignored.
    if (track && readAffine(env, matrix, &transform)) {
        track->setMaskTransform(transform);
    }
}

ZK_MEDIA_NATIVE(jfloatArray, nMaskTransform)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEMediaTrack* track = findMediaTrack(env, owner, kind, trackId);
    // Null means no track was found. Whether the track has a mask is not asked here, unlike in
    // nMaskShape.
    return track ? toJAffine(env, track->maskTransform()) : nullptr;
}

// ---- blend mode, resource, sound, crop, playback ----

ZK_MEDIA_NATIVE(void, nSetBlendMode)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jint mode) {
    if (ZKVEMediaTrack* track = findMediaTrack(env, owner, kind, trackId)) {
        // The number is cast without a range check, so the Java constants must keep the same
        // values as ZKVEBlendMode.
        track->setBlendMode(static_cast<ZKVEBlendMode>(mode));
    }
}

ZK_MEDIA_NATIVE(jint, nBlendMode)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEMediaTrack* track = findMediaTrack(env, owner, kind, trackId);
    return track ? static_cast<jint>(track->blendMode()) : 0;
}

ZK_MEDIA_NATIVE(jlong, nResource)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEMediaTrack* track = findMediaTrack(env, owner, kind, trackId);
    return track ? resourceHandle(track->resource()) : 0;
}

ZK_MEDIA_NATIVE(jlong, nMediaAudio)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKMediaTrackImpl* track = findMediaTrackImpl(env, owner, kind, trackId);
    if (!track || !track->mediaAudio()) {
        return 0;
    }
    // toHandle takes a void pointer and so loses the type. Casting to ZKVEAudio first picks that
    // base's address, which may differ from the object's own, so the handle can be read back as a
    // ZKVEAudio.
    return toHandle(static_cast<ZKVEAudio*>(track->mediaAudio()));
}

// Anything that is not a media track shows one still picture at most.
ZK_MEDIA_NATIVE(jboolean, nIsStaticImage)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEMediaTrack* track = findMediaTrack(env, owner, kind, trackId);
    // The missing track is tested with "or" here, where the other yes-or-no getters use "and", so
    // an unknown id answers true.
    return toJBoolean(!track || track->isStaticImage());
}

ZK_MEDIA_NATIVE(void, nSetCropData)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jint cropWidth,
                                    jint cropHeight, jfloatArray matrix) {
    ZKVEMediaTrack* track = findMediaTrack(env, owner, kind, trackId);
    ZKVEAffine transform;
    if (track && readAffine(env, matrix, &transform)) {
        // Width and height are passed on unchecked; the matrix alone can stop the call, in which
        // case the size is not applied either.
        track->setCropData(cropWidth, cropHeight, transform);
    }
}

ZK_MEDIA_NATIVE(jboolean, nIsPlayBack)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVEMediaTrack* track = findMediaTrack(env, owner, kind, trackId);
    return toJBoolean(track && track->isPlayback());
}

// The Java side declares the track id before the owner kind here.
ZK_MEDIA_NATIVE(void, nSetPlayBack)(JNIEnv* env, jobject, jlong owner, jstring trackId, jint kind,
                                    jboolean playback) {
    // The lookup still takes kind before trackId. The exported name does not encode parameter
    // types, so the linker would not notice if the order above drifted from the Java declaration.
    if (ZKVEMediaTrack* track = findMediaTrack(env, owner, kind, trackId)) {
        track->setPlayback(playback != JNI_FALSE);
    }
}

// ---- freeze and speed ----

ZK_MEDIA_NATIVE(void, nSetFreezeTime)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                      jdouble seconds) {
    if (ZKMediaTrackImpl* track = findMediaTrackImpl(env, owner, kind, trackId)) {
        // Seconds go to the track exactly as Java gave them, negative values and NaN included; no
        // limit is applied at this level.
        track->setFreezeTime(seconds);
    }
}

ZK_MEDIA_NATIVE(void, nCancelFreeze)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    if (ZKMediaTrackImpl* track = findMediaTrackImpl(env, owner, kind, trackId)) {
        track->cancelFreeze();
    }
}

ZK_MEDIA_NATIVE(jdouble, nFreezeTime)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKMediaTrackImpl* track = findMediaTrackImpl(env, owner, kind, trackId);
    return track ? track->freezeTime() : 0.0;
}

ZK_MEDIA_NATIVE(void, nSetSpeed)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jdouble speed) {
    if (ZKMediaTrackImpl* track = findMediaTrackImpl(env, owner, kind, trackId)) {
        track->setSpeed(speed);
    }
}

ZK_MEDIA_NATIVE(jdouble, nSpeed)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKMediaTrackImpl* track = findMediaTrackImpl(env, owner, kind, trackId);
    // A missing track answers 0.0, so code that divides by the speed has to rule that out first.
    return track ? track->speed() : 0.0;
}

// ---- transition into the next track ----

ZK_MEDIA_NATIVE(jboolean, nSetTransition)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                          jstring path, jdouble duration) {
    ZKMediaTrackImpl* track = findMediaTrackImpl(env, owner, kind, trackId);
    std::string file;
    // A null path ends here with false. An empty one is still a string, so it goes on to the
    // track's own check.
    if (!track || !toStdString(env, path, &file)) {
        return JNI_FALSE;
    }
    // The track checks the resource and refuses an invalid one.
    ZKVEResource resource(ZKVE_RESOURCE_TRANSITION, file);
    // The resource is a local that ends with this call, so setTransition must take what it needs
    // before returning. False reaches Java alike for a missing track, a null path and a refusal by
    // the track.
    return toJBoolean(track->setTransition(resource, duration, nullptr));
}

ZK_MEDIA_NATIVE(jboolean, nHasTransition)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKMediaTrackImpl* track = findMediaTrackImpl(env, owner, kind, trackId);
    return toJBoolean(track && track->hasTransition());
}

ZK_MEDIA_NATIVE(void, nRemoveTransition)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    if (ZKMediaTrackImpl* track = findMediaTrackImpl(env, owner, kind, trackId)) {
        track->removeTransition();
    }
}

ZK_MEDIA_NATIVE(void, nSetTransitionDuration)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                              jdouble seconds) {
    if (ZKMediaTrackImpl* track = findMediaTrackImpl(env, owner, kind, trackId)) {
        track->setTransitionDuration(seconds);
    }
}

ZK_MEDIA_NATIVE(jdouble, nTransitionDuration)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKMediaTrackImpl* track = findMediaTrackImpl(env, owner, kind, trackId);
    // 0.0 also stands for a track that was not found; nHasTransition is the call that asks about
    // the transition itself.
    return track ? track->transitionDuration() : 0.0;
}

ZK_MEDIA_NATIVE(jlong, nTransitionResource)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKMediaTrackImpl* track = findMediaTrackImpl(env, owner, kind, trackId);
    // Does not ask hasTransition first: if the track returns a null resource, resourceHandle turns
    // it into 0. A non-zero handle is borrowed, as with nResource.
    return track ? resourceHandle(track->transitionResource()) : 0;
}
