// Natives of the Java encoder stand-in (com.velmora.standin.VideoEncoder).
// The output thread attaches itself to the VM for its whole life and calls
// the Java callback with direct buffers over the encoder's bytes.

#include "StandInJni.h"
#include "VideoEncoderStandIn.h"

#include <android/native_window_jni.h>

#include <cstdint>

namespace {

// Native state behind one Java handle. nativeCreate makes it, nativeStart fills in the rest, and
// nativeRelease frees it. The Java side holds only its address as a jlong, with 0 for a failed
// create.
struct JavaEncoder {
    zkplatform::VideoEncoderStandIn* encoder = nullptr;
    JavaVM* vm = nullptr;
    jobject callback = nullptr; // global reference
    jmethodID onCodecConfig = nullptr;
    jmethodID onPacket = nullptr;
    JNIEnv* threadEnv = nullptr; // the output thread's, while it runs
};

// The step through intptr_t suits 32-bit pointers as well. A handle of 0 becomes null, which the
// callers below test for.
JavaEncoder* encoderOf(jlong handle) { return reinterpret_cast<JavaEncoder*>(static_cast<intptr_t>(handle)); }

// Wraps the bytes without a copy and calls Java synchronously, so the encoder's callback returns
// only after the Java method has. Output is dropped when the thread has no JNI environment or
// there are no bytes.
void deliver(JavaEncoder* java, const zkplatform::EncodedVideo& out) {
    JNIEnv* env = java->threadEnv;
    if (env == nullptr || out.data == nullptr || out.size <= 0) return;
    jobject buffer = env->NewDirectByteBuffer(const_cast<uint8_t*>(out.data), out.size);
    if (buffer == nullptr) {
        zkplatform::clearJavaException(env);
        return;
    }
    if (out.codecConfig) {
        env->CallVoidMethod(java->callback, java->onCodecConfig, buffer, static_cast<jint>(out.size));
    } else {
        env->CallVoidMethod(java->callback, java->onPacket, buffer, static_cast<jint>(out.size),
                            static_cast<jboolean>(out.keyFrame), static_cast<jlong>(out.presentationTimeUs));
    }
    // An exception thrown by the Java callback ends here; left pending, it would spoil the JNI
    // calls for the next packet.
    zkplatform::clearJavaException(env);
    // The thread stays attached from packet to packet, so no return to Java frees its local
    // references. Without this line each packet would leave one more behind.
    env->DeleteLocalRef(buffer);
}

} // namespace

extern "C" JNIEXPORT jlong JNICALL Java_com_velmora_standin_VideoEncoder_nativeCreate(JNIEnv*, jclass, jint width,
                                                                                      jint height, jint fps,
                                                                                      jint bitRate) {
    zkplatform::VideoEncoderStandIn::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.fps = fps;
    settings.bitRate = bitRate;
    zkplatform::VideoEncoderStandIn* encoder = zkplatform::VideoEncoderStandIn::create(settings);
    if (encoder == nullptr) return 0;
    auto* java = new JavaEncoder();
    java->encoder = encoder;
    return static_cast<jlong>(reinterpret_cast<intptr_t>(java));
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_velmora_standin_VideoEncoder_nativeStart(JNIEnv* env, jclass,
                                                                                        jlong handle, jobject surface,
                                                                                        jobject callback) {
    JavaEncoder* java = encoderOf(handle);
    // A callback that is already set means this handle has been through start before, and it is
    // not started a second time.
    if (java == nullptr || surface == nullptr || callback == nullptr || java->callback != nullptr) return JNI_FALSE;
    jclass type = env->GetObjectClass(callback);
    java->onCodecConfig = env->GetMethodID(type, "onCodecConfig", "(Ljava/nio/ByteBuffer;I)V");
    // GetMethodID must not be called with an exception pending, so a failed first lookup skips the
    // second. Either failure leaves onPacket null, and one test below covers both.
    java->onPacket = java->onCodecConfig ? env->GetMethodID(type, "onPacket", "(Ljava/nio/ByteBuffer;IZJ)V") : nullptr;
    env->DeleteLocalRef(type);
    if (java->onPacket == nullptr) {
        env->ExceptionClear();
        return JNI_FALSE;
    }
    ANativeWindow* window = ANativeWindow_fromSurface(env, surface);
    if (window == nullptr) return JNI_FALSE;
    env->GetJavaVM(&java->vm);
    java->callback = env->NewGlobalRef(callback);
    // The VM and a global reference to the callback are in place before start, because the lambdas
    // use them on the output thread. They capture the raw pointer, so java must outlive that
    // thread.
    const bool started = java->encoder->start(
        window, [java](const zkplatform::EncodedVideo& out) { deliver(java, out); },
        [java] {
            JavaVMAttachArgs args{JNI_VERSION_1_6, const_cast<char*>("video encoder"), nullptr};
            void* threadEnv = nullptr;
            if (java->vm->AttachCurrentThread(&threadEnv, &args) == JNI_OK)
                java->threadEnv = static_cast<JNIEnv*>(threadEnv);
        },
        [java] {
            if (java->threadEnv != nullptr) java->vm->DetachCurrentThread();
            java->threadEnv = nullptr;
        });
    // The encoder holds a reference of its own while it takes the frames.
    ANativeWindow_release(window);
    return started ? JNI_TRUE : JNI_FALSE;
}

extern "C" JNIEXPORT void JNICALL Java_com_velmora_standin_VideoEncoder_nativeSignalEndOfInputStream(JNIEnv*, jclass,
                                                                                                    jlong handle) {
    if (JavaEncoder* java = encoderOf(handle)) java->encoder->signalEndOfInputStream();
}

extern "C" JNIEXPORT void JNICALL Java_com_velmora_standin_VideoEncoder_nativeAwaitEnd(JNIEnv*, jclass, jlong handle) {
    if (JavaEncoder* java = encoderOf(handle)) java->encoder->awaitEnd();
}

extern "C" JNIEXPORT jlong JNICALL Java_com_velmora_standin_VideoEncoder_nativeFramesEncoded(JNIEnv*, jclass,
                                                                                             jlong handle) {
    JavaEncoder* java = encoderOf(handle);
    return java != nullptr ? java->encoder->framesEncoded() : 0;
}

extern "C" JNIEXPORT void JNICALL Java_com_velmora_standin_VideoEncoder_nativeRelease(JNIEnv* env, jclass,
                                                                                      jlong handle) {
    JavaEncoder* java = encoderOf(handle);
    if (java == nullptr) return;
    // The encoder goes first: until its thread is joined, that thread may still use java and the
    // callback.
    delete java->encoder; // ends the input and joins the output thread
    if (java->callback != nullptr) env->DeleteGlobalRef(java->callback);
    delete java;
}
