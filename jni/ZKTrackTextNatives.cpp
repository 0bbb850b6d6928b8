// Natives of com.velmora.zkedit.ZKTrack that read and set the attributes of
// text tracks: content, stroke, font, tracking, style, direction, alignment,
// colours, bubble, text style and text animations. They serve text tracks
// only; the getters read the track's current text property.

#include "edit/ZKVEResource.h"
#include "edit/ZKVETextTrack.h"
#include "edit/effects/ZKVETextAnimationEffect.h"
#include "jni/ZKTrackNativeSupport.h"

using namespace ZKEdit;
using namespace zkjni;
using namespace zkjni::tracks;

// Repeats the macro of the other track natives because a #define reaches only its own source file.
// The prefix is the same, so these functions belong to the same Java class and their names must
// not collide with the ones defined there.
#define ZK_TEXT_NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_velmora_zkedit_ZKTrack_##name

namespace {

// Gate for the natives below: null for an unknown track and for one that is not text, so a text
// setter called on another kind of track does nothing. Both tests have to pass, the type the track
// reports and the class it really has.
ZKVETextTrack* findTextTrack(JNIEnv* env, jlong owner, jint kind, jstring trackId) {
    ZKVETrack* track = findTrack(env, owner, kind, trackId);
    if (!track || track->trackType() != ZKVE_TRACK_TEXT) {
        return nullptr;
    }
    return dynamic_cast<ZKVETextTrack*>(track);
}

// A temporary resource of the type from a Java path; false for a null path.
bool resourceFromPath(JNIEnv* env, jstring path, ZKVEResourceType type, ZKVEResource* out) {
    // A null path returns before out is written. A path with an invalid resource does overwrite
    // out and still returns false, so out may be used only after true.
    std::string file;
    if (!toStdString(env, path, &file)) {
        return false;
    }
    *out = ZKVEResource(type, file);
    return out->isValid();
}

} // namespace

// ---- content and attributes ----

ZK_TEXT_NATIVE(jstring, nContent)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    // Null stands for no text track, as opposed to a text track whose content is empty.
    return track ? toJString(env, track->getCurrentTextProperty().content) : nullptr;
}

ZK_TEXT_NATIVE(void, nSetContent)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jstring content) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    std::string text;
    // Null content is dropped, and the old text stays.
    if (track && toStdString(env, content, &text)) {
        track->setContent(text);
    }
}

ZK_TEXT_NATIVE(jfloat, nStrokeWidth)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    return track ? track->getCurrentTextProperty().strokeWidth : 0.f;
}

// A negative width or NaN is dropped; 0 turns the stroke off.
ZK_TEXT_NATIVE(void, nSetStrokeWidth)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jfloat width) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    if (track && width >= 0) {
        track->setStrokeWidth(width);
    }
}

ZK_TEXT_NATIVE(jfloat, nFontSize)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    return track ? track->getCurrentTextProperty().fontSize : 0.f;
}

ZK_TEXT_NATIVE(void, nSetFontSize)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jfloat size) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    // Unlike the stroke width, 0 is refused as well: 0 and -3 leave the size as it was, 0.5 goes
    // through. NaN fails the comparison and is dropped too.
    if (track && size > 0) {
        track->setFontSize(size);
    }
}

ZK_TEXT_NATIVE(jint, nTracking)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    return track ? track->getCurrentTextProperty().tracking : 0;
}

ZK_TEXT_NATIVE(void, nSetTracking)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jint tracking) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    // -1 is dropped and 0 is passed on. A refused value leaves the old tracking in place and gives
    // Java no sign.
    if (track && tracking >= 0) {
        track->setTracking(tracking);
    }
}

ZK_TEXT_NATIVE(jstring, nFontFile)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    return track ? toJString(env, track->getCurrentTextProperty().fontFile) : nullptr;
}

ZK_TEXT_NATIVE(void, nSetFontFile)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                   jstring fontFile) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    std::string file;
    // The path is only handed over; whether the file exists or holds a font is not tested here.
    if (track && toStdString(env, fontFile, &file)) {
        track->setFontFile(file);
    }
}

ZK_TEXT_NATIVE(jint, nStrokeStyle)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    // The enum crosses as its integer value, here and for direction and alignment, so the Java
    // constants must keep the numbers of the C++ enums. Reordering one side changes the meaning
    // without a compile error. 0 is also the answer for a missing track.
    return track ? static_cast<jint>(track->getCurrentTextProperty().strokeStyle) : 0;
}

ZK_TEXT_NATIVE(void, nSetStrokeStyle)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jint style) {
    if (ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId)) {
        // The cast does not check its value, so the caller must send a number that
        // ZKVETextStrokeStyle defines. The direction and alignment setters depend on the same
        // rule.
        track->setStrokeStyle(static_cast<ZKVETextStrokeStyle>(style));
    }
}

ZK_TEXT_NATIVE(jint, nTextDirection)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    return track ? static_cast<jint>(track->getCurrentTextProperty().direction) : 0;
}

ZK_TEXT_NATIVE(void, nSetTextDirection)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                        jint direction) {
    if (ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId)) {
        track->setTextDirection(static_cast<ZKVETextDirectionType>(direction));
    }
}

ZK_TEXT_NATIVE(jint, nAlignment)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    return track ? static_cast<jint>(track->getCurrentTextProperty().alignment) : 0;
}

