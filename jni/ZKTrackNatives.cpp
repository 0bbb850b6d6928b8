// Natives of com.velmora.zkedit.ZKTrack: identity, switches and timing of
// every track, the transform of visual tracks and their five effect lists.
// The text natives of the same class are in ZKTrackTextNatives.cpp.

#include "edit/ZKMediaTrackImpl.h"
#include "edit/ZKVEResource.h"
#include "jni/ZKTrackNativeSupport.h"

using namespace ZKEdit;
using namespace zkjni;
using namespace zkjni::tracks;

namespace zkjni {
namespace tracks {

// Narrows the found track to the media implementation. dynamic_cast returns null both for a null
// track and for one of another class, so callers need a single null check. It stands outside the
// unnamed namespace, which gives it external linkage.
ZKMediaTrackImpl* findMediaTrackImpl(JNIEnv* env, jlong owner, jint kind, jstring trackId) {
    return dynamic_cast<ZKMediaTrackImpl*>(findMediaTrack(env, owner, kind, trackId));
}

} // namespace tracks
} // namespace zkjni

namespace {

// One effect list of a render track: the operations the six natives of a
// family call. Generic effects are added by kind, not from a package, so
// their add is written apart and `add` stays null.
template <class Effect>
struct EffectFamily {
    // Read only by addFromPath, to build the ZKVEResource; copying, removing, getting, listing and
    // counting do not look at it.
    ZKVEResourceType resourceType;
    // Member pointers carry no object: they are applied to the track looked up for the current
    // call, so one constant table serves any number of tracks.
    Effect* (ZKVERenderTrack::*add)(const ZKVEResource&, double, int, ZKVE_ERROR_CODE*);
    Effect* (ZKVERenderTrack::*addByCopy)(Effect*, int, ZKVE_ERROR_CODE*);
    bool (ZKVERenderTrack::*remove)(const std::string&);
    Effect* (ZKVERenderTrack::*get)(const std::string&);
    void (ZKVERenderTrack::*list)(std::vector<Effect*>&);
    size_t (ZKVERenderTrack::*count)();
};

// The values are matched to the fields by position. The add, get and list slots have Effect in
// their signature, so a function of another family does not compile there. remove and count have
// the same signature in every family, so the compiler would accept removeAnimation or
// numAnimations here and the wrong list would be used.
const EffectFamily<ZKVEFilterEffect> kFilters{
    ZKVE_RESOURCE_FILTER,          &ZKVERenderTrack::addFilter, &ZKVERenderTrack::addFilterByCopy,
    &ZKVERenderTrack::removeFilter, &ZKVERenderTrack::getFilter, &ZKVERenderTrack::getFilters,
    &ZKVERenderTrack::numFilters};
const EffectFamily<ZKVEAnimationEffect> kAnimations{
    ZKVE_RESOURCE_ANIMATION,           &ZKVERenderTrack::addAnimation, &ZKVERenderTrack::addAnimationByCopy,
    &ZKVERenderTrack::removeAnimation, &ZKVERenderTrack::getAnimation, &ZKVERenderTrack::getAnimations,
    &ZKVERenderTrack::numAnimations};
const EffectFamily<ZKVEVideoEffect> kVideoEffects{
    ZKVE_RESOURCE_VIDEO_EFFECT,          &ZKVERenderTrack::addVideoEffect, &ZKVERenderTrack::addVideoEffectByCopy,
    &ZKVERenderTrack::removeVideoEffect, &ZKVERenderTrack::getVideoEffect, &ZKVERenderTrack::getVideoEffects,
    &ZKVERenderTrack::numVideoEffects};
// add is null here, so this table must not be passed to addFromPath, which calls through that
// pointer. The family is therefore expanded with the common natives only, and nAddGenericEffect
// calls the track directly.
const EffectFamily<ZKVEGenericEffect> kGenericEffects{
    ZKVE_RESOURCE_NONE,
    nullptr,
    &ZKVERenderTrack::addGenericEffectByCopy,
    &ZKVERenderTrack::removeGenericEffect,
    &ZKVERenderTrack::getGenericEffect,
    &ZKVERenderTrack::getGenericEffects,
    &ZKVERenderTrack::numGenericEffects};
const EffectFamily<ZKVETrackAnimationEffect> kTrackAnimations{
    ZKVE_RESOURCE_TRACK_ANIMATION,           &ZKVERenderTrack::addTrackAnimation,
    &ZKVERenderTrack::addTrackAnimationByCopy, &ZKVERenderTrack::removeTrackAnimation,
    &ZKVERenderTrack::getTrackAnimation,     &ZKVERenderTrack::getTrackAnimations,
    &ZKVERenderTrack::numTrackAnimationEffects};

// The new effect only when the track took it without an error.
template <class Effect>
jlong acceptedEffect(Effect* effect, ZKVE_ERROR_CODE code) {
    // Both tests count: an effect returned together with an error code gives Java 0, and so does a
    // null effect without a code. The code itself does not reach Java.
    return effect && code == ZKVE_ERROR_NONE ? effectHandle(effect) : 0;
}

// Resolves track, path and resource in turn and stops with 0 at the first that fails, before add
// is called. Example: a known visual track with a null path gives 0 without a resource being
// built.
template <class Effect>
jlong addFromPath(JNIEnv* env, const EffectFamily<Effect>& family, jlong owner, jint kind, jstring trackId,
                  jstring path, jdouble duration, jint index) {
    // Looked up anew from owner, kind and id on each call; these functions keep no track pointer
    // from one call to the next.
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    std::string file;
    if (!track || !toStdString(env, path, &file)) {
        return 0;
    }
    ZKVEResource resource(family.resourceType, file);
    if (!resource.isValid()) {
        return 0;
    }
    // Preset, so that acceptedEffect reads a defined value even if the call leaves the code alone.
    ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
    // The outer parentheses are required: a call binds tighter than ->*, so without them
    // family.add(...) would be parsed first and would not compile.
    Effect* effect = (track->*family.add)(resource, duration, index, &code);
    return acceptedEffect(effect, code);
}

// Adds a copy of an effect known by its handle. The handle must belong to an effect that still
// exists, because dynamic_cast reads the object to learn its class. The source may sit on another
// track: nothing here compares the two.
template <class Effect>
jlong addByCopy(JNIEnv* env, const EffectFamily<Effect>& family, jlong owner, jint kind, jstring trackId,
                jlong effectHandleIn, jint index) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    // 0 is what the add and get natives return for no effect, so the result of a failed add can be
    // passed in here and simply gives 0 again.
    if (!track || effectHandleIn == 0) {
        return 0;
    }
    // An effect of another family is no copy source for this list.
    Effect* source = dynamic_cast<Effect*>(effectOf(effectHandleIn));
    if (!source) {
        return 0;
    }
    ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
    Effect* effect = (track->*family.addByCopy)(source, index, &code);
    return acceptedEffect(effect, code);
}

