/*
 * Fills the EGL entry-point table with addresses known at link time, so that calls made through
 * Driver::EGL() reach the platform. On Android each slot takes the system function of its own
 * name; elsewhere the slots are split between the linked EGL library and the zkplatform layer.
 */
#include "engine/gl/EGLSuite.h"

#if !defined(__ANDROID__)
#include "EglStandIn.h"
#endif

namespace ZKVideoEngine {
namespace Core {

EGLSuite::EGLSuite(const char* libraryPath) {
    if (libraryPath && libraryPath[0] != '\0' && library) return;
    loadFunctionsFromSystem();
}

EGLSuite::~EGLSuite() = default;

void EGLSuite::loadFunctionsFromSystem() {
    library = nullptr;
#if defined(__ANDROID__)
// The leading :: is needed because inside this method the bare name means the member being
// assigned, not the function.
#define ZK_EGL_LOAD(name, type) name = &::name;
    ZK_EGL_SUITE_ENTRIES(ZK_EGL_LOAD)
#undef ZK_EGL_LOAD
#else
    // Where Android's EGL behaves in ways Mesa's has no counterpart for, the
    // table holds the platform layer's entry of the same name.
    eglGetError = &zkplatform::eglGetError;
    // This branch lists the slots by hand: one added to ZK_EGL_SUITE_ENTRIES stays null here until
    // it gets its own line.
    eglGetCurrentContext = &::eglGetCurrentContext;
    eglGetCurrentDisplay = &::eglGetCurrentDisplay;
    eglGetCurrentSurface = &::eglGetCurrentSurface;
    eglBindAPI = &::eglBindAPI;
    eglGetDisplay = &zkplatform::eglGetDisplay;
    eglDestroyContext = &::eglDestroyContext;
    eglDestroySurface = &zkplatform::eglDestroySurface;
    eglChooseConfig = &zkplatform::eglChooseConfig;
    eglCreateContext = &::eglCreateContext;
    eglCreatePbufferSurface = &::eglCreatePbufferSurface;
    eglCreateWindowSurface = &zkplatform::eglCreateWindowSurface;
    eglInitialize = &zkplatform::eglInitialize;
    eglMakeCurrent = &::eglMakeCurrent;
    eglSwapBuffers = &zkplatform::eglSwapBuffers;
    eglTerminate = &zkplatform::eglTerminate;
    eglReleaseThread = &::eglReleaseThread;
    eglGetProcAddress = &::eglGetProcAddress;
    eglPresentationTimeANDROID = &zkplatform::eglPresentationTimeANDROID;
#endif
}

void EGLSuite::loadFunctionsFromDll(const char*) {}

} // namespace Core
} // namespace ZKVideoEngine
