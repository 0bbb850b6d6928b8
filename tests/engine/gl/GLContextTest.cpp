// GL contexts on pixel buffers and on stand-in native windows.
// Read-back tolerance: exact (clears only).

#include "engine/gl/Driver.h"
#include "engine/gl/GLBase.h"
#include "engine/gl/GLContext.h"
#include "engine/gl/TimeDuration.h"
#include "support/GLTestEnv.h"

#include "NativeWindowStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

using namespace ZKVideoEngine::Core;
using zkplatform::NativeWindowFrame;

namespace {

// The value starts at -1, so a query that fails shows up as a size no test expects.
EGLint surfaceAttrib(GLContext* c, EGLint attribute) {
    EGLint value = -1;
    eglQuerySurface(c->display, c->surface, attribute, &value);
    return value;
}

// Needs a current context. The clear obeys the scissor test, which the swap test uses to paint a
// single row.
void clearTo(float r, float g, float b, float a) {
    OpenGLSuite* gl = Driver::GL();
    gl->glClearColor(r, g, b, a);
    gl->glClear(GL_COLOR_BUFFER_BIT);
}

int64_t steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A stand-in window whose presented frames are collected.
struct RecordedWindow {
    // The sink keeps a pointer to this object, so the object must stay where it was built for as
    // long as frames can arrive. The frame list already exists when the sink is set, since members
    // are constructed before the body runs.
    explicit RecordedWindow(int w, int h) : window(zkplatform::createNativeWindow(w, h)) {
        zkplatform::setNativeWindowFrameSink(window, [this](const NativeWindowFrame& f) { frames.push_back(f); });
    }
    // Drops the creator's reference only; those handed out by giveReference are for the receiver
    // to release.
    ~RecordedWindow() { ANativeWindow_release(window); }
    // The reference a context takes over, as the Java bindings hand it one.
    void* giveReference() {
        // Acquiring first gives the receiver a reference of its own. The tests rely on it being
        // released even when no context comes of the call.
        ANativeWindow_acquire(window);
        return window;
    }
    ANativeWindow* window;
    std::vector<NativeWindowFrame> frames;
};

TEST(GLContext, PixelBufferOfTheGivenSizeIsOpenGLES3) {
    GLContext* c = GLContextGet(37, 21, nullptr);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(nullptr, c->window);
    EXPECT_EQ(37, surfaceAttrib(c, EGL_WIDTH));
    EXPECT_EQ(21, surfaceAttrib(c, EGL_HEIGHT));
    // Creation leaves the thread without a current context; callers must call GLContextMakeCurrent
    // before any GL call.
    EXPECT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext()) << "made current without being asked";

    GLContextMakeCurrent(c);
    ASSERT_EQ(c->context, eglGetCurrentContext());
    EXPECT_EQ(c->context, GLContextGetEGLContext(c));

    // Asked for client version 2 on an OpenGL ES 3 configuration; the engine
    // uses OpenGL ES 3 calls, so the context must answer as 3.x.
    OpenGLSuite* gl = Driver::GL();
    GLint major = 0;
    gl->glGetIntegerv(GL_MAJOR_VERSION, &major);
    EXPECT_GE(major, 3) << gl->glGetString(GL_VERSION);
    EXPECT_GE(GLBase::getOpenGLVersion(), 3);
    GLuint vao = 0;
    gl->glGenVertexArrays(1, &vao);
    gl->glBindVertexArray(vao);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), gl->glGetError());
    gl->glBindVertexArray(0);
    gl->glDeleteVertexArrays(1, &vao);
    RecordProperty("gl_version", reinterpret_cast<const char*>(gl->glGetString(GL_VERSION)));

    clearTo(1, 0, 0, 1);
    zktest::Pixels p = zktest::readFramebuffer(0, 37, 21);
    // The last pixel of a 37 by 21 buffer, so the clear is shown to reach the far corner.
    EXPECT_TRUE(zktest::rgbaNear(p.at(36, 20), {255, 0, 0, 255}, 0));

    // Tearing down a current context also unbinds it from the thread.
    GLContextDoneUse(c);
    EXPECT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext());
    GLContextDoneUse(nullptr);
}

// Used to give a context without a surface; now there is no context at all.
TEST(GLContext, NoContextWithoutASurface) {
    EXPECT_EQ(nullptr, GLContextGet(-4, -4, nullptr));

    RecordedWindow busy(8, 8);
    GLContext* first = GLContextGet(0, 0, busy.giveReference());
    ASSERT_NE(nullptr, first);
    // A window takes one surface at a time, as on Android.
    EXPECT_EQ(nullptr, GLContextGet(0, 0, busy.giveReference()));
    // A failed second attempt must return the reference it was given, or the count would be 4.
    EXPECT_EQ(3, zkplatform::nativeWindowRefCount(busy.window)) << "ours, the context's and its surface's";
    GLContextDoneUse(first);
    EXPECT_EQ(1, zkplatform::nativeWindowRefCount(busy.window));
}

