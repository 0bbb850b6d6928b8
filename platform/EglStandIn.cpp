/*
 * Gives EGL window surfaces to code running without a display server by backing each with a pixel
 * buffer and delivering its pixels to the window on every successful swap. One table, shared by
 * all threads under a mutex, ties each such surface to its window from creation until it is
 * destroyed or its display is terminated. A frame takes its stamp from that table, is read back
 * through the current context and then goes to the window. Surfaces that are not in the table pass
 * straight through to the system's EGL.
 */
#include "EglStandIn.h"

#include "NativeWindowStandIn.h"

#include <GLES3/gl3.h>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace zkplatform {
namespace {

// Errors raised by the stand-in itself, reported by the next eglGetError.
thread_local EGLint tPendingError = EGL_SUCCESS;

// Kept per thread, as EGL's own error is; a later error replaces one that has not been read yet.
void raise(EGLint error) { tPendingError = error; }

struct WindowSurface {
    EGLDisplay display = EGL_NO_DISPLAY;
    ANativeWindow* window = nullptr; // one reference, held while the surface lives
    bool hasPresentationTime = false;
    EGLnsecsANDROID presentationTime = 0;
};

// The mutex guards every field here. Each entry in windowSurfaces owns one window reference, so
// whoever erases an entry must also release its window, and must do so after unlocking.
struct EglState {
    std::mutex mutex;
    EGLDisplay defaultDisplay = EGL_NO_DISPLAY;
    std::map<EGLDisplay, int> initCounts;
    std::map<EGLSurface, WindowSurface> windowSurfaces;
};

EglState& state() {
    static EglState* s = new EglState(); // outlives every static user
    return *s;
}

int64_t monotonicNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Drops the window surfaces of a display that is going away; the caller
// releases the windows once the lock is let go.
std::vector<ANativeWindow*> forgetSurfacesOf(EglState& s, EGLDisplay display) {
    std::vector<ANativeWindow*> windows;
    for (auto it = s.windowSurfaces.begin(); it != s.windowSurfaces.end();) {
        if (it->second.display == display) {
            // The entry's reference moves into the returned list; losing that list would leak the
            // window.
            windows.push_back(it->second.window);
            // Erasing returns the next iterator, so the loop steps forward itself only when it
            // keeps an entry.
            it = s.windowSurfaces.erase(it);
        } else {
            ++it;
        }
    }
    return windows;
}

// Reads the current draw surface (frame buffer 0), top row first, leaving the
// caller's read binding and pack state as they were.
void readSurface(int width, int height, std::vector<uint8_t>& out) {
    // A bound pack buffer would turn the destination pointer into an offset inside that buffer,
    // hence it is unbound for the read. An alignment of 4 adds no padding to RGBA rows, so the
    // vector can be exactly width * height * 4 bytes.
    GLint readFramebuffer = 0, packBuffer = 0, packAlignment = 4;
    ::glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    ::glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    ::glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    ::glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    ::glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    ::glPixelStorei(GL_PACK_ALIGNMENT, 4);

    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> bottomUp(rowBytes * height);
    ::glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    out.resize(bottomUp.size());
    for (int row = 0; row < height; ++row) {
        // GL returns the bottom row first. With a height of 3, output rows 0, 1 and 2 come from
        // rows 2, 1 and 0.
        std::memcpy(out.data() + rowBytes * row, bottomUp.data() + rowBytes * (height - 1 - row), rowBytes);
    }

    ::glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    ::glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer);
    ::glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
}

} // namespace

EGLint eglGetError(void) {
    // The system's error is fetched even when a pending one wins, because fetching clears it;
    // otherwise it would turn up at a later, unrelated call.
    EGLint real = ::eglGetError();
    if (tPendingError != EGL_SUCCESS) {
        EGLint own = tPendingError;
        tPendingError = EGL_SUCCESS;
        return own;
    }
    return real;
}

