// The Java Surface stand-in: each surface is a stand-in native window of a
// fixed size, and what is swapped onto it goes to the surface's consumer,
// a Java object (Surface.FrameConsumer) or a native one that installs its
// own frame sink on the window.

#include "NativeWindowStandIn.h"
#include "StandInJni.h"

#include <android/log.h>
#include <android/native_window_jni.h>

#include <cstdint>
#include <memory>

namespace {

const char* const kTag = "surface stand-in";

ANativeWindow* windowOf(jlong handle) { return reinterpret_cast<ANativeWindow*>(static_cast<intptr_t>(handle)); }

// A Java consumer held for the window's sink; the last copy of the sink
// (one may still be running when the consumer is replaced) lets it go.
struct JavaFrameConsumer {
    JavaVM* vm = nullptr;
    jobject consumer = nullptr; // global reference
    jmethodID onFrame = nullptr;

    ~JavaFrameConsumer() {
        zkplatform::ScopedJniEnv env(vm);
        if (env.get() != nullptr && consumer != nullptr) env.get()->DeleteGlobalRef(consumer);
    }

    void deliver(const zkplatform::NativeWindowFrame& frame) const {
        zkplatform::ScopedJniEnv scoped(vm);
        JNIEnv* env = scoped.get();
        if (env == nullptr) return;
        // Only valid during the call: the consumer copies what it keeps.
        jobject buffer = env->NewDirectByteBuffer(const_cast<uint8_t*>(frame.rgba.data()),
                                                  static_cast<jlong>(frame.rgba.size()));
        if (buffer == nullptr) {
            zkplatform::clearJavaException(env);
            return;
        }
        env->CallVoidMethod(consumer, onFrame, static_cast<jint>(frame.width), static_cast<jint>(frame.height),
                            static_cast<jlong>(frame.presentationTimeNs), buffer);
        zkplatform::clearJavaException(env);
        env->DeleteLocalRef(buffer);
    }
};

} // namespace

extern "C" ANativeWindow* ANativeWindow_fromSurface(JNIEnv* env, jobject surface) {
    if (env == nullptr || surface == nullptr) return nullptr;
    jclass type = env->GetObjectClass(surface);
    jfieldID field = type != nullptr ? env->GetFieldID(type, "mNativeObject", "J") : nullptr;
    if (type != nullptr) env->DeleteLocalRef(type);
    if (field == nullptr) {
        // Not a stand-in surface: no window, and no exception left behind.
        env->ExceptionClear();
        __android_log_print(ANDROID_LOG_ERROR, kTag, "ANativeWindow_fromSurface: the object is no surface");
        return nullptr;
    }
    ANativeWindow* window = windowOf(env->GetLongField(surface, field));
    // A released surface, or a field written with anything but a window, gives none.
    if (window == nullptr || !zkplatform::isNativeWindowAlive(window)) return nullptr;
    ANativeWindow_acquire(window);
    return zkplatform::isNativeWindowAlive(window) ? window : nullptr;
}

extern "C" JNIEXPORT jlong JNICALL Java_android_view_Surface_nativeCreate(JNIEnv*, jclass, jint width, jint height) {
    return static_cast<jlong>(reinterpret_cast<intptr_t>(zkplatform::createNativeWindow(width, height)));
}

extern "C" JNIEXPORT void JNICALL Java_android_view_Surface_nativeSetFrameConsumer(JNIEnv* env, jclass, jlong handle,
                                                                                    jobject consumer) {
    ANativeWindow* window = windowOf(handle);
    if (!zkplatform::isNativeWindowAlive(window)) return;
    if (consumer == nullptr) {
        zkplatform::setNativeWindowFrameSink(window, {});
        return;
    }
    auto holder = std::make_shared<JavaFrameConsumer>();
    env->GetJavaVM(&holder->vm);
    jclass type = env->GetObjectClass(consumer);
    holder->onFrame = env->GetMethodID(type, "onFrame", "(IIJLjava/nio/ByteBuffer;)V");
    env->DeleteLocalRef(type);
    if (holder->onFrame == nullptr) {
        env->ExceptionClear();
        return;
    }
    holder->consumer = env->NewGlobalRef(consumer);
    zkplatform::setNativeWindowFrameSink(
        window, [holder](const zkplatform::NativeWindowFrame& frame) { holder->deliver(frame); });
}

extern "C" JNIEXPORT void JNICALL Java_android_view_Surface_nativeRelease(JNIEnv*, jclass, jlong handle) {
    ANativeWindow* window = windowOf(handle);
    if (!zkplatform::isNativeWindowAlive(window)) return;
    // Whoever still holds the window (a GL context) keeps it, without a consumer.
    zkplatform::setNativeWindowFrameSink(window, {});
    ANativeWindow_release(window);
}

extern "C" JNIEXPORT jint JNICALL Java_android_view_Surface_nativeRefCount(JNIEnv*, jclass, jlong handle) {
    return zkplatform::nativeWindowRefCount(windowOf(handle));
}