TEST(GLContext, WindowReceivesEverySwapWithItsTimeStamp) {
    RecordedWindow w(4, 2);
    GLContext* c = GLContextGet(99, 99, w.giveReference());
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(w.window, c->window);
    EXPECT_EQ(4, surfaceAttrib(c, EGL_WIDTH)) << "the window's size, not the one given";
    GLContextMakeCurrent(c);

    OpenGLSuite* gl = Driver::GL();
    clearTo(1, 0, 0, 1);
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(0, 1, 4, 1); // the upper row in GL's bottom-up order
    // Only the upper row turns blue; the lower one keeps the red of the first clear. The two rows
    // then show which way up the frame is delivered.
    clearTo(0, 0, 1, 1);
    gl->glDisable(GL_SCISSOR_TEST);
    // The time is in nanoseconds, here one second, and has to be set before the swap it belongs
    // to.
    EXPECT_EQ(EGL_TRUE, GLSetPresentationTimeNsecs(c, 1000000000));
    EXPECT_EQ(EGL_TRUE, GLContextSwapBuffer(c));

    clearTo(0, 1, 0, 1);
    EXPECT_EQ(EGL_TRUE, GLSetPresentationTimeNsecs(c, 0)); // passed on unchanged, not "now"
    EXPECT_EQ(EGL_TRUE, GLContextSwapBuffer(c));

    // The clock is read on both sides of the swap, so the stamp can be checked by range without
    // knowing its exact value.
    const int64_t before = steadyNowNs();
    EXPECT_EQ(EGL_TRUE, GLContextSwapBuffer(c)); // no time given: stamped at the swap
    const int64_t after = steadyNowNs();

    ASSERT_EQ(3u, w.frames.size());
    const NativeWindowFrame& first = w.frames[0];
    EXPECT_EQ(4, first.width);
    EXPECT_EQ(2, first.height);
    ASSERT_EQ(4u * 2 * 4, first.rgba.size());
    EXPECT_EQ(1000000000, first.presentationTimeNs);
    const uint8_t topLeft[4] = {first.rgba[0], first.rgba[1], first.rgba[2], first.rgba[3]};
    // A row is 4 pixels of 4 bytes, so byte 16 starts the second row. Frames arrive top row first,
    // the reverse of GL's order, which makes this the bottom left pixel.
    const uint8_t bottomLeft[4] = {first.rgba[16], first.rgba[17], first.rgba[18], first.rgba[19]};
    EXPECT_EQ(0, topLeft[0]);
    EXPECT_EQ(255, topLeft[2]) << "top row first";
    EXPECT_EQ(255, bottomLeft[0]);
    EXPECT_EQ(0, w.frames[1].presentationTimeNs);
    EXPECT_EQ(255, w.frames[1].rgba[1]);
    EXPECT_GE(w.frames[2].presentationTimeNs, before);
    EXPECT_LE(w.frames[2].presentationTimeNs, after);

    GLContextDoneUse(c);
    EXPECT_EQ(1, zkplatform::nativeWindowRefCount(w.window)) << "the context and its surface let go";
}

TEST(GLContext, PresentationTimeNeedsAWindowSurface) {
    GLContext* c = GLContextGet(8, 8, nullptr);
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(EGL_FALSE, GLSetPresentationTimeNsecs(c, 5));
    // The error is read before the context is torn down, since the EGL calls made there would
    // replace it.
    EXPECT_EQ(EGL_BAD_SURFACE, Driver::EGL()->eglGetError());
    GLContextDoneUse(c);
}