// JNI_FALSE has three causes that Java cannot tell apart: no such visual track, a null id, or a
// track whose own remove function returned false.
template <class Effect>
jboolean removeEffect(JNIEnv* env, const EffectFamily<Effect>& family, jlong owner, jint kind, jstring trackId,
                      jstring effectId) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    std::string id;
    if (!track || !toStdString(env, effectId, &id)) {
        return JNI_FALSE;
    }
    return toJBoolean((track->*family.remove)(id));
}

// There is no error code on this path, so the pointer alone decides. A missing track, a null id
// and a null answer from the track all give 0.
template <class Effect>
jlong getEffect(JNIEnv* env, const EffectFamily<Effect>& family, jlong owner, jint kind, jstring trackId,
                jstring effectId) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    std::string id;
    if (!track || !toStdString(env, effectId, &id)) {
        return 0;
    }
    Effect* effect = (track->*family.get)(id);
    return effect ? effectHandle(effect) : 0;
}

// Null means that the track was not found, while a track without effects still goes through
// effectHandles with an empty vector. countEffects does not make this difference and gives 0 in
// both cases.
template <class Effect>
jlongArray listEffects(JNIEnv* env, const EffectFamily<Effect>& family, jlong owner, jint kind, jstring trackId) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    if (!track) {
        return nullptr;
    }
    std::vector<Effect*> effects;
    (track->*family.list)(effects);
    return effectHandles(env, effects);
}

