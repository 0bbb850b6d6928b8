// Natives only the Java tests call: they reach the library's JNI set-up from
// the inside (its entry point, its thread cache, its string conversion).

#include "jni/ZKJNIConvert.h"
#include "jni/ZKJNIInterface.h"

#include <jni.h>

#include <string>
#include <thread>

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* reserved);

extern "C" {

// JNI_OnLoad's answer when called again; 0 when the second call replaced the instance.
JNIEXPORT jint JNICALL Java_com_velmora_zkedit_JNITestNatives_nOnLoadAgain(JNIEnv* env, jclass) {
    ZKJNIInterface* before = ZKJNIInterface::shared();
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);
    jint version = JNI_OnLoad(vm, nullptr);
    return (before && ZKJNIInterface::shared() == before) ? version : 0;
}

// The UTF-8 bytes the library makes of a Java string, or null.
JNIEXPORT jbyteArray JNICALL Java_com_velmora_zkedit_JNITestNatives_nToUtf8(JNIEnv* env, jclass, jstring text) {
    std::string out;
    if (!zkjni::toStdString(env, text, &out)) return nullptr;
    jbyteArray bytes = env->NewByteArray(static_cast<jsize>(out.size()));
    env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(out.size()), reinterpret_cast<const jbyte*>(out.data()));
    return bytes;
}

// The Java string the library makes of UTF-8 bytes.
JNIEXPORT jstring JNICALL Java_com_velmora_zkedit_JNITestNatives_nFromUtf8(JNIEnv* env, jclass, jbyteArray bytes) {
    std::string text(static_cast<size_t>(env->GetArrayLength(bytes)), '\0');
    if (!text.empty()) env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()), reinterpret_cast<jbyte*>(&text[0]));
    return zkjni::toJString(env, text);
}

// Runs a thread of the library's own that takes its environment through the
// interface twice and looks up one known and one unknown class. Returns
// { the Java Thread of that native thread, the found class, Boolean: same
// environment both times, Boolean: unknown class gave null with nothing pending }.
JNIEXPORT jobjectArray JNICALL Java_com_velmora_zkedit_JNITestNatives_nRunLibraryThread(JNIEnv* env, jclass,
                                                                                       jstring knownClass) {
    std::string known;
    if (!zkjni::toStdString(env, knownClass, &known)) return nullptr;
    jobject threadRef = nullptr;
    jclass found = nullptr;
    bool sameEnv = false;
    bool unknownNull = false;
    std::thread worker([&] {
        ZKJNIInterface* jni = ZKJNIInterface::shared();
        if (!jni) return;
        JNIEnv* first = jni->getEnv();
        JNIEnv* second = jni->getEnv();
        if (!first) return;
        sameEnv = first == second;
        jclass threadClass = first->FindClass("java/lang/Thread");
        jmethodID current = first->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
        jobject thread = first->CallStaticObjectMethod(threadClass, current);
        if (first->ExceptionCheck()) return;
        threadRef = first->NewGlobalRef(thread);
        first->DeleteLocalRef(thread);
        first->DeleteLocalRef(threadClass);
        found = jni->findCustomClass(known.c_str(), nullptr);
        jclass unknown = jni->findCustomClass("com/velmora/zkedit/NoSuchClass", nullptr);
        unknownNull = unknown == nullptr && !first->ExceptionCheck();
        // The thread ends without detaching: the interface's thread key must do it.
    });
    worker.join();
    jclass objectClass = env->FindClass("java/lang/Object");
    jobjectArray result = env->NewObjectArray(4, objectClass, nullptr);
    env->DeleteLocalRef(objectClass);
    if (threadRef) {
        env->SetObjectArrayElement(result, 0, threadRef);
        env->DeleteGlobalRef(threadRef);
    }
    if (found) {
        env->SetObjectArrayElement(result, 1, found);
        env->DeleteGlobalRef(found);
    }
    jclass booleanClass = env->FindClass("java/lang/Boolean");
    jmethodID valueOf = env->GetStaticMethodID(booleanClass, "valueOf", "(Z)Ljava/lang/Boolean;");
    jobject a = env->CallStaticObjectMethod(booleanClass, valueOf, static_cast<jboolean>(sameEnv));
    if (env->ExceptionCheck()) return nullptr;
    jobject b = env->CallStaticObjectMethod(booleanClass, valueOf, static_cast<jboolean>(unknownNull));
    if (env->ExceptionCheck()) return nullptr;
    env->SetObjectArrayElement(result, 2, a);
    env->SetObjectArrayElement(result, 3, b);
    env->DeleteLocalRef(a);
    env->DeleteLocalRef(b);
    env->DeleteLocalRef(booleanClass);
    return result;
}

} // extern "C"

