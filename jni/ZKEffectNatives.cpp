// Natives of com.velmora.zkedit.ZKEffect: finding an effect by track and
// uuid, the timing every effect shares, the package resource of the
// package-based kinds, a filter's alpha and the attributes of generic
// effects. The natives of one kind change nothing on an effect of another.

#include "edit/ZKVEComposite.h"
#include "edit/ZKVEResource.h"
#include "edit/ZKVETextTrack.h"
#include "edit/effects/ZKVETextAnimationEffect.h"
#include "jni/ZKTrackNativeSupport.h"

using namespace ZKEdit;
using namespace zkjni;
using namespace zkjni::tracks;

#define ZK_EFFECT_NATIVE(ret, name) extern "C" JNIEXPORT ret JNICALL Java_com_velmora_zkedit_ZKEffect_##name

namespace {

jlong resourceHandle(ZKVEResource* resource) { return toHandle(resource); }

// A resource Java made, only when it is of the type the effect kind plays.
const ZKVEResource* resourceOfType(jlong handle, ZKVEResourceType type) {
    const ZKVEResource* resource = fromHandle<const ZKVEResource>(handle);
    return resource && resource->resourceType() == type ? resource : nullptr;
}

ZKVEGenericEffect* genericOf(jlong handle) {
    return effectAs<ZKVEGenericEffect>(handle, ZKVE_EFFECT_GENERIC);
}

// The effect of the given kind with that uuid on a visual track.
ZKVEBaseEffect* findEffectOfType(ZKVERenderTrack* track, const std::string& id, jint effectType) {
    switch (effectType) {
    case ZKVE_EFFECT_FILTER:
        return track->getFilter(id);
    case ZKVE_EFFECT_ANIMATION:
        return track->getAnimation(id);
    case ZKVE_EFFECT_VIDEO_EFFECT:
        return track->getVideoEffect(id);
    // Every visual track carries track animations, not only stickers.
    case ZKVE_EFFECT_TRACK_ANIMATION:
        return track->getTrackAnimation(id);
    case ZKVE_EFFECT_GENERIC:
        return track->getGenericEffect(id);
    case ZKVE_EFFECT_TEXT_ANIMATION: {
        // Only text tracks carry text animations.
        ZKVETextTrack* text = track->trackType() == ZKVE_TRACK_TEXT ? dynamic_cast<ZKVETextTrack*>(track) : nullptr;
        return text ? text->getTextAnimation(id) : nullptr;
    }
    default:
        // Transitions (0) are no effect of a list.
        return nullptr;
    }
}

} // namespace

ZK_EFFECT_NATIVE(jlong, nGetNativeEffect)(JNIEnv* env, jobject, jlong owner, jstring trackId, jstring effectId,
                                          jint effectType) {
    std::string track;
    std::string effect;
    if (owner == 0 || !toStdString(env, trackId, &track) || !toStdString(env, effectId, &effect)) {
        return 0;
    }
    ZKVETrack* found = fromHandle<ZKVEComposite>(owner)->track(track);
    if (!found || found->trackType() == ZKVE_TRACK_AUDIO) {
        return 0;
    }
    ZKVERenderTrack* visual = dynamic_cast<ZKVERenderTrack*>(found);
    if (!visual) {
        return 0;
    }
    ZKVEBaseEffect* result = findEffectOfType(visual, effect, effectType);
    return result ? effectHandle(result) : 0;
}

// ---- timing ----

ZK_EFFECT_NATIVE(jdouble, nStartTime)(JNIEnv*, jobject, jlong effect) {
    return effect ? effectOf(effect)->startTime() : 0.0;
}

ZK_EFFECT_NATIVE(void, nSetStartTime)(JNIEnv*, jobject, jlong effect, jdouble seconds) {
    if (effect) {
        effectOf(effect)->setStartTime(seconds);
    }
}

ZK_EFFECT_NATIVE(jdouble, nDuration)(JNIEnv*, jobject, jlong effect) {
    return effect ? effectOf(effect)->duration() : 0.0;
}

ZK_EFFECT_NATIVE(void, nSetDuration)(JNIEnv*, jobject, jlong effect, jdouble seconds) {
    if (effect) {
        effectOf(effect)->setDuration(seconds);
    }
}

ZK_EFFECT_NATIVE(jstring, nGetEffectId)(JNIEnv* env, jobject, jlong effect) {
    return effect ? toJString(env, effectOf(effect)->uuid()) : nullptr;
}

ZK_EFFECT_NATIVE(jint, nEffectType)(JNIEnv*, jobject, jlong effect) {
    return effect ? static_cast<jint>(effectOf(effect)->type()) : 0;
}