// The cast narrows size_t to the 32-bit jint. As a missing track counts as 0, the result does not
// show whether the track exists.
template <class Effect>
jint countEffects(JNIEnv* env, const EffectFamily<Effect>& family, jlong owner, jint kind, jstring trackId) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    return track ? static_cast<jint>((track->*family.count)()) : 0;
}

} // namespace

// The JVM binds these natives by symbol name, so ## has to produce exactly package, class and
// method: ZK_TRACK_NATIVE(jint, nType) becomes Java_com_velmora_zkedit_ZKTrack_nType. extern "C"
// stops C++ from mangling it. Renaming the Java class or a native on one side only still compiles
// and fails with UnsatisfiedLinkError at the first call.
#define ZK_TRACK_NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_velmora_zkedit_ZKTrack_##name

// ---- by track handle ----

ZK_TRACK_NATIVE(jstring, nTrackId)(JNIEnv* env, jobject, jlong track) {
    // This native and nType take the track's handle itself instead of owner, kind and id. Only 0
    // is caught; any other value is used as a track, which must still exist.
    if (track == 0) {
        return nullptr;
    }
    return toJString(env, trackFromHandle(track)->trackId());
}

ZK_TRACK_NATIVE(jint, nType)(JNIEnv*, jobject, jlong track) {
    if (track == 0) {
        return 0;
    }
    return trackFromHandle(track)->trackType();
}

// ---- every kind of track ----

ZK_TRACK_NATIVE(jboolean, nIsValid)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    // The && asks the track only once it is known to exist, so a missing track reads as not valid.
    // The other boolean getters use the same form, and false from them may equally mean that there
    // is no track.
    ZKVETrack* track = findTrack(env, owner, kind, trackId);
    return toJBoolean(track && track->isValid());
}

ZK_TRACK_NATIVE(jboolean, nEnabled)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETrack* track = findTrack(env, owner, kind, trackId);
    return toJBoolean(track && track->enabled());
}

ZK_TRACK_NATIVE(void, nSetEnable)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jboolean enable) {
    // The void setters drop the call without telling Java when the track is not found.
    if (ZKVETrack* track = findTrack(env, owner, kind, trackId)) {
        // jboolean is an unsigned byte; the comparison with JNI_FALSE turns every non-zero value
        // into true.
        track->setEnable(enable != JNI_FALSE);
    }
}

ZK_TRACK_NATIVE(void, nSetLoop)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jboolean loop) {
    if (ZKVETrack* track = findTrack(env, owner, kind, trackId)) {
        track->setLoop(loop != JNI_FALSE);
    }
}

ZK_TRACK_NATIVE(jboolean, nLoop)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETrack* track = findTrack(env, owner, kind, trackId);
    return toJBoolean(track && track->loop());
}

ZK_TRACK_NATIVE(jstring, nGroupId)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETrack* track = findTrack(env, owner, kind, trackId);
    return track ? toJString(env, track->groupId()) : nullptr;
}

// Moving a track and setting its start are separate operations of the track, moveToTime here and
// setStartTime in the next native. Both pass the time on unchanged, with no range test.
ZK_TRACK_NATIVE(void, nMoveToTime)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jdouble seconds) {
    if (ZKVETrack* track = findTrack(env, owner, kind, trackId)) {
        track->moveToTime(seconds);
    }
}

ZK_TRACK_NATIVE(void, nSetStartTime)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jdouble seconds) {
    if (ZKVETrack* track = findTrack(env, owner, kind, trackId)) {
        track->setStartTime(seconds);
    }
}

ZK_TRACK_NATIVE(void, nSetOffsetTime)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jdouble seconds) {
    if (ZKVETrack* track = findTrack(env, owner, kind, trackId)) {
        track->setOffsetTime(seconds);
    }
}

ZK_TRACK_NATIVE(void, nSetDuration)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jdouble seconds) {
    if (ZKVETrack* track = findTrack(env, owner, kind, trackId)) {
        track->setDuration(seconds);
    }
}

ZK_TRACK_NATIVE(jdouble, nStartTime)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETrack* track = findTrack(env, owner, kind, trackId);
    // A track that starts at 0 gives the same 0.0 as a missing one, so this is no test for
    // existence. The same goes for the duration, display and offset getters.
    return track ? track->trackStartTime() : 0.0;
}

