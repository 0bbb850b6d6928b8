#pragma once
// The JNI environment of the calling thread for the platform stand-ins that
// call Java: the thread's own when it is attached already, otherwise it is
// attached for the scope's life and detached again at its end.

#include <jni.h>

namespace zkplatform {

class ScopedJniEnv {
public:
    explicit ScopedJniEnv(JavaVM* vm) : mVm(vm) {
        if (vm == nullptr) return;
        void* env = nullptr;
        const jint got = vm->GetEnv(&env, JNI_VERSION_1_6);
        if (got == JNI_OK) {
            mEnv = static_cast<JNIEnv*>(env);
        } else if (got == JNI_EDETACHED && vm->AttachCurrentThread(&env, nullptr) == JNI_OK) {
            mEnv = static_cast<JNIEnv*>(env);
            mAttached = true;
        }
    }
    ~ScopedJniEnv() {
        if (mAttached) mVm->DetachCurrentThread();
    }
    ScopedJniEnv(const ScopedJniEnv&) = delete;
    ScopedJniEnv& operator=(const ScopedJniEnv&) = delete;

    JNIEnv* get() const { return mEnv; }

private:
    JavaVM* mVm;
    JNIEnv* mEnv = nullptr;
    bool mAttached = false;
};

// Prints and clears what a Java call left pending, so a stand-in thread
// never returns into the VM with an exception of the consumer's.
inline void clearJavaException(JNIEnv* env) {
    if (env != nullptr && env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
}

} // namespace zkplatform
