#pragma once
// One EGL display connection, one drawing surface (a window surface on a
// native window, or an off-screen pixel buffer of a given size) and one
// OpenGL ES context, made together. Set-up progress and failures go to
// standard output. All EGL calls go through Driver::EGL().

#include <EGL/egl.h>
#include <android/native_window.h>

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

struct GLContext {
    // Display, configuration, surface and context; false (everything made so
    // far undone and printed) when any of them cannot be had.
    bool createContext();
    // Re-targets the context to another window with the configuration it was
    // made with, and makes it current again. The window that is replaced is
    // released: the context holds one reference to each window it is given.
    bool updateWindow(ANativeWindow* newWindow);
    void destroyContext();

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    int32_t width = 0;
    int32_t height = 0;
    ANativeWindow* window = nullptr;
    EGLContext sharedContext = EGL_NO_CONTEXT;
    // The configuration chosen at creation; window surfaces made later use it
    // so that they stay compatible with the context.
    EGLConfig config = nullptr;
};

// A new context with a pixel-buffer surface of width x height when
// nativeWindow is null, else a window surface on it; not made current.
// The context takes over the caller's reference to the window, whatever the
// outcome. Null when the context cannot be made.
GLContext* GLContextGet(int width, int height, void* nativeWindow);
// As GLContextGet, sharing the objects of the given context (none when null).
GLContext* GLGetSharedContext(GLContext* shared, int width, int height, void* nativeWindow);
void GLContextMakeCurrent(GLContext* context);
EGLBoolean GLContextSwapBuffer(GLContext* context);
// The time stamp the next swapped frame carries.
EGLBoolean GLSetPresentationTimeNsecs(GLContext* context, int64_t nanoseconds);
void GLContextUpdateSurface(GLContext* context, void* nativeWindow);
EGLContext GLContextGetEGLContext(GLContext* context);
// Unbinds, tears down and frees the context; null does nothing.
void GLContextDoneUse(GLContext* context);

} // namespace Core
} // namespace ZKVideoEngine