EGLDisplay eglGetDisplay(EGLNativeDisplayType displayId) {
    // Each entry starts by dropping this thread's pending error, so that an old one cannot hide
    // the outcome of the new call.
    tPendingError = EGL_SUCCESS;
    if (displayId != EGL_DEFAULT_DISPLAY) return ::eglGetDisplay(displayId);

    EglState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The display found first is handed to every later caller. A failed search stores
    // EGL_NO_DISPLAY, which does not match here, so the next call searches again.
    if (s.defaultDisplay != EGL_NO_DISPLAY) return s.defaultDisplay;

    // Without a display server the default platform answers a display that
    // cannot initialise; only one that does is worth handing out.
    EGLDisplay display = ::eglGetDisplay(EGL_DEFAULT_DISPLAY);
    // This trial initialisation is not entered in initCounts, so the caller's own eglInitialize is
    // still counted as the first.
    if (display != EGL_NO_DISPLAY && ::eglInitialize(display, nullptr, nullptr) != EGL_TRUE) {
        display = EGL_NO_DISPLAY;
    }
    if (display == EGL_NO_DISPLAY) {
        auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            ::eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
    }
    ::eglGetError(); // the probe's failure is not the caller's
    s.defaultDisplay = display;
    return display;
}

EGLBoolean eglInitialize(EGLDisplay display, EGLint* major, EGLint* minor) {
    tPendingError = EGL_SUCCESS;
    EGLBoolean ok = ::eglInitialize(display, major, minor);
    if (ok == EGL_TRUE) {
        EglState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Only successful calls count; a failed one must not need a matching terminate.
        ++s.initCounts[display];
    }
    return ok;
}

EGLBoolean eglTerminate(EGLDisplay display) {
    tPendingError = EGL_SUCCESS;
    std::vector<ANativeWindow*> released;
    {
        EglState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.initCounts.find(display);
        // After two initialisations the first terminate lowers the count to 1 and returns, and the
        // second goes on to end the display. A display with no count also goes through to the
        // system call.
        if (it != s.initCounts.end() && it->second > 1) {
            --it->second;
            return EGL_TRUE;
        }
        if (it != s.initCounts.end()) s.initCounts.erase(it);
        released = forgetSurfacesOf(s, display);
    }
    // Released after the lock is gone, since std::mutex is not recursive and code run by a release
    // could not enter these functions while it was held.
    for (ANativeWindow* window : released) ANativeWindow_release(window);
    return ::eglTerminate(display);
}

EGLBoolean eglChooseConfig(EGLDisplay display, const EGLint* attribList, EGLConfig* configs,
                           EGLint configSize, EGLint* numConfig) {
    tPendingError = EGL_SUCCESS;
    std::vector<EGLint> attribs;
    bool namesSurfaceType = false;
    // The list is made of name and value pairs ended by EGL_NONE; a null list is treated as empty.
    for (const EGLint* a = attribList; a && a[0] != EGL_NONE; a += 2) {
        if (a[0] == EGL_RECORDABLE_ANDROID) continue; // unknown to Mesa; every config here can feed an encoder
        EGLint value = a[1];
        if (a[0] == EGL_SURFACE_TYPE) {
            namesSurfaceType = true;
            // EGL_DONT_CARE is -1, with every bit set, so it has to be excluded before the window
            // bit is tested. A request for window and pixel buffer together ends as the pixel
            // buffer bit alone.
            if (value != EGL_DONT_CARE && (value & EGL_WINDOW_BIT)) {
                value = (value & ~EGL_WINDOW_BIT) | EGL_PBUFFER_BIT;
            }
        }
        attribs.push_back(a[0]);
        attribs.push_back(value);
    }
    // When no surface type is named, EGL assumes the window bit, which would rule out configs that
    // offer only pixel buffers.
    if (!namesSurfaceType) {
        attribs.push_back(EGL_SURFACE_TYPE);
        attribs.push_back(EGL_PBUFFER_BIT);
    }
    attribs.push_back(EGL_NONE);
    return ::eglChooseConfig(display, attribs.data(), configs, configSize, numConfig);
}

