#pragma once
// EGL entries whose Android behaviour has no counterpart in Mesa's EGL on a
// machine without a display server. The EGL table holds these in place of the
// system entries of the same names; every other EGL entry is the system's.
//
// - eglGetDisplay(EGL_DEFAULT_DISPLAY): when the default platform gives no
//   display that initialises, Mesa's surfaceless display is answered, so no
//   caller needs EGL_PLATFORM=surfaceless.
// - eglInitialize / eglTerminate count per display as Android's loader does:
//   only the last terminate ends the display, so one context's tear-down
//   does not pull the display from under another.
// - eglChooseConfig: EGL_RECORDABLE_ANDROID is dropped (Mesa rejects it) and,
//   since every surface here is a pixel buffer, EGL_PBUFFER_BIT stands in for
//   the window bit and is asked for where the list names no surface type.
// - eglCreateWindowSurface on a stand-in ANativeWindow gives a pixel-buffer
//   surface of the window's size that holds a reference to the window;
//   eglSwapBuffers reads it back and hands it to the window's frame sink.
// - eglPresentationTimeANDROID records the time stamp of the next swap.
// - eglGetError reports the errors these functions raise themselves first.

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace zkplatform {

EGLint eglGetError(void);
EGLDisplay eglGetDisplay(EGLNativeDisplayType displayId);
EGLBoolean eglInitialize(EGLDisplay display, EGLint* major, EGLint* minor);
EGLBoolean eglTerminate(EGLDisplay display);
EGLBoolean eglChooseConfig(EGLDisplay display, const EGLint* attribList, EGLConfig* configs,
                           EGLint configSize, EGLint* numConfig);
EGLSurface eglCreateWindowSurface(EGLDisplay display, EGLConfig config, EGLNativeWindowType window,
                                  const EGLint* attribList);
EGLBoolean eglDestroySurface(EGLDisplay display, EGLSurface surface);
EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface);
EGLBoolean eglPresentationTimeANDROID(EGLDisplay display, EGLSurface surface, EGLnsecsANDROID time);

} // namespace zkplatform