ZK_TRACK_NATIVE(jdouble, nDuration)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETrack* track = findTrack(env, owner, kind, trackId);
    return track ? track->trackDuration() : 0.0;
}

ZK_TRACK_NATIVE(jdouble, nDisplayTime)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETrack* track = findTrack(env, owner, kind, trackId);
    return track ? track->trackDisplayTime() : 0.0;
}

ZK_TRACK_NATIVE(jdouble, nOffsetTime)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVETrack* track = findTrack(env, owner, kind, trackId);
    return track ? track->trackOffsetTime() : 0.0;
}

ZK_TRACK_NATIVE(jboolean, nVisibleAtTime)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                          jdouble seconds) {
    ZKVETrack* track = findTrack(env, owner, kind, trackId);
    return toJBoolean(track && track->visibleAtTime(seconds));
}

// ---- visual tracks ----

ZK_TRACK_NATIVE(jfloatArray, nTransform)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    // A getter that returns an array can signal a missing track by null. The float getters cannot:
    // nRotation falls back to 0 and nOpacity to 1.
    return track ? toJAffine(env, track->trackTransform()) : nullptr;
}

ZK_TRACK_NATIVE(void, nSetTransform)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                     jfloatArray matrix) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    ZKVEAffine transform;
    // The track changes only after the matrix has been read. When readAffine fails, the local
    // transform is thrown away and the old one stays in force.
    if (track && readAffine(env, matrix, &transform)) {
        track->setTrackTransform(transform);
    }
}

ZK_TRACK_NATIVE(jfloatArray, nPosition)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    if (!track) {
        return nullptr;
    }
    ZKVEVec2 position = track->trackPosition();
    return toJVector(env, position.x, position.y);
}

ZK_TRACK_NATIVE(void, nSetPosition)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                    jfloatArray position) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    // Start values for readVector to overwrite. When it fails they are not used, so a bad array
    // does not send the track to 0, 0.
    float x = 0;
    float y = 0;
    if (track && readVector(env, position, &x, &y)) {
        track->setTrackPosition(x, y);
    }
}

ZK_TRACK_NATIVE(void, nSetScale)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jfloat scaleX,
                                 jfloat scaleY) {
    // Both axes go over in one call, so to change one of them Java has to send the other's current
    // value along, which nScale returns.
    if (ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId)) {
        track->setTrackScale(scaleX, scaleY);
    }
}

ZK_TRACK_NATIVE(jfloatArray, nScale)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    if (!track) {
        return nullptr;
    }
    ZKVEVec2 scale = track->trackScale();
    return toJVector(env, scale.x, scale.y);
}

ZK_TRACK_NATIVE(jfloat, nRotation)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    return track ? track->trackRotation() : 0.f;
}

ZK_TRACK_NATIVE(void, nSetRotation)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jfloat degrees) {
    if (ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId)) {
        track->setTrackRotation(degrees);
    }
}

// A track that cannot be found is drawn as it is: fully opaque.
ZK_TRACK_NATIVE(jfloat, nOpacity)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    return track ? track->trackOpacity() : 1.f;
}

ZK_TRACK_NATIVE(void, nSetOpacity)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jfloat opacity) {
    if (ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId)) {
        track->setTrackOpacity(opacity);
    }
}

ZK_TRACK_NATIVE(void, nSetVerticalFlip)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                        jboolean flip) {
    if (ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId)) {
        track->setTrackVerticalFlip(flip != JNI_FALSE);
    }
}

ZK_TRACK_NATIVE(jboolean, nVerticalFlip)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    return toJBoolean(track && track->verticalFlippedTrack());
}

ZK_TRACK_NATIVE(void, nSetHorizontalFlip)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                          jboolean flip) {
    if (ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId)) {
        track->setTrackHorizontalFlip(flip != JNI_FALSE);
    }
}

ZK_TRACK_NATIVE(jboolean, nHorizontalFlip)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    return toJBoolean(track && track->horizontalFlippedTrack());
}

ZK_TRACK_NATIVE(void, nFitToComposite)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId, jboolean fill,
                                       jint margin) {
    if (ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId)) {
        track->fitToComposite(fill != JNI_FALSE, margin);
    }
}

