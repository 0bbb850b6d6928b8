#pragma once
// Stand-in for the Android bridge from a Java Surface to its native window.
// The Java stand-in (java/standin/android/view/Surface.java) keeps the
// address of a stand-in window in its long field "mNativeObject".

#include <android/native_window.h>
#include <jni.h>

#ifdef __cplusplus
extern "C" {
#endif

// The surface's window with one reference added for the caller, who
// releases it with ANativeWindow_release; null for a null or released
// surface, or an object that is no stand-in surface.
ANativeWindow* ANativeWindow_fromSurface(JNIEnv* env, jobject surface);

#ifdef __cplusplus
}
#endif