TEST(GLContext, RetargetsToAnotherWindowAndReleasesTheOldOne) {
    RecordedWindow preview(8, 8);
    RecordedWindow encoder(6, 4);
    GLContext* c = GLContextGet(0, 0, preview.giveReference());
    ASSERT_NE(nullptr, c);
    GLContextMakeCurrent(c);
    clearTo(1, 0, 0, 1);
    GLContextSwapBuffer(c);

    GLContextUpdateSurface(c, encoder.giveReference());
    // Used to be kept: the context holds one reference per window it is given.
    EXPECT_EQ(1, zkplatform::nativeWindowRefCount(preview.window));
    EXPECT_EQ(c->context, eglGetCurrentContext()) << "re-targeting makes it current again";
    EXPECT_EQ(c->surface, eglGetCurrentSurface(EGL_DRAW));

    // Used to re-choose with the OpenGL ES 2 bit: the surface must be of the
    // configuration the context was made with.
    EGLint surfaceConfig = -1, contextConfig = -2;
    // The two ids start at different values, -1 and -2, so two failed queries cannot pass as a
    // match.
    eglQuerySurface(c->display, c->surface, EGL_CONFIG_ID, &surfaceConfig);
    eglQueryContext(c->display, c->context, EGL_CONFIG_ID, &contextConfig);
    EXPECT_EQ(contextConfig, surfaceConfig);

    clearTo(0, 0, 1, 1);
    EXPECT_EQ(EGL_TRUE, GLSetPresentationTimeNsecs(c, 42));
    EXPECT_EQ(EGL_TRUE, GLContextSwapBuffer(c));
    // The preview still has just its first frame: the swap after re-targeting went to the encoder
    // window alone.
    ASSERT_EQ(1u, preview.frames.size());
    ASSERT_EQ(1u, encoder.frames.size());
    EXPECT_EQ(6, encoder.frames[0].width);
    EXPECT_EQ(4, encoder.frames[0].height);
    EXPECT_EQ(42, encoder.frames[0].presentationTimeNs);
    EXPECT_EQ(255, encoder.frames[0].rgba[2]);

    // Back to the first window, handing the context a fresh reference again.
    GLContextUpdateSurface(c, preview.giveReference());
    // Going back works only because the first switch removed the preview's surface, as a window
    // takes one at a time. The encoder window now loses both the context's reference and its
    // surface's.
    EXPECT_EQ(1, zkplatform::nativeWindowRefCount(encoder.window));
    clearTo(0, 1, 0, 1);
    EXPECT_EQ(EGL_TRUE, GLContextSwapBuffer(c));
    ASSERT_EQ(2u, preview.frames.size());
    EXPECT_EQ(255, preview.frames[1].rgba[1]);

    GLContextDoneUse(c);
    EXPECT_EQ(1, zkplatform::nativeWindowRefCount(preview.window));
}

TEST(GLContext, RetargetToNoWindowFailsCleanly) {
    RecordedWindow w(4, 4);
    GLContext* c = GLContextGet(0, 0, w.giveReference());
    ASSERT_NE(nullptr, c);
    // The old window and surface are let go although the call fails, so the context is left with
    // no surface. Swapping then reports failure, and tear-down must still cope with that state.
    EXPECT_FALSE(c->updateWindow(nullptr));
    EXPECT_EQ(EGL_NO_SURFACE, c->surface);
    EXPECT_EQ(1, zkplatform::nativeWindowRefCount(w.window));
    EXPECT_EQ(EGL_FALSE, GLContextSwapBuffer(c));
    EXPECT_TRUE(w.frames.empty());
    GLContextDoneUse(c);
}

TEST(GLContext, SharedContextSeesTheOtherContextsObjects) {
    GLContext* a = GLContextGet(4, 4, nullptr);
    ASSERT_NE(nullptr, a);
    GLContext* b = GLGetSharedContext(a, 4, 4, nullptr);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(a->context, b->sharedContext);

    GLContextMakeCurrent(a);
    GLuint texture = zktest::makeSolidTexture(2, 2, {1, 2, 3, 4});
    GLContextMakeCurrent(b);
    // The texture was made while the first context was current; the second knows its name only
    // because they share objects.
    EXPECT_EQ(GL_TRUE, Driver::GL()->glIsTexture(texture));

    // One context's tear-down leaves the display to the other.
    GLContextDoneUse(a);
    GLContextMakeCurrent(b);
    ASSERT_EQ(b->context, eglGetCurrentContext());
    clearTo(0, 1, 0, 1);
    EXPECT_TRUE(zktest::rgbaNear(zktest::readFramebuffer(0, 4, 4).at(1, 1), {0, 255, 0, 255}, 0));
    // The texture outlived the context that made it, because shared objects last as long as a
    // context of the group does. Deleting it needs the remaining context current.
    zktest::deleteTexture(texture);
    GLContextDoneUse(b);
}

// The four ways context creation fails, reached by swapping one entry of the
// EGL table. Each gives no context, hands the window back and leaves a
// context that already lives usable.
struct EglEntrySwap {
    // Both arguments must deduce the same F, so a replacement whose signature or calling
    // convention differs from the entry's does not compile.
    template <typename F>
    EglEntrySwap(F EGLSuite::*entry, F replacement) {
        // This is the process-wide table the engine itself calls through, so the swap reaches the
        // code under test, and stays in force for everyone until it is undone.
        EGLSuite* egl = Driver::EGL();
        F saved = egl->*entry;
        egl->*entry = replacement;
        // Captured by value, because the parameters and the saved pointer are gone once the
        // constructor returns.
        restore = [egl, entry, saved] { egl->*entry = saved; };
    }
    ~EglEntrySwap() { restore(); }
    // A copy would restore the entry a second time, possibly over a later swap.
    EglEntrySwap(const EglEntrySwap&) = delete;
    EglEntrySwap& operator=(const EglEntrySwap&) = delete;
    std::function<void()> restore;
};