ZK_EFFECT_NATIVE(void, nSetFollowType)(JNIEnv*, jobject, jlong effect, jint followType) {
    if (effect) {
        effectOf(effect)->setEffectFollowType(static_cast<ZKVEEffectTimeFollowType>(followType));
    }
}

ZK_EFFECT_NATIVE(jint, nFollowType)(JNIEnv*, jobject, jlong effect) {
    return effect ? static_cast<jint>(effectOf(effect)->followType()) : 0;
}

ZK_EFFECT_NATIVE(void, nSetExtendType)(JNIEnv*, jobject, jlong effect, jint extendType) {
    if (effect) {
        effectOf(effect)->setEffectExtendType(static_cast<ZKVEEffectTimeExtendType>(extendType));
    }
}

ZK_EFFECT_NATIVE(jint, nExtendType)(JNIEnv*, jobject, jlong effect) {
    return effect ? static_cast<jint>(effectOf(effect)->extendType()) : 0;
}

ZK_EFFECT_NATIVE(jfloat, nSpeed)(JNIEnv*, jobject, jlong effect) {
    return effect ? effectOf(effect)->speed() : 1.f;
}

ZK_EFFECT_NATIVE(void, nSetSpeed)(JNIEnv*, jobject, jlong effect, jfloat speed) {
    if (effect) {
        effectOf(effect)->setSpeed(speed);
    }
}

ZK_EFFECT_NATIVE(jdouble, nDurationOfOneCycle)(JNIEnv*, jobject, jlong effect) {
    return effect ? effectOf(effect)->durationOfOneCycle() : 0.0;
}

ZK_EFFECT_NATIVE(void, nSetDurationOfOneCycle)(JNIEnv*, jobject, jlong effect, jdouble seconds) {
    if (effect) {
        effectOf(effect)->setDurationOfOneCycle(seconds);
    }
}

// ---- package resources ----

ZK_EFFECT_NATIVE(jboolean, nSetFilterResource)(JNIEnv*, jobject, jlong effect, jlong resource) {
    ZKVEFilterEffect* filter = effectAs<ZKVEFilterEffect>(effect, ZKVE_EFFECT_FILTER);
    const ZKVEResource* checked = resourceOfType(resource, ZKVE_RESOURCE_FILTER);
    return toJBoolean(filter && checked && filter->setResource(*checked, nullptr));
}

ZK_EFFECT_NATIVE(jlong, nFilterResource)(JNIEnv*, jobject, jlong effect) {
    ZKVEFilterEffect* filter = effectAs<ZKVEFilterEffect>(effect, ZKVE_EFFECT_FILTER);
    return filter ? resourceHandle(filter->resource()) : 0;
}

ZK_EFFECT_NATIVE(jboolean, nSetVideoEffectResource)(JNIEnv*, jobject, jlong effect, jlong resource) {
    ZKVEVideoEffect* video = effectAs<ZKVEVideoEffect>(effect, ZKVE_EFFECT_VIDEO_EFFECT);
    const ZKVEResource* checked = resourceOfType(resource, ZKVE_RESOURCE_VIDEO_EFFECT);
    return toJBoolean(video && checked && video->setResource(*checked, nullptr));
}

ZK_EFFECT_NATIVE(jlong, nVideoEffectResource)(JNIEnv*, jobject, jlong effect) {
    ZKVEVideoEffect* video = effectAs<ZKVEVideoEffect>(effect, ZKVE_EFFECT_VIDEO_EFFECT);
    return video ? resourceHandle(video->resource()) : 0;
}

// ---- filter alpha ----

ZK_EFFECT_NATIVE(void, nFilterSetAlpha)(JNIEnv*, jobject, jlong effect, jfloat alpha) {
    if (ZKVEFilterEffect* filter = effectAs<ZKVEFilterEffect>(effect, ZKVE_EFFECT_FILTER)) {
        filter->setAlpha(alpha);
    }
}

ZK_EFFECT_NATIVE(jfloat, nFilterGetAlpha)(JNIEnv*, jobject, jlong effect) {
    ZKVEFilterEffect* filter = effectAs<ZKVEFilterEffect>(effect, ZKVE_EFFECT_FILTER);
    return filter ? filter->getAlpha() : 1.f;
}

// ---- generic effect attributes ----

ZK_EFFECT_NATIVE(void, nGenericEffectReset)(JNIEnv*, jobject, jlong effect) {
    if (ZKVEGenericEffect* generic = genericOf(effect)) {
        generic->resetAttributes();
    }
}

ZK_EFFECT_NATIVE(jboolean, nGenericEffectSetAttributeFloat)(JNIEnv* env, jobject, jlong effect, jstring name,
                                                            jfloat value) {
    ZKVEGenericEffect* generic = genericOf(effect);
    std::string key;
    if (!generic || !toStdString(env, name, &key)) {
        return JNI_FALSE;
    }
    return toJBoolean(generic->setAttributeFloat(key, value));
}

