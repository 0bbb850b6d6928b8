// A short tour of what the library can do so far: colour texts, easing curves,
// 3D transforms, frame rounding and version texts, then a real GL context on
// the machine's EGL, cleared and read back.

#include "core/Color.h"
#include "core/Euler.h"
#include "core/Log.h"
#include "core/Mat4.h"
#include "core/ProgressInterpolator.h"
#include "core/Quaternion.h"
#include "core/TimeUnit.h"
#include "core/Vec3.h"
#include "core/VersionManager.h"
#include "engine/gl/Driver.h"
#include "engine/gl/GLContext.h"

#include <cstdio>
#include <memory>

using namespace ZKVideoEngine::Core;

namespace {

// The texts cover three, four, six and eight digits, and "oops" shows what Color makes of text
// that is no colour.
void showColours() {
    std::printf("Colours\n");
    for (const char* text : {"#F00", "#8F00", "#336699", "#80FF0000", "oops"}) {
        Color c{std::string(text)};
        std::printf("  %-10s -> r %.3f g %.3f b %.3f a %.3f -> %s\n", text, c.r(), c.g(), c.b(), c.a(),
                    c.toHexString(true).c_str());
    }
}

void showEasing() {
    std::printf("Easing curves at progress 0.25 / 0.5 / 0.75\n");
    for (int kind = 0; kind < kProgressInterpolatorTypeCount; ++kind) {
        std::unique_ptr<ProgressInterpolator> curve(ProgressInterpolator::create(kind));
        // Kinds for which create() gives no curve are left out of the table.
        if (!curve) continue;
        std::printf("  %2d %-22s %7.4f %7.4f %7.4f\n", kind, ProgressInterpolator::typeName(kind).c_str(),
                    curve->interpolate(0.25f), curve->interpolate(0.5f), curve->interpolate(0.75f));
    }
}

// Builds a matrix from known parts and takes it apart again; the printed position, scale and angle
// should match what went in, up to float rounding.
void showTransforms() {
    std::printf("Compose and decompose a 3D layer transform\n");
    Quaternion q;
    q.setWithEuler(Euler(0.3f, -0.5f, 1.1f));
    Mat4 m;
    m.compose(Vec3(10, 20, 30), q, Vec3(2, 2, 1));
    Vec3 position, scale;
    Quaternion back;
    m.decompose(position, back, scale);
    std::printf("  position (%.2f, %.2f, %.2f) scale (%.2f, %.2f, %.2f) angle %.2f deg (was %.2f)\n", position.x,
                position.y, position.z, scale.x, scale.y, scale.z, back.getRotationAngle(), q.getRotationAngle());
}

void showTimes() {
    std::printf("Frame rounding\n");
    // At 30 fps these times fall at 8.7, 10 and 75 frames: one between two frames, and two on a
    // frame, where a small floating-point error could tip the rounding.
    for (double seconds : {0.29, 1.0 / 3.0, 2.5}) {
        TimeUnit t(seconds, 30.0);
        std::printf("  %.4f s at 30 fps: frame %lld (rounded up %lld)\n", seconds,
                    static_cast<long long>(t.frame(false)), static_cast<long long>(t.frame(true)));
    }
    // Compared as plain text, "2.2.10" would sort before "2.2.9"; the pair shows whether the parts
    // are compared as numbers.
    std::printf("Version %s; 2.2.9 vs 2.2.10: %d\n", ZKVersion().c_str(),
                VersionManager::compareVersion("2.2.9", "2.2.10", true));
}

bool showGL() {
    std::printf("GL context\n");
    GLContext* context = GLContextGet(64, 32, nullptr);
    if (!context) {
        std::printf("  no GL context on this machine\n");
        return false;
    }
    // The context must be current before any GL call below, glGetString included.
    GLContextMakeCurrent(context);
    OpenGLSuite* gl = Driver::GL();
    std::printf("  %s / %s\n", reinterpret_cast<const char*>(gl->glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(gl->glGetString(GL_RENDERER)));
    gl->glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // One pixel is enough after a full clear. With 8 bits per channel the expected bytes are 51,
    // 102, 153 and 255, for example 0.2 x 255 = 51.
    unsigned char pixel[4] = {0, 0, 0, 0};
    gl->glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    std::printf("  cleared to (0.2, 0.4, 0.6, 1.0), read back %d %d %d %d\n", pixel[0], pixel[1], pixel[2], pixel[3]);
    GLContextDoneUse(context);
    return true;
}

} // namespace

// The GL part comes last and alone decides the exit code, so a machine without a GL context still
// prints the rest and then returns 1.
int main() {
    showColours();
    showEasing();
    showTransforms();
    showTimes();
    return showGL() ? 0 : 1;
}