ZK_TRACK_NATIVE(jintArray, nTrackSize)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    return track ? toJSize(env, track->trackWidth(), track->trackHeight()) : nullptr;
}

// ---- effect lists ----

// The six natives of a family whose effects are added from a package path.
#define ZK_EFFECT_FAMILY_NATIVES(Name, Plural, family)                                                          \
    ZK_TRACK_NATIVE(jlong, nAdd##Name)(JNIEnv * env, jobject, jlong owner, jint kind, jstring trackId,           \
                                       jstring path, jdouble duration, jint index) {                            \
        return addFromPath(env, family, owner, kind, trackId, path, duration, index);                          \
    }                                                                                                           \
    ZK_EFFECT_FAMILY_COMMON_NATIVES(Name, Plural, family)

// The five natives that all families share; adding is left out because generic effects are added
// by kind. For (Filter, Filters, kFilters) it yields nAddFilterByCopy, nRemoveFilter, nGetFilter,
// nGetFilters and nNumFilters. The table passed as family lets the compiler deduce Effect for the
// templates. The macro above may name this one before its definition, because macros are expanded
// where they are used.
#define ZK_EFFECT_FAMILY_COMMON_NATIVES(Name, Plural, family)                                                   \
    ZK_TRACK_NATIVE(jlong, nAdd##Name##ByCopy)(JNIEnv * env, jobject, jlong owner, jint kind, jstring trackId,   \
                                               jlong effect, jint index) {                                      \
        return addByCopy(env, family, owner, kind, trackId, effect, index);                                    \
    }                                                                                                           \
    ZK_TRACK_NATIVE(jboolean, nRemove##Name)(JNIEnv * env, jobject, jlong owner, jint kind, jstring trackId,     \
                                             jstring effectId) {                                                \
        return removeEffect(env, family, owner, kind, trackId, effectId);                                      \
    }                                                                                                           \
    ZK_TRACK_NATIVE(jlong, nGet##Name)(JNIEnv * env, jobject, jlong owner, jint kind, jstring trackId,           \
                                       jstring effectId) {                                                      \
        return getEffect(env, family, owner, kind, trackId, effectId);                                         \
    }                                                                                                           \
    ZK_TRACK_NATIVE(jlongArray, nGet##Plural)(JNIEnv * env, jobject, jlong owner, jint kind, jstring trackId) {  \
        return listEffects(env, family, owner, kind, trackId);                                                 \
    }                                                                                                           \
    ZK_TRACK_NATIVE(jint, nNum##Plural)(JNIEnv * env, jobject, jlong owner, jint kind, jstring trackId) {        \
        return countEffects(env, family, owner, kind, trackId);                                                \
    }

// Four families with six natives each, then the generic one with five; nAddGenericEffect is its
// sixth. A new family needs a table, a line here and the matching native declarations in the Java
// class.
ZK_EFFECT_FAMILY_NATIVES(Filter, Filters, kFilters)
ZK_EFFECT_FAMILY_NATIVES(Animation, Animations, kAnimations)
ZK_EFFECT_FAMILY_NATIVES(VideoEffect, VideoEffects, kVideoEffects)
ZK_EFFECT_FAMILY_NATIVES(TrackAnimation, TrackAnimations, kTrackAnimations)
ZK_EFFECT_FAMILY_COMMON_NATIVES(GenericEffect, GenericEffects, kGenericEffects)

ZK_TRACK_NATIVE(jlong, nAddGenericEffect)(JNIEnv* env, jobject, jlong owner, jint kind, jstring trackId,
                                          jint genericEffectType, jdouble duration, jint index) {
    ZKVERenderTrack* track = findVisualTrack(env, owner, kind, trackId);
    if (!track) {
        return 0;
    }
    ZKVE_ERROR_CODE code = ZKVE_ERROR_NONE;
    // The cast does not check the integer, so the Java constants have to carry the same numbers as
    // ZKVEGenericEffectType.
    ZKVEGenericEffect* effect =
        track->addGenericEffect(static_cast<ZKVEGenericEffectType>(genericEffectType), duration, index, &code);
    return acceptedEffect(effect, code);
}