EGLDisplay EGLAPIENTRY noDisplay(EGLNativeDisplayType) { return EGL_NO_DISPLAY; }
EGLBoolean EGLAPIENTRY failedInitialise(EGLDisplay, EGLint*, EGLint*) { return EGL_FALSE; }
// Finding no match is not an error in EGL: the call succeeds with a count of zero. A caller that
// looks only at the result would go on with a configuration that was never filled in.
EGLBoolean EGLAPIENTRY noConfiguration(EGLDisplay, const EGLint*, EGLConfig*, EGLint, EGLint* count) {
    *count = 0;
    return EGL_TRUE;
}
EGLContext EGLAPIENTRY noContext(EGLDisplay, EGLConfig, EGLContext, const EGLint*) { return EGL_NO_CONTEXT; }

TEST(GLContext, EveryCreationFailureGivesNoContextAndTheWindowBack) {
    struct Case {
        const char* name;
        // The swap is returned by value though it cannot be copied. This relies on C++17 building
        // the returned object directly in the caller's variable.
        std::function<EglEntrySwap()> swap;
    };
    const Case kCases[] = {
        {"no display", [] { return EglEntrySwap(&EGLSuite::eglGetDisplay, &noDisplay); }},
        {"failed initialisation", [] { return EglEntrySwap(&EGLSuite::eglInitialize, &failedInitialise); }},
        {"no configuration", [] { return EglEntrySwap(&EGLSuite::eglChooseConfig, &noConfiguration); }},
        {"no context", [] { return EglEntrySwap(&EGLSuite::eglCreateContext, &noContext); }},
    };
    // Made before any entry is swapped, so it is a working context whose display the failures
    // below could disturb.
    GLContext* live = GLContextGet(4, 4, nullptr);
    ASSERT_NE(nullptr, live);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        RecordedWindow w(8, 8);
        {
            // Lives only in this inner block, so the real entry is back before the checks that
            // follow. Both the window and the pixel-buffer routes must fail while it is in force.
            EglEntrySwap swapped = c.swap();
            EXPECT_EQ(nullptr, GLContextGet(0, 0, w.giveReference()));
            EXPECT_EQ(nullptr, GLContextGet(8, 8, nullptr));
        }
        EXPECT_EQ(1, zkplatform::nativeWindowRefCount(w.window)) << "the window went back";
        GLContextMakeCurrent(live);
        ASSERT_EQ(live->context, eglGetCurrentContext());
        clearTo(0, 0, 1, 1);
        EXPECT_TRUE(zktest::rgbaNear(zktest::readFramebuffer(0, 4, 4).at(2, 2), {0, 0, 255, 255}, 0));
        // And a new context can still be made after the failure.
        GLContext* again = GLContextGet(0, 0, w.giveReference());
        // This also shows that the failed attempt left no surface on the window, which would have
        // refused another.
        ASSERT_NE(nullptr, again);
        GLContextDoneUse(again);
        EXPECT_EQ(1, zkplatform::nativeWindowRefCount(w.window));
    }
    GLContextMakeCurrent(live);
    clearTo(1, 0, 0, 1);
    EXPECT_TRUE(zktest::rgbaNear(zktest::readFramebuffer(0, 4, 4).at(1, 1), {255, 0, 0, 255}, 0));
    GLContextDoneUse(live);
}

TEST(TimeDuration, CountsFromTheLastRestart) {
    TimeDuration t;
    // The start is kept in nanoseconds, so 5000000 is 5 ms, or 5000 microseconds. The checks are
    // lower bounds because time keeps running between the calls.
    t.start -= 5000000; // 5 ms ago
    EXPECT_GE(t.getMillDuration(), 5);
    EXPECT_GE(t.getMicroDuration(), 5000);
    t.restart();
    // Expects less than a whole millisecond to pass between the restart and this reading.
    EXPECT_EQ(0, t.getMillDuration());
    // The two clocks are read moments apart, and a millisecond boundary may fall between them,
    // hence the allowance of 1.
    EXPECT_LE(TimeDuration::getMillNow() - TimeDuration::getMicroNow() / 1000, 1);
}

} // namespace
