/*
 * Reduces the GL_VERSION text to one integer, with OpenGL ES and desktop versions in separate
 * ranges.
 */
#include "engine/gl/GLBase.h"

#include "engine/gl/Driver.h"

#include <cstring>

namespace ZKVideoEngine {
namespace Core {

int GLBase::getOpenGLVersion() {
    return openGLVersionCode(reinterpret_cast<const char*>(Driver::GL()->glGetString(GL_VERSION)));
}

int GLBase::openGLVersionCode(const char* text) {
    if (!text) return 0;
    // Tested first, since OpenGL ES texts do not begin with the version number that the desktop
    // table matches on.
    if (std::strstr(text, "OpenGL ES")) {
        if (std::strstr(text, "OpenGL ES 3.2")) return 5;
        if (std::strstr(text, "OpenGL ES 3.1")) return 4;
        if (std::strstr(text, "OpenGL ES 3.0")) return 3;
        if (std::strstr(text, "OpenGL ES 2.")) return 2;
        if (std::strstr(text, "OpenGL ES 1.")) return 1;
        return 5;
    }
    struct Desktop {
        const char* prefix;
        int code;
    };
    static const Desktop kDesktop[] = {
        {"1.0", 20}, {"1.1", 21}, {"1.2", 22}, {"1.3", 23}, {"1.4", 24}, {"1.5", 25},
        {"2.0", 26}, {"2.1", 27}, {"3.0", 28}, {"3.1", 29}, {"3.2", 30}, {"3.3", 31},
        {"4.0", 32}, {"4.1", 33},
    };
    for (const Desktop& d : kDesktop) {
        // Only the first three characters count: "3.3.0" gives 31, while "4.6.0" matches no row
        // and falls through to 34.
        if (std::strncmp(text, d.prefix, 3) == 0) return d.code;
    }
    return 34;
}

} // namespace Core
} // namespace ZKVideoEngine
