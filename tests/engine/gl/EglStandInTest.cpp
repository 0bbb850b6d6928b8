// The platform layer behind the EGL table, and the native-window stand-in.

#include "engine/gl/Driver.h"

#include "NativeWindowStandIn.h"

#include <gtest/gtest.h>

using ZKVideoEngine::Core::Driver;
using ZKVideoEngine::Core::EGLSuite;

namespace {

// Asking for the default display twice must give the same handle, as the engine fetches it anew
// through the table.
TEST(EglStandIn, DefaultDisplayInitialisesWithoutPlatformSetting) {
    EGLSuite* egl = Driver::EGL();
    EGLDisplay display = egl->eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ASSERT_NE(EGL_NO_DISPLAY, display);
    EXPECT_EQ(display, egl->eglGetDisplay(EGL_DEFAULT_DISPLAY));
    EGLint major = 0, minor = 0;
    ASSERT_EQ(EGL_TRUE, egl->eglInitialize(display, &major, &minor));
    // Folds the version into one number: 1.4 gives 14 and 1.5 gives 15, so anything older than 1.4
    // fails.
    EXPECT_GE(major * 10 + minor, 14);
    EXPECT_EQ(EGL_SUCCESS, egl->eglGetError());
    egl->eglTerminate(display);
}

// Initialisations are counted here: two calls to eglInitialize need two calls to eglTerminate
// before the display ends. That lets independent users of the one default display each pair their
// own calls.
TEST(EglStandIn, DisplayEndsWithItsLastTerminate) {
    EGLSuite* egl = Driver::EGL();
    EGLDisplay display = egl->eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ASSERT_EQ(EGL_TRUE, egl->eglInitialize(display, nullptr, nullptr));
    ASSERT_EQ(EGL_TRUE, egl->eglInitialize(display, nullptr, nullptr));
    const EGLint attribs[] = {EGL_RED_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;

    EXPECT_EQ(EGL_TRUE, egl->eglTerminate(display));
    EXPECT_EQ(EGL_TRUE, egl->eglChooseConfig(display, attribs, &config, 1, &count)) << "still initialised";
    EXPECT_EQ(EGL_TRUE, egl->eglTerminate(display));
    // The same request that passed after the first terminate now fails. The error is read straight
    // afterwards, because a further EGL call would replace it.
    EXPECT_EQ(EGL_FALSE, egl->eglChooseConfig(display, attribs, &config, 1, &count));
    EXPECT_EQ(EGL_NOT_INITIALIZED, egl->eglGetError());
}

TEST(EglStandIn, ConfigurationsIgnoreRecordableAndAreForPixelBuffers) {
    EGLSuite* egl = Driver::EGL();
    EGLDisplay display = egl->eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ASSERT_EQ(EGL_TRUE, egl->eglInitialize(display, nullptr, nullptr));
    struct Case {
        const char* what;
        // The longest list takes five entries. The unused places are zero, and reading stops at
        // EGL_NONE before reaching them.
        EGLint attribs[7];
    };
    const Case kCases[] = {
        {"recordable, no surface type", {EGL_RECORDABLE_ANDROID, 1, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE}},
        {"window bit", {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_NONE}},
        {"no attributes", {EGL_NONE}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EGLConfig config = nullptr;
        EGLint count = 0;
        ASSERT_EQ(EGL_TRUE, egl->eglChooseConfig(display, c.attribs, &config, 1, &count));
        ASSERT_EQ(1, count);
        EGLint surfaceType = 0;
        eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &surfaceType);
        // The surface type is a bit mask, so the pixel-buffer bit is tested alone and other bits
        // may be set beside it. This holds even for the row that asked for the window bit.
        EXPECT_TRUE(surfaceType & EGL_PBUFFER_BIT);
    }
    egl->eglTerminate(display);
}

TEST(EglStandIn, WindowSurfaceRules) {
    EGLSuite* egl = Driver::EGL();
    EGLDisplay display = egl->eglGetDisplay(EGL_DEFAULT_DISPLAY);
    ASSERT_EQ(EGL_TRUE, egl->eglInitialize(display, nullptr, nullptr));
    const EGLint attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    ASSERT_EQ(EGL_TRUE, egl->eglChooseConfig(display, attribs, &config, 1, &count));

    // The address of a plain int poses as a window. It must be turned down with an error, not used
    // as one.
    int notAWindow = 0;
    EXPECT_EQ(EGL_NO_SURFACE, egl->eglCreateWindowSurface(display, config, (EGLNativeWindowType)&notAWindow, nullptr));
    EXPECT_EQ(EGL_BAD_NATIVE_WINDOW, egl->eglGetError());

    ANativeWindow* window = zkplatform::createNativeWindow(3, 3);
    int presented = 0;
    // The sink counts frames through a reference to a local variable, so that variable has to
    // outlive the surface.
    zkplatform::setNativeWindowFrameSink(window, [&](const zkplatform::NativeWindowFrame&) { ++presented; });
    EGLSurface surface = egl->eglCreateWindowSurface(display, config, (EGLNativeWindowType)window, nullptr);
    ASSERT_NE(EGL_NO_SURFACE, surface);
    // One reference is the creator's and the second belongs to the surface.
    EXPECT_EQ(2, zkplatform::nativeWindowRefCount(window));
    // Swapping a surface that is not current on this thread presents nothing.
    EXPECT_EQ(EGL_FALSE, egl->eglSwapBuffers(display, surface));
    EXPECT_EQ(EGL_BAD_SURFACE, egl->eglGetError());
    EXPECT_EQ(0, presented);

    // The window outlives its creator's reference while a surface is on it.
    ANativeWindow_release(window);
    EXPECT_TRUE(zkplatform::isNativeWindowAlive(window));
    // The surface holds the last reference by now, so destroying it takes the count from 1 to 0
    // and ends the window.
    EXPECT_EQ(EGL_TRUE, egl->eglDestroySurface(display, surface));
    EXPECT_FALSE(zkplatform::isNativeWindowAlive(window));
    // Released windows are no longer touched.
    ANativeWindow_release(window);
    // Acquiring through the old pointer must not bring the window back: the width query still
    // answers -1 instead of 3.
    ANativeWindow_acquire(window);
    EXPECT_EQ(-1, ANativeWindow_getWidth(window));
    egl->eglTerminate(display);
}

// A side of zero gives no window. For a real one the count runs 1 at creation, 2 after the
// acquire, then 0 after two releases, which ends it. Releasing null is accepted.
TEST(NativeWindowStandIn, SizeAndReferences) {
    EXPECT_EQ(nullptr, zkplatform::createNativeWindow(0, 5));
    ANativeWindow* window = zkplatform::createNativeWindow(640, 360);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(640, ANativeWindow_getWidth(window));
    EXPECT_EQ(360, ANativeWindow_getHeight(window));
    EXPECT_EQ(1, zkplatform::nativeWindowRefCount(window));
    ANativeWindow_acquire(window);
    EXPECT_EQ(2, zkplatform::nativeWindowRefCount(window));
    ANativeWindow_release(window);
    ANativeWindow_release(window);
    EXPECT_FALSE(zkplatform::isNativeWindowAlive(window));
    ANativeWindow_release(nullptr);
}

} // namespace
