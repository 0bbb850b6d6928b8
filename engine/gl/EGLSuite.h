#pragma once
// The EGL entry-point table. Every EGL call of the engine goes through
// Driver::EGL()->eglXxx(...), so the seam to the platform is this one table.

#include <EGL/egl.h>
#include <EGL/eglext.h>

// The nineteen entries in table order: X(name, pointer type).
#define ZK_EGL_SUITE_ENTRIES(X)                                           \
    X(eglGetError, PFNEGLGETERRORPROC)                                    \
    X(eglGetCurrentContext, PFNEGLGETCURRENTCONTEXTPROC)                  \
    X(eglGetCurrentDisplay, PFNEGLGETCURRENTDISPLAYPROC)                  \
    X(eglGetCurrentSurface, PFNEGLGETCURRENTSURFACEPROC)                  \
    X(eglBindAPI, PFNEGLBINDAPIPROC)                                      \
    X(eglGetDisplay, PFNEGLGETDISPLAYPROC)                                \
    X(eglDestroyContext, PFNEGLDESTROYCONTEXTPROC)                        \
    X(eglDestroySurface, PFNEGLDESTROYSURFACEPROC)                        \
    X(eglChooseConfig, PFNEGLCHOOSECONFIGPROC)                            \
    X(eglCreateContext, PFNEGLCREATECONTEXTPROC)                          \
    X(eglCreatePbufferSurface, PFNEGLCREATEPBUFFERSURFACEPROC)            \
    X(eglCreateWindowSurface, PFNEGLCREATEWINDOWSURFACEPROC)              \
    X(eglInitialize, PFNEGLINITIALIZEPROC)                                \
    X(eglMakeCurrent, PFNEGLMAKECURRENTPROC)                              \
    X(eglSwapBuffers, PFNEGLSWAPBUFFERSPROC)                              \
    X(eglTerminate, PFNEGLTERMINATEPROC)                                  \
    X(eglReleaseThread, PFNEGLRELEASETHREADPROC)                          \
    X(eglGetProcAddress, PFNEGLGETPROCADDRESSPROC)                        \
    X(eglPresentationTimeANDROID, PFNEGLPRESENTATIONTIMEANDROIDPROC)

namespace ZKVideoEngine {
namespace Core {

class EGLSuite {
public:
    // Loading from a named library is not supported here: the table always
    // holds the linked entries.
    explicit EGLSuite(const char* libraryPath);
    virtual ~EGLSuite();
    EGLSuite(const EGLSuite&) = delete;
    EGLSuite& operator=(const EGLSuite&) = delete;

    void loadFunctionsFromSystem();
    void loadFunctionsFromDll(const char* libraryPath);

    void* library = nullptr;
#define ZK_EGL_MEMBER(name, type) type name = nullptr;
    ZK_EGL_SUITE_ENTRIES(ZK_EGL_MEMBER)
#undef ZK_EGL_MEMBER
};

} // namespace Core
} // namespace ZKVideoEngine
