/*
 * Sets up, re-targets and tears down an EGL display, surface and context through the table of
 * Driver::EGL(). GLContextGet and GLGetSharedContext both go through makeContext, which fills a
 * GLContext and runs createContext on it; the result has to be made current with
 * GLContextMakeCurrent before GL calls can reach it. Frames are then shown with
 * GLContextSwapBuffer, and GLContextDoneUse ends the object. The window reference is given back
 * when creation fails, when the window is replaced and at teardown.
 */
#include "engine/gl/GLContext.h"

#include "engine/gl/Driver.h"
#include "engine/gl/GLProgramCache.h"

#include <cstdio>

namespace ZKVideoEngine {
namespace Core {
namespace {

// Name and value pairs closed by EGL_NONE. The sizes are minimums, so the chosen configuration may
// have more bits; EGL_RECORDABLE_ANDROID asks for one whose surfaces can feed a video encoder.
const EGLint configAttribs[] = {
    EGL_BUFFER_SIZE, 32,
    EGL_ALPHA_SIZE, 8,
    EGL_BLUE_SIZE, 8,
    EGL_GREEN_SIZE, 8,
    EGL_RED_SIZE, 8,
    EGL_DEPTH_SIZE, 24,
    EGL_STENCIL_SIZE, 8,
    EGL_RECORDABLE_ANDROID, 1,
    EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
    EGL_NONE,
};

const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
const EGLint windowSurfaceAttribs[] = {EGL_NONE};

void makeCurrentReporting(GLContext* c) {
    std::printf("Begin make context current\n");
    EGLBoolean ok = Driver::EGL()->eglMakeCurrent(c->display, c->surface, c->surface, c->context);
    std::printf(ok == EGL_TRUE ? "Make context current success\n" : "Make context current fail\n");
}

// Undoes a creation that failed part-way, without touching what is current
// on this thread (another context may be).
void undoCreation(GLContext* c) {
    EGLSuite* egl = Driver::EGL();
    // There is no context to destroy here: making it is the last step of createContext, so a
    // failure means there is none. The window is left to makeContext, which releases it once the
    // surface on it is gone.
    if (c->surface != EGL_NO_SURFACE) egl->eglDestroySurface(c->display, c->surface);
    if (c->display != EGL_NO_DISPLAY) egl->eglTerminate(c->display);
    c->display = EGL_NO_DISPLAY;
    c->surface = EGL_NO_SURFACE;
    c->context = EGL_NO_CONTEXT;
    c->config = nullptr;
}

GLContext* makeContext(EGLContext shared, int width, int height, void* nativeWindow) {
    GLContext* c = new GLContext();
    // createContext reads the size only when there is no window.
    c->width = width;
    c->height = height;
    c->window = static_cast<ANativeWindow*>(nativeWindow);
    c->sharedContext = shared;
    if (!c->createContext()) {
        // The window's reference came with it; a context that cannot be made
        // lets it go like any other.
        if (c->window) ANativeWindow_release(c->window);
        delete c;
        return nullptr;
    }
    return c;
}

} // namespace

bool GLContext::createContext() {
    EGLSuite* egl = Driver::EGL();
    display = egl->eglGetDisplay(EGL_DEFAULT_DISPLAY);
    // eglGetError also resets the error, so each step prints its own; 3000 in the output is
    // EGL_SUCCESS.
    std::printf("Create EGL Display:%p error:%x\n", display, egl->eglGetError());
    if (display == EGL_NO_DISPLAY) {
        // A library never ends its host: report and give no context.
        std::printf("Fail to create EGLDisplay\n");
        return false;
    }

    EGLint major = 0, minor = 0;
    if (egl->eglInitialize(display, &major, &minor) != EGL_TRUE) {
        std::printf("EGL init fail\n");
        // Forgets the display, so that a later destroyContext finds nothing to tear down.
        display = EGL_NO_DISPLAY;
        return false;
    }
    std::printf("EGL init success:major:%d, minor:%d\n", major, minor);

    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, with a count of 0, hence the second
    // test. There is room for one result, so the first of EGL's sorted matches is taken.
    if (egl->eglChooseConfig(display, configAttribs, &config, 1, &count) != EGL_TRUE || count < 1) {
        std::printf("Fail to choose EGL config error:%x\n", egl->eglGetError());
        undoCreation(this);
        return false;
    }

    if (window) {
        surface = egl->eglCreateWindowSurface(display, config, (EGLNativeWindowType)window, windowSurfaceAttribs);
    } else {
        const EGLint pbufferAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface = egl->eglCreatePbufferSurface(display, config, pbufferAttribs);
    }
    std::printf("Create EGL Surface:%p error:%x\n", surface, egl->eglGetError());
    if (surface == EGL_NO_SURFACE) {
        undoCreation(this);
        return false;
    }

    // eglCreateContext makes a context for the API bound on the calling thread, so the binding has
    // to come first.
    egl->eglBindAPI(EGL_OPENGL_ES_API);
    context = egl->eglCreateContext(display, config, sharedContext, contextAttribs);
    std::printf("Create EGL Context:%p error:%x\n", context, egl->eglGetError());
    if (context == EGL_NO_CONTEXT) {
        undoCreation(this);
        return false;
    }
    return true;
}

bool GLContext::updateWindow(ANativeWindow* newWindow) {
    EGLSuite* egl = Driver::EGL();
    // Kept aside until the old surface has been destroyed. If the same window is passed again, it
    // arrives with a second reference, and releasing the old one leaves exactly one.
    ANativeWindow* replaced = window;
    window = newWindow;
    bool ok = false;
    if (display != EGL_NO_DISPLAY) {
        if (surface != EGL_NO_SURFACE) egl->eglDestroySurface(display, surface);
        // The creation configuration: the context was made for it, so a
        // surface of any other might not be compatible with the context.
        surface = egl->eglCreateWindowSurface(display, config, (EGLNativeWindowType)newWindow, windowSurfaceAttribs);
        // After a failure the context and the new window are kept without a surface, so another
        // call can try again.
        if (surface == EGL_NO_SURFACE) {
            std::printf("Create EGL Surface:%p error:%x\n", surface, egl->eglGetError());
        } else {
            ok = true;
            if (context != EGL_NO_CONTEXT) makeCurrentReporting(this);
        }
    }
    // Each window came with its own reference; the one given before is done.
    if (replaced) ANativeWindow_release(replaced);
    return ok;
}

void GLContext::destroyContext() {
    if (display != EGL_NO_DISPLAY) {
        EGLSuite* egl = Driver::EGL();
        // The context's programs end with it; its handle may come back for another.
        if (context != EGL_NO_CONTEXT) GLProgramCache::forgetContext(context);
        // A context or surface that is still current is only marked for deletion by these calls;
        // it really goes once eglMakeCurrent below unbinds it.
        if (context != EGL_NO_CONTEXT) egl->eglDestroyContext(display, context);
        if (surface != EGL_NO_SURFACE) egl->eglDestroySurface(display, surface);
        egl->eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (window) {
            ANativeWindow_release(window);
            // Nulled so that GLContextDoneUse, which looks at the window again after this method,
            // does not release it twice.
            window = nullptr;
        }
        egl->eglTerminate(display);
        egl->eglReleaseThread();
    }
    display = EGL_NO_DISPLAY;
    surface = EGL_NO_SURFACE;
    context = EGL_NO_CONTEXT;
}

GLContext* GLContextGet(int width, int height, void* nativeWindow) {
    return makeContext(EGL_NO_CONTEXT, width, height, nativeWindow);
}

GLContext* GLGetSharedContext(GLContext* shared, int width, int height, void* nativeWindow) {
    // Sharing covers objects such as textures and buffers, while framebuffer objects stay private
    // to each context.
    return makeContext(shared ? shared->context : EGL_NO_CONTEXT, width, height, nativeWindow);
}

void GLContextMakeCurrent(GLContext* context) {
    if (!context) return;
    makeCurrentReporting(context);
}

EGLBoolean GLContextSwapBuffer(GLContext* context) {
    if (!context) return EGL_FALSE;
    return Driver::EGL()->eglSwapBuffers(context->display, context->surface);
}

EGLBoolean GLSetPresentationTimeNsecs(GLContext* context, int64_t nanoseconds) {
    if (!context) return EGL_FALSE;
    return Driver::EGL()->eglPresentationTimeANDROID(context->display, context->surface, nanoseconds);
}

void GLContextUpdateSurface(GLContext* context, void* nativeWindow) {
    if (!context) return;
    context->updateWindow(static_cast<ANativeWindow*>(nativeWindow));
}

EGLContext GLContextGetEGLContext(GLContext* context) {
    return context ? context->context : EGL_NO_CONTEXT;
}

void GLContextDoneUse(GLContext* context) {
    if (!context) return;
    if (context->display != EGL_NO_DISPLAY) {
        // Unbinding first lets destroyContext end the context at once if this thread was the one
        // using it.
        Driver::EGL()->eglMakeCurrent(context->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    context->destroyContext();
    // Still set only if destroyContext had no display to work on, for example when updateWindow
    // stored a window after an earlier destroyContext.
    if (context->window) ANativeWindow_release(context->window);
    delete context;
}

} // namespace Core
} // namespace ZKVideoEngine
