/*
 * Keeps one shared Driver that pairs the EGL and OpenGL function suites. The static accessors go
 * through localDriver, so whichever is called first creates it.
 */
#include "engine/gl/Driver.h"

namespace ZKVideoEngine {
namespace Core {

Driver* Driver::kVELocalDriver = nullptr;

namespace {

// Lazy and unguarded: the first use comes from the GL thread.
Driver* localDriver() {
    if (!Driver::kVELocalDriver) Driver::kVELocalDriver = new Driver(kGLDeviceDefault);
    return Driver::kVELocalDriver;
}

} // namespace

Driver::Driver(GLDevice d) : device(d) {
    egl = new EGLSuite(DefaultEGLLibraryPath(d));
    gl = new OpenGLSuite(DefaultOpenGLLibraryPath(d));
}

OpenGLSuite* Driver::GL() { return localDriver()->gl; }
EGLSuite* Driver::EGL() { return localDriver()->egl; }
GLDevice Driver::Device() { return localDriver()->device; }
Driver* Driver::CurrentDriver() { return localDriver(); }

// The requested device is ignored; the call only makes sure the driver exists, on the default
// device.
void Driver::SetDriverDevice(GLDevice) { localDriver(); }

bool Driver::IsDeviceSupported(GLDevice d) { return d == kGLDeviceDefault; }

// Both paths are empty for every device.
const char* Driver::DefaultEGLLibraryPath(GLDevice) { return ""; }
const char* Driver::DefaultOpenGLLibraryPath(GLDevice) { return ""; }

} // namespace Core
} // namespace ZKVideoEngine