ZK_EFFECT_NATIVE(jboolean, nGenericEffectSetAttributeInt)(JNIEnv* env, jobject, jlong effect, jstring name,
                                                          jint value) {
    ZKVEGenericEffect* generic = genericOf(effect);
    std::string key;
    if (!generic || !toStdString(env, name, &key)) {
        return JNI_FALSE;
    }
    return toJBoolean(generic->setAttribute(key, ZKVEVariant(static_cast<int>(value))));
}

ZK_EFFECT_NATIVE(jboolean, nGenericEffectSetAttributeString)(JNIEnv* env, jobject, jlong effect, jstring name,
                                                             jstring value) {
    ZKVEGenericEffect* generic = genericOf(effect);
    std::string key;
    std::string text;
    if (!generic || !toStdString(env, name, &key) || !toStdString(env, value, &text)) {
        return JNI_FALSE;
    }
    return toJBoolean(generic->setAttribute(key, ZKVEVariant(text)));
}

ZK_EFFECT_NATIVE(jboolean, nGenericEffectSetAttributeColor)(JNIEnv* env, jobject, jlong effect, jstring name,
                                                            jstring colour) {
    ZKVEGenericEffect* generic = genericOf(effect);
    std::string key;
    std::string text;
    if (!generic || !toStdString(env, name, &key) || !toStdString(env, colour, &text)) {
        return JNI_FALSE;
    }
    return toJBoolean(generic->setAttributeColor(key, text));
}

ZK_EFFECT_NATIVE(jfloat, nGenericEffectAttribute)(JNIEnv* env, jobject, jlong effect, jstring name) {
    ZKVEGenericEffect* generic = genericOf(effect);
    std::string key;
    if (!generic || !toStdString(env, name, &key)) {
        return 0.f;
    }
    ZKVEVariant value;
    return generic->attribute(key, value) ? value.getFloat() : 0.f;
}

ZK_EFFECT_NATIVE(jboolean, nSetAnimationResource)(JNIEnv*, jobject, jlong effect, jlong resource) {
    ZKVEAnimationEffect* animation = effectAs<ZKVEAnimationEffect>(effect, ZKVE_EFFECT_ANIMATION);
    const ZKVEResource* checked = resourceOfType(resource, ZKVE_RESOURCE_ANIMATION);
    return toJBoolean(animation && checked && animation->setResource(*checked, nullptr));
}

ZK_EFFECT_NATIVE(jlong, nAnimationResource)(JNIEnv*, jobject, jlong effect) {
    ZKVEAnimationEffect* animation = effectAs<ZKVEAnimationEffect>(effect, ZKVE_EFFECT_ANIMATION);
    return animation ? resourceHandle(animation->resource()) : 0;
}

ZK_EFFECT_NATIVE(jboolean, nSetTrackAnimationResource)(JNIEnv*, jobject, jlong effect, jlong resource) {
    ZKVETrackAnimationEffect* animation = effectAs<ZKVETrackAnimationEffect>(effect, ZKVE_EFFECT_TRACK_ANIMATION);
    const ZKVEResource* checked = resourceOfType(resource, ZKVE_RESOURCE_TRACK_ANIMATION);
    return toJBoolean(animation && checked && animation->setResource(*checked, nullptr));
}

ZK_EFFECT_NATIVE(jlong, nTrackAnimationResource)(JNIEnv*, jobject, jlong effect) {
    ZKVETrackAnimationEffect* animation = effectAs<ZKVETrackAnimationEffect>(effect, ZKVE_EFFECT_TRACK_ANIMATION);
    return animation ? resourceHandle(animation->resource()) : 0;
}

ZK_EFFECT_NATIVE(jboolean, nSetTextAnimationResource)(JNIEnv*, jobject, jlong effect, jlong resource) {
    ZKVETextAnimationEffect* animation = effectAs<ZKVETextAnimationEffect>(effect, ZKVE_EFFECT_TEXT_ANIMATION);
    const ZKVEResource* checked = resourceOfType(resource, ZKVE_RESOURCE_TEXT_ANIMATION);
    return toJBoolean(animation && checked && animation->setResource(*checked, nullptr));
}

ZK_EFFECT_NATIVE(jlong, nTextAnimationResource)(JNIEnv*, jobject, jlong effect) {
    ZKVETextAnimationEffect* animation = effectAs<ZKVETextAnimationEffect>(effect, ZKVE_EFFECT_TEXT_ANIMATION);
    return animation ? resourceHandle(animation->resource()) : 0;
}
