// Natives of com.velmora.zkedit.ZKGenericEffect: the kind of a generic
// effect and its named attributes as typed Java values.

#include "jni/ZKTrackNativeSupport.h"

using namespace ZKEdit;
using namespace zkjni;
using namespace zkjni::tracks;

#define ZK_GENERIC_NATIVE(ret, name) \
    extern "C" JNIEXPORT ret JNICALL Java_com_velmora_zkedit_ZKGenericEffect_##name

namespace {

ZKVEGenericEffect* genericOf(jlong handle) {
    return effectAs<ZKVEGenericEffect>(handle, ZKVE_EFFECT_GENERIC);
}

// The attribute's value; a null variant for a name the effect does not have.
bool readAttribute(JNIEnv* env, jlong effect, jstring name, ZKVEVariant* value) {
    ZKVEGenericEffect* generic = genericOf(effect);
    std::string key;
    if (!generic || !toStdString(env, name, &key)) {
        return false;
    }
    return generic->attribute(key, *value);
}

jboolean writeAttribute(JNIEnv* env, jlong effect, jstring name, const ZKVEVariant& value) {
    ZKVEGenericEffect* generic = genericOf(effect);
    std::string key;
    if (!generic || !toStdString(env, name, &key)) {
        return JNI_FALSE;
    }
    return toJBoolean(generic->setAttribute(key, value));
}

} // namespace

ZK_GENERIC_NATIVE(jint, nGetGenericEffectType)(JNIEnv*, jobject, jlong effect) {
    ZKVEGenericEffect* generic = genericOf(effect);
    return generic ? static_cast<jint>(generic->genericEffectType()) : -1;
}

ZK_GENERIC_NATIVE(void, nResetAttributes)(JNIEnv*, jobject, jlong effect) {
    if (ZKVEGenericEffect* generic = genericOf(effect)) {
        generic->resetAttributes();
    }
}

ZK_GENERIC_NATIVE(jboolean, nSetAttribute__JLjava_lang_String_2I)(JNIEnv* env, jobject, jlong effect, jstring name,
                                                                  jint value) {
    return writeAttribute(env, effect, name, ZKVEVariant(static_cast<int>(value)));
}

ZK_GENERIC_NATIVE(jboolean, nSetAttribute__JLjava_lang_String_2F)(JNIEnv* env, jobject, jlong effect, jstring name,
                                                                  jfloat value) {
    return writeAttribute(env, effect, name, ZKVEVariant(static_cast<float>(value)));
}

// The effect's own answer: false for a name it does not have.
ZK_GENERIC_NATIVE(jboolean, nSetAttributeColor)(JNIEnv* env, jobject, jlong effect, jstring name, jfloat r,
                                                jfloat g, jfloat b) {
    return writeAttribute(env, effect, name, ZKVEVariant(colorFromRGB(r, g, b)));
}

ZK_GENERIC_NATIVE(jobject, nGetAttributeFloat)(JNIEnv* env, jobject, jlong effect, jstring name) {
    ZKVEVariant value;
    if (!readAttribute(env, effect, name, &value) || !value.isFloat()) {
        return nullptr;
    }
    return boxFloat(env, value.getFloat());
}

ZK_GENERIC_NATIVE(jobject, nGetAttributeInteger)(JNIEnv* env, jobject, jlong effect, jstring name) {
    ZKVEVariant value;
    if (!readAttribute(env, effect, name, &value) || !value.isInt()) {
        return nullptr;
    }
    return boxInteger(env, value.getInt());
}

ZK_GENERIC_NATIVE(jobject, nGetAttributeColor)(JNIEnv* env, jobject, jlong effect, jstring name) {
    ZKVEVariant value;
    if (!readAttribute(env, effect, name, &value) || !value.isColor()) {
        return nullptr;
    }
    return boxColor(env, value.getColor());
}