ZK_TEXT_NATIVE(void, nSetAlignment)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jint alignment) {
    if (ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId)) {
        track->setAlignment(static_cast<ZKVETextAlignmentType>(alignment));
    }
}

ZK_TEXT_NATIVE(void, nSetFillColor)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jfloat r,
                                    jfloat g, jfloat b) {
    if (ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId)) {
        // Fill and stroke colour both go through colorFromRGB, so Java gives the channels of both
        // on the same scale. There is no alpha argument.
        track->setFillColor(colorFromRGB(r, g, b));
    }
}

ZK_TEXT_NATIVE(void, nSetStrokeColor)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jfloat r,
                                      jfloat g, jfloat b) {
    if (ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId)) {
        track->setStrokeColor(colorFromRGB(r, g, b));
    }
}

// ---- bubble and text style ----

ZK_TEXT_NATIVE(jboolean, nSetBubble)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jstring path) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    ZKVEResource resource;
    // The track is tested first, so no package is read for a call that has nowhere to go. A null
    // path and an invalid package then end in the same JNI_FALSE.
    if (!track || !resourceFromPath(env, path, ZKVE_RESOURCE_TEXT_BUBBLE, &resource)) {
        return JNI_FALSE;
    }
    return toJBoolean(track->setBubble(resource, nullptr));
}

ZK_TEXT_NATIVE(void, nRemoveBubble)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    if (ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId)) {
        track->removeBubble();
    }
}

ZK_TEXT_NATIVE(jboolean, nSetTextStyle)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                        jstring path) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    ZKVEResource resource;
    // The type is what separates this from nSetBubble: the package has to be valid as a text
    // style, not just as a resource of some kind.
    if (!track || !resourceFromPath(env, path, ZKVE_RESOURCE_TEXT_STYLE, &resource)) {
        return JNI_FALSE;
    }
    return toJBoolean(track->setTextStyle(resource, nullptr));
}

ZK_TEXT_NATIVE(void, nResetTextStyle)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    if (ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId)) {
        track->resetTextStyle();
    }
}

ZK_TEXT_NATIVE(jlong, nBubbleResource)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    // 0 when there is no text track, so Java has to test for 0 before it uses the handle.
    return track ? toHandle(track->bubbleResource()) : 0;
}

ZK_TEXT_NATIVE(jlong, nStyleResource)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    return track ? toHandle(track->styleResource()) : 0;
}

// ---- text animations ----

// The new animation lasts as long as its package does.
ZK_TEXT_NATIVE(jlong, nAddTextAnimation)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jstring path,
                                         jint index) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    ZKVEResource resource;
    if (!track || !resourceFromPath(env, path, ZKVE_RESOURCE_TEXT_ANIMATION, &resource)) {
        return 0;
    }
    ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
    // The duration comes from the resource, whereas the natives that add filters, animations and
    // video effects receive it from Java.
    ZKVETextAnimationEffect* effect = track->addTextAnimation(resource, resource.duration(), index, &code);
    // The same rule as acceptedEffect, written out because that template sits in the unnamed
    // namespace of another source file. An effect that comes with an error code is reported as 0.
    return effect && code == ZKVE_ERROR_NONE ? effectHandle(effect) : 0;
}

ZK_TEXT_NATIVE(jlong, nAddTextAnimationByCopy)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                               jlong effect, jint index) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    // The cast is made ahead of both tests, and one check then covers a missing track and an
    // effect that is no text animation. The handle must belong to an existing effect, as the cast
    // reads its class.
    ZKVETextAnimationEffect* source = dynamic_cast<ZKVETextAnimationEffect*>(effectOf(effect));
    if (!track || !source) {
        return 0;
    }
    ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
    ZKVETextAnimationEffect* copy = track->addTextAnimationByCopy(source, index, &code);
    return copy && code == ZKVE_ERROR_NONE ? effectHandle(copy) : 0;
}

ZK_TEXT_NATIVE(jboolean, nRemoveTextAnimation)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                               jstring effectId) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    std::string id;
    if (!track || !toStdString(env, effectId, &id)) {
        return JNI_FALSE;
    }
    // JNI_FALSE from here means that the track itself returned false; Java cannot tell it from a
    // missing track or a null id.
    return toJBoolean(track->removeTextAnimation(id));
}

ZK_TEXT_NATIVE(jint, nNumTextAnimations)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    // A missing track and a track without text animations both count as 0; nGetTextAnimations
    // returns null for a missing track.
    return track ? static_cast<jint>(track->numTextAnimations()) : 0;
}

ZK_TEXT_NATIVE(jlong, nGetTextAnimation)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                         jstring effectId) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    std::string id;
    if (!track || !toStdString(env, effectId, &id)) {
        return 0;
    }
    ZKVETextAnimationEffect* effect = track->getTextAnimation(id);
    // Only the pointer is tested, since a lookup reports no error code, unlike the two natives
    // that add.
    return effect ? effectHandle(effect) : 0;
}

ZK_TEXT_NATIVE(jlongArray, nGetTextAnimations)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETextTrack* track = findTextTrack(env, owner, kind, trackId);
    // getTextAnimations returns its list, while the render track's lists are filled through a
    // vector argument, so the result can go straight into effectHandles.
    return track ? effectHandles(env, track->getTextAnimations()) : nullptr;
}
