#pragma once
// Process-wide holder of the EGL and OpenGL ES entry-point tables. Made on
// first use of any accessor and never destroyed; that first use must come from
// one thread (in practice the GL thread), after which the tables are only read.

#include "engine/gl/EGLSuite.h"
#include "engine/gl/OpenGLSuite.h"

#include <cstdint>

namespace ZKVideoEngine {
namespace Core {

// Graphics devices; device 0 is the only supported one.
enum GLDevice : int32_t {
    kGLDeviceDefault = 0,
};

class Driver {
public:
    static OpenGLSuite* GL();
    static EGLSuite* EGL();
    static GLDevice Device();
    static Driver* CurrentDriver();

    // Makes the driver (for device 0, whatever the argument) when none exists yet.
    static void SetDriverDevice(GLDevice device);
    static bool IsDeviceSupported(GLDevice device);
    // Empty for every device: the tables hold the linked system entries.
    static const char* DefaultEGLLibraryPath(GLDevice device);
    static const char* DefaultOpenGLLibraryPath(GLDevice device);

    explicit Driver(GLDevice device);
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    static Driver* kVELocalDriver;

private:
    EGLSuite* egl = nullptr;
    OpenGLSuite* gl = nullptr;
    GLDevice device = kGLDeviceDefault;
};

} // namespace Core
} // namespace ZKVideoEngine