EGLSurface eglCreateWindowSurface(EGLDisplay display, EGLConfig config, EGLNativeWindowType nativeWindow,
                                  const EGLint* attribList) {
    tPendingError = EGL_SUCCESS;
    ANativeWindow* window = reinterpret_cast<ANativeWindow*>(nativeWindow);
    // Checked before the window's size is read, which needs a live window.
    if (!isNativeWindowAlive(window)) {
        raise(EGL_BAD_NATIVE_WINDOW);
        return EGL_NO_SURFACE;
    }
    EglState& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (const auto& entry : s.windowSurfaces) {
            if (entry.second.window == window) {
                raise(EGL_BAD_ALLOC); // as on Android: one surface per window at a time
                return EGL_NO_SURFACE;
            }
        }
    }
    // The size is fixed at this moment; a later change of the window's size does not alter the
    // pixel buffer.
    const EGLint pbufferAttribs[] = {EGL_WIDTH, ANativeWindow_getWidth(window), EGL_HEIGHT,
                                     ANativeWindow_getHeight(window), EGL_NONE};
    EGLSurface surface = ::eglCreatePbufferSurface(display, config, pbufferAttribs);
    if (surface == EGL_NO_SURFACE) return EGL_NO_SURFACE;

    // Acquired only once the surface exists, so the failure return above has no reference to give
    // back.
    ANativeWindow_acquire(window);
    std::lock_guard<std::mutex> lock(s.mutex);
    WindowSurface entry;
    entry.display = display;
    entry.window = window;
    s.windowSurfaces[surface] = entry;
    return surface;
}

EGLBoolean eglDestroySurface(EGLDisplay display, EGLSurface surface) {
    tPendingError = EGL_SUCCESS;
    ANativeWindow* window = nullptr;
    {
        EglState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.windowSurfaces.find(surface);
        if (it != s.windowSurfaces.end() && it->second.display == display) {
            window = it->second.window;
            // The entry goes before the surface is destroyed. Once destroyed, its handle could be
            // reused by another thread's create, and erasing afterwards could remove that new
            // entry.
            s.windowSurfaces.erase(it);
        }
    }
    EGLBoolean ok = ::eglDestroySurface(display, surface);
    if (window) ANativeWindow_release(window);
    return ok;
}

EGLBoolean eglSwapBuffers(EGLDisplay display, EGLSurface surface) {
    tPendingError = EGL_SUCCESS;
    ANativeWindow* window = nullptr;
    NativeWindowFrame frame;
    {
        EglState& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.windowSurfaces.find(surface);
        if (it == s.windowSurfaces.end() || it->second.display != display) {
            return ::eglSwapBuffers(display, surface);
        }
        // The read-back takes frame buffer 0 of the current context, so swapping any other surface
        // would deliver the wrong picture.
        if (::eglGetCurrentSurface(EGL_DRAW) != surface) {
            raise(EGL_BAD_SURFACE);
            return EGL_FALSE;
        }
        window = it->second.window;
        frame.presentationTimeNs =
            it->second.hasPresentationTime ? it->second.presentationTime : monotonicNowNs();
        // A stamp serves one swap. If 5000000 is set once, the next frame carries it and the one
        // after falls back to the steady clock.
        it->second.hasPresentationTime = false;
        ANativeWindow_acquire(window); // kept alive while the sink looks at the frame
    }
    ::eglQuerySurface(display, surface, EGL_WIDTH, &frame.width);
    ::eglQuerySurface(display, surface, EGL_HEIGHT, &frame.height);
    // Read ahead of the swap, while the finished picture is still in the draw surface. The lock is
    // already released, so a slow read does not hold up other threads.
    readSurface(frame.width, frame.height, frame.rgba);
    EGLBoolean ok = ::eglSwapBuffers(display, surface);
    // A failed swap delivers nothing, though its time stamp has already been used up.
    if (ok == EGL_TRUE) presentNativeWindowFrame(window, frame);
    ANativeWindow_release(window);
    return ok;
}

EGLBoolean eglPresentationTimeANDROID(EGLDisplay display, EGLSurface surface, EGLnsecsANDROID time) {
    tPendingError = EGL_SUCCESS;
    EglState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.windowSurfaces.find(surface);
    if (it == s.windowSurfaces.end() || it->second.display != display) {
        raise(EGL_BAD_SURFACE);
        return EGL_FALSE;
    }
    // Setting a second stamp before the swap replaces the first. The flag is separate from the
    // value so that 0 remains a usable time.
    it->second.hasPresentationTime = true;
    it->second.presentationTime = time;
    return EGL_TRUE;
}

} // namespace zkplatform
