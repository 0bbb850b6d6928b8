// Entry-point tables, the GL version code and the GL error report.

#include "core/Log.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLBase.h"
#include "support/GLTestEnv.h"
#include "support/LogRecorder.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

using namespace ZKVideoEngine::Core;

namespace {

// Counts the entries of a table that are filled, naming any that is not.
int filledGLEntries(const OpenGLSuite& gl) {
    int filled = 0;
#define ZK_CHECK_GL(name) if (gl.name) ++filled; else ADD_FAILURE() << #name << " is null";
    ZK_OPENGL_SUITE_ENTRIES(ZK_CHECK_GL)
#undef ZK_CHECK_GL
    return filled;
}

int filledEGLEntries(const EGLSuite& egl) {
    int filled = 0;
#define ZK_CHECK_EGL(name, type) if (egl.name) ++filled; else ADD_FAILURE() << #name << " is null";
    ZK_EGL_SUITE_ENTRIES(ZK_CHECK_EGL)
#undef ZK_CHECK_EGL
    return filled;
}

TEST(DriverTables, FullyLoadedWithoutAContextAndStable) {
    // The process-wide tables may have been made by an earlier test, so fresh
    // ones are loaded too, with no context current, to show none is needed.
    ASSERT_EQ(EGL_NO_CONTEXT, eglGetCurrentContext());
    OpenGLSuite freshGL(nullptr);
    EGLSuite freshEGL("");
    EXPECT_EQ(246, filledGLEntries(freshGL));
    EXPECT_EQ(19, filledEGLEntries(freshEGL));
    EXPECT_EQ(nullptr, freshGL.library);
    EXPECT_EQ(nullptr, freshEGL.library);

    OpenGLSuite* gl = Driver::GL();
    EGLSuite* egl = Driver::EGL();
    ASSERT_NE(nullptr, gl);
    ASSERT_NE(nullptr, egl);
    EXPECT_EQ(246, filledGLEntries(*gl));
    EXPECT_EQ(19, filledEGLEntries(*egl));
    EXPECT_EQ(freshGL.glDrawArrays, gl->glDrawArrays);
    EXPECT_EQ(freshEGL.eglSwapBuffers, egl->eglSwapBuffers);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gl, Driver::GL());
        EXPECT_EQ(egl, Driver::EGL());
        EXPECT_EQ(Driver::kVELocalDriver, Driver::CurrentDriver());
    }
}

TEST(DriverTables, DeviceZeroIsTheOnlyDevice) {
    Driver* before = Driver::CurrentDriver();
    Driver::SetDriverDevice(static_cast<GLDevice>(7));
    EXPECT_EQ(before, Driver::CurrentDriver());
    EXPECT_EQ(kGLDeviceDefault, Driver::Device());
    EXPECT_TRUE(Driver::IsDeviceSupported(kGLDeviceDefault));
    EXPECT_FALSE(Driver::IsDeviceSupported(static_cast<GLDevice>(1)));
    EXPECT_FALSE(Driver::IsDeviceSupported(static_cast<GLDevice>(-1)));
    EXPECT_STREQ("", Driver::DefaultEGLLibraryPath(kGLDeviceDefault));
    EXPECT_STREQ("", Driver::DefaultOpenGLLibraryPath(kGLDeviceDefault));
}

TEST(GLVersionCode, FromVersionTexts) {
    struct Case {
        const char* text;
        int code;
    };
    const Case kCases[] = {
        {nullptr, 0},
        {"OpenGL ES 3.2 Mesa 22.3.6", 5},
        {"OpenGL ES 3.1 V@415.0 (GIT@1c2d3e)", 4},
        {"OpenGL ES 3.0 build 1.10", 3},
        {"OpenGL ES 2.0 build 1.10", 2},
        {"OpenGL ES-CM 1.1 driver", 5}, // a profile name between: none of the prefixes
        {"OpenGL ES 1.1", 1},
        {"1.0", 20}, {"1.5.2", 25}, {"2.1 Mesa", 27}, {"3.3.0 NVIDIA", 31},
        {"4.1 Metal", 33}, {"4.6.0 NVIDIA 535", 34}, {"", 34},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(c.code, GLBase::openGLVersionCode(c.text));
    }
}

class GlErrorReport : public zktest::GLTest {};

TEST_F(GlErrorReport, NamesTheOldestPendingError) {
    zktest::LogRecorder log;
    ZKGetGlError("draw");
    Driver::GL()->glBindTexture(GL_TEXTURE_2D, 0);
    Driver::GL()->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, -1, -1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    ZKGetGlError("draw");

    // A debug group pushed past the stack's depth raises GL_STACK_OVERFLOW
    // (0x0503), which has no name of its own in the report.
    GLint depth = 0;
    glGetIntegerv(GL_MAX_DEBUG_GROUP_STACK_DEPTH, &depth);
    for (GLint i = 0; i < depth; ++i) glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 1, -1, "g");
    ASSERT_EQ(static_cast<GLenum>(GL_STACK_OVERFLOW), glGetError());
    glPushDebugGroup(GL_DEBUG_SOURCE_APPLICATION, 1, -1, "g");
    ZKGetGlError("draw");
    for (GLint i = 1; i < depth; ++i) glPopDebugGroup();

    auto entries = log.entries();
    ASSERT_EQ(3u, entries.size());
    EXPECT_EQ("draw-->GL_NO_ERROR", entries[0].text);
    EXPECT_EQ("draw-->GL_INVALID_VALUE", entries[1].text);
    EXPECT_EQ("draw-->Unknown GL Error", entries[2].text);
    for (const auto& e : entries) EXPECT_EQ(6, e.priority);
}

} // namespace