// What the tests read of a track handle, until they can ask the track's own
// natives: { id } and { display time, duration, type }.
extern "C" JNIEXPORT jstring JNICALL Java_com_velmora_zkedit_JNITestNatives_nTrackId(JNIEnv* env, jclass,
                                                                                      jlong track) {
    ZKEdit::ZKVETrack* t = zkjni::trackFromHandle(track);
    return t ? zkjni::toJString(env, t->trackId()) : nullptr;
}

extern "C" JNIEXPORT jdoubleArray JNICALL Java_com_velmora_zkedit_JNITestNatives_nTrackTiming(JNIEnv* env, jclass,
                                                                                             jlong track) {
    ZKEdit::ZKVETrack* t = zkjni::trackFromHandle(track);
    if (!t) return nullptr;
    const jdouble v[3] = {t->trackDisplayTime(), t->trackDuration(), static_cast<jdouble>(t->trackType())};
    jdoubleArray array = env->NewDoubleArray(3);
    env->SetDoubleArrayRegion(array, 0, 3, v);
    return array;
}

// Drives an export-progress bridge to the listener from a thread of the
// library's own, as an export would: prepare, the four reports, remove.
// Returns that thread's Java Thread.
extern "C" JNIEXPORT jobject JNICALL Java_com_velmora_zkedit_JNITestNatives_nReportProgress(JNIEnv* env, jclass,
                                                                                          jobject listener) {
    auto* bridge = new ZKRenderDelegateJavaBridge();
    bridge->setJavaUpdater(env, listener);
    jobject threadRef = nullptr;
    std::thread worker([&] {
        bridge->prepareDelegate();
        bridge->videoRenderStart();
        bridge->videoRenderUpdate(0.25f);
        bridge->videoRenderUpdate(0.75f);
        bridge->videoRenderCancel();
        bridge->videoRenderEnd(3);
        JavaVM* vm = ZKJNIInterface::shared()->getJVM();
        JNIEnv* threadEnv = nullptr;
        if (vm->GetEnv(reinterpret_cast<void**>(&threadEnv), JNI_VERSION_1_6) == JNI_OK) {
            jclass threadClass = threadEnv->FindClass("java/lang/Thread");
            jmethodID current = threadEnv->GetStaticMethodID(threadClass, "currentThread", "()Ljava/lang/Thread;");
            jobject thread = threadEnv->CallStaticObjectMethod(threadClass, current);
            if (!threadEnv->ExceptionCheck()) threadRef = threadEnv->NewGlobalRef(thread);
            threadEnv->DeleteLocalRef(thread);
            threadEnv->DeleteLocalRef(threadClass);
        }
        bridge->removeJavaUpdater();
        delete bridge;
    });
    worker.join();
    jobject result = threadRef ? env->NewLocalRef(threadRef) : nullptr;
    if (threadRef) env->DeleteGlobalRef(threadRef);
    return result;
}

#include "edit/ZKVEOptions.h"

// The default font file the options keep.
extern "C" JNIEXPORT jstring JNICALL Java_com_velmora_zkedit_JNITestNatives_nOptionsDefaultFont(JNIEnv* env, jclass,
                                                                                               jlong options) {
    auto* o = zkjni::fromHandle<ZKEdit::ZKVEOptions>(options);
    return o ? zkjni::toJString(env, o->defaultFont()) : nullptr;
}

// The boxes the natives hand to Java.
extern "C" JNIEXPORT jobject JNICALL Java_com_velmora_zkedit_JNITestNatives_nBoxColor(JNIEnv* env, jclass, jfloat r,
                                                                                     jfloat g, jfloat b, jfloat a) {
    ZKEdit::ZKVEColor color;
    color.r = r;
    color.g = g;
    color.b = b;
    color.a = a;
    return zkjni::boxColor(env, color);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_velmora_zkedit_JNITestNatives_nBoxFloat(JNIEnv* env, jclass,
                                                                                     jfloat value) {
    return zkjni::boxFloat(env, value);
}
